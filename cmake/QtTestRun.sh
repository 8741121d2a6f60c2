#!/bin/sh
# QtTestRun.sh <name> <results-file> <program> [args...]
# Runs a Qt Test program for ScratchRun.sh --qtest and tells CTest a skip from a
# pass. The program runs without Qt Test's crash handler (-nocrashhandler: the
# handler allocates, so a crash inside malloc deadlocked it until the test's limit)
# and writes its results as TAP to <results-file> beside its usual output; then
# this exits
#   77 (the tests' SKIP_RETURN_CODE, "Not Run") when the program passed without
#      any test function passing but one skipping (initTestCase and
#      cleanupTestCase do not count): it could not test what it exists for;
#    1 when a skip names no reason, when the program's own status is 77 (77
#      failed functions, not a skip), or when it ended with status 0 before Qt
#      Test finished (its results lack the closing plan line "1..N");
#   the program's own status otherwise. A signal it died of is named at once,
#      with the backtrace its crash trace wrote (tests/common/CrashTrace.cpp, in
#      $TAVRIN_CRASH_TRACE), and raised again.
# Each skip, "<name>: <function>: <reason>", goes to stdout and, when it is set,
# to the file $TAVRIN_SKIP_LIST (scripts/run-tests.sh lists them after the run).
name=$1
results=$2
shift 2
trace=$results.crash
rm -f "$results" "$trace"
status=0
if [ -n "$TAVRIN_TEST_PRELOAD" ]; then
    LD_PRELOAD=$TAVRIN_TEST_PRELOAD TAVRIN_CRASH_TRACE=$trace "$@" -nocrashhandler -o -,txt -o "$results,tap" || status=$?
else
    TAVRIN_CRASH_TRACE=$trace "$@" -nocrashhandler -o -,txt -o "$results,tap" || status=$?
fi

# The last function the results name: the crash came in the one after it.
last_done() {
    [ -f "$results" ] && sed -n 's/^\(not \)\{0,1\}ok [0-9]* - //p' "$results" | sed 's/ # .*//' | tail -n 1
}

# The crash trace's frames, "<file>(+0x<offset>)" resolved to function and line
# where addr2line is installed; the other lines as they are.
print_trace() {
    [ -s "$trace" ] || return 0
    a2l=$(command -v addr2line 2>/dev/null)
    while IFS= read -r line; do
        file=${line%%(+0x*}
        if [ -n "$a2l" ] && [ "$file" != "$line" ] && [ -f "$file" ]; then
            off=${line#*(+0x}
            off=${off%%)*}
            # A return address: the call is the byte before it.
            where=$("$a2l" -f -C -i -p -e "$file" "$(printf '0x%x' "$((0x$off - 1))")" 2>/dev/null | tr '\n' ' ')
            case $where in
            '?? '* | '' | *' at ??:'* | *' at :?'*) echo "  $line" ;; # no line: the loader's name is better
            *) echo "  $where[$(basename "$file")]" ;;
            esac
        else
            echo "  $line"
        fi
    done < "$trace"
}

if [ "$status" -gt 128 ] && [ "$status" -lt 160 ]; then
    sig=$((status - 128))
    echo
    signame=$(kill -l "$sig" 2>/dev/null)
    after=$(last_done)
    echo "CRASH: $name died of signal $sig${signame:+ (SIG$signame)}${after:+, in the test function after $after}"
    print_trace
    rm -f "$results" "$trace"
    kill -s "$sig" $$
    exit "$status"
fi
rm -f "$trace"
if [ "$status" -ne 0 ]; then
    rm -f "$results"
    [ "$status" -eq 77 ] && status=1
    exit "$status"
fi
# Qt Test writes the plan line last: without it the program ended part-way.
if [ ! -f "$results" ] || ! grep -q '^1\.\.[0-9][0-9]*' "$results"; then
    after=$(last_done)
    echo
    echo "FAIL: $name ended with status 0 before Qt Test finished (no plan line \"1..N\" in its results${after:+; the last function done: $after})"
    rm -f "$results"
    exit 1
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
