#!/usr/bin/env bash
# CTest fixture: a private CUPS scheduler for the print tests. Its own
# server root, state and spool under a fresh folder in /tmp, a local
# socket only, a policy that lets every request through, the system's
# scheduler helpers, one raw queue "yorbtest" whose backend (ours)
# writes each job into the folder out/, and a page printer "yorbzpage"
# (a PPD of ours that passes PDF on unfiltered) into the same folder. The env file tells the tests
# where it all is; stop ends the scheduler and removes the folder.
set -euo pipefail
# The scheduler runs no backend in a folder others may write: the folders
# get their modes from here, not from the caller's umask.
umask 022
here=$(cd "$(dirname "$0")" && pwd)
cmd=$1 env_file=$2

stop_root() {
  local root=$1
  if [ -f "$root/cupsd.pid" ]; then
    local pid
    pid=$(cat "$root/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -rf "$root"
}

case "$cmd" in
  start)
    if [ -f "$env_file" ]; then
      old=$(sed -n 's/^YORB_CUPS_ROOT=//p' "$env_file")
      [ -n "$old" ] && [ -d "$old" ] && stop_root "$old"
    fi
    root=$(mktemp -d /tmp/yorb-cupstest.XXXXXX)
    chmod 755 "$root"
    mkdir -p "$root"/{conf,bin/backend,state,cache,spool,tmp,log,out}
    chmod 777 "$root/out"
    for d in daemon filter cgi-bin monitor notifier driver; do
      [ -e "/usr/lib/cups/$d" ] && ln -s "/usr/lib/cups/$d" "$root/bin/$d"
    done
    install -m 0700 "$here/cups_folder_backend.sh" "$root/bin/backend/yorbfolder"
    sock="$root/cups.sock"
    cat > "$root/conf/cupsd.conf" <<CONF
LogLevel warn
Listen $sock
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
MaxLogSize 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
    cat > "$root/conf/cups-files.conf" <<CONF
ServerRoot $root/conf
ServerBin $root/bin
DataDir /usr/share/cups
StateDir $root/state
CacheDir $root/cache
RequestRoot $root/spool
TempDir $root/tmp
ErrorLog $root/log/error_log
AccessLog $root/log/access_log
PageLog $root/log/page_log
FileDevice No
Sandboxing Relaxed
CONF
    setsid /usr/sbin/cupsd -f -c "$root/conf/cupsd.conf" -s "$root/conf/cups-files.conf" \
      </dev/null >"$root/log/cupsd.out" 2>&1 &
    echo $! > "$root/cupsd.pid"
    for _ in $(seq 100); do
      lpstat -h "$sock" -r >/dev/null 2>&1 && break
      sleep 0.1
    done
    if ! lpstat -h "$sock" -r >/dev/null 2>&1; then
      cat "$root/log/cupsd.out" "$root/log/error_log" >&2 2>/dev/null || true
      stop_root "$root"
      exit 1
    fi
    # A scheduler that answers may still refuse the first administrative
    # requests while it starts (more so on a busy machine): ask again.
    ask() {
      for _ in $(seq 100); do
        "$@" 2>"$root/log/setup.err" && return 0
        sleep 0.1
      done
      echo "cups_fixture: $* failed:" >&2
      cat "$root/log/setup.err" >&2
      return 1
    }
    if ! ask lpadmin -h "$sock" -p yorbtest -v "yorbfolder:$root/out" -E ||
       ! ask cupsenable -h "$sock" yorbtest || ! ask cupsaccept -h "$sock" yorbtest ||
       ! ask lpadmin -h "$sock" -p yorbzpage -v "yorbfolder:$root/out" -P "$here/cups_page_printer.ppd" -E ||
       ! ask lpadmin -h "$sock" -p yorbrefuse -v "yorbfolder:$root/refused" -E ||
       ! ask cupsreject -h "$sock" yorbrefuse; then
      stop_root "$root"
      exit 1
    fi
    {
      echo "YORB_CUPS_ROOT=$root"
      echo "YORB_CUPS_SOCKET=$sock"
      echo "YORB_CUPS_QUEUE=yorbtest"
      echo "YORB_CUPS_PAGE_QUEUE=yorbzpage"
      echo "YORB_CUPS_REFUSING=yorbrefuse"
      echo "YORB_CUPS_OUT=$root/out"
    } > "$env_file"
    ;;
  stop)
    [ -f "$env_file" ] || exit 0
    root=$(sed -n 's/^YORB_CUPS_ROOT=//p' "$env_file")
    [ -n "$root" ] && [ -d "$root" ] && stop_root "$root"
    rm -f "$env_file"
    ;;
esac
