#!/usr/bin/env python3
"""Takes the README's figures: runs each bench the README quotes K times, minutes
apart, pinned to a set of cores, and prints for each figure the median and the
spread over the runs with the cores, the loads and the date.

It builds nothing: build the benches first (cmake -DTAVRIN_BUILD_BENCH=ON, then
the bench_* targets and the programs) and do not build in that folder while it runs.

A pass runs every chosen bench once; the next pass starts --gap minutes after
the last one ended, so the runs of one bench lie a pass plus the gap apart. Per
run it records the load average at start and end, the busy share of the pinned
cores over the run (all of it, and the part other processes took: the busy time
less the bench's own CPU time, which runs on those cores only) and of the whole
machine, and the time the hypervisor gave those cores to others (steal).

Benches that need root (network namespaces, nftables) run only as root; else
they are listed as not run.
"""

import argparse
import datetime
import json
import os
import re
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


class Fig:
    """One figure of a bench: a name, a regular expression whose last group is
    the number, its unit, and a function of the number when the bench prints
    another form of it (frames/s for ms)."""

    def __init__(self, name, pattern, unit="", fn=None, div=False):
        self.div = div
        self.name = name
        self.pattern = re.compile(pattern, re.M)
        self.unit = unit
        self.fn = fn

    def read(self, text):
        """The number of the pattern's last group in the bench's output; None when absent."""
        m = self.pattern.search(text)
        if not m or not m.lastindex:
            return None
        try:
            if self.div:  # the first number over the second
                d = float(m.group(2))
                if not d:
                    return None
                v = float(m.group(1)) / d
            else:
                v = float(m.group(m.lastindex))
        except ValueError:
            return None
        return self.fn(v) if self.fn else v


class Bench:
    def __init__(self, key, cmd, figures, timeout, root=False, env=None, note="", display=False):
        self.key = key
        self.cmd = cmd
        self.figures = figures
        self.timeout = timeout
        self.root = root
        self.env = env or {}
        self.note = note
        self.display = display


NUM = r"(-?[0-9]+(?:\.[0-9]+)?)"
SP = r"\s+"
ANY = r"\S+"
BARE = r"-?[0-9]+(?:\.[0-9]+)?"


def row(label, col=3, of=3):
    """A line "label  n1 n2 n3 ...": number `col` of `of` (1-based)."""
    return r"^\s*" + re.escape(label) + (SP + ANY) * (col - 1) + SP + NUM


def ratio_row(label, col=3):
    """As row, for a summary line named as a Google Benchmark of the same output: the numbers
    before `col` must be bare numbers, so that the benchmark's own line ("label  6.26 ms  6.27 ms
    110") is not taken for the summary ("label  6.263  6.640  0.94")."""
    return r"^\s*" + re.escape(label) + (SP + BARE) * (col - 1) + SP + NUM + r"(?=\s|$)"


def gb(name, counter):
    """A Google Benchmark line of `name` (the whole name up to a space) and one of its counters."""
    return r"^" + re.escape(name) + r"\s.*?\b" + re.escape(counter) + "=" + NUM


def section(title, pattern):
    """`pattern` within the part of the output that starts with a line holding `title`."""
    return re.escape(title) + r"[^\n]*\n(?:[^\n]*\n)*?" + pattern.lstrip("^")


def ms_of_fps(v):
    return 1000.0 / v if v else None


def inverse(v):
    return 1.0 / v if v else None


