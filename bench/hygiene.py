#!/usr/bin/env python3
"""Every bench leaves nothing behind: its --help, a bad argument and a SIGTERM while it
runs, each checked for processes, network namespaces and scratch files it left.

  hygiene.py BENCH_DIR SOURCE_DIR [--skip NAME]... [NAME ...]

For each bench program of BENCH_DIR (bench_*, or the NAMEs given):
  --help          ends with 0 and lists the options the bench's source declares
                  (args.integer/text/flag("--name", ...));
  --no-such-flag  ends with an error;
  SIGTERM         sent once the bench has started a child (or after a few seconds),
                  it ends within the limit.
After each, no process the bench started is left (this script is their subreaper, and
each carries a token in its environment), no network namespace they made is held by a
process, and the bench's TMPDIR is empty. Exit 0 when all hold; the failures are
listed.
"""
import ctypes
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import uuid

PR_SET_CHILD_SUBREAPER = 36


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


class Run:
    def __init__(self, program, args, token, tmp):
        env = dict(os.environ)
        env['BENCH_HYGIENE_TOKEN'] = token
        env['TMPDIR'] = tmp
        # Output to a file: a pipe would stay open in whatever the bench left running.
        self.output = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([program] + args, env=env, stdout=self.output, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL)

    def text(self):
        self.output.seek(0)
        return self.output.read().decode(errors='replace')

    def descendants_started(self):
        """True once the bench (under its supervisor) has a process of its own beyond itself."""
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
        return len(seen) >= 2  # the bench itself and one child of it


def check(program, args, token, limit, terminate_after=None):
    """Runs the bench; returns (exit code, output, problems)."""
    problems = []
    tmp = tempfile.mkdtemp(prefix='bench-hygiene-')
    ns_before = net_namespaces(p for p in os.listdir('/proc') if p.isdigit())
    run = Run(program, args, token, tmp)
    start = time.monotonic()
    if terminate_after is not None:
        while time.monotonic() - start < terminate_after and run.proc.poll() is None:
            if run.descendants_started() and time.monotonic() - start > 1.0:
                time.sleep(0.5)  # its children are up
                break
            time.sleep(0.1)
        if run.proc.poll() is None:
            run.proc.send_signal(signal.SIGTERM)
    try:
        run.proc.wait(timeout=limit)
    except subprocess.TimeoutExpired:
        run.proc.kill()
        run.proc.wait()
        problems.append(f'did not end within {limit} s')
    out = run.text()
    code = run.proc.returncode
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
    for root, dirs, files in os.walk(tmp):
        leftover += [os.path.join(root, x) for x in dirs + files]
    if leftover:
        problems.append(f'{len(leftover)} entries left in TMPDIR, e.g. ' + ', '.join(leftover[:3]))
    subprocess.run(['rm', '-rf', tmp])
    return code, out, problems


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    bench_dir, source_dir = sys.argv[1], sys.argv[2]
    rest, skip = sys.argv[3:], set()
    while '--skip' in rest:
        i = rest.index('--skip')
        skip.add(rest[i + 1])
        del rest[i:i + 2]
    names = rest or sorted(n for n in os.listdir(bench_dir)
                                   if n.startswith('bench_') and os.access(os.path.join(bench_dir, n), os.X_OK)
                                   and os.path.isfile(os.path.join(bench_dir, n)) and n not in skip)
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print('cannot become a subreaper: orphans are found by their token only')
    options = declared_options(source_dir)
    failures = []
    for name in names:
        program = os.path.join(bench_dir, name)
        token = uuid.uuid4().hex
        for what, args, limit, term in (('--help', ['--help'], 120, None),
                                         ('a bad argument', ['--no-such-flag'], 120, None),
                                         ('SIGTERM', [], 90, 8.0)):
            t0 = time.monotonic()
            code, out, problems = check(program, args, token, limit, term)
            if what == '--help':
                if code != 0:
                    problems.append(f'--help ended with {code}')
                missing = [o for o in options.get(name, []) if o not in out]
                if missing:
                    problems.append('--help does not list ' + ' '.join(missing))
            elif what == 'a bad argument' and code == 0:
                problems.append('a bad argument ended with 0')
            status = 'ok' if not problems else 'FAIL'
            print(f'{name:32s} {what:15s} exit {code!s:4s} {time.monotonic() - t0:5.1f} s  {status}', flush=True)
            for p in problems:
                print(f'    {p}', flush=True)
                failures.append(f'{name} {what}: {p}')
            if problems and what != '--help':
                print('    output (end): ' + out[-600:].replace('\n', '\n      '), flush=True)
    print(f'\n{len(names)} benches, {len(failures)} failures')
    for f in failures:
        print('  ' + f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
