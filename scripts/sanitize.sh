#!/usr/bin/env bash
# Builds the whole tree with a sanitizer in its own folder and runs the test suite.
#   scripts/sanitize.sh asan   AddressSanitizer + UndefinedBehaviorSanitizer, leak checks on
#   scripts/sanitize.sh tsan   ThreadSanitizer, the order Qt's locks, queues, thread ends
#                              and futures make told to it by a preload (tests/sanitize)
# Further arguments go to ctest (for example -R tst_pellor). The build folder is
# build-asan or build-tsan beside build/ (TAVRIN_SANITIZE_BUILD_DIR picks another);
# TAVRIN_SANITIZE_JOBS sets the parallel build and test jobs (default: all cores);
# TAVRIN_SANITIZE_TARGETS="tst_a tst_b" builds and runs only those tests.
# Reports go to <build>/sanitizer-reports/ (one file per process); reports a test
# printed instead (its own options, a child's output) are found in the tests'
# output. Any report fails the run. With tsan, the three racy programs of
# tests/sanitize are run too and must be reported.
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
jobs=${TAVRIN_SANITIZE_JOBS:-$(nproc)}
reports=$build/sanitizer-reports
expected=$build/sanitizer-expected
supp=$root/scripts/sanitize

mkdir -p "$build"
# Without precompiled headers: every source must compile on its own includes.
cmake -S "$root" -B "$build" -G Ninja -DTAVRIN_SANITIZE=$sanitizer -DTAVRIN_BUILD_BENCH=OFF -DTAVRIN_PCH=OFF -DTAVRIN_UNITY=OFF \
  > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
# TAVRIN_SANITIZE_TARGETS builds only those targets (with the ThreadSanitizer helpers),
# for a change's own tests, and runs only them unless ctest arguments are given.
targets=()
if [ -n "${TAVRIN_SANITIZE_TARGETS:-}" ]; then
  read -r -a targets <<< "$TAVRIN_SANITIZE_TARGETS"
  if [ $# -eq 0 ]; then
    names=$(IFS='|'; echo "${targets[*]}")
    set -- -R "^(${names})\$"
  fi
  # What the tests find beside the programs: the resource tree and the translations.
  targets+=(deploy_resources tavrin_translations)
  [ "$kind" = tsan ] && targets+=(tsan_qt_locks racy_qthread racy_queued racy_rwlock)
  targets=(--target "${targets[@]}")
fi
nice -n 10 cmake --build "$build" -j "$jobs" "${targets[@]}" || exit 1

rm -rf "$reports" "$expected"
mkdir -p "$reports" "$expected"
# Tests run some programs as a normal user: their reports must land here too.
chmod 1777 "$reports"
if [ "$kind" = asan ]; then
  # Qt is built without frame pointers: only the slow unwinder sees through it to
  # the project frame that made an allocation (and to the exact Qt frames the
  # suppressions name).
  export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=30:log_path=$reports/asan:log_exe_name=1"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan:log_exe_name=1"
else
  tsan_common="halt_on_error=0:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$supp/tsan.supp"
  export TSAN_OPTIONS="$tsan_common:exitcode=66:log_path=$reports/tsan:log_exe_name=1"
fi

cd "$build" || exit 1
# The fuzz targets run with their own AddressSanitizer build in the ordinary suite.
nice -n 10 ctest -j "$jobs" -LE fuzz --output-on-failure "$@" > "$build/ctest.log" 2>&1
status=$?
tail -n 40 "$build/ctest.log"

# A report's first line: "==pid==ERROR: ...Sanitizer", "WARNING: ThreadSanitizer: ..."
# or UndefinedBehaviorSanitizer's "file:line:col: runtime error: ...".
pattern='(ERROR: (Address|Leak|Thread|Memory)Sanitizer|WARNING: ThreadSanitizer|runtime error: )'

racy_missing=0
if [ "$kind" = tsan ]; then
  echo
  echo "== racy programs (each must be reported) =="
  for p in racy_qthread racy_queued racy_rwlock; do
    program=$build/tests/bin/$p
    if [ ! -x "$program" ]; then
      echo "$p: not built"
      racy_missing=1
      continue
    fi
    mkdir -p "$expected/$p"
    LD_PRELOAD=$build/tests/lib/libtsan_qt_locks.so \
      TSAN_OPTIONS="$tsan_common:exitcode=0:log_path=$expected/$p/tsan" "$program" > /dev/null 2>&1
    found=$(cat "$expected/$p"/* 2> /dev/null | grep -cE "$pattern")
    if [ "$found" -gt 0 ]; then
      echo "$p: reported ($(grep -h '^SUMMARY:' "$expected/$p"/* | head -n 1))"
    else
      echo "$p: NOT reported"
      racy_missing=1
    fi
  done
fi

echo
echo "== $kind summary =="
files=$(find "$reports" -type f | wc -l)
echo "report files: $files (in $reports)"
if [ "$files" -gt 0 ]; then
  # One line per distinct report, with the first frame of project code when there is one.
  grep -h "^SUMMARY:" "$reports"/* | sort | uniq -c | sort -rn | head -n 40
fi
log=$build/Testing/Temporary/LastTest.log
printed=0
if [ -f "$log" ]; then
  printed=$(grep -cE "$pattern" "$log")
fi
echo "reports in the tests' output: $printed (in $log)"
if [ "$printed" -gt 0 ]; then
  grep -hE "$pattern|^SUMMARY: " "$log" | sed -E 's/^==[0-9]+==//' | sort | uniq -c | sort -rn | head -n 40
fi
[ "$status" -eq 0 ] && [ "$files" -eq 0 ] && [ "$printed" -eq 0 ] && [ "$racy_missing" -eq 0 ]
