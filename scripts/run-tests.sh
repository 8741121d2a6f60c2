#!/usr/bin/env bash
# Set-up, build, then run every test with CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build=${TAVRIN_BUILD_DIR:-$root/build}
cd "$build"
# Most tests wait on timers, sockets and child programs: at least four run at once.
jobs=$(nproc); [ "$jobs" -lt 4 ] && jobs=4
ctest --output-on-failure -j "$jobs" "$@"
