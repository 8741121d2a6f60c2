#!/usr/bin/env python3
"""Every bench leaves nothing behind: its --help, a bad argument, a SIGTERM while it
runs and a run to its end, each checked for processes, network namespaces and files it
left.

  hygiene.py BENCH_DIR SOURCE_DIR [--build DIR] [--skip NAME]... [NAME ...]
  hygiene.py --controls [--build DIR]

For each bench program of BENCH_DIR (bench_*, or the NAMEs given), in the build folder
(--build, default the parent of BENCH_DIR) as figures.py runs it:
  --help          ends with 0 and lists the options the bench's source declares
                  (args.integer/text/flag("--name", ...));
  --no-such-flag  ends with 2;
  SIGTERM         sent at the bench's first line of output past its [machine] line,
                  or once it has started a child; it must still run then (a bench
                  that ended before is not tested: a failure), and end within the limit;
  to its end      its smallest arguments (SMALLEST: one round, one second, one reader),
                  run until it ends by itself, with 0.
After each, no process the bench started is left (this script is their subreaper, and
each carries a token in its environment), no network namespace they made is held by a
process, its TMPDIR is empty, and nothing was written in the user's home, the build
folder, /tmp, /var/tmp, /dev/shm or the user's runtime folder (XDG_RUNTIME_DIR, else
/run/user/<uid>; those of the last three that exist). The bench runs in a mount
namespace of its own where those folders are overlays: what it writes there lands in
the overlay, is listed when it has ended, and never reaches the real folders. A row
whose folders could not be watched says so and fails.

First, the controls: four small programs run the same way, one that leaves nothing,
one that ends before any signal, one that writes in every watched folder and one that
writes in the home at its end only. The check fails unless the first passes, the
second fails its SIGTERM row only, the third fails every row naming each folder and
the fourth fails its run to the end only, naming the file; --controls runs them alone.
Exit 0 when all hold; the failures are listed.
"""
import ctypes
import os
import re
import shlex
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import uuid

PR_SET_CHILD_SUBREAPER = 36
UNWATCHED = 'hygiene: cannot watch '
SIGNALLED = (-signal.SIGTERM, 128 + signal.SIGTERM)


def children():
    pids = set()
    for task in os.listdir('/proc/self/task'):
        try:
            with open(f'/proc/self/task/{task}/children') as f:
                pids.update(int(p) for p in f.read().split())
        except OSError:
            pass
    return pids


def alive(pid):
    try:
        with open(f'/proc/{pid}/stat') as f:
            state = f.read().rsplit(')', 1)[1].split()[0]
        return state != 'Z'
    except (OSError, IndexError):
        return False


def reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def name_of(pid):
    try:
        with open(f'/proc/{pid}/comm') as f:
            return f.read().strip()
    except OSError:
        return '?'


def with_token(token):
    """Processes whose environment holds the token (descendants that left this tree too)."""
    found = []
    needle = f'BENCH_HYGIENE_TOKEN={token}'.encode()
    for entry in os.listdir('/proc'):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f'/proc/{entry}/environ', 'rb') as f:
                if needle in f.read().split(b'\0') and alive(int(entry)):
                    found.append(int(entry))
        except OSError:
            pass
    return found


def net_namespaces(pids):
    out = set()
    for pid in pids:
        try:
            out.add(os.readlink(f'/proc/{pid}/ns/net'))
        except OSError:
            pass
    return out


