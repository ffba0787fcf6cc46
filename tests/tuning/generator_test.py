#!/usr/bin/env python3
"""Tests of tools/gen_tables/gen_tuning.py through its command line.

    generator_test.py CASE SHIPPED.toml WORK_DIR

Each bad file is the shipped file with one or two faults made by a text
edit; the lines the generator must print are written here, with the line
of the edit found in the text by this test.
"""

import os
import re
import shutil
import subprocess
import sys

GEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "gen_tables")


def run(*args):
    p = subprocess.run([sys.executable, os.path.join(GEN, args[0]), *args[1:]], capture_output=True, text=True)
    return p.returncode, p.stdout, p.stderr


def line_of(text, pattern, after=None):
    """1-based line of the first line matching pattern (after the first line
    matching `after`, when given)."""
    lines = text.split("\n")
    start = 0
    if after:
        start = next(i for i, l in enumerate(lines) if re.search(after, l))
    return next(i for i in range(start, len(lines)) if re.search(pattern, lines[i])) + 1


def replace_in(text, after, old, new):
    """Replaces the first `old` after the line matching `after`."""
    at = re.search(after, text, re.M).start()
    i = text.index(old, at)
    return text[:i] + new + text[i + len(old):]


# (name, edit, expected lines): edit(text) -> (new text, [expected line with
# {file} and {N} for the line numbers the edit gives]).
def cases(shipped):
    def fewer(text):
        t = replace_in(text, r"^\[colour\.drc\]", "strength = [10, 50, ", "strength = [50, ")
        n = line_of(t, r"^strength = \[50", r"^\[colour\.drc\]")
        return t, [f"{{file}}:{n}: colour.drc.strength: has 11 entries, needs 12"]

    def out_of_range(text):
        # Group level is a 5-bit field: 31 is its largest value.
        t = replace_in(text, r"^\[night\.nrx\.group1\]", "level = [31, 31, 31, 31,", "level = [31, 31, 31, 32,")
        n = line_of(t, r"^level = \[31, 31, 31, 32", r"^\[night\.nrx\.group1\]")
        return t, [f"{{file}}:{n}: night.nrx.group1.level[3]: 32 outside 0..31"]

    def missing_and_unknown(text):
        t = replace_in(text, r"^\[night\.defog\]", "\nstrength = ", "\nstrenght = ")
        header, n = line_of(t, r"^\[night\.defog\]"), line_of(t, r"^strenght")
        return t, [f"{{file}}:{header}: night.defog.strength: missing",
                   f"{{file}}:{n}: night.defog.strenght: unknown key"]

    def not_rising(text):
        t = replace_in(text, r"^\[colour\.gamma\.low_gain\]", "1191, 1755, 2484", "1191, 1755, 1700")
        n = line_of(t, r"1755, 1700", r"^\[colour\.gamma\.low_gain\]")
        return t, [f"{{file}}:{n}: colour.gamma.low_gain.value: "
                   "gamma points not strictly rising at point 7 (1755 then 1700)"]

    def wrong_shape(text):
        row = "    [1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1],"
        short = "    [1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1],"
        t = replace_in(text, r"^\[night\.exposure\]", row, short)
        n = t.split("\n").index(short) + 1
        return t, [f"{{file}}:{n}: night.exposure.weights[4]: grid of the wrong shape: row has 16 entries, needs 17"]

    def too_few_rows(text):
        ones = "    [1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1],\n"
        t = replace_in(text, r"^\[colour\.exposure\]", "weights = [\n" + ones, "weights = [\n")
        n = line_of(t, r"^weights", r"^\[colour\.exposure\]")
        return t, [f"{{file}}:{n}: colour.exposure.weights: grid of the wrong shape: 14 rows, needs 15 rows of 17"]

    def grey_not_grey(text):
        t = replace_in(text, r"^\[colour\.ccm\]", "low = [[555, -209, -90]", "low = [[556, -209, -90]")
        n = line_of(t, r"^low = \[\[556")
        return t, [f"{{file}}:{n}: colour.ccm.low[0]: row sums to 257, not 256 (1.0): grey would not stay grey"]

    def two_faults_in_order(text):
        # Two faults, far apart: one line each, in the order of the file.
        t = replace_in(text, r"^\[colour\.sharpen\]", "\nd = [60,", "\nd = [256,")
        t = replace_in(t, r"^\[night\.mesh\]", "strength = [1024,", "strength = [65536,")
        n1, n2 = line_of(t, r"^d = \[256", r"^\[colour\.sharpen\]"), line_of(t, r"^strength = \[65536")
        return t, [f"{{file}}:{n1}: colour.sharpen.d[0]: 256 outside 0..255",
                   f"{{file}}:{n2}: night.mesh.strength[0]: 65536 outside 0..65535"]

    def syntax(text):
        t = replace_in(text, r"^\[night\.drc\]", "strength = [", "strength = [[")
        return t, None  # one line, file:N: (syntax): ...

    return [("fewer", fewer), ("out_of_range", out_of_range), ("missing_and_unknown", missing_and_unknown),
            ("not_rising", not_rising), ("wrong_shape", wrong_shape), ("too_few_rows", too_few_rows),
            ("grey_not_grey", grey_not_grey), ("two_faults_in_order", two_faults_in_order), ("syntax", syntax)]


