#!/usr/bin/env bash
# Starts or stops the loopback FTP and HTTP peers of the transfer tests.
#   net_fixture.sh start ENV_FILE   makes a root under /tmp, draws a
#                                   loopback network of its own (so that
#                                   runs side by side do not meet), makes a
#                                   test CA and server certificates, starts
#                                   the peers and writes YORB_NET_ROOT,
#                                   YORB_NET_NETWORK and YORB_NET_PID to ENV_FILE
#   net_fixture.sh stop ENV_FILE    stops them and removes the root
set -euo pipefail
action=$1 env_file=$2
here=$(cd "$(dirname "$0")" && pwd)

start() {
  [ -f "$env_file" ] && stop
  local root
  root=$(mktemp -d /tmp/yorb-net.XXXXXX)
  chmod 755 "$root"
  local attempt
  for attempt in 1 2 3 4 5 6 7 8; do
    local net="127.$((RANDOM % 200 + 30)).$((RANDOM % 250 + 1))"
    certificates "$root/tls" "$net"
    rm -f "$root/ready"
    # Debian's Python, whatever the caller's PYTHON* variables, user packages or locale.
    setsid /usr/bin/python3 -E -s -X utf8 "$here/net_peers.py" "$root" "$net" > "$root/peers.out" 2>&1 < /dev/null &
    local pid=$!
    for _ in $(seq 1 100); do
      [ -f "$root/ready" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -f "$root/ready" ]; then
      printf 'YORB_NET_ROOT=%s\nYORB_NET_NETWORK=%s\nYORB_NET_PID=%s\n' "$root" "$net" "$pid" > "$env_file"
      return 0
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  cat "$root/peers.out" >&2
  echo "peers did not start" >&2
  exit 1
}

# A test authority, a server certificate it signs for NET.1 and one nobody
# signs for NET.3.
certificates() {
  local tls=$1 net=$2
  rm -rf "$tls"
  mkdir -p "$tls"
  (
    cd "$tls"
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
      -subj "/CN=Yorb test CA" -addext "basicConstraints=critical,CA:TRUE" \
      -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=$net.1" 2>/dev/null
    printf 'subjectAltName=IP:%s.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$net" > server.ext
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 \
      -extfile server.ext 2>/dev/null
    openssl req -x509 -newkey rsa:2048 -nodes -keyout stranger.key -out stranger.pem -days 2 \
      -subj "/CN=$net.3" -addext "subjectAltName=IP:$net.3" 2>/dev/null
  )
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
