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

For the hard-linked layouts, the run that finds the journal (left by a run
killed at its last write into the version file) is swept the same way, call
by call, and run once on a device numbered anew (the fake board reports
another device number), which must finish the edit with the clean run's
lines. A journal of a longer text is also found on a really full file
system (a small tmpfs filled up, the version file one byte short of a
page): that run must say it cannot finish, leave every name and the journal
as it found them, and the run after it, with room again, finish the edit;
so must the rewrite itself that finds no room for its journal.

A point passes when:
  - after the clean run (needed only when the faulty run did not leave the
    new state already) every name of both files holds the new text, each
    symlink is still the same symlink, each hard link still a link of the
    same file, and the folders hold no other name (no temporary, no journal);
  - no run hangs;
  - a run killed at call N kept on standard output all that it had printed
    before call N (what the clean run wrote by then), and the clean run
    writes each message as it prints it, not several in one write;
  - a run with a failed call printed, beyond the clean run's lines, exactly
    the line that its operation gives for that step (LINES, by the call's
    place in the trace: label_calls), or nothing where the failure changes
    nothing; a failed write of a message itself is not judged by its text.

Sleeps are skipped (strace makes them return at once), so the points run
quickly, many at once.

    crash_sweep.py BOARDPROBE FAKEBOARD_SHIM [--jobs N] [--cases A,B]

The full disk needs a tmpfs mounted: run it as root or, as the test
command's crash stage does, in a mount namespace of its own.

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
    # One byte short of a page: growing it takes a page more than it has.
    "4k-hardlink": (B1, "hardlink", DEV_B1, (ver(NS, padding(4095 - len(ver(NS)))), ver(B1, padding(4095 - len(ver(NS)))))),
}
# Swept call by call; the page-sized case is only run on a full disk.
SWEPT = [case for case in CASES if case != "4k-hardlink"]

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

    def run(self, root, trace, injection="", strings=32, env=None):
        """boardprobe on the fake board at root under strace; (status, out, err)."""
        cmd = ["strace", "-qq", "-s", str(strings), "-o", trace, "-e", "trace=%file,%desc"] + SLEEPS.split()
        if injection:
            cmd += ["-e", "inject=" + injection]
        for key, value in (env or {}).items():
            cmd += ["-E", "%s=%s" % (key, value)]
        cmd += ["-E", "LD_PRELOAD=" + self.shim, "-E", "BOARDPROBE_FAKE_ROOT=" + root, self.boardprobe]
        try:
            p = subprocess.run(cmd, cwd=root, stdin=subprocess.DEVNULL, capture_output=True, timeout=RUN_SECONDS)
        except subprocess.TimeoutExpired:
            return None, "", ""
        return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


CALL = re.compile(r"^(\w+)\((.*)\)\s+= (-?\d+)")


