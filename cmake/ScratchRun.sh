#!/bin/sh
# ScratchRun.sh <tests-folder> <name> [--qtest] <program> [args...]
# Runs one test of a ctest run in folders of that run's own. The run id is the
# ctest process (its id and start time), so two runs on one build tree never
# share a temporary or working folder:
#   TMPDIR               <tests-folder>/tmp/<run>/<name>
#   working folder       <tests-folder>/work/<run>/<name> (also TAVRIN_TEST_WORKDIR)
#   TAVRIN_TEST_RUN      <run>
#   HOME                 <tests-folder>/work/<run>/<x> when it was <tests-folder>/work/<x>,
#                        else <tests-folder>/work/<run>/<name>.home: never the user's
#   XDG_DATA_HOME, XDG_STATE_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME  below that HOME
#   XDG_RUNTIME_DIR      <HOME>/.runtime, mode 0700 (unset, Qt makes /tmp/runtime-<user>)
# TAVRIN_TEST_PRELOAD becomes LD_PRELOAD of the program only, not of this shell.
# --qtest: a Qt Test program, run by QtTestRun.sh (a skip is not a pass).
set -e
root=$1
name=$2
shift 2
qtest=
if [ "$1" = --qtest ]; then
    qtest=1
    shift
fi
# Field 22 of /proc/<pid>/stat; the fields after the command name, which may hold spaces.
start_time() { shift 19; echo "$1"; }
stat=$(cat "/proc/$PPID/stat")
set -f
run=$PPID-$(start_time ${stat##*) })
set +f
export TAVRIN_TEST_RUN="$run"
export TMPDIR="$root/tmp/$run/$name"
export TAVRIN_TEST_WORKDIR="$root/work/$run/$name"
mkdir -p "$TMPDIR" "$TAVRIN_TEST_WORKDIR"
cd "$TAVRIN_TEST_WORKDIR"
# A home folder below the shared working folders becomes the run's own; any other
# (the user's) one of the test's own. The XDG folders follow it: set by the user,
# they would take a program's data and settings out of the scratch home.
case "$HOME" in
"$root/work/"*) export HOME="$root/work/$run/${HOME#"$root/work/"}" ;;
*) export HOME="$root/work/$run/$name.home" ;;
esac
export XDG_DATA_HOME="$HOME/.local/share" XDG_STATE_HOME="$HOME/.local/state"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$HOME/.runtime"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 0700 "$XDG_RUNTIME_DIR"
if [ -n "$qtest" ]; then
    exec sh "$(dirname "$0")/QtTestRun.sh" "$name" "$root/tmp/$run/$name.tap" "$@"
fi
if [ -n "$TAVRIN_TEST_PRELOAD" ]; then
    export LD_PRELOAD="$TAVRIN_TEST_PRELOAD"
fi
exec "$@"
