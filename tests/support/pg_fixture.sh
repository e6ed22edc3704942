#!/usr/bin/env bash
# CTest fixture: starts a throwaway cluster (no fsync) in a fresh folder
# under /tmp on a free port and copies its env file to ENV_FILE and its
# password file to ENV_FILE.pgpass (the tests' PGPASSFILE); stop removes
# them again.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cmd=$1 env_file=$2
case "$cmd" in
  start)
    if [ -f "$env_file" ]; then
      old=$(sed -n 's/^YORB_PG_ROOT=//p' "$env_file")
      [ -n "$old" ] && bash "$here/scripts/pg-cluster.sh" destroy "$old" || true
    fi
    root=$(mktemp -d /tmp/yorb-pgtest.XXXXXX)
    bash "$here/scripts/pg-cluster.sh" start "$root" 0 throwaway
    (umask 077; cp "$root/pgpass" "$env_file.pgpass"; cp "$root/env" "$env_file")
    chmod 600 "$env_file" "$env_file.pgpass"
    ;;
  stop)
    [ -f "$env_file" ] || exit 0
    root=$(sed -n 's/^YORB_PG_ROOT=//p' "$env_file")
    [ -n "$root" ] && bash "$here/scripts/pg-cluster.sh" destroy "$root"
    rm -f "$env_file" "$env_file.pgpass"
    ;;
esac