# The line each failing file call gives, by operation and step; None where a
# failure of the call changes nothing that is printed (a close whose result
# is not used, a folder listing for leftovers, the C library's own look at a
# stream's buffer size). {err} is the failure's reason, {journal} and {dir}
# the journal and the folder of the file Ver.ini resolves to.
DEV = "/hisi/etc/Device.ini"
VER = "/hisi/etc/Ver.ini"
LINES = {
    "C-open": "QX_DEV_ClearFlag 78  open %s failed!!" % DEV,
    "C-stat": "QX_DEV_ClearFlag 79 stat %s failed!!" % DEV,
    "C-read": "QX_DEV_ClearFlag 96 read %s failed!!" % DEV,
    "C-write": "[QX_DEV_ClearFlag - 106] fwrite file failed!!!",
    "C-fsync": "QX_DEV_ClearFlag 110 fsync %s failed!!" % DEV,
    "C-close": "QX_DEV_ClearFlag 110 close %s failed!!" % DEV,
    "W-open": "QX_DEV_WriteFlagToFile 129 open %s failed!!" % DEV,
    "W-stat": "QX_DEV_WriteFlagToFile 130 stat %s failed!!" % DEV,
    "W-read": "QX_DEV_WriteFlagToFile 134 read %s failed!!" % DEV,
    "W-write": "QX_DEV_WriteFlagToFile 146 fwrite %s failed!!" % DEV,
    "W-fsync": "QX_DEV_WriteFlagToFile 147 fsync %s failed!!" % DEV,
    "W-close": "QX_DEV_WriteFlagToFile 147 close %s failed!!" % DEV,
    "W-end-stat": "QX_DEV_WriteFlagToFile 151 stat %s failed!!" % DEV,
    "W-end-read": "QX_DEV_WriteFlagToFile 152 read %s failed!!" % DEV,
    "W-append": "QX_DEV_WriteFlagToFile 161 fwrite %s failed!!" % DEV,
    "W-append-fsync": "QX_DEV_WriteFlagToFile 163 fsync %s failed!!" % DEV,
    "W-append-close": "QX_DEV_WriteFlagToFile 163 close %s failed!!" % DEV,
    "V-open": "QX_DEV_ModifyVersion 215 open %s failed!!" % VER,
    "V-stat": "QX_DEV_ModifyVersion 216 stat %s failed!!" % VER,
    "V-resolve": "QX_DEV_ModifyVersion 221 cannot resolve %s: {err}, version not modified" % VER,
    "V-journal-open": "QX_DEV_ModifyVersion 223 cannot open the journal of %s: {err}, version not modified" % VER,
    "V-recover": "QX_DEV_ModifyVersion 218 cannot finish the interrupted rewrite of %s, version not modified" % VER,
    "V-journal-stays": "QX_DEV_ModifyVersion 219 cannot remove the journal {journal}: {err}, it stays",
    "V-read": "QX_DEV_ModifyVersion 227 read %s failed!!" % VER,
    "V-write": "QX_DEV_ModifyVersion 252 fwrite %s failed!!" % VER,
    "V-write-file": "QX_DEV_ModifyVersion 252 fwrite %s failed!!" % VER,  # a write into the file itself
    "V-fsync": "QX_DEV_ModifyVersion 253 fsync %s failed!!" % VER,
    "V-create-tmp": "QX_DEV_ModifyVersion 250 cannot create a temporary file in {dir}: {err}",
    "V-create-journal": "QX_DEV_ModifyVersion 250 cannot create a journal in {dir}: {err}",
    "V-remove-journal": "QX_DEV_ModifyVersion 254 cannot remove the journal {journal}: {err}",
}


def label_calls(lines, root):
    """For each trace line, the key of LINES its failure gives, None for no
    line, or "" for a call that is no file step (probes, standard output)."""
    etc = root + "/hisi/etc/"
    fds, labels = {}, []
    op, dev_opens, step = "", 0, {}
    for line in lines:
        m = re.match(r"^(\w+)\((.*)", line)
        if not m:
            labels.append("")
            continue
        name, args = m.group(1), m.group(2)
        full = CALL.match(line)
        path = re.search(r'"([^"]*)"', line)
        path = path.group(1) if path else ""
        fdm = re.match(r"^\w+\((\d+)[,)]", line)
        fd = int(fdm.group(1)) if fdm else -1
        what = fds.get(fd, "")
        label = ""
        if name == "openat" and path.endswith("/Device.ini"):
            dev_opens += 1
            op, step = ("C" if dev_opens == 1 else "W"), {"stat": 0}
            label = op + "-open"
        elif name == "openat" and path.endswith("/Ver.ini"):
            op, step = "V", {"stat": 0}
            label = "V-open"
        elif op and name == "fcntl" and what == "file":
            label = op + "-open"  # the stream cannot be made: reported as the open
        elif op in ("C", "W"):
            label = flag_label(op, name, what, step)
        elif op == "V":
            label = version_label(name, args, path, what, step)
        if full and name == "openat" and int(full.group(3)) >= 0:
            fds[int(full.group(3))] = file_kind(path, args, etc)
            step["recovering"] = step.get("recovering") or fds[int(full.group(3))] == "journal"
        if name == "close" and fd in fds:
            step["recovering"] = step.get("recovering") and fds[fd] != "journal"
            del fds[fd]
        labels.append(label)
    return labels


