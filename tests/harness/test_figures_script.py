#!/usr/bin/env python3
"""bench/figures.py reads the figure a README row names, and checks a later run against the
ranges the README states."""
import importlib.util
import json
import os
import stat
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("figures", os.path.join(HERE, "..", "..", "bench", "figures.py"))
F = importlib.util.module_from_spec(spec)
spec.loader.exec_module(F)

# A Google Benchmark table and the bench's own summary, both naming the benchmark.
LOG = """\
BM_Insert_Browser/200/real_time          0.670 ms        0.671 ms         1080
BM_Insert_Browser/5000/real_time          6.26 ms         6.27 ms          110
BM_Filter_Browser/real_time               3.64 ms         3.64 ms          182
name                                      ours     baseline    ratio
BM_Insert_Browser/200/real_time          0.670        0.663     1.01
BM_Insert_Browser/5000/real_time         6.263        6.640     0.94
BM_Filter_Browser/real_time              3.640        2.846     1.28
"""


def bench(key):
    return next(b for b in F.BENCHES if b.key == key)


class Figures(unittest.TestCase):
    def read(self, key, text):
        with tempfile.NamedTemporaryFile("w", suffix=".log", delete=False) as f:
            f.write(text)
        try:
            return F.read_figures(bench(key), f.name)
        finally:
            os.unlink(f.name)

    def test_ratio_is_the_summary_not_the_benchmark_line(self):
        got = self.read("propertybrowser", LOG)
        self.assertEqual(got, {"insert 200 rows, ours / QTreeWidget": 1.01,
                               "insert 5000 rows, ours / QTreeWidget": 0.94,
                               "filter 5000 rows, ours / QTreeWidget": 1.28})

    def test_rows_with_units_and_ranges_still_read(self):
        got = self.read("demosaic", "edge/EA 1 thread 2448x2048   373.0  347.7  1.06  0.89..1.24   1.024  2.72  2.89\n")
        self.assertEqual(got["edge, 1 thread, ours / OpenCV frames/s"], 1.06)
        self.assertEqual(got["edge, 1 thread, ours CPU ms a frame"], 2.72)
        got = self.read("configtable", "  loadAllData (16 read)      12.64 ms     14.95 ms    0.85   < 1000 ms: met\n")
        self.assertEqual(got["reading, ours / QTableView"], 0.85)

    def test_check_against_stated_ranges(self):
        readme = ("  | `bench_propertybrowser` | insert 200 rows, ours / QTreeWidget | x | x | 0.950-1.070 |\n"
                  "  | `bench_propertybrowser` | filter 5000 rows, ours / QTreeWidget | x | x | 1.350-1.550 (widened) |\n")
        records = [{"bench": "propertybrowser", "figures": {"insert 200 rows, ours / QTreeWidget": v,
                                                            "filter 5000 rows, ours / QTreeWidget": w}}
                   for v, w in ((1.0, 1.2), (1.05, 1.3), (0.9, 1.25))]
        with tempfile.NamedTemporaryFile("w", suffix=".md", delete=False) as f:
            f.write(readme)
        try:
            lines, outside = F.check_stated(records, [bench("propertybrowser")], f.name)
        finally:
            os.unlink(f.name)
        self.assertEqual(outside, 1)
        self.assertTrue(lines[0].startswith("ok "), lines)
        self.assertTrue(lines[1].startswith("OUT"), lines)
        self.assertIn("1 of 2 figures", lines[-1])


class Options(unittest.TestCase):
    """An option the script takes is acted on or refused: never taken and then ignored."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.readme = os.path.join(self.dir.name, "README.md")
        with open(self.readme, "w") as f:
            f.write("  | `bench_propertybrowser` | insert 200 rows, ours / QTreeWidget | x | x | 0.950-1.070 |\n"
                    "  | `bench_propertybrowser` | filter 5000 rows, ours / QTreeWidget | x | x | 1.350-1.550 |\n")
        # A build folder whose bench prints the table above, as the real one does.
        self.build = os.path.join(self.dir.name, "build")
        os.makedirs(os.path.join(self.build, "bench"))
        self.bench = os.path.join(self.build, "bench", "bench_propertybrowser")
        with open(self.bench, "w") as f:
            f.write("#!/bin/sh\ncat <<'EOF'\n%sEOF\n" % LOG)
        os.chmod(self.bench, os.stat(self.bench).st_mode | stat.S_IXUSR)

    def figures(self, *args):
        return subprocess.run([sys.executable, spec.origin, *args], capture_output=True, text=True, timeout=120)

    def test_options_that_would_be_ignored_are_refused(self):
        missing = os.path.join(self.dir.name, "missing.md")
        for args, says in ((["--check", missing], "no such file"),
                           (["--readme"], "--readme acts only with --summary"),
                           (["--against", "x"], "--against acts only with"),
                           (["--list", "--check", self.readme], "not with --list"),
                           (["--summary", "x", "--readme", "--check", self.readme], "not with --readme")):
            with self.subTest(args=args):
                p = self.figures("--build", self.build, *args)
                self.assertEqual(p.returncode, 2, p.stdout + p.stderr)
                self.assertIn(says, p.stderr)

    def test_check_acts_on_a_run(self):
        cores = str(min(os.sched_getaffinity(0)))
        p = self.figures("--build", self.build, "--only", "propertybrowser", "--runs", "1", "--cores", cores,
                         "--out", os.path.join(self.dir.name, "out"), "--check", self.readme)
        # 1.01 is within 0.950-1.070, 1.28 below 1.350-1.550.
        self.assertEqual(p.returncode, 1, p.stdout + p.stderr)
        self.assertIn("OUT bench_propertybrowser | filter 5000 rows", p.stdout)
        self.assertIn("1 of 2 figures within the README's stated ranges", p.stdout)
        p = self.figures("--summary", os.path.join(self.dir.name, "out"), "--check", self.readme)
        self.assertEqual(p.returncode, 1, p.stdout + p.stderr)
        self.assertIn("1 of 2 figures", p.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
