#!/usr/bin/env bash
# Installs what is needed, builds and runs the whole test suite.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
export BUILD_DIR=${BUILD_DIR:-$here/build}
bash "$here/scripts/build.sh"
cd "$BUILD_DIR"
echo "test: running the whole suite (its fixtures start a PostgreSQL cluster, CUPS, FTP/HTTP/SMTP peers and Xvfb on loopback)"
ctest --output-on-failure -j "$(nproc)" --timeout 300
