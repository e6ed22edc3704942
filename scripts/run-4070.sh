#!/usr/bin/env bash
# Starts the main program 4070 as a desktop window on the embedded
# database: the main job first (install, build, database, role, sample
# data: scripts/run.sh), then the program's own machine under var/ (the
# data folder with its PALETTE, the form controls registered, the shared
# state aimed at the embedded database) and 4070 itself on $DISPLAY.
# Without a display an Xvfb server is started and a screenshot written to
# var/4070.png; the program then ends with the session (Ctrl+C).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$here/build}
# Printers (README "Printers"): the profile WIN.INI in the folder VAR
# declares a folder printer C:\PRINTED\ (VAR/drives/C/PRINTED/) that
# receives drawn pages as .pdf, a control-code printer on the same folder
# (.prn) and, where a CUPS scheduler runs (libcups' choice: $CUPS_SERVER,
# client.conf or the system's), its default queue, else its first that
# takes jobs: a page printer, or a control-code one for a raw queue; the
# rest of WIN.INI (the user's own printers, their default) is kept; the
# settings file SETTINGS gets the profile and that scheduler.
# The product's INI gets the folder printer and drawing output in its
# fallback section "0000" when no section names them yet.

# ini_set FILE SECTION KEY VALUE [keep]: sets KEY=VALUE in SECTION of a
# profile with CR LF lines (section and key in any case), leaving every
# other line as it stands; an empty VALUE removes the key; with "keep" a
# key that already has a value is left alone. The file and the section
# are made when missing.
ini_set() {
  local file=$1 section=$2 key=$3 value=$4 keep=${5:-}
  [ -f "$file" ] || : > "$file"
  local tmp
  tmp=$(mktemp "${file%/*}/.ini.XXXXXX")
  LC_ALL=C awk -v section="$section" -v key="$key" -v value="$value" -v keep="$keep" '
    function flush() {
      if (in_section && !done && value != "") { printf "%s=%s\r\n", key, value; done = 1 }
    }
    {
      line = $0; sub(/\r$/, "", line)
      if (line ~ /^[ \t]*\[/) {
        flush()
        name = line; sub(/^[ \t]*\[/, "", name); sub(/\].*$/, "", name)
        in_section = tolower(name) == tolower(section)
        if (in_section) seen = 1
        print; next
      }
      if (in_section && !done) {
        k = line; sub(/=.*$/, "", k); gsub(/^[ \t]+|[ \t]+$/, "", k)
        if (index(line, "=") && tolower(k) == tolower(key)) {
          v = line; sub(/^[^=]*=/, "", v)
          done = 1
          if (keep == "keep" && v ~ /[^ \t]/) { print; next }
          if (value != "") printf "%s=%s\r\n", key, value
          next
        }
      }
      print
    }
    END {
      flush()
      if (!seen && value != "") printf "[%s]\r\n%s=%s\r\n", section, key, value
    }' "$file" > "$tmp"
  # Written over in place: the file keeps its owner and mode.
  cat "$tmp" > "$file"
  rm -f "$tmp"
}

declare_printers() {  # VAR SETTINGS
  local var=$1 settings=$2
  local printed=$var/drives/C/PRINTED win_ini=$var/WIN.INI
  local product_ini=$var/drives/C/R77140/DATA/R77140.INI
  mkdir -p "$printed" "${product_ini%/*}"
  local queue='' server=''
  # lpstat's words follow the locale: asked in C, so that a Japanese
  # desktop finds its scheduler too.
  if command -v lpstat > /dev/null && LC_ALL=C lpstat -r 2>/dev/null | grep -qx 'scheduler is running'; then
    server=$(LC_ALL=C lpstat -H 2>/dev/null || true)
    queue=$(LC_ALL=C lpstat -d 2>/dev/null | sed -n 's/^system default destination: *//p' || true)
    # Else the first queue that takes jobs.
    [ -n "$queue" ] || queue=$(LC_ALL=C lpstat -a 2>/dev/null | awk '$2 == "accepting" { print $1; exit }' || true)
    # A name that would break the profile's "driver,port" line is left out.
    case $queue in *[,\;=[:space:][:cntrl:]]*) queue= ;; esac
  fi
  # Only this script's own printers are written; whatever else the user
  # declared in WIN.INI (printers, a default of their choosing) stays.
  ini_set "$win_ini" devices 'Folder Printer' 'YPDF,C:\PRINTED\'
  ini_set "$win_ini" devices 'Dot Printer' 'ESCP,C:\PRINTED\'
  if [ -n "$queue" ]; then
    # A raw queue hands its jobs to the printer unfiltered: that printer
    # takes control codes, not drawn pages.
    local driver=YPDF
    if LC_ALL=C lpoptions -p "$queue" 2>/dev/null | grep -q "printer-make-and-model='Local Raw Printer'"; then
      driver=ESCP
    fi
    ini_set "$win_ini" devices 'CUPS Printer' "$driver,CUPS:$queue"
  else
    ini_set "$win_ini" devices 'CUPS Printer' ''  # no scheduler now: not declared
  fi
  ini_set "$win_ini" windows device 'Folder Printer,YPDF,C:\PRINTED\' keep
  echo "WinIniPath=$win_ini" >> "$settings"
  if [ -n "$queue" ] && [ -n "$server" ]; then echo "CupsServer=$server" >> "$settings"; fi
  add_default() {  # key, value: into [0000] unless some section holds a value
    grep -qi "^$1=[^[:space:]]" "$product_ini" 2>/dev/null && return
    if grep -q '^\[0000\]' "$product_ini" 2>/dev/null; then
      sed -i "/^\[0000\]/a $1=${2//\\/\\\\}\r" "$product_ini"
    else
      printf '[0000]\r\n%s=%s\r\n' "$1" "$2" >> "$product_ini"
    fi
  }
  add_default printer 'Folder Printer,YPDF,C:\PRINTED\'
  add_default paper 2
  echo "run-4070: printers declared in $win_ini; printed files land in $printed${queue:+ and CUPS queue $queue}"
}
# `run-4070.sh --declare-printers VAR SETTINGS` does only that (tests).
if [ "${1:-}" = --declare-printers ]; then
  declare_printers "$2" "$3"
  exit 0