def declared_options(source_dir):
    """bench name -> (options its source declares through benchsupport::Args, whether it
    takes Google Benchmark's flags)."""
    sources = {}
    for root, _, files in os.walk(source_dir):
        for f in files:
            if f == 'CMakeLists.txt':
                text = open(os.path.join(root, f)).read()
                for name, srcs in re.findall(r'tavrin_add_bench\(NAME\s+(\S+)\s+SOURCES\s+(.*?)(?:\s+LIBS\b|\))', text, re.S):
                    for s in srcs.split():
                        s = s.replace('${CMAKE_SOURCE_DIR}', os.path.dirname(os.path.abspath(source_dir)))
                        s = s.replace('${CMAKE_CURRENT_SOURCE_DIR}', root)
                        if s.endswith('.cpp') and os.path.isfile(os.path.join(root, s)):
                            sources.setdefault(name, []).append(os.path.join(root, s))
    options = {}
    for name, files in sources.items():
        opts, benchmark = [], False
        for path in files:
            text = open(path).read()
            opts += re.findall(r'args\.(?:integer|text|flag)\(\s*"(--[a-z0-9-]+)"', text)
            benchmark = benchmark or bool(re.search(r'RunSpecifiedBenchmarks|benchmarkMain', text))
        options[name] = (opts, benchmark)
    return options


def _is_open(fd):
    try:
        os.fstat(fd)
        return True
    except OSError:
        return False


class Watch:
    """The watched folders as overlays in the run's mount namespace. Their upper layers,
    and the run's TMPDIR, are on a tmpfs of that namespace mounted at a scratch folder
    (outside every overlay); the program runs as a child of the namespace's shell, which
    lists what the upper layers and TMPDIR hold when it has ended, to a file of this
    script (pass popen_kwargs() to the process)."""

    def __init__(self, folders):
        self.given = sorted({os.path.realpath(f) for f in folders}, key=len)  # outer ones first
        # A folder inside another is watched by the outer one's overlay (overlays stack
        # two deep at most).
        self.folders = []
        for f in self.given:
            if not any(f.startswith(o.rstrip('/') + '/') for o in self.folders):
                self.folders.append(f)
        self.root = tempfile.mkdtemp(prefix='bench-hygiene-', dir='/dev/shm' if os.path.isdir('/dev/shm') else None)
        self.tmp = os.path.join(self.root, 'tmp')
        self.listing = tempfile.TemporaryFile()
        self.fd = self.listing.fileno()
        if self.fd > 9:  # the shell names one digit in a redirection
            free = [n for n in range(3, 10) if not _is_open(n)]
            if not free:
                raise RuntimeError('no file descriptor below 10 free for the listing')
            os.dup2(self.fd, free[0])
            self.fd = free[0]
        self.cwd = '/'

    def popen_kwargs(self):
        return {'pass_fds': (self.fd,)}

    def command(self, argv):
        """`argv` started in a private mount namespace with the overlays, its output
        line-buffered, in the folder `cwd`; SIGTERM to the command reaches it."""
        q = shlex.quote
        fd = self.fd
        unwatched = f'{{ echo {q(UNWATCHED + "%s")}; exit 125; }}'
        lines = [f'mount -t tmpfs -o mode=0700 hygiene {q(self.root)} 2>&1 || ' + unwatched % self.root,
                 f'cd {q(self.root)} || exit 125', 'mkdir tmp || exit 125']
        for i, folder in enumerate(self.folders):
            lines.append(f'mkdir -p {i}/upper {i}/work && chmod --reference={q(folder)} {i}/upper || exit 125')
            options = f'lowerdir={folder},upperdir={i}/upper,workdir={i}/work'
            lines.append(f'mount -t overlay overlay -o {q(options)} {q(folder)} 2>&1 || ' + unwatched % folder)
        # The tmpfs again at its own path, now hidden by the overlay of the folder it is in.
        lines.append(f'mount -c --bind . {q(self.root)} 2>&1 || ' + unwatched % self.root)
        lines += [
            "pid= term=",
            "trap 'term=1; [ -z \"$pid\" ] || kill -TERM \"$pid\" 2>/dev/null' TERM",
            f'(cd {q(self.cwd)} && exec stdbuf -oL -eL "$@") {fd}>&- &',
            'pid=$!',
            '[ -z "$term" ] || kill -TERM "$pid" 2>/dev/null',
            'wait "$pid"; rc=$?',
            'while kill -0 "$pid" 2>/dev/null; do wait "$pid"; rc=$?; done',
        ]
        for i in range(len(self.folders)):
            lines.append(f"find {i}/upper -mindepth 1 -printf '{i}\\t%y\\t%P\\n' >&{fd}")
        lines.append(f"find tmp -mindepth 1 -printf 'tmp\\t%y\\t%P\\n' >&{fd}")
        lines.append(f'echo end >&{fd}')
        lines.append('exit "$rc"')
        private = ['unshare', '--mount', '--propagation', 'private']
        if os.geteuid() != 0:
            private[1:1] = ['--user', '--map-current-user']
        return private + ['sh', '-c', '\n'.join(lines), 'hygiene-run'] + argv

    def unwatchable(self):
        """Why the folders cannot be watched, or None."""
        for f in self.given:
            if not os.path.isdir(f):
                return f'{f} is not a folder'
            if ',' in f or ':' in f:
                return f'{f}: a comma or colon in its path'
        if not shutil.which('unshare') or not shutil.which('stdbuf'):
            return 'unshare and stdbuf (util-linux, coreutils) are needed'
        return None

    def _entries(self):
        """The listing: {area: [(kind, relative path)]}, or None when the run did not end
        in its namespace (nothing listed)."""
        self.listing.seek(0)
        lines = self.listing.read().decode(errors='replace').split('\n')
        if 'end' not in lines:
            return None
        out = {}
        for line in lines:
            parts = line.split('\t', 2)
            if len(parts) == 3:
                out.setdefault(parts[0], []).append((parts[1], parts[2]))
        return out

    def left_in_tmp(self):
        """What the run left in its TMPDIR (paths as the run saw them), or None when not listed."""
        entries = self._entries()
        if entries is None:
            return None
        return [os.path.join(self.tmp, rel) for _, rel in entries.get('tmp', [])]

    def written(self):
        """What the run wrote in the watched folders: (path, what) pairs; None when not listed."""
        entries = self._entries()
        if entries is None:
            return None
        out = []
        for i, folder in enumerate(self.folders):
            reported = []  # new folders: what is below them is not listed again
            for kind, rel in sorted(entries.get(str(i), []), key=lambda e: e[1]):
                if any(rel.startswith(r + '/') for r in reported):
                    continue
                real = os.path.join(folder, rel)
                if kind == 'c':
                    out.append((real, 'removed'))  # a whiteout
                elif kind == 'd':
                    if not os.path.isdir(real) or os.path.islink(real):
                        out.append((real, 'new folder'))
                        reported.append(rel)
                    # else copied up for what changed below it
                else:
                    out.append((real, 'changed' if os.path.lexists(real) else 'new'))
        return out

    def close(self):
        if self.fd != self.listing.fileno():
            os.close(self.fd)
        self.listing.close()
        subprocess.run(['rm', '-rf', self.root])