def file_kind(path, args, etc):
    if path.endswith("/Device.ini") or path.endswith("/Ver.ini"):
        return "file"
    if path.endswith(".journal"):
        return "journal-new" if "O_CREAT" in args else "journal"
    if ".tmp." in path:
        return "tmp"
    if "O_DIRECTORY" in args:
        return "listing" if "O_NONBLOCK" in args else "dir"
    return ""


def flag_label(op, name, what, step):
    if what != "file":
        return ""
    if name == "newfstatat":
        step["stat"] += 1
        # Ours, then the C library's (buffer size), then the append's.
        return {1: op + "-stat", 2: None}.get(step["stat"], "W-end-stat")
    if name == "read":
        return op + "-read"
    if name == "pread64":
        step["append"] = True
        return "W-end-read"
    if name == "pwrite64":
        step["wrote"] = True
        return "W-append" if step.get("append") else op + "-write"
    if name == "close" and op == "W" and not step.get("wrote"):
        return None  # a flag found set already: nothing was written, nothing to report
    if name in ("fsync", "close"):
        return "W-append-" + name if step.get("append") else op + "-" + name
    return None


def version_label(name, args, path, what, step):
    edit = step.get("edit", False)
    if name == "write":
        # The new version line is printed before the edit starts.
        step["edit"] = edit or (args.startswith("1,") and "243 chTemp1" in args)
        return ""
    if name == "readlink":
        return "V-write" if edit else "V-resolve"
    if name == "openat":
        if path.endswith(".journal"):
            return "V-create-journal" if "O_CREAT" in args else "V-journal-open"
        if ".tmp." in path:
            return "V-create-tmp"
        if "O_DIRECTORY" in args:
            return None if "O_NONBLOCK" in args else "V-fsync"  # a listing for leftovers, or a flush
        return ""
    if name == "unlink":
        return ("V-remove-journal" if edit else "V-journal-stays") if path.endswith(".journal") else ""
    if name == "rename":
        return "V-write"
    if name == "getdents64":
        return None
    if name == "close":
        return "V-write" if what in ("tmp", "journal-new") else None
    if name == "newfstatat" and not what:
        return "V-write" if edit and path.startswith("/") else ""  # the resolved path, or standard output
    if step.get("recovering") and what in ("journal", "file"):
        return "V-recover"
    if what == "file" and name == "newfstatat" and not edit:
        step["stat"] += 1
        return "V-stat" if step["stat"] == 1 else None  # ours, then the C library's
    if what in ("file", "tmp", "journal-new", "dir"):
        if name in ("read", "pread64"):
            return "V-read"
        if name == "pwrite64" and what == "file":
            return "V-write-file"
        if name in ("pwrite64", "ftruncate", "fchmod", "fchown", "newfstatat"):
            return "V-write"
        if name in ("fsync", "fdatasync"):
            return "V-fsync"
    return ""


def parse_points(trace, root):
    """The calls from the first one on the fake board on: for each, the
    syscall, its occurrence among calls of that syscall (strace counts per
    syscall), the call itself, the bytes written to standard output before
    it, and whether it works on the board's probes (GPIO files, I/O device)
    rather than on the flag and version files."""
    counts, points, out_bytes, started, fd_paths = {}, [], 0, False, {}
    probes = (root + "/sys/", root + "/dev/")
    lines = open(trace, encoding="latin-1").read().splitlines()
    for line, label in zip(lines, label_calls(lines, root)):
        m = re.match(r"^(\w+)\(", line)
        if not m:
            continue
        name = m.group(1)
        counts[name] = counts.get(name, 0) + 1
        started = started or root in line
        full = CALL.match(line)
        path = re.search(r'"([^"]*)"', line)
        fd = re.match(r"^\w+\((\d+)[,)]", line)
        target = fd_paths.get(int(fd.group(1)), "") if fd else (path.group(1) if path else "")
        if started and name not in ("execve", "exit_group"):
            points.append((name, counts[name], line.strip(), out_bytes, target.startswith(probes), label))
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


