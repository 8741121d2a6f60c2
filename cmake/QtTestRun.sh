#!/bin/sh
# QtTestRun.sh <name> <results-file> <program> [args...]
# Runs a Qt Test program for ScratchRun.sh --qtest and tells CTest a skip from a
# pass. The program writes its results as TAP to <results-file> beside its usual
# output; then this exits
#   77 (the tests' SKIP_RETURN_CODE, "Not Run") when the program passed without
#      any test function passing but one skipping (initTestCase and
#      cleanupTestCase do not count): it could not test what it exists for;
#    1 when a skip names no reason, or when the program's own status is 77
#      (77 failed functions, not a skip);
#   the program's own status otherwise (a signal it died of is raised again).
# Each skip, "<name>: <function>: <reason>", goes to stdout and, when it is set,
# to the file $TAVRIN_SKIP_LIST (scripts/run-tests.sh lists them after the run).
name=$1
results=$2
shift 2
rm -f "$results"
status=0
if [ -n "$TAVRIN_TEST_PRELOAD" ]; then
    LD_PRELOAD=$TAVRIN_TEST_PRELOAD "$@" -o -,txt -o "$results,tap" || status=$?
else
    "$@" -o -,txt -o "$results,tap" || status=$?
fi
if [ "$status" -gt 128 ] && [ "$status" -lt 160 ]; then
    rm -f "$results"
    kill -s "$((status - 128))" $$
fi
if [ "$status" -ne 0 ] || [ ! -f "$results" ]; then
    rm -f "$results"
    [ "$status" -eq 77 ] && status=1
    exit "$status"
fi
# One line per skip ("S", "<function>: <reason>"; "U" when it names none), then
# the count of functions passed ("ok" or an expected failure, "not ok ... # TODO").
report=$(awk '
/^(not )?ok [0-9]+ - / {
    line = $0
    sub(/^(not )?ok [0-9]+ - /, "", line)
    i = index(line, " # SKIP")
    if (i) {
        fn = substr(line, 1, i - 1)
        why = substr(line, i + 7)
        gsub(/^[ \t]+|[ \t]+$/, "", why)
        print (why == "" ? "U " fn ": (no reason given)" : "S " fn ": " why)
        next
    }
    if (line ~ /^(initTestCase|cleanupTestCase)\(\)/ || ($0 ~ /^not / && line !~ / # TODO/))
        next
    passed++
}
END { print "P " passed + 0 }' "$results")
rm -f "$results"
skips=$(printf '%s\n' "$report" | sed -n 's/^[SU] //p')
passed=$(printf '%s\n' "$report" | sed -n 's/^P //p')
if [ -n "$skips" ]; then
    listed=$(printf '%s\n' "$skips" | sed "s|^|$name: |")
    echo
    if [ "$passed" -eq 0 ]; then
        echo "NOT RUN: every test function of $name skipped:"
    else
        echo "Skipped in $name:"
    fi
    printf '%s\n' "$listed"
    if [ -n "$TAVRIN_SKIP_LIST" ]; then
        [ "$passed" -eq 0 ] && mark="not run" || mark="skipped"
        printf '%s\n' "$listed" | sed "s|^|$mark: |" >> "$TAVRIN_SKIP_LIST"
    fi
fi
if printf '%s\n' "$report" | grep -q '^U '; then
    echo "FAIL: a skip must name its reason"
    exit 1
fi
if [ -n "$skips" ] && [ "$passed" -eq 0 ]; then
    exit 77
fi
exit 0