class Run:
    def __init__(self, command, token, tmp, **popen):
        env = dict(os.environ)
        env['BENCH_HYGIENE_TOKEN'] = token
        env['TMPDIR'] = tmp
        env['BENCHMARK_COLOR'] = 'false'
        # Output to a file: a pipe would stay open in whatever the bench left running.
        self.output = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(command, env=env, stdout=self.output, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL, **popen)

    def text(self):
        self.output.seek(0)
        return self.output.read().decode(errors='replace')

    def working(self):
        """True once the bench printed a line of its own (past the supervisor's and
        machine lines) or has a process of its own beyond itself (below the shell of
        its namespace)."""
        for line in self.text().splitlines():
            if line.strip() and not line.startswith(('[machine]', '[bench]')):
                return True
        pid = self.proc.pid
        seen, todo = set(), [pid]
        while todo:
            p = todo.pop()
            for task in os.listdir(f'/proc/{p}/task') if os.path.isdir(f'/proc/{p}/task') else []:
                try:
                    with open(f'/proc/{p}/task/{task}/children') as f:
                        for c in f.read().split():
                            if int(c) not in seen:
                                seen.add(int(c))
                                todo.append(int(c))
                except OSError:
                    pass
        # The bench's first process, its supervisor, the bench and one child of it.
        return len(seen) >= 4


