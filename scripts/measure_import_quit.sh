#!/usr/bin/env bash
# Exit times of SIGTERM during a parameter file import: runs tst_import_quit (a real
# program importing a long file, quit by SIGTERM once its writes run) N times and
# prints each round's time from the signal to the program's end, the largest, and
# how many took a second or more. The test checks the behaviour; this gives the figure.
#   scripts/measure_import_quit.sh [rounds] [build folder]   (default: 10, build)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-10}
build=${2:-$root/build}
test=$build/tests/bin/tst_import_quit
[ -x "$test" ] || { echo "no $test: build the target tst_import_quit first" >&2; exit 2; }
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), cores usable: $(nproc)"
times=()
cd "$build" || exit 2
for ((i = 1; i <= rounds; i++)); do
  out=$("$test" 2>&1)
  ms=$(printf '%s\n' "$out" | sed -n 's/^ended \([0-9]*\) ms after SIGTERM$/\1/p')
  if [ -z "$ms" ] || ! printf '%s\n' "$out" | grep -q '^Totals: .* 0 failed'; then
    printf '%s\n' "$out" | tail -n 20
    echo "round $i: the test failed" >&2
    exit 1
  fi
  times+=("$ms")
  echo "round $i: ${ms} ms"
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1; if ($1 >= 1000) over++ }
  END { printf "rounds %d, fastest %d ms, median %d ms, slowest %d ms, a second or more: %d\n",
        NR, t[1], t[int((NR + 1) / 2)], t[NR], over }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
