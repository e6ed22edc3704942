# shellcheck shell=bash
# Sourced: start_private_xvfb AUTHFILE starts an Xvfb that only clients
# holding this user's cookie may use. The cookie (random, 128 bits) goes
# into AUTHFILE, readable by its owner only; the server reads it through
# -auth. Sets DISPLAY, XAUTHORITY and xvfb_pid.
start_private_xvfb() {
  local auth=$1 cookie number
  command -v xauth > /dev/null || { echo "private-xvfb: xauth is missing (scripts/install-deps.sh)" >&2; return 1; }
  cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
  [ ${#cookie} -eq 32 ] || { echo "private-xvfb: no cookie from /dev/urandom" >&2; return 1; }
  rm -f "$auth"
  # The server takes every entry of the file, whatever its display.
  (umask 077 && : > "$auth" && xauth -q -f "$auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie")
  # Xvfb picks a free display and writes its number to the pipe.
  exec {xvfb_fd}< <(exec Xvfb -displayfd 1 -auth "$auth" -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
  # shellcheck disable=SC2034  # the caller stops the server with it
  xvfb_pid=$!
  read -r number <&"$xvfb_fd" || { echo "private-xvfb: Xvfb did not start" >&2; return 1; }
  # The clients look the cookie up by the display's number.
  xauth -q -f "$auth" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"
  export DISPLAY=:$number XAUTHORITY=$auth
}
