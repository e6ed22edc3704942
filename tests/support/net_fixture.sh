#!/usr/bin/env bash
# Starts or stops the loopback FTP and HTTP peers of the transfer tests.
#   net_fixture.sh start ENV_FILE   makes a root under /tmp, a test CA and
#                                   server certificates, starts the peers
#                                   and writes YORB_NET_ROOT=... to ENV_FILE
#   net_fixture.sh stop ENV_FILE    stops them and removes the root
set -euo pipefail
action=$1 env_file=$2
here=$(cd "$(dirname "$0")" && pwd)

start() {
  [ -f "$env_file" ] && stop
  local root
  root=$(mktemp -d /tmp/yorb-net.XXXXXX)
  mkdir -p "$root/tls"
  local tls=$root/tls
  (
    cd "$tls"
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
      -subj "/CN=Yorb test CA" -addext "basicConstraints=critical,CA:TRUE" \
      -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=127.0.26.1" 2>/dev/null
    printf 'subjectAltName=IP:127.0.26.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > server.ext
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 \
      -extfile server.ext 2>/dev/null
    # A server whose certificate no trusted authority signed.
    openssl req -x509 -newkey rsa:2048 -nodes -keyout stranger.key -out stranger.pem -days 2 \
      -subj "/CN=127.0.26.3" -addext "subjectAltName=IP:127.0.26.3" 2>/dev/null
  )
  chmod 755 "$root"
  setsid /usr/bin/python3 "$here/net_peers.py" "$root" > "$root/peers.out" 2>&1 < /dev/null &
  local pid=$!
  for _ in $(seq 1 100); do
    [ -f "$root/ready" ] && break
    kill -0 "$pid" 2>/dev/null || { cat "$root/peers.out" >&2; exit 1; }
    sleep 0.1
  done
  [ -f "$root/ready" ] || { echo "peers did not start" >&2; kill "$pid"; exit 1; }
  printf 'YORB_NET_ROOT=%s\nYORB_NET_PID=%s\n' "$root" "$pid" > "$env_file"
}

stop() {
  [ -f "$env_file" ] || return 0
  local root pid
  root=$(sed -n 's/^YORB_NET_ROOT=//p' "$env_file")
  pid=$(sed -n 's/^YORB_NET_PID=//p' "$env_file")
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  case "$root" in /tmp/yorb-net.*) rm -rf "$root" ;; esac
  rm -f "$env_file"
}

"$action"
