#!/usr/bin/env python3
"""arv-camera-test-0.8 on Aravis's fake camera outside bench_gige_stream, measured as the
bench measures it: the fake camera in a network namespace of its own, the receiver in
another, joined by a veth pair; the receiver's window opens once a second took fewer than
16 fresh pages a frame and lasts about 4 s; CPU (every thread, user and system) per frame
the camera sent (GVSP trailers counted by nftables before the loss rule).

    sudo bench/gige/baseline_alone.py [--receiver 4,5] [--camera 6,7] [--udp] [--loss 10]
                                      [--rounds 3] [--old-window]

--loss is per thousand stream packets dropped at the camera's output; --udp runs the
receiver on a UDP socket as uid 65534 (--no-packet-socket -a); --old-window measures from
the first per-second line for 6 s, as the bench did before (buffers still being touched).
Root only (namespaces, nftables); every packet stays inside the namespaces made here.
"""
import argparse
import os
import re
import signal
import subprocess
import time

PER_SECOND = re.compile(r"^\s*(\d+) frames?/s\s*-\s*[\d.]+ MiB/s(?:\s*-\s*(\d+) errors?)?")
TCK = os.sysconf("SC_CLK_TCK")


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def usage(pid):
    """CPU seconds and minor faults of a running process."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            s = f.read()
        s = s[s.rindex(")") + 2:].split()
        return (int(s[11]) + int(s[12])) / TCK, int(s[7])
    except (OSError, ValueError):
        return 0.0, 0


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--receiver", default="4,5")
    a.add_argument("--camera", default="6,7")
    a.add_argument("--udp", action="store_true")
    a.add_argument("--loss", type=int, default=0)
    a.add_argument("--rounds", type=int, default=3)
    a.add_argument("--old-window", action="store_true")
    o = a.parse_args()

    holders = [subprocess.Popen(["unshare", "--net", "sleep", "3600"]) for _ in range(2)]
    fake = None
    try:
        # Until both holders are in namespaces of their own: a command run through a
        # holder that has not unshared yet would change this namespace.
        own = os.readlink("/proc/self/ns/net")
        deadline = time.monotonic() + 120
        for h in holders:
            while True:
                try:
                    if os.readlink(f"/proc/{h.pid}/ns/net") != own:
                        break
                except OSError:
                    pass
                if h.poll() is not None or time.monotonic() > deadline:
                    raise SystemExit("unshare --net did not make a namespace")
                time.sleep(0.01)
        host, cam = (f"--net=/proc/{h.pid}/ns/net" for h in holders)

        def inhost(*c):
            return run("nsenter", host, *c)

        def incam(*c):
            return run("nsenter", cam, *c)

        inhost("ip", "link", "add", "tvh88", "type", "veth", "peer", "name", "tvc88", "netns", str(holders[1].pid))
        inhost("ip", "link", "set", "lo", "up")
        inhost("ip", "addr", "add", "10.88.0.1/24", "dev", "tvh88")
        inhost("ip", "link", "set", "tvh88", "up")
        incam("ip", "link", "set", "lo", "up")
        incam("ip", "addr", "add", "10.88.0.2/24", "dev", "tvc88")
        incam("ip", "link", "set", "tvc88", "up")
        fake = subprocess.Popen(["nsenter", cam, "taskset", "-c", o.camera, "arv-fake-gv-camera-0.8", "-i", "10.88.0.2",
                                 "-s", "ALONE01"], stdout=subprocess.DEVNULL)
        time.sleep(0.5)
        incam("nft", "add", "table", "ip", "alone")
        incam("nft", "add", "chain", "ip", "alone", "count", "{ type filter hook output priority -10; }")
        incam("nft", "add", "rule", "ip", "alone", "count", "udp", "sport", "!=", "3956", "@th,100,4", "2", "counter")
        if o.loss:
            incam("nft", "add", "chain", "ip", "alone", "loss", "{ type filter hook output priority 0; }")
            incam("nft", "add", "rule", "ip", "alone", "loss", "udp", "sport", "!=", "3956", "numgen", "random", "mod",
                  "1000", "lt", str(o.loss), "drop")

        def trailers():
            out = incam("nft", "list", "chain", "ip", "alone", "count")
            return int(out[out.index("counter packets ") + 16:].split()[0])

        results = []
        for r in range(o.rounds + 1):  # the first warms the caches of the programs
            cmd = ["nsenter", host, "taskset", "-c", o.receiver]
            if o.udp:
                cmd += ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
            cmd += ["stdbuf", "-oL", "arv-camera-test-0.8", "-n", "10.88.0.2", "-w", "2048", "-h", "2048", "-f", "200"]
            if o.udp:
                cmd += ["--no-packet-socket", "-a"]
            p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, bufsize=1)
            start = time.monotonic()
            good = seen = 0
            window = last = None
            settled_faults = settled_seen = None
            for line in p.stdout:
                m = PER_SECOND.match(line)
                if not m:
                    continue
                cpu, faults = usage(p.pid)
                now = time.monotonic()
                if window:
                    good += int(m.group(1))
                seen += int(m.group(1)) + int(m.group(2) or 0)
                if not window:
                    steady = settled_faults is not None and seen > settled_seen and \
                        (faults - settled_faults) / (seen - settled_seen) < 16
                    settled_faults, settled_seen = faults, seen
                    if o.old_window or steady or now - start >= 20:
                        window = (cpu, faults, now, trailers(), now - start)
                elif now - window[2] >= (6 if o.old_window else 3.5):
                    last = (cpu, faults, now, trailers())
                    break
            p.send_signal(signal.SIGINT)
            for _ in p.stdout:
                pass
            p.wait()
            if r == 0 or not last or last[3] == window[3]:
                continue
            wall, frames, cpu = last[2] - window[2], last[3] - window[3], last[0] - window[0]
            results.append(cpu * 1000 / frames)
            with open("/proc/loadavg") as f:
                load = f.read().strip()
            print(f"{'UDP' if o.udp else 'ring'} loss {o.loss / 10:.1f} %: {good / wall:5.1f} good/{frames / wall:5.1f} sent "
                  f"frames/s {cpu * 1000 / frames:6.2f} ms CPU/frame ({cpu * 100 / wall:3.0f} % core), "
                  f"{(last[1] - window[1]) / frames:6.1f} fresh pages/frame, window from {window[4]:4.1f} s; load {load}",
                  flush=True)
        if results:
            results.sort()
            print(f"median {results[len(results) // 2]:.2f} ms CPU/frame ({results[0]:.2f} .. {results[-1]:.2f}), "
                  f"receiver on cores {o.receiver}, camera on {o.camera}")
    finally:
        if fake:
            fake.kill()
            fake.wait()
        for h in holders:
            h.kill()
            h.wait()


if __name__ == "__main__":
    main()