ERRORS = {"EIO": "Input/output error", "ENOSPC": "No space left on device"}


def expected_lines(root, label, kind):
    """The lines a run failed with kind at a call of label prints beyond
    those of the clean run."""
    if label is None:
        return []
    real = os.path.realpath(os.path.join(root, "hisi/etc/Ver.ini"))
    return [LINES[label].format(err=ERRORS[kind], journal=real + ".journal", dir=os.path.dirname(real))]


def sweep_point(runner, template, case, point, kind, clean_out, work):
    name, nth, call, out_before, _, label = point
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
            if label != "":
                # The very line this call's failure gives, and no other.
                clean_lines = set(clean_out.split("\n"))
                extra = [line for line in out.split("\n") if line and line not in clean_lines]
                want = expected_lines(root, label, kind)
                if extra != want:
                    faults.append("printed %r beyond the clean run's lines, the call's failure gives %r" % (extra, want))
            elif not re.match(r"^write\([12],", call) and left and not FAILURE_LINE.search(out + err):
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


def journal_state(runner, template, case, points, which, work):
    """A board left by a run of the case killed at the first or the last
    write into the version file after its journal was made: the journal and
    the file as old or torn. None when the case writes no journal."""
    writes = [p for p in points if p[5] == "V-write-file"
              and any(q[5] == "V-create-journal" for q in points[:points.index(p)])]
    if not writes:
        return None
    point = writes[0] if which == "first" else writes[-1]
    root = os.path.join(work, "%s.%s-write" % (case, which))
    copy_board(template, root, case)
    runner.run(root, os.path.join(root, "trace"), "%s:signal=KILL:when=%d" % (point[0], point[1]))
    os.unlink(os.path.join(root, "trace"))
    return root if os.path.exists(os.path.join(root, "hisi/etc/Ver.ini.journal")) else None


def read_out(runner, template, case, work):
    """What a clean run of the case prints."""
    root = tempfile.mkdtemp(dir=work)
    copy_board(template, root, case)
    return runner.run(root, os.path.join(root, "trace"))[1]


def recovery_run(runner, state, case, work):
    """The clean run on a board holding a journal: its file calls and what
    it prints; None when it does not leave the new state."""
    root = state + ".recovered"
    copy_board(state, root, case)
    trace = root + ".trace"
    status, out, _ = runner.run(root, trace, strings=4096)
    if status != 0 or state_faults(root, case):
        return None
    return [p for p in parse_points(trace, root) if not p[4]], out


def names_text(root, case):
    """What every name of the version file and the journal hold."""
    names = ["hisi/etc/Ver.ini", "hisi/etc/Ver.ini.journal"] + (["data/Ver.ini"] if CASES[case][1] != "plain" else [])
    return {n: (read(os.path.join(root, n)) if os.path.exists(os.path.join(root, n)) else None) for n in names}


def fill_up(root):
    """Takes all the room left on the file system at root."""
    with open(os.path.join(root, "filler"), "wb", buffering=0) as f:
        for size in (65536, 4096, 1):
            try:
                while True:
                    f.write(b"\0" * size)
            except OSError:
                pass


