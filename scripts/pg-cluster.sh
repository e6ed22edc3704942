#!/usr/bin/env bash
# A private PostgreSQL 15 cluster for the suite: the run command's embedded
# database and the tests' throwaway server.
#
#   pg-cluster.sh start ROOT [PORT [throwaway]]
#                                     initdb (first time), start, create "r77140"
#   pg-cluster.sh stop ROOT           stop the server
#   pg-cluster.sh destroy ROOT        stop and remove ROOT
#
# ROOT holds data/, the socket folder sock/, pgpass and env. Every
# connection, over the socket or TCP, logs in with a password (SCRAM): the
# superuser's is made at initdb and kept in pgpass (owner only, libpq's
# password-file form). env is a shell-style file (owner only) with PGHOST,
# PGPORT, PGUSER, PGDATABASE, PGPASSFILE, YORB_PG_PASSWORD and YORB_PG_ROOT
# that tests and the run command read. ROOT must be traversable by the
# postgres user: as root the server runs as postgres, never as root.
# PORT 0 or missing picks a free port. "throwaway" (the tests' clusters
# only) runs without fsync: faster, but a crash may corrupt the data.
# No standby or WAL archive reads these clusters, so they keep minimal
# WAL: a table made and filled in one transaction (the whole-table
# conversions) writes no WAL for its rows and is synced at the commit.
set -euo pipefail

cmd=${1:?usage: pg-cluster.sh start|stop|destroy ROOT [PORT]}
root=${2:?usage: pg-cluster.sh start|stop|destroy ROOT [PORT]}
want_port=${3:-0}
throwaway=${4:-}
bindir=${PG_BINDIR:-$(ls -d /usr/lib/postgresql/15/bin 2>/dev/null || true)}
[ -x "$bindir/pg_ctl" ] || { echo "pg-cluster: PostgreSQL 15 server binaries not found" >&2; exit 1; }

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

port_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

start() {
  mkdir -p "$root"
  root=$(cd "$root" && pwd)
  chmod 755 "$root"
  local data=$root/data
  sock=$root/sock
  if [ "$(id -u)" -eq 0 ]; then
    install -d -m 700 -o postgres -g postgres "$data"
    install -d -m 755 -o postgres -g postgres "$sock"
    if ! runuser -u postgres -- test -x "$root"; then
      echo "pg-cluster: the postgres user cannot reach $root" >&2; exit 1
    fi
  else
    mkdir -p "$data" "$sock"; chmod 700 "$data"
  fi

  # The password has only letters and digits, so it needs no escaping in
  # the password file.
  local password pgpass=$root/pgpass
  if [ -f "$pgpass" ]; then
    password=$(sed -n 's/^\*:\*:\*:postgres://p' "$pgpass")
  elif [ -f "$root/env" ] && grep -q '^YORB_PG_PASSWORD=' "$root/env"; then
    password=$(sed -n 's/^YORB_PG_PASSWORD=//p' "$root/env")
  else
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  fi
  (umask 077; printf '*:*:*:postgres:%s\n' "$password" > "$pgpass.new")
  mv "$pgpass.new" "$pgpass"
  export PGPASSFILE=$pgpass

  if [ ! -f "$data/PG_VERSION" ]; then
    local pwfile; pwfile=$(mktemp "$root/.pw.XXXXXX")
    printf '%s\n' "$password" > "$pwfile"
    [ "$(id -u)" -eq 0 ] && chown postgres "$pwfile"
    as_pg "$bindir/initdb" -D "$data" -U postgres --pwfile="$pwfile" \
      --auth-local=scram-sha-256 --auth-host=scram-sha-256 -E UTF8 --locale=C >/dev/null
    rm -f "$pwfile"
  fi
  # A cluster made before passwords were asked on the socket: ask them now.
  if grep -q '^local.*trust$' "$data/pg_hba.conf"; then
    as_pg sed -i 's/^\(local.*\)trust$/\1scram-sha-256/' "$data/pg_hba.conf"
    as_pg "$bindir/pg_ctl" -D "$data" reload >/dev/null 2>&1 || true
  fi
  local fsync=on
  [ "$throwaway" = throwaway ] && fsync=off

  if as_pg "$bindir/pg_ctl" -D "$data" status >/dev/null 2>&1; then
    echo "pg-cluster: already running in $root"
    return 0
  fi

  local port=$want_port tries=0
  while :; do
    if [ "$port" = 0 ] || [ "$want_port" = 0 ]; then
      port=$(( 20000 + RANDOM % 30000 ))
    fi
    if port_free "$port" && as_pg "$bindir/pg_ctl" -D "$data" -l "$sock/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $sock -c fsync=$fsync -c wal_level=minimal -c max_wal_senders=0" start >/dev/null; then
      break
    fi
    tries=$((tries + 1))
    if [ "$want_port" != 0 ] || [ $tries -ge 10 ]; then
      echo "pg-cluster: could not start the server (see $sock/server.log)" >&2
      tail -n 20 "$sock/server.log" >&2 || true
      exit 1
    fi
  done

  umask 077
  cat > "$root/env" <<ENV
YORB_PG_ROOT=$root
PGHOST=$sock
PGPORT=$port
PGUSER=postgres
PGDATABASE=r77140
PGPASSFILE=$pgpass
YORB_PG_PASSWORD=$password
ENV

  # The product's database: EUC_JP is the server encoding that keeps the
  # most Shift-JIS pairs through client encoding SJIS, not all of them. It
  # has one code per IBM extension, so the NEC-selected rows (0xED, 0xEE)
  # come back as the IBM rows (0xFA-0xFC), 0xFA54/0xFA5B as 0x81CA/0x81E6,
  # and 0xFC4C-0xFCFC and the rest of rows 0xEB-0xEF as 0x81AC. Stored texts
  # reach it scrambled (trail bytes 11 places on); the product writes each
  # character under a code whose scrambled form it keeps and refuses the
  # few no code carries (README, "The embedded database"). Broken lead
  # bytes are stored as "?".
  local exists
  exists=$(PGHOST=$sock PGPORT=$port "$bindir/psql" -U postgres -d postgres -Atqc \
    "SELECT 1 FROM pg_database WHERE datname = 'r77140'")
  if [ "$exists" != 1 ]; then
    PGHOST=$sock PGPORT=$port "$bindir/psql" -U postgres -d postgres -qc \
      "CREATE DATABASE r77140 ENCODING 'EUC_JP' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0" >/dev/null
    echo "pg-cluster: created database r77140 (EUC_JP) on port $port"
  else
    echo "pg-cluster: reusing database r77140 on port $port"
  fi
}

stop() {
  [ -d "$root/data" ] || return 0
  as_pg "$bindir/pg_ctl" -D "$root/data" -m fast -w stop >/dev/null 2>&1 || true
}

case "$cmd" in
  start) start ;;
  stop) stop ;;
  destroy) stop; rm -rf "$root" ;;
  *) echo "pg-cluster: unknown command $cmd" >&2; exit 2 ;;
esac
