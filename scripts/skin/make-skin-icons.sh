#!/usr/bin/env bash
# Redraws the icons of resources/Skins/Default/LumoIco.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -fPIC -O1 "$root/scripts/skin/make-skin-icons.cpp" $(ls "$root"/scripts/skin/icons/*.cpp 2>/dev/null) -I"$root/scripts/skin" -o "$tmp/make-skin-icons" \
  $(pkg-config --cflags --libs Qt5Gui)
"$tmp/make-skin-icons" "$root/resources/Skins/Default/LumoIco"
