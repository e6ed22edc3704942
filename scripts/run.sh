#!/usr/bin/env bash
# The main job: installs what is needed, builds, starts the embedded
# database (reused on later runs) and creates the product database.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
export BUILD_DIR=${BUILD_DIR:-$here/build}
bash "$here/scripts/build.sh"

# The server runs as the postgres user, which must reach its folder: keep
# it in the project when it can, else in a folder of its own under /var/tmp.
root=${R77140_DB_ROOT:-$here/var/db}
mkdir -p "$here/var"
chmod 755 "$here/var" 2>/dev/null || true
if [ "$(id -u)" -eq 0 ] && ! runuser -u postgres -- test -x "$here/var"; then
  root=/var/tmp/r77140-db-$(printf '%s' "$here" | md5sum | cut -c1-8)
fi
bash "$here/scripts/pg-cluster.sh" start "$root" "${R77140_DB_PORT:-0}"
. "$root/env"
echo "run: embedded PostgreSQL in $root, socket $PGHOST, port $PGPORT"
echo "run: database r77140: $(PGHOST=$PGHOST PGPORT=$PGPORT psql -U postgres -d r77140 -Atc \
  "SELECT 'encoding ' || pg_encoding_to_char(encoding) FROM pg_database WHERE datname = 'r77140'")"
echo "run: stop it with: bash scripts/pg-cluster.sh stop $root"
