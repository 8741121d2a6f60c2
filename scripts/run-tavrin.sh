#!/usr/bin/env bash
# Set-up, build, then start Tavrin with simulated code readers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build=${TAVRIN_BUILD_DIR:-$root/build}
export OSTRAKAM_SIMULATED_CAMERAS=${OSTRAKAM_SIMULATED_CAMERAS:-2}
cd "$build/bin"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Tavrin on a virtual X server (xvfb-run)."
  # -noreset: the server must not reset (and refuse clients) whenever its last client leaves.
  exec xvfb-run -a -s "-noreset -screen 0 1600x1000x24" ./Tavrin "$@"
fi
exec ./Tavrin "$@"