def bad_files(shipped, work):
    text = open(shipped).read()
    failed = 0
    for name, make in cases(shipped):
        bad, expected = make(text)
        path = os.path.join(work, f"{name}.toml")
        with open(path, "w") as f:
            f.write(bad)
        status, out, err = run("gen_tuning.py", path, "--out", os.path.join(work, name))
        got = err.rstrip("\n").split("\n")
        if expected is None:
            ok = status == 1 and len(got) == 1 and re.match(re.escape(path) + r":\d+: \(syntax\): ", got[0])
        else:
            ok = status == 1 and got == [e.format(file=path) for e in expected]
        if os.path.exists(os.path.join(work, name)):
            print(f"{name}: a faulty file wrote tables")
            ok = False
        if not ok:
            failed += 1
            print(f"{name}: status {status}, got:\n  " + "\n  ".join(got))
            if expected:
                print("want:\n  " + "\n  ".join(e.format(file=path) for e in expected))
    return failed


def good_files(shipped, work):
    """The shipped file passes and writes the four table sources, the values
    header and the index; a second run rewrites nothing (same times)."""
    out = os.path.join(work, "out")
    status, _, err = run("gen_tuning.py", shipped, "--out", out)
    if status != 0:
        print(f"shipped file refused:\n{err}")
        return 1
    names = ["tuning/colour/colour_tables.cpp", "tuning/colour/colour_tables_private.cpp",
             "tuning/night/night_tables.cpp", "tuning/night/night_tables_private.cpp",
             "tuning/tuning_values.h", "tuning/tuning_index.tsv"]
    times = {n: os.stat(os.path.join(out, n)).st_mtime_ns for n in names}
    run("gen_tuning.py", shipped, "--out", out)
    changed = [n for n in names if os.stat(os.path.join(out, n)).st_mtime_ns != times[n]]
    if changed:
        print(f"rewritten though unchanged: {changed}")
        return 1
    # The index names the DRC strength at level 3 by key, line and symbol.
    index = open(os.path.join(out, "tuning/tuning_index.tsv")).read()
    line = line_of(open(shipped).read(), r"^strength = ", r"^\[night\.drc\]")
    want = f"night.drc.strength[3]\t{line}\tgNightDRCStrength[3]\tISP_DRC_ATTR_S.stManual.u8Strength\t28"
    if want not in index.split("\n"):
        print(f"index lacks: {want!r}")
        return 1
    return 0


def diff(shipped, work):
    """An edit of one value, and the table of what it changes."""
    changed = os.path.join(work, "changed.toml")
    status, _, err = run("tuning_edit.py", shipped, changed, "night.drc.strength[3]=40")
    if status != 0:
        print(f"edit refused:\n{err}")
        return 1
    line = line_of(open(changed).read(), r"^strength = ", r"^\[night\.drc\]")
    status, out, err = run("gen_tuning.py", "--diff", shipped, changed)
    rows = [re.split(r"\s{2,}", l.strip()) for l in out.strip().split("\n")]
    want = [["key", "level", "line", "reference", "candidate", "change"],
            ["night.drc.strength[3]", "3", f"{changed}:{line}", "28", "40", "+12"],
            [f"tuning-diff: 1 value changed from {shipped} to {changed}"]]
    if status != 0 or rows != want:
        print(f"diff: status {status}\n{out}{err}")
        return 1
    status, out, _ = run("gen_tuning.py", "--diff", shipped, shipped)
    if status != 0 or out != f"tuning-diff: {shipped} holds the same values as {shipped}\n":
        print(f"same-file diff: {out}")
        return 1
    return 0


def main():
    case, shipped, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    failed = {"BadFiles": bad_files, "GoodFiles": good_files, "Diff": diff}[case](shipped, work)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
