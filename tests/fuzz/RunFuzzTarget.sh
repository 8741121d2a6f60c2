#!/bin/sh
# RunFuzzTarget.sh <target> <seeds folder> <artifact prefix> [libFuzzer options...]
# One CTest run of a fuzz target (through ScratchRun.sh): new inputs go to an empty
# corpus in the test's scratch folder, the seeds are only read, and the corpus is
# removed when the target ends. Inputs that fail are written with the artifact prefix.
set -u
target=$1
seeds=$2
prefix=$3
shift 3
corpus=$(mktemp -d "${TMPDIR:-/tmp}/corpus.XXXXXX") || exit 1
trap 'rm -rf "$corpus"' EXIT
trap 'exit 143' INT TERM HUP
mkdir -p "$(dirname "$prefix")"
"$target" -artifact_prefix="$prefix" "$@" "$corpus" "$seeds"