# The benches the README quotes and the figures it takes from each. Commands are
# relative to the build folder. `note` says where rounds are fewer than the
# bench's own default and why the figure still holds.
BENCHES = [
    Bench("demosaic", ["bench/bench_vistrel", "--demosaic-only"], [
        Fig("edge, 1 thread, ours / OpenCV frames/s", row("edge/EA 1 thread 2448x2048", 3), "x"),
        Fig("edge, 1 thread, OpenCV / ours in CPU a frame",
            row("edge/EA 1 thread 2448x2048", 6) + r"\s+" + NUM, "x", div=True, fn=inverse),
        Fig("edge, 1 thread, ours CPU ms a frame", row("edge/EA 1 thread 2448x2048", 6), "ms"),
        Fig("edge, 1 thread, OpenCV CPU ms a frame", row("edge/EA 1 thread 2448x2048", 7), "ms"),
        Fig("edge, 4 threads, ours / OpenCV frames/s", row("edge/EA 4 threads 2448x2048", 3), "x"),
        Fig("bilinear, 1 thread, ours / OpenCV frames/s", row("bilinear 1 thread 2448x2048", 3), "x"),
        Fig("bilinear, 4 threads, ours / OpenCV frames/s", row("bilinear 4 threads 2448x2048", 3), "x"),
        Fig("edge, 1 thread, frame / bare kernel", row("edge/EA 1 thread 2448x2048", 5), ""),
    ], timeout=900, note="2448x2048 rows taken; 1280x1024 printed too"),
    Bench("e2e16", ["bench/bench_e2e16", "--readers", "16", "--rounds", "3", "--seconds", "12"], [
        Fig("simulated: shown / delivered alone", section("Whole program, simulated", row("shown / delivered alone (>= 0.95)", 1, 1)), ""),
        Fig("simulated: shown / delivered in Tavrin", section("Whole program, simulated", row("shown / delivered in Tavrin", 1, 1)), ""),
        Fig("simulated: GUI stall max once live", section("Whole program, simulated", row("GUI stall max ms, live (< 50)", 1, 1)), "ms"),
        Fig("simulated: GUI stall p99 once live", section("Whole program, simulated", row("GUI stall p99 ms, live", 1, 1)), "ms"),
        Fig("simulated: slowest pane / delivered", section("Whole program, simulated", row("slowest pane / delivered", 1, 1)), ""),
        Fig("simulated: GUI stall max during Connect all", section("Whole program, simulated", row("GUI stall max ms, connect (< 100)", 1, 1)), "ms"),
        Fig("simulated: Connect all to all live", section("Whole program, simulated", row("connect all -> all live ms", 1, 1)), "ms"),
        Fig("simulated: peak memory", section("Whole program, simulated", row("peak memory MiB (< 1024)", 1, 1)), "MiB"),
        Fig("simulated: peak memory, readers alone", section("Whole program, simulated", r"^peak memory MiB[^\n]*\n\s*alone" + SP + NUM), "MiB"),
        Fig("simulated: CPU cores busy", section("Whole program, simulated", row("CPU cores busy", 1, 1)), ""),
        Fig("replayed: shown / delivered alone", section("Whole program, replayed", row("shown / delivered alone (>= 0.95)", 1, 1)), ""),
        Fig("replayed: GUI stall max once live", section("Whole program, replayed", row("GUI stall max ms, live (< 50)", 1, 1)), "ms"),
        Fig("replayed: peak memory", section("Whole program, replayed", row("peak memory MiB (< 1024)", 1, 1)), "MiB"),
        Fig("replayed: CPU cores busy", section("Whole program, replayed", row("CPU cores busy", 1, 1)), ""),
    ], timeout=2400, note="16 readers only (1, 4 and 9 are not quoted), the bench's 3 rounds of 12 s"),
    Bench("startup", ["bench/bench_startup", "8"], [
        Fig("Tavrin / bare raster QMainWindow", r"^ratio Tavrin / bare raster QMainWindow:" + SP + NUM, "x"),
        Fig("Tavrin with 2 readers / bare raster QMainWindow", r"^ratio Tavrin, 2 readers / QMainWindow:" + SP + NUM, "x"),
        Fig("Tavrin / bare OpenGL QWidget", r"^ratio Tavrin / bare OpenGL QWidget:" + SP + NUM, "x"),
        Fig("Tavrin, first drawing", r"^Tavrin\s+" + NUM, "ms"),
    ], timeout=1200, note="8 rounds (12 by default): the medians of 8 and 12 agree within the spread"),
    Bench("sim_frame", ["bench/bench_sim_frame"], [
        Fig("ours CPU ms a frame (flat out)", r"CPU ms per frame: frame reuse[^0-9]*" + NUM, "ms"),
        Fig("ours / drawn whole (flat out)", r"CPU ms per frame: frame reuse.*?ratio " + NUM, ""),
        Fig("streaming: ours / drawn whole", r"streaming at its frame rate.*?ratio " + NUM, ""),
        Fig("streaming: ours CPU ms a frame", r"streaming at its frame rate.*?CPU ms per frame " + NUM, "ms"),
    ], timeout=1200),
    Bench("gige_stream", ["bench/bench_gige_stream", "--rounds", "3"], [
        Fig("ring, no loss: received of sent, ours / baseline", r"^no loss, packet socket rings: received of sent ours/baseline " + NUM, ""),
        Fig("ring, no loss: CPU a frame sent, ours / baseline", r"^no loss, packet socket rings:.*?CPU per frame sent ours/baseline " + NUM, ""),
        Fig("ring, no loss: ours CPU ms a frame", r"^no loss, packet socket rings:.*?; ours received [0-9.]+ of sent \([0-9.]+ frames/s\) at " + NUM, "ms"),
        Fig("UDP, no loss: received of sent, ours / baseline", r"^no loss, UDP sockets.*?received of sent ours/baseline " + NUM, ""),
        Fig("UDP, no loss: CPU a frame sent, ours / baseline", r"^no loss, UDP sockets.*?CPU per frame sent ours/baseline " + NUM, ""),
        Fig("UDP, no loss: ours CPU ms a frame", r"^no loss, UDP sockets.*?; ours received [0-9.]+ of sent \([0-9.]+ frames/s\) at " + NUM, "ms"),
        Fig("ring, 1 % loss: CPU a frame sent, ours / baseline", r"^1 % loss, packet socket rings:.*?CPU per frame sent ours/baseline " + NUM, ""),
        Fig("UDP, 1 % loss: CPU a frame sent, ours / baseline", r"^1 % loss, UDP sockets.*?CPU per frame sent ours/baseline " + NUM, ""),
    ], timeout=1200, root=True,
        note="3 rounds (5 by default) to fit three passes in the hour: each run's median is of 3 round ratios"),
    Bench("gige_viewer", ["bench/bench_gige_viewer"], [
        Fig("frames shown, Tavrin / viewer", row("frames shown / s", 3), ""),
        Fig("CPU a shown frame, Tavrin / viewer", row("CPU ms per shown frame", 3), ""),
        Fig("program + camera CPU a shown frame, Tavrin / viewer", row("program + camera CPU ms per shown", 3), ""),
        Fig("peak memory, Tavrin / viewer", row("peak memory MiB (VmHWM)", 3), ""),
        Fig("Tavrin CPU ms a shown frame", row("CPU ms per shown frame", 1), "ms"),
    ], timeout=1200, root=True),
    Bench("videopane", ["bench/bench_videopane"], [
        Fig("1280x1024, 0 codes, ours / plain QPainter", row("1280x1024, 0 codes vs plain", 3), ""),
        Fig("1280x1024, 200 codes, ours / plain QPainter", row("1280x1024, 200 codes vs plain", 3), ""),
        Fig("2448x2048, 0 codes, ours / plain QPainter", row("2448x2048, 0 codes vs plain", 3), ""),
        Fig("2448x2048, 200 codes, ours / plain QPainter", row("2448x2048, 200 codes vs plain", 3), ""),
    ], timeout=900),
    Bench("history", ["bench/bench_history"], [
        Fig("result with repaint, ours / plain panel", row("addResult + repaint vs plain panel + repaint", 3), ""),
        Fig("result unpainted, ours / plain panel", row("addResult vs plain panel (unpainted)", 3), ""),
    ], timeout=600),
    Bench("multiconfig_form", ["bench/bench_multiconfig_form"], [
        Fig("build, form / QTableWidget", row("form (module 1) vs QTableWidget of the values", 3), ""),
        Fig("refresh after a save, form / QTableWidget", row("refresh after a save: form vs QTableWidget", 3), ""),
    ], timeout=600),
    Bench("vistrel_display", ["bench/bench_vistrel_display"], [
        Fig("16 windows at 60 frames/s: frames dropped", gb("BM_WindowsFed/16/60/iterations:1/real_time", "dropped"), ""),
        Fig("16 windows at 60 frames/s: latency mean", gb("BM_WindowsFed/16/60/iterations:1/real_time", "latency_ms_avg"), "ms"),
        Fig("16 windows at 60 frames/s: latency max", gb("BM_WindowsFed/16/60/iterations:1/real_time", "latency_ms_max"), "ms"),
    ], timeout=600),
    Bench("videoarea", ["bench/bench_videoarea"], [
        Fig("16 panes: frames shown, ours / QLabel", r"^\s+ratio" + SP + NUM, ""),
    ], timeout=900),
    Bench("settingsarea", ["bench/bench_settingsarea"], [
        Fig("1 reader: connection to nine pages", r"^1\s+" + NUM, "ms"),
        Fig("16 readers: connection to nine pages, a reader", r"^16\s+" + NUM, "ms"),
    ], timeout=600),
    Bench("configtable", ["bench/bench_configtable"], [
        Fig("reading, ours / QTableView", row("loadAllData (16 read)", 5, 5), ""),
        Fig("grid built and painted, ours / QTableView", row("grid built and painted vs QTableView", 3), ""),
        Fig("cell edit GUI stall", row("GUI stall per edit", 1), "ms"),
    ], timeout=600),
    Bench("devicelist", ["bench/bench_devicelist"], [
        Fig("first build, ours / QTreeWidget", row("first build + sort vs plain fill + sort", 3), ""),
        Fig("rebuild, ours / QTreeWidget", row("rebuild + sort vs plain in-place update + sort", 3), ""),
        Fig("search keystroke", row("search keystroke (ours)", 1, 1), "ms"),
    ], timeout=600),
    Bench("propertybrowser", ["bench/bench_propertybrowser"], [
        Fig("insert 200 rows, ours / QTreeWidget", ratio_row("BM_Insert_Browser/200/real_time", 3), ""),
        Fig("insert 5000 rows, ours / QTreeWidget", ratio_row("BM_Insert_Browser/5000/real_time", 3), ""),
        Fig("filter 5000 rows, ours / QTreeWidget", ratio_row("BM_Filter_Browser/real_time", 3), ""),
    ], timeout=600),
    Bench("propertytree", ["bench/bench_propertytree"], [
        Fig("build, simulated reader, ours / QTreeWidget", ratio_row("BM_Build_Simulated/real_time", 3), ""),
        Fig("build, 2000 features, ours / QTreeWidget", ratio_row("BM_Build_Generated2000/real_time", 3), ""),
        Fig("refresh visible rows, ours / QTreeWidget", ratio_row("BM_Refresh_Visible/real_time", 3), ""),
    ], timeout=600),
    Bench("readerpages", ["bench/bench_readerpages"], [
        Fig("LED panel paint, ours / plain QPainter", row("panel paint vs plain QPainter, same pictures", 3), ""),
    ], timeout=600),
    Bench("roidialogs", ["bench/bench_roidialogs"], [
        Fig("auto-tune view a frame, ours / plain QLabel", r"^\s+ratio ours/baseline\s+" + NUM, ""),
        Fig("auto-tune view a frame", r"^\s+ours \(auto-tune view\)\s+" + NUM, "ms"),
    ], timeout=600),
    Bench("pellor", ["bench/bench_pellor"], [
        Fig("1 thread: p50 latency, Pellor / spdlog", row("1", 3, 9), ""),
        Fig("8 threads: p50 latency, Pellor / spdlog", row("8", 3, 9), ""),
        Fig("1 thread: records/s, Pellor / spdlog", row("1", 9, 9), ""),
        Fig("8 threads: records/s, Pellor / spdlog", row("8", 9, 9), ""),
    ], timeout=600),
    Bench("quernel", ["bench/bench_quernel"], [
        Fig("5 MB by TFTP, ours / curl in time", r"^BM_SimReaderClient/\S+\s+[0-9.]+\s+[0-9.]+\s+" + NUM + r"\s*$", ""),
    ], timeout=600),
    Bench("framepath", ["bench/bench_devicemgmt_framepath"], [
        Fig("1 device: CPU ms a frame", gb("BM_FramePath/1/iterations:3/real_time", "cpu_ms_per_frame"), "ms"),
        Fig("16 devices: CPU ms a frame", gb("BM_FramePath/16/iterations:3/real_time", "cpu_ms_per_frame"), "ms"),
        Fig("16 devices: frames/s a device", gb("BM_FramePath/16/iterations:3/real_time", "fps_per_device"), ""),
        Fig("16 devices: latency", gb("BM_FramePath/16/iterations:3/real_time", "latency_ms"), "ms"),
    ], timeout=600),
    Bench("ostrakam_stream", ["bench/bench_ostrakam_stream"], [
        Fig("one camera 2448x2048 paced, frames/s", gb("BM_OneCamera2448/iterations:1/real_time", "fps_per_camera"), ""),
        Fig("one camera 2448x2048 flat out, frames/s", gb("BM_FlatOut2448/iterations:1/real_time", "fps_per_camera"), ""),
        Fig("16 cameras 1280x1024 paced, frames/s each", gb("BM_SixteenCameras1280/iterations:1/real_time", "fps_per_camera"), ""),
    ], timeout=600),
    Bench("chunkparse", ["bench/bench_chunkparse"], [
        Fig("chunk record with 1 code", r"^BM_ChunkFrame/1\s+" + NUM, "ns"),
        Fig("chunk record with 32 codes", r"^BM_ChunkFrame/32\s+" + NUM, "ns"),
    ], timeout=600),
    Bench("sim_description", ["bench/bench_sim_description"], [
        Fig("camera description at its bounds, CPU", r"^10,000 features[^\n]*?\s+[0-9]+\s+" + NUM, "ms"),
    ], timeout=900),
    Bench("whole_picture", ["bench/bench_whole_picture"], [
        Fig("whole picture read, ours / the read before", r"^whole picture .*?ratio " + NUM, ""),
        Fig("whole picture read, ours", r"^whole picture .*?: ours " + NUM + " ms", "ms"),
        Fig("whole picture read, codes read by ours", r"^whole picture .*?codes read: ours " + NUM, ""),
        Fig("whole picture read, codes read by the read before", r"^whole picture .*?codes read: ours [0-9]+, before " + NUM, ""),
        Fig("texture 2448x2048, ours CPU", r"^texture 2448x2048.*?: ours " + NUM + " ms", "ms"),
        Fig("texture 2448x2048, the read before CPU", r"^texture 2448x2048.*?, before " + NUM + " ms", "ms"),
        Fig("texture 5700x5700, ours CPU", r"^texture 5700x5700.*?: ours " + NUM + " ms", "ms"),
        Fig("texture 5700x5700, the read before CPU", r"^texture 5700x5700.*?, before " + NUM + " ms", "ms"),
        Fig("stop to the read's end, median", r"^stop of a .*?median " + NUM + " ms", "ms"),
        Fig("stop to the read's end, most", r"^stop of a .*?most " + NUM + " ms", "ms"),
    ], timeout=1800),
    Bench("read_stop", ["bench/bench_read_stop"], [
        Fig("pane's stop, texture 2448x2048", r"^stop\s+2448x2048\s+texture\s+" + NUM, "ms"),
        Fig("pane's stop, texture 5700x5700", r"^stop\s+5700x5700\s+texture\s+" + NUM, "ms"),
        Fig("close, texture 2448x2048", r"^close\s+2448x2048\s+texture\s+" + NUM, "ms"),
        Fig("close, texture 5700x5700", r"^close\s+5700x5700\s+texture\s+" + NUM, "ms"),
        Fig("SIGTERM, texture 2448x2048", r"^term\s+2448x2048\s+texture\s+" + NUM, "ms"),
        Fig("SIGTERM, texture 5700x5700", r"^term\s+5700x5700\s+texture\s+" + NUM, "ms"),
    ], timeout=1800),
]


