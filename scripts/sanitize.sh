#!/usr/bin/env bash
# Builds the whole tree with a sanitizer in its own folder and runs the test suite.
#   scripts/sanitize.sh asan   AddressSanitizer + UndefinedBehaviorSanitizer, leak checks on
#   scripts/sanitize.sh tsan   ThreadSanitizer, Qt's locks and event queues annotated by a preload
# Further arguments go to ctest (for example -R tst_pellor). The build folder is
# build-asan or build-tsan beside build/ (TAVRIN_SANITIZE_BUILD_DIR picks another).
# Reports go to <build>/sanitizer-reports/; a summary is printed at the end.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-}
case "$kind" in
  asan) sanitizer=address ;;
  tsan) sanitizer=thread ;;
  *) echo "usage: scripts/sanitize.sh asan|tsan [ctest arguments]" >&2; exit 2 ;;
esac
shift
build=${TAVRIN_SANITIZE_BUILD_DIR:-$root/build-$kind}
reports=$build/sanitizer-reports
supp=$root/scripts/sanitize

mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DTAVRIN_SANITIZE=$sanitizer -DTAVRIN_BUILD_BENCH=OFF \
  > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
nice -n 10 cmake --build "$build" -j "$(nproc)" || exit 1

rm -rf "$reports"
mkdir -p "$reports"
# Reports are written to files (one per process) and also make the test fail.
if [ "$kind" = asan ]; then
  # Qt is built without frame pointers: only the slow unwinder sees through it to
  # the project frame that made an allocation (and to the exact Qt frames the
  # suppressions name).
  export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=30:log_path=$reports/asan:log_exe_name=1"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan:log_exe_name=1"
else
  export TSAN_OPTIONS="halt_on_error=0:exitcode=66:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$supp/tsan.supp:log_path=$reports/tsan:log_exe_name=1"
fi

cd "$build"
# The fuzz targets run with their own AddressSanitizer build in the ordinary suite.
nice -n 10 ctest -j "$(nproc)" -LE fuzz --output-on-failure "$@" > "$build/ctest.log" 2>&1
status=$?
tail -n 40 "$build/ctest.log"

echo
echo "== $kind summary =="
count=$(find "$reports" -type f | wc -l)
echo "report files: $count (in $reports)"
if [ "$count" -gt 0 ]; then
  # One line per distinct report, with the first frame of project code when there is one.
  grep -h "^SUMMARY:" "$reports"/* | sort | uniq -c | sort -rn | head -n 40
fi
[ "$status" -eq 0 ] && [ "$count" -eq 0 ]