fi

# The main job builds 4070 and the programs below along with its own tool.
RUN_EXTRA_TARGETS="r77140_4070 YORBOLEC yorbolec_register r77140_session" bash "$here/scripts/run.sh"

conf=$here/var/r77140.conf
app_conf=$here/var/r77140-4070.conf
data=$here/var/drives/C/R77140/DATA
mkdir -p "$data"
[ -f "$data/PALETTE" ] || cp "$here/tools/sample/PALETTE" "$data/PALETTE"
(
  umask 077
  { grep -v '^RegistryFile=' "$conf"; echo "RegistryFile=$here/var/REGISTRY.DAT"; } > "$app_conf"
)
declare_printers "$here/var" "$app_conf"
export R77140_SETTINGS=$app_conf
echo "run-4070: registering the form controls in $here/var/REGISTRY.DAT"
"$BUILD_DIR/tools/yorbolec_register"

# The shared state: connection 1 on this machine, as the product's role.
session=$(mktemp)
trap 'rm -f "$session"' EXIT
chmod 600 "$session"
{
  echo "EnvironmentSw=0"
  echo "VuskHostName=localhost"
  echo "LoginID=$(sed -n 's/^DbUser=//p' "$conf")"
  echo "LoginPW=$(sed -n 's/^DbPassword=//p' "$conf")"
} > "$session"
"$BUILD_DIR/tools/r77140_session" "$session" > /dev/null

if [ -n "${DISPLAY:-}" ]; then
  echo "run-4070: 4070 on $DISPLAY (Home or the menu's 終了 ends it)"
  exec "$BUILD_DIR/app/4070"
fi
command -v Xvfb > /dev/null || { echo "run-4070: no DISPLAY and no Xvfb" >&2; exit 1; }
# Only this user (holding the cookie) may look at or type into it.
. "$here/scripts/private-xvfb.sh"
trap 'rm -f "$session" "$here/var/4070.xauth"; [ -z "${xvfb_pid:-}" ] || kill $xvfb_pid 2>/dev/null || true' EXIT
start_private_xvfb "$here/var/4070.xauth"
echo "run-4070: no display named; 4070 runs on Xvfb $DISPLAY (Ctrl+C ends it)"
( sleep 3; import -window root -crop 1025x739+0+0 +repage "$here/var/4070.png" 2>/dev/null &&
    echo "run-4070: screenshot in var/4070.png" ) &
"$BUILD_DIR/app/4070"
