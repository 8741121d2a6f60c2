#!/usr/bin/env python3
"""bench/hygiene.py fails on what a bench leaves in the folders it watches (the home, the
build folder, /tmp, /var/tmp, /dev/shm, the runtime folder), also at its end only, and on
a bench it could not signal while it ran; it passes a bench that leaves nothing."""
import importlib.util
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "bench", "hygiene.py")
spec = importlib.util.spec_from_file_location("hygiene", SCRIPT)
H = importlib.util.module_from_spec(spec)
spec.loader.exec_module(H)


class Written(unittest.TestCase):
    """What a program does in a watched folder, as the check lists it."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.folder = os.path.realpath(os.path.join(self.dir.name, "watched"))
        os.makedirs(os.path.join(self.folder, "kept", "deep"))
        for name in ("kept/old.txt", "kept/deep/old.txt"):
            with open(os.path.join(self.folder, name), "w") as f:
                f.write("before\n")

    def written(self, action):
        watch = H.Watch([self.folder])
        try:
            self.assertIsNone(watch.unwatchable())
            p = subprocess.run(watch.command(["sh", "-c", action]), cwd=self.folder, capture_output=True, text=True,
                               timeout=60, **watch.popen_kwargs())
            self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
            return sorted((os.path.relpath(path, self.folder), what) for path, what in watch.written())
        finally:
            watch.close()

    def test_each_kind_of_write(self):
        cases = (
            ("a new file", "touch {f}/new.txt", [("new.txt", "new")]),
            ("a new file deep in a kept folder", "echo x > {f}/kept/deep/new.txt", [("kept/deep/new.txt", "new")]),
            ("a kept file rewritten", "echo after > {f}/kept/deep/old.txt", [("kept/deep/old.txt", "changed")]),
            ("a kept file removed", "rm {f}/kept/old.txt", [("kept/old.txt", "removed")]),
            ("a new folder, once", "mkdir -p {f}/made/a/b && touch {f}/made/a/b/x", [("made", "new folder")]),
            ("made and removed again", "mkdir {f}/kept/gone && touch {f}/kept/gone/x && rm -r {f}/kept/gone", []),
            ("only read", "cat {f}/kept/old.txt {f}/kept/deep/old.txt >/dev/null && ls -R {f} >/dev/null", []),
        )
        for what, action, expected in cases:
            with self.subTest(what):
                self.assertEqual(self.written(action.format(f=self.folder)), expected)
        # Nothing of it reached the folder itself.
        self.assertEqual(sorted(os.listdir(self.folder)), ["kept"])
        with open(os.path.join(self.folder, "kept", "deep", "old.txt")) as f:
            self.assertEqual(f.read(), "before\n")


class Controls(unittest.TestCase):
    def test_controls_give_their_verdicts(self):
        with tempfile.TemporaryDirectory() as build:
            p = subprocess.run([sys.executable, SCRIPT, "--controls", "--build", build], capture_output=True,
                               text=True, timeout=540)
            self.assertEqual(os.listdir(build), [])
        out = p.stdout + p.stderr
        self.assertEqual(p.returncode, 0, out)
        verdicts = {}
        for line in out.splitlines():
            if line.startswith("bench_control_"):
                name, row = line[:32].strip(), line[33:48].strip()
                verdicts[(name, row)] = "FAIL" if line.rstrip().endswith("FAIL") else "ok"
        expected = {
            ("bench_control_clean", "--help"): "ok",
            ("bench_control_clean", "a bad argument"): "ok",
            ("bench_control_clean", "SIGTERM"): "ok",
            ("bench_control_clean", "to its end"): "ok",
            ("bench_control_quick", "--help"): "ok",
            ("bench_control_quick", "a bad argument"): "ok",
            ("bench_control_quick", "SIGTERM"): "FAIL",
            ("bench_control_quick", "to its end"): "ok",
            ("bench_control_leaves", "--help"): "FAIL",
            ("bench_control_leaves", "a bad argument"): "FAIL",
            ("bench_control_leaves", "SIGTERM"): "FAIL",
            ("bench_control_leaves", "to its end"): "FAIL",
            ("bench_control_end", "--help"): "ok",
            ("bench_control_end", "a bad argument"): "ok",
            ("bench_control_end", "SIGTERM"): "ok",
            ("bench_control_end", "to its end"): "FAIL",
        }
        self.assertEqual(verdicts, expected, out)
        self.assertIn("not tested: it ended with 0 before it was signalled", out)
        self.assertIn("controls: 0 wrong", out)
        # Every folder the runs watched, the runtime folder among them (the test's own).
        watched = [w.strip() for w in re.search(r"^watched: ([^;(]*)", out, re.M).group(1).split(", ")]
        runtime = os.environ.get("XDG_RUNTIME_DIR")
        self.assertTrue(runtime and os.path.isdir(runtime), "the test runs without its runtime folder")
        for folder in (os.path.expanduser("~"), "/tmp", "/var/tmp", "/dev/shm", runtime):
            if os.path.isdir(folder):
                self.assertIn(os.path.realpath(folder), [os.path.realpath(w) for w in watched], out)
        self.assertIn(os.path.join(os.path.realpath(os.path.expanduser("~")), H.LEFT_AT_END) + " (new)", out)
        # The files the controls wrote were listed, and kept out of the real folders.
        for folder in watched:
            self.assertFalse(os.path.exists(os.path.join(folder, H.LEFT)), folder)
        self.assertFalse(os.path.exists(os.path.join(os.path.expanduser("~"), H.LEFT_AT_END)))


if __name__ == "__main__":
    unittest.main(verbosity=2)
