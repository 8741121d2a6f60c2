#!/usr/bin/env bash
# Configures and builds the whole tree into ./build (Ninja, ccache when present).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRIN_BUILD_DIR:-$root/build}
# Configure every time: components appear as folders, which only a configure run sees.
mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)"