ANSI = re.compile(r"\x1b\[[0-9;]*m")


def read_stat():
    """Per-CPU (busy, steal, total) jiffies from /proc/stat, and the machine's."""
    cpus = {}
    with open("/proc/stat") as f:
        for line in f:
            if not line.startswith("cpu"):
                break
            parts = line.split()
            v = [int(x) for x in parts[1:]]
            v += [0] * (10 - len(v))
            user, nice, system, idle, iowait, irq, softirq, steal = v[:8]
            busy = user + nice + system + irq + softirq
            total = busy + idle + iowait + steal
            key = parts[0][3:]
            cpus["all" if key == "" else int(key)] = (busy, steal, total)
    return cpus


def parse_cores(text):
    out = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            out += range(int(a), int(b) + 1)
        elif part:
            out.append(int(part))
    return out


def load1():
    try:
        with open("/proc/loadavg") as f:
            return float(f.read().split()[0])
    except OSError:
        return float("nan")


def children_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def run_one(bench, args, cores, logpath):
    """Runs one bench once; returns the record of the run."""
    cmd = [os.path.join(args.build, bench.cmd[0])] + bench.cmd[1:]
    full = ["taskset", "-c", args.cores] + cmd
    env = dict(os.environ)
    env["BENCHMARK_COLOR"] = "false"
    env.update(bench.env)
    hz = os.sysconf("SC_CLK_TCK")
    s0, c0, l0, t0 = read_stat(), children_cpu(), load1(), time.monotonic()
    start = datetime.datetime.now()
    with open(logpath, "w") as log:
        log.write("# %s\n# %s\n" % (start.isoformat(timespec="seconds"), " ".join(full)))
        log.flush()
        p = subprocess.Popen(full, stdout=log, stderr=subprocess.STDOUT, cwd=args.build, env=env,
                             start_new_session=True)
        try:
            code = p.wait(timeout=bench.timeout)
        except subprocess.TimeoutExpired:
            os.killpg(p.pid, signal.SIGTERM)
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
            code = "timeout"
        # Whatever the bench left in its group goes too.
        try:
            os.killpg(p.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    s1, c1, l1, t1 = read_stat(), children_cpu(), load1(), time.monotonic()
    wall = t1 - t0
    pinned_busy = sum(s1[c][0] - s0[c][0] for c in cores) / hz
    pinned_steal = sum(s1[c][1] - s0[c][1] for c in cores) / hz
    pinned_total = sum(s1[c][2] - s0[c][2] for c in cores) / hz
    own = c1 - c0
    all_busy = (s1["all"][0] - s0["all"][0]) / hz
    all_total = (s1["all"][2] - s0["all"][2]) / hz
    return {
        "bench": bench.key,
        "date": start.isoformat(timespec="seconds"),
        "wall_s": round(wall, 1),
        "exit": code,
        "load_start": l0,
        "load_end": l1,
        "pinned_busy": pinned_busy / pinned_total if pinned_total else None,
        "pinned_others": max(0.0, pinned_busy - own) / pinned_total if pinned_total else None,
        "pinned_steal": pinned_steal / pinned_total if pinned_total else None,
        "machine_busy": all_busy / all_total if all_total else None,
        "own_cpu_s": round(own, 1),
        "figures": read_figures(bench, logpath),
        "log": logpath,
    }


def read_figures(bench, logpath):
    """The bench's figures as its log gives them (None where the log lacks one)."""
    with open(logpath, errors="replace") as f:
        text = ANSI.sub("", f.read())
    return {fig.name: fig.read(text) for fig in bench.figures}


def spread(values):
    v = [x for x in values if x is not None]
    if not v:
        return None
    return statistics.median(v), min(v), max(v), len(v)


def fmt(x):
    if x is None:
        return "-"
    a = abs(x)
    return "%.3f" % x if a < 10 else ("%.1f" % x if a < 1000 else "%.0f" % x)


def pct(x):
    return "-" if x is None else "%.0f %%" % (100 * x)


def readme_table(records, benches, args, later=None):
    """The figures as the README quotes them: one row a figure, with the load of its runs.
    With `later` (the records of a later run): that run's median and spread beside, whether
    its median fell within the first run's spread, and the range to state: the first run's
    spread, widened to take in the later run where its median fell outside."""
    if later is None:
        lines = ["| bench | figure | median | spread | runs | load average | others on the cores |",
                 "| --- | --- | --- | --- | --- | --- | --- |"]
    else:
        lines = ["| bench | figure | run 1: median (spread) | load, others on the cores | run 2: median (spread) "
                 "| load, others on the cores | comes back | stated |",
                 "| --- | --- | --- | --- | --- | --- | --- | --- |"]

    def runs_of(recs, b):
        rs = [r for r in recs if r["bench"] == b.key]
        loads = [x for r in rs for x in (r["load_start"], r["load_end"])]
        others = [r["pinned_others"] for r in rs if r["pinned_others"] is not None]
        where = "%.0f-%.0f, %s-%s" % (min(loads), max(loads), pct(min(others)) if others else "-",
                                      pct(max(others)) if others else "-") if rs else "-"
        return rs, loads, others, where

    for b in benches:
        rs, loads, others, where = runs_of(records, b)
        if not rs:
            continue
        for fig in b.figures:
            s = spread([r["figures"].get(fig.name) for r in rs])
            if s is None:
                continue
            med, lo, hi, n = s
            unit = "x" if fig.unit == "x" else (" " + fig.unit if fig.unit else "")
            name = os.path.basename(b.cmd[0])
            if later is None:
                lines.append("| `%s` | %s | %s%s | %s-%s | %d | %.0f-%.0f | %s-%s |"
                             % (name, fig.name, fmt(med), unit, fmt(lo), fmt(hi), n, min(loads), max(loads),
                                pct(min(others)) if others else "-", pct(max(others)) if others else "-"))
                continue
            ls, _, _, lwhere = runs_of(later, b)
            t = spread([r["figures"].get(fig.name) for r in ls])
            first = "%s%s (%s-%s, %d runs)" % (fmt(med), unit, fmt(lo), fmt(hi), n)
            if t is None:
                lines.append("| `%s` | %s | %s | %s | not run | | | %s-%s |" % (name, fig.name, first, where,
                                                                               fmt(lo), fmt(hi)))
                continue
            inside = lo <= t[0] <= hi
            stated = "%s-%s" % (fmt(lo), fmt(hi)) if inside else \
                "%s-%s (widened)" % (fmt(min(lo, t[1])), fmt(max(hi, t[2])))
            lines.append("| `%s` | %s | %s | %s | %s (%s-%s, %d runs) | %s | %s | %s |"
                         % (name, fig.name, first, where, fmt(t[0]), fmt(t[1]), fmt(t[2]), t[3], lwhere,
                            "yes" if inside else "no", stated))
    return "\n".join(lines)


def table_rows(readme):
    """The cells of each row of the README's figures table (rows naming a bench)."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    for line in text.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) >= 3 and cells[0].startswith("`bench_"):
            yield cells


def check_stated(records, benches, readme):
    """Each figure of the README's table against the range it states (its last column):
    whether this run's median falls within it. Returns the lines and the count outside."""
    stated = {}
    for cells in table_rows(readme):
        m = re.match(r"(-?[0-9.]+)-(-?[0-9.]+)", cells[-1])
        if m:
            stated[(cells[0].strip("`"), cells[1])] = (float(m.group(1)), float(m.group(2)))
    lines, outside = [], 0
    for b in benches:
        name = os.path.basename(b.cmd[0])
        rs = [r for r in records if r["bench"] == b.key]
        for fig in b.figures:
            rng = stated.get((name, fig.name))
            s = spread([r["figures"].get(fig.name) for r in rs])
            if rng is None or s is None:
                continue
            inside = rng[0] <= s[0] <= rng[1]
            outside += not inside
            lines.append("%-3s %s | %s | stated %s-%s | median %s (%s-%s, %d runs)"
                         % ("ok" if inside else "OUT", name, fig.name, fmt(rng[0]), fmt(rng[1]),
                            fmt(s[0]), fmt(s[1]), fmt(s[2]), s[3]))
    lines.append("%d of %d figures within the README's stated ranges" % (len(lines) - outside, len(lines)))
    return lines, outside


def table_spans(readme):
    """The README's table against itself and against this script: each stated range (its last
    column) must span the spread of every run its row reports, and each row must be a figure
    this script takes. Returns the lines of the rows that do not, and their count."""
    taken = {(os.path.basename(b.cmd[0]), f.name) for b in BENCHES for f in b.figures}
    lines, wrong, rows = [], 0, 0
    for cells in table_rows(readme):
        rows += 1
        key = (cells[0].strip("`"), cells[1])
        if key not in taken:
            wrong += 1
            lines.append("NOT TAKEN %s | %s: no figure of this script reads it" % key)
        m = re.match(r"(-?[0-9.]+)-(-?[0-9.]+)", cells[-1])
        if not m:
            wrong += 1
            lines.append("NO RANGE %s | %s" % key)
            continue
        lo, hi = float(m.group(1)), float(m.group(2))
        for cell in cells[2:-1]:
            run = re.search(r"\((-?[0-9.]+)-(-?[0-9.]+), [0-9]+ runs?", cell)
            if run and (float(run.group(1)) < lo or float(run.group(2)) > hi):
                wrong += 1
                lines.append("NARROW %s | %s: stated %s-%s leaves out a run of %s"
                             % (key + (m.group(1), m.group(2), cell)))
    lines.append("%d of %d rows hold" % (rows - wrong, rows) if wrong <= rows else "%d faults in %d rows" % (wrong, rows))
    return lines, wrong


def summary(records, benches, args, not_run):
    lines = []
    first = min((r["date"] for r in records), default="-")
    last = max((r["date"] for r in records), default="-")
    lines.append("Figures from %s to %s, pinned to cores %s of %d, %d run(s) a bench, %s min apart at least"
                 % (first, last, args.cores, os.cpu_count() or 0, args.runs, args.gap))
    lines.append("")
    lines.append("| bench | figure | median | spread | runs | load avg | pinned cores busy (others) | machine busy |")
    lines.append("| --- | --- | --- | --- | --- | --- | --- | --- |")
    for b in benches:
        rs = [r for r in records if r["bench"] == b.key]
        if not rs:
            continue
        loads = [x for r in rs for x in (r["load_start"], r["load_end"])]
        others = [r["pinned_others"] for r in rs if r["pinned_others"] is not None]
        busy = [r["pinned_busy"] for r in rs if r["pinned_busy"] is not None]
        mach = [r["machine_busy"] for r in rs if r["machine_busy"] is not None]
        load = "%.1f-%.1f" % (min(loads), max(loads))
        pinned = "%s-%s (%s-%s)" % (pct(min(busy)), pct(max(busy)), pct(min(others)), pct(max(others))) if busy else "-"
        machine = "%s-%s" % (pct(min(mach)), pct(max(mach))) if mach else "-"
        for fig in b.figures:
            s = spread([r["figures"].get(fig.name) for r in rs])
            if s is None:
                lines.append("| %s | %s | not read | | %d | %s | %s | %s |" % (b.key, fig.name, len(rs), load, pinned, machine))
                continue
            med, lo, hi, n = s
            unit = (" " + fig.unit) if fig.unit and fig.unit != "x" else ("x" if fig.unit == "x" else "")
            lines.append("| %s | %s | %s%s | %s-%s | %d | %s | %s | %s |"
                         % (b.key, fig.name, fmt(med), unit, fmt(lo), fmt(hi), n, load, pinned, machine))
    if not_run:
        lines.append("")
        for key, why in not_run:
            lines.append("not run: %s (%s)" % (key, why))
    notes = [b for b in benches if b.note]
    if notes:
        lines.append("")
        for b in notes:
            lines.append("%s: %s" % (b.key, b.note))
    failed = [r for r in records if r["exit"] != 0]
    for r in failed:
        lines.append("run of %s at %s ended with %s (log %s)" % (r["bench"], r["date"], r["exit"], r["log"]))
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(os.path.dirname(HERE), "build"),
                    help="the build folder holding bench/ and bin/ (default: ../build beside bench/)")
    ap.add_argument("--runs", type=int, default=3, help="runs of each bench (default 3)")
    ap.add_argument("--gap", type=float, default=5, help="minutes between passes (default 5)")
    ap.add_argument("--cores", default="4-7", help="cores to pin every bench to, as taskset takes them (default 4-7)")
    ap.add_argument("--only", default="", help="comma-separated bench keys to run (default: all)")
    ap.add_argument("--out", default="", help="folder for the logs and figures.json (default: <build>/figures/<date>)")
    ap.add_argument("--readme", action="store_true", help="with --summary: the README's form of the table")
    ap.add_argument("--against", default="", metavar="DIR",
                    help="with --summary --readme: a later run's folder, its medians beside and checked against the spread")
    ap.add_argument("--check", default="", metavar="README",
                    help="with --summary or after a run: each figure's median against the range the README "
                         "states; status 1 when one falls outside")
    ap.add_argument("--spans", default="", metavar="README",
                    help="check the README's table alone, run nothing: each stated range spans every run its row "
                         "reports and each row is a figure this script takes; status 1 when one does not")
    ap.add_argument("--list", action="store_true", help="list the benches and their figures, run nothing")
    ap.add_argument("--summary", default="", metavar="DIR",
                    help="print the summary of an earlier run's folder, its figures read again from its logs; run nothing")
    args = ap.parse_args()
    args.build = os.path.abspath(args.build)
    # An option taken and then not acted on would pass for a check that was made.
    if args.readme and not args.summary:
        ap.error("--readme acts only with --summary DIR")
    if args.against and not args.readme:
        ap.error("--against acts only with --summary DIR --readme")
    if args.check and (args.list or args.readme):
        ap.error("--check acts with --summary DIR or on a run, not with %s" % ("--list" if args.list else "--readme"))
    if args.check and not os.path.isfile(args.check):
        ap.error("--check %s: no such file" % args.check)

    if args.spans:
        if not os.path.isfile(args.spans):
            ap.error("--spans %s: no such file" % args.spans)
        lines, wrong = table_spans(args.spans)
        print("\n".join(lines))
        return 1 if wrong else 0

    benches = BENCHES
    if args.only:
        keys = args.only.split(",")
        unknown = [k for k in keys if k not in [b.key for b in BENCHES]]
        if unknown:
            ap.error("unknown bench: %s (see --list)" % ", ".join(unknown))
        benches = [b for b in BENCHES if b.key in keys]

    if args.list:
        for b in benches:
            print("%-12s %s%s" % (b.key, " ".join(b.cmd), "  (root)" if b.root else ""))
            for f in b.figures:
                print("    %s" % f.name)
            if b.note:
                print("    note: %s" % b.note)
        return 0

    if args.summary:
        with open(os.path.join(args.summary, "figures.json")) as f:
            data = json.load(f)
        args.cores, args.runs, args.gap = data["cores"], data["runs"], data["gap"]
        by_key = {b.key: b for b in BENCHES}
        for r in data["records"]:
            log = os.path.join(args.summary, os.path.basename(r["log"]))
            if r["bench"] in by_key and os.path.exists(log):
                r["figures"] = read_figures(by_key[r["bench"]], log)
        if args.check:
            lines, outside = check_stated(data["records"], benches, args.check)
            print("\n".join(lines))
            return 1 if outside else 0
        if args.readme:
            later = None
            if args.against:
                with open(os.path.join(args.against, "figures.json")) as f:
                    later = json.load(f)["records"]
                for r in later:
                    log = os.path.join(args.against, os.path.basename(r["log"]))
                    if r["bench"] in by_key and os.path.exists(log):
                        r["figures"] = read_figures(by_key[r["bench"]], log)
            print(readme_table(data["records"], benches, args, later))
        else:
            print(summary(data["records"], benches, args, data.get("not_run", [])))
        return 0

    cores = parse_cores(args.cores)
    if not cores or max(cores) >= (os.cpu_count() or 1):
        ap.error("--cores %s: not cores of this machine" % args.cores)
    if not shutil.which("taskset"):
        ap.error("taskset is not installed (package util-linux)")

    not_run = []
    runnable = []
    for b in benches:
        if b.root and os.geteuid() != 0:
            not_run.append((b.key, "needs root"))
        elif not os.access(os.path.join(args.build, b.cmd[0]), os.X_OK):
            not_run.append((b.key, "%s is not built" % b.cmd[0]))
        else:
            runnable.append(b)

    out = args.out or os.path.join(args.build, "figures", datetime.datetime.now().strftime("%Y%m%d-%H%M%S"))
    os.makedirs(out, exist_ok=True)
    records = []

    def save():
        with open(os.path.join(out, "figures.json"), "w") as f:
            json.dump({"cores": args.cores, "runs": args.runs, "gap": args.gap, "records": records,
                       "not_run": not_run}, f, indent=1)

    print("cores %s, %d run(s) a bench, %s min between passes; logs in %s" % (args.cores, args.runs, args.gap, out),
          flush=True)
    for k in range(args.runs):
        if k:
            print("waiting %s min" % args.gap, flush=True)
            time.sleep(args.gap * 60)
        for b in runnable:
            log = os.path.join(out, "%s-%d.log" % (b.key, k + 1))
            r = run_one(b, args, cores, log)
            records.append(r)
            save()
            figs = ", ".join("%s %s" % (n, fmt(v)) for n, v in r["figures"].items())
            print("[%s] %s run %d: %.0f s, exit %s, load %.1f-%.1f, pinned busy %s (others %s): %s"
                  % (r["date"], b.key, k + 1, r["wall_s"], r["exit"], r["load_start"], r["load_end"],
                     pct(r["pinned_busy"]), pct(r["pinned_others"]), figs), flush=True)
    save()
    text = summary(records, benches, args, not_run)
    with open(os.path.join(out, "summary.md"), "w") as f:
        f.write(text + "\n")
    print()
    print(text)
    if args.check:
        lines, outside = check_stated(records, benches, args.check)
        print("\n".join(lines))
        return 1 if outside else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