def check(program, args, token, limit, watched, terminate_within=None, cwd='/'):
    """Runs the bench in `cwd`; returns (exit code, output, problems, when signalled or None)."""
    problems = []
    watch = Watch(watched)
    watch.cwd = cwd
    why = watch.unwatchable()
    if why:
        watch.close()
        return None, '', [f'not tested: the watched folders cannot be watched ({why})'], None
    ns_before = net_namespaces(p for p in os.listdir('/proc') if p.isdigit())
    run = Run(watch.command([os.path.abspath(program)] + args), token, watch.tmp, **watch.popen_kwargs())
    start = time.monotonic()
    signalled = None
    if terminate_within is not None:
        while time.monotonic() - start < terminate_within and run.proc.poll() is None:
            if run.working():
                break
            time.sleep(0.05)
        if run.proc.poll() is None:
            run.proc.send_signal(signal.SIGTERM)
            signalled = time.monotonic() - start
    try:
        run.proc.wait(timeout=limit)
    except subprocess.TimeoutExpired:
        run.proc.kill()
        run.proc.wait()
        problems.append(f'did not end within {limit} s')
    out = run.text()
    code = run.proc.returncode
    if (code == 125 and UNWATCHED in out) or (code == 1 and out.startswith('unshare: ')):
        problems.append('not tested: no private mount namespace with overlays to watch the folders in: '
                        + ' '.join(out.split())[:300])
    time.sleep(0.2)
    reap()
    left = [p for p in children() if alive(p)]
    strays = [p for p in with_token(token) if p not in left]
    if left or strays:
        problems.append('left running: ' + ', '.join(f'{name_of(p)} ({p})' for p in left + strays))
        # Held namespaces: those of the left processes not there before.
        held = net_namespaces(left + strays) - ns_before
        if held:
            problems.append('network namespaces held: ' + ', '.join(sorted(held)))
        for p in left + strays:
            try:
                os.kill(p, signal.SIGKILL)
            except OSError:
                pass
        time.sleep(0.2)
        reap()
    leftover = watch.left_in_tmp()
    written = watch.written()
    if (leftover is None or written is None) and not any(p.startswith('not tested') for p in problems):
        problems.append('what it wrote was not listed: its namespace did not end as it should')
    if leftover:
        problems.append(f'{len(leftover)} entries left in TMPDIR, e.g. ' + ', '.join(leftover[:3]))
    if written:
        problems.append(f'{len(written)} entries written outside its scratch folder: '
                        + ', '.join(f'{p} ({what})' for p, what in written[:8]))
    watch.close()
    return code, out, problems, signalled


# The rows: what each runs, its limit in seconds, when it is signalled (None: not).
# "to its end" runs the bench with its smallest arguments (SMALLEST) until it ends by
# itself, in the build folder as figures.py runs it: what it writes at its end is seen.
END = 'to its end'
ROWS = (('--help', ['--help'], 120, None),
        ('a bad argument', ['--no-such-flag'], 120, None),
        ('SIGTERM', [], 90, 30.0),
        (END, None, 600, None))

# Each bench's smallest arguments for its run to the end: the fewest rounds, seconds and
# readers its options take (a bench not named runs without options of its own). Google
# Benchmark's runs get BENCHMARK_SMALLEST besides.
SMALLEST = {
    'bench_demosaic_probe': ['--rounds', '1', '--frames', '1'],
    'bench_e2e16': ['--readers', '1', '--rounds', '1', '--seconds', '1'],
    'bench_gige_stream': ['--rounds', '1'],
    'bench_gige_viewer': ['--rounds', '1', '--seconds', '1', '--warmup', '1'],
    'bench_memory_rounds': ['--rounds', '1', '--readers', '1'],
    'bench_page_build': ['--rounds', '1'],
    'bench_param_xml': ['--rounds', '1'],
    'bench_read_stop': ['--rounds', '1', '--small-only'],
    'bench_sim_description': ['--rounds', '1'],
    'bench_sim_frame': ['--rounds', '1', '--frames', '1', '--seconds', '1'],
    'bench_startup': ['--rounds', '1'],
    'bench_videopane': ['--rounds', '1'],
    'bench_vistrel': ['--demosaic-rounds', '1'],
    'bench_whole_picture': ['--rounds', '1', '--frames', '1', '--texture-rounds', '1', '--stops', '1'],
}
BENCHMARK_SMALLEST = ['--benchmark_min_time=0.01']


