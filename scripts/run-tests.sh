#!/usr/bin/env bash
# Set-up, build, then run every test with CTest.
# A test program that could not run (every test function skipped: "Not Run" in CTest)
# fails the run, unless it is named in TAVRIN_ALLOW_NOT_RUN (names separated by commas
# or blanks): a machine that cannot run a program says so there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build=${TAVRIN_BUILD_DIR:-$root/build}
cd "$build"
# Most tests wait on timers, sockets and child programs: at least four run at once.
jobs=$(nproc); [ "$jobs" -lt 4 ] && jobs=4
# Every skip with its reason (cmake/QtTestRun.sh): a skip is no pass.
TAVRIN_SKIP_LIST=$(mktemp)
export TAVRIN_SKIP_LIST
log=$(mktemp)
trap 'rm -f "$TAVRIN_SKIP_LIST" "$log"' EXIT
set +e
ctest --output-on-failure -j "$jobs" "$@" | tee "$log"
status=${PIPESTATUS[0]}
set -e
if [ -s "$TAVRIN_SKIP_LIST" ]; then
  notrun=$(sed -n 's/^not run: \([^:]*\):.*/\1/p' "$TAVRIN_SKIP_LIST" | sort -u | wc -l)
  partly=$(sed -n 's/^skipped: \([^:]*\):.*/\1/p' "$TAVRIN_SKIP_LIST" | sort -u | wc -l)
  echo
  echo "$notrun test program(s) not run (every test function skipped), $partly passed with skips:"
  sort "$TAVRIN_SKIP_LIST"
fi
# The programs Not Run: those whose every function skipped, and any other test CTest
# skipped (its list after the summary).
notrun=$( { sed -n 's/^not run: \([^:]*\):.*/\1/p' "$TAVRIN_SKIP_LIST"
            sed -n '/^The following tests did not run:/,/^$/s/^[[:space:]]*[0-9]* - \([^ ]*\) (.*)$/\1/p' "$log"
          } | sort -u)
allowed=" $(printf '%s' "${TAVRIN_ALLOW_NOT_RUN:-}" | tr ',' ' ') "
refused=
for t in $notrun; do
  case "$allowed" in
  *" $t "*) ;;
  *) refused="$refused $t" ;;
  esac
done
if [ -n "${TAVRIN_ALLOW_NOT_RUN:-}" ]; then
  echo
  echo "Allowed not to run on this machine (TAVRIN_ALLOW_NOT_RUN): $(echo $allowed)"
fi
if [ -n "$refused" ]; then
  echo
  echo "FAILED: test program(s) not run:$refused"
  echo "  A skip is no pass. Where this machine cannot run them, name them in TAVRIN_ALLOW_NOT_RUN."
  [ "$status" -eq 0 ] && status=1
fi
exit "$status"
