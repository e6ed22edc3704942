#!/usr/bin/env bash
# Configures and builds the suite with CMake and Ninja into build/ (or
# $BUILD_DIR): everything, or only the targets named as arguments (the run
# commands build just what they run).
#
#   build.sh [TARGET...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
type=${BUILD_TYPE:-RelWithDebInfo}
echo "build: configuring $build ($type)"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" ${CMAKE_ARGS:-} >/dev/null
if (($#)); then
  echo "build: building $* (a first build takes a few minutes)"
  cmake --build "$build" -j "$(nproc)" --target "$@"
else
  echo "build: building everything: libraries, programs, tests and benchmarks (a first build takes several minutes)"
  cmake --build "$build" -j "$(nproc)"
fi
echo "build: done"