def check_bench(program, options, smallest, watched, report, cwd):
    """The rows of one bench (`options`: what its --help must list); returns its failures
    as texts."""
    name = os.path.basename(program)
    token = uuid.uuid4().hex
    failures = []
    for what, args, limit, term in ROWS:
        t0 = time.monotonic()
        code, out, problems, signalled = check(program, smallest if args is None else args, token, limit, watched,
                                               term, cwd)
        tested = not any(p.startswith('not tested') for p in problems)
        if tested and what == '--help':
            if code != 0:
                problems.append(f'--help ended with {code}')
            missing = [o for o in options if o not in out]
            if missing:
                problems.append('--help does not list ' + ' '.join(missing))
        elif tested and what == 'a bad argument' and code != 2:
            problems.append(f'a bad argument ended with {code}, not 2')
        elif tested and what == 'SIGTERM':
            if signalled is None:
                problems.append(f'not tested: it ended with {code} before it was signalled')
            elif code not in SIGNALLED:
                problems.append(f'not tested: the signal came {signalled:.1f} s in, as it ended with {code}')
        elif tested and what == END and code != 0:
            problems.append(f'ended with {code} ({" ".join(smallest) or "no arguments"})')
        status = 'ok' if not problems else 'FAIL'
        at = f' (signalled {signalled:.1f} s in)' if signalled is not None and not problems else ''
        report(f'{name:32s} {what:15s} exit {code!s:4s} {time.monotonic() - t0:5.1f} s  {status}{at}')
        for p in problems:
            report(f'    {p}')
            failures.append(f'{name} {what}: {p}')
        if problems and what != '--help':
            report('    output (end): ' + out[-600:].replace('\n', '\n      '))
    return failures


# The controls: shell programs with the bench's contract (--help, 2 on a bad argument):
# what each does first on every way out, what it does when run with no argument (until
# it is signalled), and what with its smallest argument "short" (it ends by itself).
CONTROL_CASE = """case "$1" in
--help) echo "usage: $0 [short]"; exit 0 ;;
-*) echo "$0: unknown option $1" >&2; exit 2 ;;
esac
"""
LEFT = 'bench_control_leaves.txt'
LEFT_AT_END = 'bench_control_end.txt'
UNTIL_SIGNALLED = 'echo working\nif [ "$1" = short ]; then sleep 0.3; else exec sleep 60; fi\n'
CONTROLS = {
    # Works until it is signalled, or ends by itself.
    'bench_control_clean': ('', UNTIL_SIGNALLED),
    # Done before any signal can come.
    'bench_control_quick': ('', 'exit 0\n'),
    # Leaves a file in every watched folder.
    'bench_control_leaves': (f"IFS='\n'; for d in $HYGIENE_WATCHED; do touch \"$d/{LEFT}\"; done; unset IFS\n",
                             UNTIL_SIGNALLED),
    # Writes in the home at its end only, as a bench writing its results there.
    'bench_control_end': ('', f'echo working\nif [ "$1" = short ]; then sleep 0.3; echo done > "$HOME/{LEFT_AT_END}"; '
                              'else exec sleep 60; fi\n'),
}


