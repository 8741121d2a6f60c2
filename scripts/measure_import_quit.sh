#!/usr/bin/env bash
# Exit times of SIGTERM, from the signal to the program's end, per round, with the
# fastest, median and slowest and how many took a second or more:
#   import    (default) tst_import_quit: a real program importing through Config
#             Management, quit at the step --stage names: writes (default: once its
#             writes run), result, failed, question (a box open), page, settings
#   --readers tst_quitpath's eight-reader round: a real program with eight simulated
#             readers connected and streaming, quit once frames flow from each
# The tests check the behaviour; this gives the figure.
#   scripts/measure_import_quit.sh [--readers] [--stage NAME] [--cores LIST] [--busy N] [rounds] [build folder]
#     --cores LIST  run each round on these cores only (taskset -c), e.g. 0-3
#     --busy N      N busy loops on the same cores while the rounds run (other work beside)
#   defaults: import, all cores, no busy loop, 10 rounds, build
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=import stage=writes cores= busy=0
while [ $# -gt 0 ]; do
  case $1 in
    --readers) mode=readers; shift ;;
    --stage) stage=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --busy) busy=$2; shift 2 ;;
    *) break ;;
  esac
done
rounds=${1:-10}
build=${2:-$root/build}
if [ "$mode" = readers ]; then
  test=$build/tests/bin/tst_quitpath
  args=(eightStreamingReadersQuitTogether)
  export TAVRIN_QUIT8_RUNS=1
else
  test=$build/tests/bin/tst_import_quit
  args=()
  export TAVRIN_IMPORT_QUIT_STAGE=$stage TAVRIN_IMPORT_QUIT_RUNS=1
fi
[ -x "$test" ] || { echo "no $test: build the target $(basename "$test") first" >&2; exit 2; }
pin=()
[ -n "$cores" ] && pin=(taskset -c "$cores")
# A round waits up to five minutes for its readers on a loaded machine.
export QTEST_FUNCTION_TIMEOUT=900000

loops=()
stop_loops() { for p in "${loops[@]}"; do kill "$p" 2>/dev/null; done; wait "${loops[@]}" 2>/dev/null; }
trap stop_loops EXIT
for ((i = 0; i < busy; i++)); do
  "${pin[@]}" bash -c 'while :; do :; done' &
  loops+=($!)
done

echo "mode $mode${TAVRIN_IMPORT_QUIT_STAGE:+ ($stage)}, cores ${cores:-all} ($("${pin[@]}" nproc) usable), busy loops beside: $busy"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
times=()
cd "$build" || exit 2
for ((i = 1; i <= rounds; i++)); do
  out=$("${pin[@]}" "$test" "${args[@]}" 2>&1)
  ms=$(printf '%s\n' "$out" | sed -n 's/^\([a-z]*: \)\{0,1\}ended \([0-9]*\) ms after SIGTERM$/\2/p')
  if [ -z "$ms" ] || ! printf '%s\n' "$out" | grep -q '^Totals: .* 0 failed'; then
    printf '%s\n' "$out" | tail -n 20
    echo "round $i: the test failed" >&2
    exit 1
  fi
  times+=("$ms")
  echo "round $i: ${ms} ms (load $(cut -d' ' -f1 /proc/loadavg))"
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1; if ($1 >= 1000) over++ }
  END { printf "rounds %d, fastest %d ms, median %d ms, slowest %d ms, a second or more: %d\n",
        NR, t[1], t[int((NR + 1) / 2)], t[NR], over + 0 }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
