#!/usr/bin/env python3
"""Crash-point sweep of boardprobe on the fake board.

Each case is a fake board (tests/boardprobe/fakeboard_shim.c) with a flag
file and a version file laid out as a firmware keeps them: plain files,
symlinks into a data folder, hard links. boardprobe runs on it once cleanly
under strace, which lists its file-related system calls (those of the
dynamic loader before the program reaches the fake board are left out: a
loader that cannot load the shim would run the program on the machine's own
paths). Then, for every call of that list, the program runs again from the
same files with that one call made to kill it, and once each with it made to
fail with EIO and with ENOSPC; each such run is followed by one clean run.
Calls on the board's probes (the GPIO files, the I/O device) are only made
to kill, in the first case: a failed probe makes the program identify
another board, as it should, which is the probes' tests' business, not a
file fault, and the probes run alike in every case.

A point passes when:
  - after the clean run (needed only when the faulty run did not leave the
    new state already) every name of both files holds the new text, each
    symlink is still the same symlink, each hard link still a link of the
    same file, and the folders hold no other name (no temporary, no journal);
  - no run hangs;
  - a run killed at call N kept on standard output all that it had printed
    before call N (what the clean run wrote by then), and the clean run
    writes each message as it prints it, not several in one write;
  - a run with a failed call that leaves the files other than new printed a
    line saying so, unless the failed call was the one writing that line.

Sleeps are skipped (strace makes them return at once), so the points run
quickly, many at once.

    crash_sweep.py BOARDPROBE FAKEBOARD_SHIM [--jobs N] [--keep DIR]

Prints one line per case, every violation, and closes with
"crash points: N kills, M errors, V violations"; exits 1 on a violation.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

B1 = "B1T0A1M0C0P1"
B2 = "B2T0A1M0C0P1"
NS = "NotSupport"

# The fake board's GPIO line and raw ADC result for each code (GPIO 1 at
# 0.825 V is table index 7, at 2.20 V index 9; GPIO 0 at 1.65 V index 2).
BOARD = {B1: ("1\n", "256"), B2: ("1\n", "683"), NS: ("0\n", "512")}


def ver(code, tail=""):
    return "V1.0 2017\nAAA_BBB_" + code + "_W_CCC\nBuild 7\n" + tail


def padding(size):
    """Lines of differing bytes, so that text moved by the wrong amount shows."""
    text, n = "", 0
    while len(text) < size:
        text += "line %d\n" % n
        n += 1
    return text[:size]


PAD3K = padding(3000)
DEV_B1 = ("A=1\nB=0\nB1T0A1M0C0P1=0\n", "A=0\nB=0\nB1T0A1M0C0P1=1\n")

# name: (code, layout, (Device.ini before, after), (Ver.ini before, after))
# Layouts: "plain" files in /hisi/etc; "symlink": both names in /hisi/etc are
# symlinks into /data; "hardlink": both files have a second name in /data.
CASES = {
    "longer": (B1, "plain", DEV_B1, (ver(NS), ver(B1))),
    "shorter": (NS, "plain", ("A=1\nNotSupport=0\n", "A=0\nNotSupport=1\n"), (ver(B1), ver(NS))),
    "same-length": (B1, "plain", DEV_B1, (ver(B2), ver(B1))),
    "symlink": (B1, "symlink", DEV_B1, (ver(NS), ver(B1))),
    "hardlink-longer": (B1, "hardlink", DEV_B1, (ver(NS), ver(B1))),
    "hardlink-shorter": (NS, "hardlink", ("NotSupport=0\nA=1\n", "NotSupport=1\nA=0\n"), (ver(B1), ver(NS))),
    "flag-append": (B1, "plain", ("A=1\nC=0", "A=0\nC=0\nB1T0A1M0C0P1=1\n"), (ver(B1), ver(B1))),
    "flag-clear": (B1, "plain", ("A=1\nB1T0A1M0C0P1=0\nC=1\n", "A=0\nB1T0A1M0C0P1=1\nC=0\n"), (ver(B1), ver(B1))),
    "3k-hardlink": (B1, "hardlink", DEV_B1, (ver(NS, PAD3K), ver(B1, PAD3K))),
}

KINDS = ("kill", "EIO", "ENOSPC")
SLEEPS = "-e inject=clock_nanosleep,nanosleep:retval=0"
# What boardprobe and the loader print when something failed.
FAILURE_LINE = re.compile(r"failed|[Cc]annot|Invalid param|not modified|not a regular file|error")
RUN_SECONDS = 10


def make_board(root, case):
    code, layout, (dev_in, _), (ver_in, _) = CASES[case]
    gpio, adc = BOARD[code]
    for d in ("sys/class/gpio/gpio2", "dev", "hisi/etc", "data"):
        os.makedirs(os.path.join(root, d))
    write(os.path.join(root, "sys/class/gpio/gpio2/value"), gpio)
    write(os.path.join(root, "sys/class/gpio/gpio2/direction"), "")
    write(os.path.join(root, "dev/io_dev"), adc)
    for name, text in (("Device.ini", dev_in), ("Ver.ini", ver_in)):
        etc, data = os.path.join(root, "hisi/etc", name), os.path.join(root, "data", name)
        if layout == "symlink":
            write(data, text)
            os.symlink("../../data/" + name, etc)
        else:
            write(etc, text)
            if layout == "hardlink":
                os.link(etc, data)


def copy_board(template, root, case):
    shutil.copytree(template, root, symlinks=True, dirs_exist_ok=True)
    # copytree does not keep hard links: make them again.
    if CASES[case][1] == "hardlink":
        for name in ("Device.ini", "Ver.ini"):
            os.unlink(os.path.join(root, "data", name))
            os.link(os.path.join(root, "hisi/etc", name), os.path.join(root, "data", name))


def write(path, text):
    with open(path, "w", encoding="latin-1", newline="") as f:
        f.write(text)


def read(path):
    with open(path, encoding="latin-1", newline="") as f:
        return f.read()


def state_faults(root, case):
    """What differs from the new state of the case; empty when all is new."""
    _, layout, (_, dev_out), (_, ver_out) = CASES[case]
    etc, data = os.path.join(root, "hisi/etc"), os.path.join(root, "data")
    faults = []
    want = {"Device.ini", "Ver.ini"}
    for folder, names in ((etc, want), (data, want if layout != "plain" else set())):
        have = set(os.listdir(folder))
        if have != names:
            faults.append("%s holds %s" % (os.path.relpath(folder, root), sorted(have)))
    for name, text in (("Device.ini", dev_out), ("Ver.ini", ver_out)):
        paths = [os.path.join(etc, name)] + ([os.path.join(data, name)] if layout != "plain" else [])
        for path in paths:
            try:
                got = read(path)
            except OSError as e:
                faults.append("%s: %s" % (os.path.relpath(path, root), e.strerror))
                continue
            if got != text:
                faults.append("%s holds %r" % (os.path.relpath(path, root), got[:120]))
        try:
            if layout == "symlink" and os.readlink(paths[0]) != "../../data/" + name:
                faults.append("hisi/etc/%s is another symlink" % name)
            if layout == "hardlink" and not os.path.samefile(paths[0], paths[1]):
                faults.append("hisi/etc/%s and data/%s are no longer one file" % (name, name))
        except OSError as e:
            faults.append("%s: %s" % (name, e.strerror))
    return faults


class Runner:
    def __init__(self, boardprobe, shim):
        self.boardprobe = boardprobe
        self.shim = shim

    def run(self, root, trace, injection="", strings=32):
        """boardprobe on the fake board at root under strace; (status, out, err)."""
        cmd = ["strace", "-qq", "-s", str(strings), "-o", trace, "-e", "trace=%file,%desc"] + SLEEPS.split()
        if injection:
            cmd += ["-e", "inject=" + injection]
        cmd += ["-E", "LD_PRELOAD=" + self.shim, "-E", "BOARDPROBE_FAKE_ROOT=" + root, self.boardprobe]
        try:
            p = subprocess.run(cmd, cwd=root, stdin=subprocess.DEVNULL, capture_output=True, timeout=RUN_SECONDS)
        except subprocess.TimeoutExpired:
            return None, "", ""
        return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


CALL = re.compile(r"^(\w+)\((.*)\)\s+= (-?\d+)")


def parse_points(trace, root):
    """The calls from the first one on the fake board on: for each, the
    syscall, its occurrence among calls of that syscall (strace counts per
    syscall), the call itself, the bytes written to standard output before
    it, and whether it works on the board's probes (GPIO files, I/O device)
    rather than on the flag and version files."""
    counts, points, out_bytes, started, fd_paths = {}, [], 0, False, {}
    probes = (root + "/sys/", root + "/dev/")
    for line in open(trace, encoding="latin-1"):
        m = re.match(r"^(\w+)\(", line)
        if not m:
            continue
        name = m.group(1)
        counts[name] = counts.get(name, 0) + 1
        started = started or root in line
        full = CALL.match(line)
        path = re.search(r'"([^"]*)"', line)
        fd = re.match(r"^\w+\((\d+),", line)
        target = fd_paths.get(int(fd.group(1)), "") if fd else (path.group(1) if path else "")
        if started and name not in ("execve", "exit_group"):
            points.append((name, counts[name], line.strip(), out_bytes, target.startswith(probes)))
        if full and name in ("open", "openat") and path and int(full.group(3)) >= 0:
            fd_paths[int(full.group(3))] = path.group(1)
        if name == "write" and full and full.group(2).startswith("1,") and int(full.group(3)) > 0:
            out_bytes += int(full.group(3))
    return points


# A line feed followed by the start of another message, inside one write.
TWO_MESSAGES = re.compile(r'\\n(QX_|\[QX_|open |Invalid param)')


def buffered_writes(trace):
    """The writes to standard output that carry more than one message: what
    a program that keeps its output buffered across steps does."""
    return [line.strip()[:120] for line in open(trace, encoding="latin-1")
            if line.startswith("write(1, ") and TWO_MESSAGES.search(line)]


def sweep_point(runner, template, case, point, kind, clean_out, work):
    name, nth, call, out_before, _ = point
    where = "%s %s at call %s#%d [%s]" % (case, kind, name, nth, call[:90])
    root = tempfile.mkdtemp(dir=work)
    try:
        copy_board(template, root, case)
        trace = os.path.join(root, "trace")
        how = "signal=KILL" if kind == "kill" else "error=" + kind
        status, out, err = runner.run(root, trace, "%s:%s:when=%d" % (name, how, nth))
        if status is None:
            return ["%s: the run hangs" % where]
        faults = []
        text = read(trace)
        left = state_faults(root, case)
        if kind == "kill":
            if "+++ killed by SIGKILL +++" not in text:
                return ["%s: the run was not killed (status %s)" % (where, status)]
            if out != clean_out[:out_before]:
                faults.append("killed run printed %r, had printed %r" % (out, clean_out[:out_before]))
        else:
            if "(INJECTED)" not in text:
                return ["%s: no call failed" % where]
            on_std = re.match(r"^write\([12],", call)
            if not on_std and left and not FAILURE_LINE.search(out + err):
                faults.append("failed silently, leaving: %s" % "; ".join(left))
        if not left:
            # All new and nothing else there: the clean run would be a plain
            # second run, which the suite's own tests cover.
            return ["%s: %s" % (where, f) for f in faults]
        status, out, err = runner.run(root, trace)
        if status is None:
            faults.append("the clean rerun hangs")
        else:
            faults += ["after a clean rerun " + f for f in state_faults(root, case)]
        return ["%s: %s" % (where, f) for f in faults]
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("boardprobe")
    ap.add_argument("shim")
    ap.add_argument("--jobs", type=int, default=max(4, 4 * (os.cpu_count() or 1)))
    ap.add_argument("--cases", default=",".join(CASES))
    args = ap.parse_args()
    if shutil.which("strace") is None:
        print("crash_sweep: strace is not installed (Debian: apt-get install strace)")
        return 2
    runner = Runner(os.path.realpath(args.boardprobe), os.path.realpath(args.shim))
    work = tempfile.mkdtemp(prefix="boardprobe-sweep.")
    kills = errors = 0
    violations = []
    try:
        jobs = []
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for case in args.cases.split(","):
                template = os.path.join(work, case)
                make_board(template, case)
                clean = os.path.join(work, case + ".clean")
                copy_board(template, clean, case)
                trace = os.path.join(work, case + ".trace")
                status, out, _ = runner.run(clean, trace, strings=4096)
                faults = state_faults(clean, case)
                violations += ["%s: standard output held back: %s" % (case, w) for w in buffered_writes(trace)]
                if status != 0 or faults:
                    violations.append("%s: the clean run (status %s) leaves: %s" % (case, status, "; ".join(faults)))
                    continue
                points = parse_points(trace, clean)
                if not points:
                    violations.append("%s: the clean run never reached the fake board" % case)
                    continue
                print("crash_sweep: %-16s %3d calls, %d on the probes" % (case, len(points), sum(p[4] for p in points)),
                      flush=True)
                for point in points:
                    # A failed probe makes the program record another board,
                    # as it should: only kills there, and only in the first
                    # case, as the probes run alike in all of them, before
                    # any file is touched.
                    if point[4] and case != args.cases.split(",")[0]:
                        continue
                    for kind in KINDS[:1] if point[4] else KINDS:
                        jobs.append(pool.submit(sweep_point, runner, template, case, point, kind, out, work))
                        kills += kind == "kill"
                        errors += kind != "kill"
            for job in jobs:
                violations += job.result()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for v in sorted(violations):
        print("violation: " + v)
    print("crash points: %d kills, %d errors, %d violations" % (kills, errors, len(violations)))
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main())
