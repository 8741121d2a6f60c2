#!/usr/bin/env bash
# Takes chronyd out of Debian's chrony package into <dest> (dest/usr/sbin/chronyd),
# for the time-service test. Installs nothing and starts nothing; exits 0 even when
# the package cannot be fetched (the test then skips).
set -u
dest=${1:?destination folder}
[ -x "$dest/usr/sbin/chronyd" ] && exit 0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if (cd "$tmp" && timeout 120 apt-get download chrony >/dev/null 2>&1); then
  deb=$(ls "$tmp"/chrony_*.deb 2>/dev/null | head -n1)
  if [ -n "$deb" ]; then
    mkdir -p "$dest"
    dpkg-deb -x "$deb" "$dest" || echo "fetch-chronyd: cannot unpack $deb" >&2
  fi
else
  echo "fetch-chronyd: apt-get download chrony failed; the chronyd test will be skipped" >&2
fi
exit 0
