#!/usr/bin/env bash
# Gives the programs that bind the services' ports (the FTP server launcher and
# the TFTP bind helper) the one capability to bind ports below 1024, so that a
# normal user can run the FTP and TFTP services on their standard ports. Nothing
# else gets a capability: not Tavrin, not the FTP server script.
#
#   grant-port-capability.sh FILE...      (the build runs it for the two programs)
#
# Needs root and setcap (package libcap2-bin). Without them, or on a file system
# without extended attributes, it says so and exits 0: the build goes on, and the
# services then say why they cannot open a port below 1024.
set -u
cap=cap_net_bind_service=ep
[ $# -gt 0 ] || { echo "usage: $0 FILE..." >&2; exit 2; }
. "$(dirname "$0")/find-tool.sh"
setcap=$(find_tool setcap || echo /usr/sbin/setcap)
status=0
for f in "$@"; do
  [ -f "$f" ] || { echo "grant-port-capability: no such file: $f" >&2; status=2; continue; }
  if [ "$(id -u)" -ne 0 ] || [ ! -x "$setcap" ]; then
    echo "note: $f cannot bind ports below 1024 for a normal user; as root run: $0 $f" >&2
    continue
  fi
  "$setcap" "$cap" "$f" || echo "warning: setcap failed on $f: ports below 1024 stay closed to a normal user" >&2
done
exit $status
