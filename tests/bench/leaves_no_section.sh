#!/usr/bin/env bash
# Runs the lock-race benchmark briefly; no shared section made under its
# prefix ("bench-<pid>") may stay behind.
set -euo pipefail
bench=$1
"$bench" 2 20 3 >/dev/null &
pid=$!
wait "$pid"
left=$(ls /dev/shm | grep "^r77140-$(id -u)-bench-$pid-" || true)
if [ -n "$left" ]; then
  echo "left behind: $left" >&2
  exit 1
fi