def run_controls(watched, build, report):
    """The controls' failures, against what each must give; the texts of what did not."""
    folder = tempfile.mkdtemp(prefix='bench-hygiene-controls-')
    wrong = []
    home = os.path.realpath(os.path.expanduser('~'))
    try:
        os.environ['HYGIENE_WATCHED'] = '\n'.join(watched)
        for name, body in CONTROLS.items():
            path = os.path.join(folder, name)
            with open(path, 'w') as f:
                f.write('#!/bin/sh\n' + body[0] + CONTROL_CASE + body[1])
            os.chmod(path, 0o755)
            failures = check_bench(path, [], ['short'], watched, report, build)
            if name == 'bench_control_clean' and failures:
                wrong.append(f'{name} should pass: ' + '; '.join(failures))
            elif name == 'bench_control_quick' and (
                    not any('SIGTERM: not tested' in f for f in failures)
                    or any(not f.startswith(f'{name} SIGTERM: ') for f in failures)):
                wrong.append(f'{name} ended before its signal, and the SIGTERM row alone did not fail on it: '
                             + '; '.join(failures))
            elif name == 'bench_control_leaves':
                for what, _, _, _ in ROWS:
                    for path in (os.path.join(os.path.realpath(f), LEFT) for f in watched):
                        if not any(f.startswith(f'{name} {what}: ') and path in f for f in failures):
                            wrong.append(f'{name} {what}: {path} written, and not reported')
            elif name == 'bench_control_end':
                path = os.path.join(home, LEFT_AT_END)
                if not any(f.startswith(f'{name} {END}: ') and path in f for f in failures):
                    wrong.append(f'{name} {END}: {path} written at its end, and not reported')
                if any(not f.startswith(f'{name} {END}: ') for f in failures):
                    wrong.append(f'{name}: a row before its end failed: ' + '; '.join(failures))
    finally:
        os.environ.pop('HYGIENE_WATCHED', None)
        shutil.rmtree(folder)
    for w in wrong:
        report(f'CONTROL WRONG: {w}')
    return wrong


def watched_folders(build):
    """The home, the build folder, /tmp, /var/tmp, /dev/shm and the user's runtime folder
    (XDG_RUNTIME_DIR, else /run/user/<uid>), those of the last three that exist; and the
    texts of those not there."""
    folders = [os.path.expanduser('~'), build, '/tmp']
    absent = []
    runtime = os.environ.get('XDG_RUNTIME_DIR') or f'/run/user/{os.getuid()}'
    for f in ('/var/tmp', '/dev/shm', runtime):
        (folders if os.path.isdir(f) else absent).append(f)
    return folders, absent


def main():
    argv = sys.argv[1:]
    controls_only = '--controls' in argv
    if controls_only:
        argv.remove('--controls')
    skip, build = set(), None
    while '--skip' in argv:
        i = argv.index('--skip')
        skip.add(argv[i + 1])
        del argv[i:i + 2]
    if '--build' in argv:
        i = argv.index('--build')
        build = argv[i + 1]
        del argv[i:i + 2]
    if not controls_only and len(argv) < 2:
        print(__doc__)
        return 2
    bench_dir, source_dir, rest = (argv + [None, None])[0], (argv + [None, None])[1], argv[2:]
    if build is None:
        build = os.path.dirname(os.path.abspath(bench_dir)) if bench_dir else os.getcwd()
    watched, absent = watched_folders(build)
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print('cannot become a subreaper: orphans are found by their token only')

    def report(text):
        print(text, flush=True)

    print(f'watched: {", ".join(watched)}' + (f' (not on this machine: {", ".join(absent)})' if absent else '')
          + '; the controls first', flush=True)
    wrong = run_controls(watched, build, report)
    if controls_only:
        print(f'\ncontrols: {len(wrong)} wrong')
        return 1 if wrong else 0
    names = rest or sorted(n for n in os.listdir(bench_dir)
                           if n.startswith('bench_') and os.access(os.path.join(bench_dir, n), os.X_OK)
                           and os.path.isfile(os.path.join(bench_dir, n)) and n not in skip)
    options = declared_options(source_dir)
    failures = ['controls: ' + w for w in wrong]
    for name in names:
        opts, benchmark = options.get(name, ([], False))
        smallest = SMALLEST.get(name, []) + (BENCHMARK_SMALLEST if benchmark else [])
        failures += check_bench(os.path.join(bench_dir, name), opts, smallest, watched, report, build)
    print(f'\n{len(names)} benches, {len(failures)} failures')
    for f in failures:
        print('  ' + f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