def full_disk(runner, state, case, clean_out, work, label, what):
    """A run on a file system with no room left must leave every name of the
    version file and its journal as it found them and say so with the line
    of label; once there is room, the next run finishes the edit."""
    root = tempfile.mkdtemp(dir=work)
    where = "%s, %s with the disk full" % (case, what)
    mount = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "boardprobe-full", root], capture_output=True)
    if mount.returncode != 0:
        return ["%s: cannot mount a small file system: %s" % (where, mount.stderr.decode().strip())]
    try:
        copy_board(state, root, case)
        fill_up(root)
        before = names_text(root, case)
        trace = os.path.join(work, case + ".full.trace")
        status, out, _ = runner.run(root, trace)
        faults = []
        clean_lines = set(clean_out.split("\n"))
        extra = [line for line in out.split("\n") if line and line not in clean_lines]
        want = expected_lines(root, label, "ENOSPC")
        if extra != want:
            faults.append("printed %r beyond the clean run's lines, a full disk gives %r" % (extra, want))
        after = names_text(root, case)
        faults += ["%s holds %r, held %r" % (n, (after[n] or "")[-60:], (before[n] or "")[-60:])
                   for n in before if after[n] != before[n]]
        os.unlink(os.path.join(root, "filler"))
        status, out, _ = runner.run(root, trace)
        faults += ["once there is room, " + f for f in state_faults(root, case)]
        return ["%s: %s" % (where, f) for f in faults]
    finally:
        subprocess.run(["umount", root], capture_output=True)
        shutil.rmtree(root, ignore_errors=True)


def renumbered(runner, state, case, clean_out, work):
    """The run that finds the journal on a device numbered anew finishes the
    edit all the same, with the clean run's lines."""
    root = tempfile.mkdtemp(dir=work)
    try:
        copy_board(state, root, case)
        status, out, _ = runner.run(root, os.path.join(root, "trace"), env={"BOARDPROBE_FAKE_DEV_SHIFT": "1"})
        faults = state_faults(root, case)
        if out != clean_out:
            faults.append("printed %r, not %r" % (out, clean_out))
        return ["%s on a renumbered device: %s" % (case, f) for f in faults]
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("boardprobe")
    ap.add_argument("shim")
    ap.add_argument("--jobs", type=int, default=max(4, 4 * (os.cpu_count() or 1)))
    ap.add_argument("--cases", default=",".join(SWEPT))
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
                # The run that finds a journal: each of its file calls made
                # to kill it and to fail, and the device numbered anew.
                state = journal_state(runner, template, case, points, "last", work)
                recovery = recovery_run(runner, state, case, work) if state else None
                if state and recovery is None:
                    violations.append("%s: the run that finds the journal does not finish the edit" % case)
                elif recovery:
                    rec_points, rec_out = recovery
                    print("crash_sweep: %-16s %3d calls of the run that finds the journal" % (case, len(rec_points)),
                          flush=True)
                    for point in rec_points:
                        for kind in KINDS:
                            jobs.append(pool.submit(sweep_point, runner, state, case, point, kind, rec_out, work))
                            kills += kind == "kill"
                            errors += kind != "kill"
                    jobs.append(pool.submit(renumbered, runner, state, case, rec_out, work))
            # The run that finds the journal of a longer text with no room
            # left on the disk.
            case = "4k-hardlink"
            template = os.path.join(work, case)
            make_board(template, case)
            clean = os.path.join(work, case + ".clean")
            copy_board(template, clean, case)
            trace = os.path.join(work, case + ".trace")
            runner.run(clean, trace, strings=4096)
            state = journal_state(runner, template, case, parse_points(trace, clean), "first", work)
            recovery = recovery_run(runner, state, case, work) if state else None
            if recovery is None:
                violations.append("%s: no journal to find, or the run that finds it does not finish" % case)
            else:
                jobs.append(pool.submit(full_disk, runner, state, case, recovery[1], work, "V-recover",
                                        "the run that finds the journal"))
            # And the run that is to write that journal.
            jobs.append(pool.submit(full_disk, runner, template, case, read_out(runner, template, case, work), work,
                                    "V-write", "the rewrite"))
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
