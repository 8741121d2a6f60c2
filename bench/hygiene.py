#!/usr/bin/env python3
"""Every bench leaves nothing behind: its --help, a bad argument and a SIGTERM while it
runs, each checked for processes, network namespaces and files it left.

  hygiene.py BENCH_DIR SOURCE_DIR [--build DIR] [--skip NAME]... [NAME ...]
  hygiene.py --controls [--build DIR]

For each bench program of BENCH_DIR (bench_*, or the NAMEs given):
  --help          ends with 0 and lists the options the bench's source declares
                  (args.integer/text/flag("--name", ...));
  --no-such-flag  ends with 2;
  SIGTERM         sent at the bench's first line of output past its [machine] line,
                  or once it has started a child; it must still run then (a bench
                  that ended before is not tested: a failure), and end within the limit.
After each, no process the bench started is left (this script is their subreaper, and
each carries a token in its environment), no network namespace they made is held by a
process, its TMPDIR is empty, and nothing was written in the user's home, the build
folder (--build, default the parent of BENCH_DIR) or /tmp. The bench runs in a mount
namespace of its own where those three folders are overlays: what it writes there
lands in the overlay, is listed, and never reaches the real folders. A row whose
folders could not be watched says so and fails.

First, the controls: three small programs run the same way, one that leaves nothing,
one that ends before any signal and one that writes in the home, the build folder and
/tmp. The check fails unless the first passes and the other two fail on what they did;
--controls runs them alone. Exit 0 when all hold; the failures are listed.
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
    """bench name -> options its source declares through benchsupport::Args."""
    sources = {}
    for root, _, files in os.walk(source_dir):
        for f in files:
            if f == 'CMakeLists.txt':
                text = open(os.path.join(root, f)).read()
                for name, srcs in re.findall(r'tavrin_add_bench\(NAME\s+(\S+)\s+SOURCES\s+([^\n]*?)(?:\s+LIBS|\))', text):
                    for s in srcs.split():
                        if s.endswith('.cpp'):
                            sources.setdefault(name, []).append(os.path.join(root, s))
    options = {}
    for name, files in sources.items():
        opts = []
        for path in files:
            text = open(path).read()
            opts += re.findall(r'args\.(?:integer|text|flag)\(\s*"(--[a-z0-9-]+)"', text)
        options[name] = opts
    return options


class Watch:
    """The watched folders as overlays in the run's mount namespace, their upper layers
    in a scratch folder of /dev/shm (outside them all), with the run's TMPDIR beside."""

    def __init__(self, folders):
        self.folders = sorted({os.path.realpath(f) for f in folders}, key=len)  # outer ones first
        self.root = tempfile.mkdtemp(prefix='bench-hygiene-', dir='/dev/shm' if os.path.isdir('/dev/shm') else None)
        self.tmp = os.path.join(self.root, 'tmp')
        os.mkdir(self.tmp)

    def command(self, argv):
        """`argv` started in a private mount namespace with the overlays, its output line-buffered."""
        lines = []
        for i, folder in enumerate(self.folders):
            upper, work = (os.path.join(self.root, str(i), x) for x in ('upper', 'work'))
            os.makedirs(upper)
            os.makedirs(work)
            options = f'lowerdir={folder},upperdir={upper},workdir={work}'
            lines.append(f'mount -t overlay overlay -o {shlex.quote(options)} {shlex.quote(folder)} 2>&1 || '
                         f'{{ echo {shlex.quote(UNWATCHED + folder)}; exit 125; }}')
        lines.append('cd / || exit 125')
        lines.append('exec stdbuf -oL -eL "$@"')
        private = ['unshare', '--mount', '--propagation', 'private']
        if os.geteuid() != 0:
            private[1:1] = ['--user', '--map-current-user']
        return private + ['sh', '-c', '\n'.join(lines), 'hygiene-run'] + argv

    def unwatchable(self):
        """Why the folders cannot be watched, or None."""
        for f in self.folders:
            if not os.path.isdir(f):
                return f'{f} is not a folder'
            if ',' in f or ':' in f:
                return f'{f}: a comma or colon in its path'
        if not shutil.which('unshare') or not shutil.which('stdbuf'):
            return 'unshare and stdbuf (util-linux, coreutils) are needed'
        return None

    def written(self):
        """What the run wrote in the watched folders: (path, what) pairs."""
        out = []
        for i, folder in enumerate(self.folders):
            upper = os.path.join(self.root, str(i), 'upper')
            for root, dirs, files in os.walk(upper):
                keep = []
                for name in sorted(dirs + files):
                    entry = os.path.join(root, name)
                    real = os.path.join(folder, os.path.relpath(entry, upper))
                    st = os.lstat(entry)
                    if stat.S_ISCHR(st.st_mode) and st.st_rdev == 0:
                        out.append((real, 'removed'))
                    elif stat.S_ISDIR(st.st_mode):
                        if not os.path.isdir(real) or os.path.islink(real):
                            out.append((real, 'new folder'))
                        elif name in dirs:
                            keep.append(name)  # copied up for what changed below it
                    else:
                        out.append((real, 'changed' if os.path.lexists(real) else 'new'))
                dirs[:] = [d for d in dirs if d in keep]
        return out

    def close(self):
        subprocess.run(['rm', '-rf', self.root])


