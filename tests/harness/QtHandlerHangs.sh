#!/bin/sh
# QtHandlerHangs.sh <harness_probe> <scratch folder>
# Positive control of the runner's crash row: the probe crashing inside malloc under
# Qt Test's own crash handler (the program run without -nocrashhandler, and without
# its crash trace, tests/common/CrashTrace.cpp) never ends,
# since the handler waits on the lock malloc holds. Exits 0 once the crashed main
# thread waits on a lock for good (the probe is then killed), 1 when it ends. Without
# malloc's per-thread cache, which would serve some of the handler's allocations
# without the lock: the hang then comes every time, not only now and then.
probe=$1
dir=$2
mark=$dir/crashing
out=$dir/control.out
rm -f "$mark" "$out"
GLIBC_TUNABLES=glibc.malloc.tcache_count=0 PROBE_CRASH=malloc PROBE_MARK=$mark QTEST_DISABLE_STACK_DUMP=1 TAVRIN_CRASH_TRACE=off "$probe" > "$out" 2>&1 &
pid=$!
state() { sed 's/.*) \([A-Za-z]\).*/\1/' "/proc/$pid/stat" 2>/dev/null; }
ended() {
    wait "$pid"
    echo "the probe ended (status $?) $1:"
    cat "$out"
    rm -f "$mark" "$out"
    exit 1
}
# The mark comes just before the crash; after it the main thread takes no lock that
# another thread could hold, so a wait on one is the handler's for good.
while [ ! -e "$mark" ]; do
    case $(state) in Z | '') ended "before its crash" ;; esac
    sleep 0.05
done
waits=0
while [ "$waits" -lt 20 ]; do
    case $(state) in Z | '') ended "after its crash, which Qt Test's handler then did not hold up" ;; esac
    case $(cat "/proc/$pid/wchan" 2>/dev/null) in
    *futex*) waits=$((waits + 1)) ;;
    *) waits=0 ;;
    esac
    sleep 0.05
done
kill -9 "$pid"
wait "$pid" 2>/dev/null
echo "the probe hangs in Qt Test's crash handler"
rm -f "$mark" "$out"
exit 0
