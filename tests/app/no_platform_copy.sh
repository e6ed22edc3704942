#!/usr/bin/env bash
# Each module and the main program must use the one platform library: none
# may define a function or variable that the platform library defines (a
# copy would give the module a window system, clipboard and drawing objects
# of its own). Inline functions expanded in a module are not copies of state.
set -euo pipefail
# sort and comm compare bytes, whatever the caller's locale.
export LC_ALL=C
platform=$1
shift
name=$(basename "$platform")
own=$(mktemp)
trap 'rm -f "$own"' EXIT
# The linker's own section markers (__bss_start, _edata, _end) are in every
# object and are no copy.
nm -C --defined-only "$platform" | sed -n 's/^[^ ]* [TDBR] //p' |
  grep -vxE '__bss_start|_edata|_end' | sort -u > "$own"
status=0
for f in "$@"; do
  copies=$(nm -C --defined-only "$f" | sed 's/^[^ ]* [^ ]* //' | sort -u |
           comm -12 - "$own" | sed -n 1,3p)
  if [ -n "$copies" ]; then
    echo "$f carries platform code of its own:"
    echo "$copies"
    status=1
  fi
  if nm -C -u "$f" | grep -q ' platform::' && ! readelf -d "$f" | grep -q "NEEDED.*\[$name\]"; then
    echo "$f uses the platform without loading $name"
    status=1
  fi
done
[ $status -eq 0 ] && echo "every module uses the one platform library"
exit $status