class Run:
    def __init__(self, command, token, tmp):
        env = dict(os.environ)
        env['BENCH_HYGIENE_TOKEN'] = token
        env['TMPDIR'] = tmp
        env['BENCHMARK_COLOR'] = 'false'
        # Output to a file: a pipe would stay open in whatever the bench left running.
        self.output = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(command, env=env, stdout=self.output, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL)

    def text(self):
        self.output.seek(0)
        return self.output.read().decode(errors='replace')

    def working(self):
        """True once the bench printed a line of its own (past the supervisor's and
        machine lines) or has a process of its own beyond itself."""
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
        return len(seen) >= 2  # the bench (under its supervisor) and one child of it


def check(program, args, token, limit, watched, terminate_within=None):
    """Runs the bench; returns (exit code, output, problems, when signalled or None)."""
    problems = []
    watch = Watch(watched)
    why = watch.unwatchable()
    if why:
        watch.close()
        return None, '', [f'not tested: the home, build and /tmp cannot be watched ({why})'], None
    ns_before = net_namespaces(p for p in os.listdir('/proc') if p.isdigit())
    run = Run(watch.command([os.path.abspath(program)] + args), token, watch.tmp)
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
        problems.append('not tested: no private mount namespace with overlays to watch the home, build and '
                        '/tmp in: ' + ' '.join(out.split())[:300])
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
    leftover = []
    for root, dirs, files in os.walk(watch.tmp):
        leftover += [os.path.join(root, x) for x in dirs + files]
    if leftover:
        problems.append(f'{len(leftover)} entries left in TMPDIR, e.g. ' + ', '.join(leftover[:3]))
    written = watch.written()
    if written:
        problems.append(f'{len(written)} entries written outside its scratch folder: '
                        + ', '.join(f'{p} ({what})' for p, what in written[:6]))
    watch.close()
    return code, out, problems, signalled


ROWS = (('--help', ['--help'], 120, None),
        ('a bad argument', ['--no-such-flag'], 120, None),
        ('SIGTERM', [], 90, 30.0))


def check_bench(program, options, watched, report):
    """The three rows of one bench; returns its failures as texts."""
    name = os.path.basename(program)
    token = uuid.uuid4().hex
    failures = []
    for what, args, limit, term in ROWS:
        t0 = time.monotonic()
        code, out, problems, signalled = check(program, args, token, limit, watched, term)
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
# what each does first on every way out, and what it does when run with no argument.
CONTROL_CASE = '''case "$1" in
--help) echo "usage: $0"; exit 0 ;;
-*) echo "$0: unknown option $1" >&2; exit 2 ;;
esac
'''
LEFT = 'bench_control_leaves.txt'
CONTROLS = {
    # Works until it is signalled.
    'bench_control_clean': ('', 'echo working\nexec sleep 60\n'),
    # Done before any signal can come.
    'bench_control_quick': ('', 'exit 0\n'),
    # Leaves a file in the home, the build folder and /tmp.
    'bench_control_leaves': (f'touch "$HOME/{LEFT}" "$HYGIENE_BUILD/{LEFT}" /tmp/{LEFT}\n',
                             'echo working\nexec sleep 60\n'),
}


def run_controls(watched, build, report):
    """The controls' failures, against what each must give; the texts of what did not."""
    folder = tempfile.mkdtemp(prefix='bench-hygiene-controls-')
    wrong = []
    try:
        os.environ['HYGIENE_BUILD'] = build
        for name, body in CONTROLS.items():
            path = os.path.join(folder, name)
            with open(path, 'w') as f:
                f.write('#!/bin/sh\n' + body[0] + CONTROL_CASE + body[1])
            os.chmod(path, 0o755)
            failures = check_bench(path, [], watched, report)
            if name == 'bench_control_clean' and failures:
                wrong.append(f'{name} should pass: ' + '; '.join(failures))
            elif name == 'bench_control_quick' and not any('SIGTERM: not tested' in f for f in failures):
                wrong.append(f'{name} ended before its signal, and the SIGTERM row did not fail on it')
            elif name == 'bench_control_leaves':
                for what, _, _, _ in ROWS:
                    for path in (os.path.join(os.path.realpath(f), LEFT) for f in watched):
                        if not any(f.startswith(f'{name} {what}: ') and path in f for f in failures):
                            wrong.append(f'{name} {what}: {path} written, and not reported')
    finally:
        os.environ.pop('HYGIENE_BUILD', None)
        shutil.rmtree(folder)
    for w in wrong:
        report(f'CONTROL WRONG: {w}')
    return wrong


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
    watched = [os.path.expanduser('~'), build, '/tmp']
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print('cannot become a subreaper: orphans are found by their token only')

    def report(text):
        print(text, flush=True)

    print(f'watched: {", ".join(watched)}; the controls first', flush=True)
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
        failures += check_bench(os.path.join(bench_dir, name), options.get(name, []), watched, report)
    print(f'\n{len(names)} benches, {len(failures)} failures')
    for f in failures:
        print('  ' + f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
