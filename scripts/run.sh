#!/usr/bin/env bash
# The main job: installs what is needed, builds, starts the embedded
# database (reused on later runs), creates the product's role, tables and
# stored function where missing, loads the sample compatible part numbers
# (in place of what an earlier run left) and answers the sample request
# file through the parts-data bridge: a table of every compatible number
# with its vehicles and the notes of both sides.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
export BUILD_DIR=${BUILD_DIR:-$here/build}
# Only what the main job runs; the tests and benchmarks are built by
# scripts/test.sh.
bash "$here/scripts/build.sh" r77140_tovx ${RUN_EXTRA_TARGETS:-}

# The server runs as the postgres user, which must reach its folder: keep
# it in the project when it can, else in a folder of its own under /var/tmp.
root=${R77140_DB_ROOT:-$here/var/db}
mkdir -p "$here/var"
chmod 755 "$here/var" 2>/dev/null || true
if [ "$(id -u)" -eq 0 ] && ! runuser -u postgres -- test -x "$here/var"; then
  root=/var/tmp/r77140-db-$(printf '%s' "$here" | md5sum | cut -c1-8)
fi
echo "run: starting the embedded PostgreSQL in $root (created the first time)"
bash "$here/scripts/pg-cluster.sh" start "$root" "${R77140_DB_PORT:-0}"
. "$root/env"
# Every login asks for a password; the superuser's is in the cluster's file.
export PGPASSFILE
echo "run: embedded PostgreSQL in $root, socket $PGHOST, port $PGPORT"
echo "run: database r77140: $(PGHOST=$PGHOST PGPORT=$PGPORT psql -U postgres -d r77140 -Atc \
  "SELECT 'encoding ' || pg_encoding_to_char(encoding) FROM pg_database WHERE datname = 'r77140'")"

# The product's own role owns its schema. Its password is made once and
# kept in the run's settings file (owner only); the server gets only its
# SCRAM verifier (scripts/product-role.sh).
conf=$here/var/r77140.conf
password=
[ -f "$conf" ] && password=$(sed -n 's/^DbPassword=//p' "$conf")
# One that would not fit the program's login member is made again.
password=$(bash "$here/scripts/role-password.sh" "$password")
printf '%s' "$password" | PGHOST=$PGHOST PGPORT=$PGPORT bash "$here/scripts/product-role.sh" r77140 r77140

mkdir -p "$here/var/drives/A" "$here/var/drives/C"
(
  umask 077
  cat > "$conf.new" <<CONF
# The run command's settings, written by scripts/run.sh (owner only).
DriveRoot=$here/var/drives
Drives=A:removable;C:fixed
PartsDataDbHost=127.0.0.1
DatabasePort=$PGPORT
DbUser=r77140
DbPassword=$password
CONF
)
mv "$conf.new" "$conf"
chmod 600 "$conf"
echo "run: role r77140 (owner of schema r77140), settings in $conf"

export R77140_SETTINGS=$conf
tool=$BUILD_DIR/tools/r77140_tovx
echo "run: creating the tables and loading the sample compatible part numbers"
"$tool" prepare "$here/tools/sample/compatible.tsv"
echo
"$tool" ask "$here/tools/sample/request.conf" 'C:\R77140\DATA\TOVX.DAT'
echo
echo "run: stop the database with: bash scripts/pg-cluster.sh stop $root"
