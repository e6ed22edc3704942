#!/bin/sh
# The tests' CUPS backend: each job goes whole into the folder its device
# URI names ("yorbfolder:/path"), as job-<id>.data, beside job-<id>.info
# holding the job's title, document type and options.
if [ $# -eq 0 ]; then
  echo 'direct yorbfolder "Unknown" "Test folder printer"'
  exit 0
fi
dir=${DEVICE_URI#yorbfolder:}
part="$dir/.job-$1.part"
if [ $# -ge 6 ]; then
  cat "$6" > "$part" || exit 1
else
  cat > "$part" || exit 1
fi
printf '%s\n%s\n%s\n' "$3" "${CONTENT_TYPE:-}" "$5" > "$dir/job-$1.info" || exit 1
mv "$part" "$dir/job-$1.data" || exit 1
exit 0
