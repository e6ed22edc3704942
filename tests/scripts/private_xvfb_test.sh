#!/usr/bin/env bash
# The run command's own Xvfb: this user's client (with the cookie) gets
# in; a client without it, and another account, are refused.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
xvfb_pid=
trap '[ -z "$xvfb_pid" ] || kill $xvfb_pid 2>/dev/null || true; rm -rf "$dir"' EXIT
unset DISPLAY XAUTHORITY
. "$here/scripts/private-xvfb.sh"
start_private_xvfb "$dir/xauth"
fail=0
check() { echo "FAIL: $*" >&2; fail=1; }

[ "$(stat -c '%a %u' "$XAUTHORITY")" = "600 $(id -u)" ] || check "cookie file is not the owner's alone: $(stat -c '%a %u' "$XAUTHORITY")"
xdpyinfo > /dev/null 2>&1 || check "the owner's client with the cookie was refused on $DISPLAY"
XAUTHORITY=$dir/none xdpyinfo > /dev/null 2>&1 && check "a client without the cookie got in"
if [ "$(id -u)" -eq 0 ]; then
  # Another account cannot read the cookie, and without it gets nothing.
  chmod 755 "$dir"
  runuser -u nobody -- env DISPLAY="$DISPLAY" XAUTHORITY="$XAUTHORITY" xdpyinfo > /dev/null 2>&1 &&
    check "another account got in"
fi
exit $fail
