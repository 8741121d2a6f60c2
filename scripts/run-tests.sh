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
# Every skip with its reason (cmake/QtTestRun.sh): a skip does not fail the run, but
# it is no pass either ("Not Run" in CTest when the whole program skipped).
TAVRIN_SKIP_LIST=$(mktemp)
export TAVRIN_SKIP_LIST
trap 'rm -f "$TAVRIN_SKIP_LIST"' EXIT
status=0
ctest --output-on-failure -j "$jobs" "$@" || status=$?
if [ -s "$TAVRIN_SKIP_LIST" ]; then
  notrun=$(sed -n 's/^not run: \([^:]*\):.*/\1/p' "$TAVRIN_SKIP_LIST" | sort -u | wc -l)
  partly=$(sed -n 's/^skipped: \([^:]*\):.*/\1/p' "$TAVRIN_SKIP_LIST" | sort -u | wc -l)
  echo
  echo "$notrun test program(s) not run (every test function skipped), $partly passed with skips:"
  sort "$TAVRIN_SKIP_LIST"
fi
exit "$status"
