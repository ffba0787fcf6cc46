#!/usr/bin/env python3
"""Reads a sensor's tuning file and writes the library's tuning tables.

    gen_tuning.py TUNING.toml --out DIR       # validate, write DIR/tuning/...
    gen_tuning.py TUNING.toml                 # validate only
    gen_tuning.py --diff A.toml B.toml        # the values B changes against A

The build runs it at configure time over the file ISPTUNE_TUNING names. It
writes the constexpr tables as C++ sources (exported tables, each mode's
private tables, and a header of the values the mode code needs at compile
time) and an index, one line per value: key, line in the file, C symbol and
element, SDK record field. A file is rewritten only when its text changes,
so that a changed value recompiles the tables alone.

Every fault of the file is one line on standard error,

    FILE:LINE: KEY: what is wrong

and the exit status is 1: a wrong number of entries, a value outside the
range of the SDK field it reaches, a missing or unknown key, gamma points
not strictly rising, a grid of the wrong shape. Python 3.11 standard
library only; the output is deterministic.
"""

import argparse
import os
import re
import sys
import tomllib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import tuning_curves as curves  # noqa: E402
from tuning_schema import (AE_COLUMNS, AE_ROWS, C_TYPE, GAMMA_POINTS, ITEMS, MESH_GRIDS,  # noqa: E402
                           MESH_SIDE)
import tuning_emit as emit  # noqa: E402

# Keys of the file that carry no table: its description.
FREE_KEYS = {"sensor.name": str, "sensor.description": str}
GAMMA_KEYS = {"index", "value", "crosses_low_gain_at", "above_high_gain_over"}
MESH_KEYS = {"row0", "row8", "corner_max"}


class Lines:
    """Where each key and each number of the file lies: a small scanner of
    the file's own layout (table headers, `key = value` lines, arrays over
    several lines), enough for the line of every value."""

    HEADER = re.compile(r"^\s*(\[\[?)\s*([A-Za-z0-9_.]+)\s*\]\]?")
    ASSIGN = re.compile(r"^\s*([A-Za-z0-9_]+)\s*=")
    NUMBER = re.compile(r"[-+]?(0x[0-9A-Fa-f_]+|[0-9][0-9_]*(\.[0-9_]+)?([eE][-+]?[0-9]+)?)")

    def __init__(self, text):
        self.key_line = {}
        self.value_lines = {}
        self.tables = {}
        counts = {}
        prefix = ""
        lines = text.split("\n")
        n = 0
        while n < len(lines):
            line = lines[n]
            header = self.HEADER.match(line)
            assign = self.ASSIGN.match(line)
            if header:
                name = header.group(2)
                if header.group(1) == "[[":
                    counts[name] = counts.get(name, -1) + 1
                    self.tables.setdefault(name, n + 1)
                    name = f"{name}[{counts[name]}]"
                prefix = name
                self.tables.setdefault(name, n + 1)
            elif assign:
                key = f"{prefix}.{assign.group(1)}" if prefix else assign.group(1)
                self.key_line[key] = n + 1
                n = self._values(key, lines, n, assign.end())
            n += 1

    def _values(self, key, lines, n, col):
        """Records the line of each number of the value starting at lines[n][col:];
        returns the index of the value's last line."""
        depth, found = 0, []
        while True:
            text = lines[n][col:]
            i = 0
            while i < len(text):
                ch = text[i]
                if ch == "#":
                    break
                if ch == '"':
                    end = text.find('"', i + 1)
                    i = len(text) if end < 0 else end + 1
                    continue
                if ch == "[":
                    depth += 1
                elif ch == "]":
                    depth -= 1
                else:
                    m = self.NUMBER.match(text, i)
                    if m and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
                        found.append(n + 1)
                        i = m.end()
                        continue
                i += 1
            if depth <= 0 or n + 1 >= len(lines):
                break
            n, col = n + 1, 0
        self.value_lines[key] = found
        return n

    def of(self, key, index=None):
        if index is not None and key in self.value_lines and index < len(self.value_lines[key]):
            return self.value_lines[key][index]
        if key in self.key_line:
            return self.key_line[key]
        if key in self.tables:
            return self.tables[key]
        parts = key.split(".")
        while parts:
            parts.pop()
            parent = ".".join(parts)
            if parent in self.tables:
                return self.tables[parent]
        return 1


class Faults:
    def __init__(self, path, lines):
        self.path, self.lines, self.list = path, lines, []

    def add(self, key, reason, index=None, line=None):
        at = line if line is not None else self.lines.of(key, index)
        self.list.append((at, f"{self.path}:{at}: {key}: {reason}"))

    def report(self):
        for _, text in sorted(self.list, key=lambda f: f[0]):
            print(text, file=sys.stderr)


def lookup(data, key):
    node = data
    for part in key.split("."):
        if not isinstance(node, dict) or part not in node:
            return None
        node = node[part]
    return node


def is_int(v):
    return isinstance(v, int) and not isinstance(v, bool)


class Reader:
    """Validates the file against the schema and gathers every table's values."""

    def __init__(self, path, text, data):
        self.path = path
        self.lines = Lines(text)
        self.faults = Faults(path, self.lines)
        self.data = data
        self.values = {}      # key -> values as the C tables hold them (flat list or scalar)
        self.leaves = {}      # key -> [(label, value, line)] for the index and the diff

    # -- shapes ---------------------------------------------------------
    def ints(self, key, value, count, lo, hi, base=0):
        if not isinstance(value, list):
            self.faults.add(key, f"must be a list of {count} integers")
            return None
        if len(value) != count:
            self.faults.add(key, f"has {len(value)} entries, needs {count}")
            return None
        ok = True
        for i, v in enumerate(value):
            if not is_int(v):
                self.faults.add(f"{key}[{i}]", f"{v!r} is not an integer", line=self.lines.of(key, base + i))
                ok = False
            elif not lo <= v <= hi:
                self.faults.add(f"{key}[{i}]", f"{v} outside {lo}..{hi}", line=self.lines.of(key, base + i))
                ok = False
        return list(value) if ok else None

    def scalar(self, key, value, lo, hi):
        if not is_int(value):
            self.faults.add(key, f"{value!r} is not an integer")
            return None
        if not lo <= value <= hi:
            self.faults.add(key, f"{value} outside {lo}..{hi}")
            return None
        return value

    def grid(self, key, value, rows, cols, lo, hi):
        if not isinstance(value, list) or len(value) != rows or not all(isinstance(r, list) for r in value):
            got = f"{len(value)} rows" if isinstance(value, list) else "not a list of rows"
            self.faults.add(key, f"grid of the wrong shape: {got}, needs {rows} rows of {cols}")
            return None
        out, base = [], 0
        for r, row in enumerate(value):
            if len(row) != cols:
                self.faults.add(f"{key}[{r}]", f"grid of the wrong shape: row has {len(row)} entries, needs {cols}",
                                line=self.lines.of(key, base))
                out = None
            elif out is not None:
                got = self.ints(f"{key}[{r}]", row, cols, lo, hi, base)
                out = out + got if got is not None else None
            base += len(row)
        return out

    # -- kinds ----------------------------------------------------------
    def read(self, item):
        value = lookup(self.data, item.key)
        if value is None:
            self.faults.add(item.key, "missing")
            return
        lo, hi = item.limits()
        getattr(self, "read_" + item.kind)(item, value, lo, hi)

    def keep(self, item, values, labels=None):
        if values is None:
            return
        self.values[item.key] = values
        if isinstance(values, list):
            labels = labels or [f"[{i}]" for i in range(len(values))]
            self.leaves[item.key] = [(labels[i], v, self.lines.of(item.key, i)) for i, v in enumerate(values)]
        else:
            self.leaves[item.key] = [("", values, self.lines.of(item.key))]

    def read_levels(self, item, value, lo, hi):
        self.keep(item, self.ints(item.key, value, item.count, lo, hi))

    read_nrx = read_levels
    read_list = read_levels

    def read_scalar(self, item, value, lo, hi):
        self.keep(item, self.scalar(item.key, value, lo, hi))

    read_constant = read_scalar

    def read_grid(self, item, value, lo, hi):
        values = self.grid(item.key, value, item.rows, item.count, lo, hi)
        labels = [f"[{r}][{c}]" for r in range(item.rows) for c in range(item.count)]
        self.keep(item, values, labels)

    def read_ccm(self, item, value, lo, hi):
        # Signed entries, stored sign and magnitude: bit 15 set means negative.
        values = self.grid(item.key, value, 3, 3, -0x7FFF, 0x7FFF)
        if values is None:
            return
        if item.options.get("unity_rows"):
            for r in range(3):
                total = sum(values[3 * r:3 * r + 3])
                if total != 256:
                    self.faults.add(f"{item.key}[{r}]", f"row sums to {total}, not 256 (1.0): grey would not stay grey",
                                    line=self.lines.of(item.key, 3 * r))
                    return
        stored = [v if v >= 0 else 0x8000 | -v for v in values]
        self.values[item.key] = stored
        labels = [f"[{r}][{c}]" for r in range(3) for c in range(3)]
        self.leaves[item.key] = [(labels[i], v, self.lines.of(item.key, i)) for i, v in enumerate(values)]

    def read_mesh(self, item, value, lo, hi):
        if not isinstance(value, list) or len(value) != MESH_GRIDS:
            self.faults.add(item.key, f"needs {MESH_GRIDS} [[{item.key}]] tables, has "
                            f"{len(value) if isinstance(value, list) else 0}")
            return
        grids, leaves = [], []
        for g, table in enumerate(value):
            key = f"{item.key}[{g}]"
            if not self.known(key, table, MESH_KEYS):
                return
            row0 = self.ints(f"{key}.row0", table.get("row0"), MESH_SIDE, 1, 0xFFFF)
            row8 = self.ints(f"{key}.row8", table.get("row8"), MESH_SIDE, 1, 0xFFFF)
            top = self.scalar(f"{key}.corner_max", table.get("corner_max"), 1, 0xFFFF)
            if row0 is None or row8 is None or top is None:
                return
            try:
                grid = curves.mesh_grid(row0, row8, top)
                curves.check_mesh(grid, row0, row8, top)
            except curves.CurveError as e:
                self.faults.add(key, str(e))
                return
            grids.append([v for row in grid for v in row])
            for name, vals in (("row0", row0), ("row8", row8)):
                leaves += [(f"[{g}].{name}[{i}]", v, self.lines.of(f"{key}.{name}", i)) for i, v in enumerate(vals)]
            leaves.append((f"[{g}].corner_max", top, self.lines.of(f"{key}.corner_max")))
        self.values[item.key] = grids
        self.leaves[item.key] = leaves

    def read_gamma(self, item, value, lo, hi):
        # The curves are drawn together, once every one is read (see curves()).
        if isinstance(value, str):
            if item.key != "night.gamma.high_gain" or value != "colour.gamma.high_gain":
                self.faults.add(item.key, f"{value!r}: only night.gamma.high_gain may name a curve, "
                                "and only \"colour.gamma.high_gain\"")
                return
            self.values[item.key] = value
            self.leaves[item.key] = [("", value, self.lines.of(item.key))]
            return
        if not self.known(item.key, value, GAMMA_KEYS):
            return
        def count(v):
            return len(v) if isinstance(v, list) else 0
        xs = self.ints(f"{item.key}.index", value["index"], count(value["index"]), 0, GAMMA_POINTS - 1)
        ys = self.ints(f"{item.key}.value", value["value"], count(value["value"]), 0, curves.FULL_SCALE)
        if xs is None or ys is None:
            return
        try:
            curves.check_given_points(xs, ys)
        except curves.CurveError as e:
            self.faults.add(f"{item.key}.value", str(e))
            return
        self.values[item.key] = dict(value)
        self.leaves[item.key] = ([(f".index[{i}]", v, self.lines.of(f"{item.key}.index", i)) for i, v in enumerate(xs)] +
                                 [(f".value[{i}]", v, self.lines.of(f"{item.key}.value", i)) for i, v in enumerate(ys)])

    def known(self, key, table, allowed):
        if not isinstance(table, dict):
            self.faults.add(key, "must be a table")
            return False
        for sub in table:
            if sub not in allowed:
                self.faults.add(f"{key}.{sub}", "unknown key")
        missing = [k for k in ("index", "value") if k not in table] if allowed is GAMMA_KEYS else \
            [k for k in sorted(allowed) if k not in table]
        for sub in missing:
            self.faults.add(f"{key}.{sub}", "missing")
        return not missing

    # -- the whole file -------------------------------------------------
    def unknown_keys(self):
        known = {item.key for item in ITEMS}
        for key, kind in FREE_KEYS.items():
            v = lookup(self.data, key)
            if v is not None and not isinstance(v, kind):
                self.faults.add(key, "must be a string")

        def walk(node, path):
            for k, v in node.items():
                key = f"{path}.{k}" if path else k
                if key in known or key in FREE_KEYS:
                    continue
                if isinstance(v, dict) and any(n.startswith(key + ".") for n in known | set(FREE_KEYS)):
                    walk(v, key)
                else:
                    self.faults.add(key, "unknown key")
        walk(self.data, "")

    def gamma_curves(self):
        """Draws the gamma curves of both modes and checks how they lie."""
        low = self.values.get("colour.gamma.low_gain")
        high = self.values.get("colour.gamma.high_gain")
        night = self.values.get("night.gamma.low_gain")
        night_high = self.values.get("night.gamma.high_gain")
        if None in (low, high, night, night_high):
            return
        try:
            key = "colour.gamma.low_gain"
            low_f = curves.monotone_cubic(low["index"], low["value"])
            low_c = curves.sample(low_f)
            curves.check_gamma(low_c, low["index"], low["value"])
            key = "colour.gamma.high_gain"
            cross = high.get("crosses_low_gain_at")
            high_c = curves.gamma_curve(high["index"], high["value"], (cross, low_f) if cross is not None else None)
            if cross is not None:
                fixed = set(high["index"])
                below = range(1, int(cross) + 1)
                above = range(int(cross) + 1, GAMMA_POINTS - 1)
                curves.enforce(high_c, fixed, below, True, low_c)
                curves.enforce(high_c, fixed, above, False, low_c)
            curves.check_gamma(high_c, high["index"], high["value"])
            key = "night.gamma.high_gain"
            if night_high == "colour.gamma.high_gain":
                night_high_c = high_c
            else:
                night_high_c = curves.gamma_curve(night_high["index"], night_high["value"])
                curves.check_gamma(night_high_c, night_high["index"], night_high["value"])
            key = "night.gamma.low_gain"
            night_c = curves.gamma_curve(night["index"], night["value"])
            over = night.get("above_high_gain_over")
            if over is not None:
                if not (isinstance(over, list) and len(over) == 2 and all(is_int(v) for v in over)
                        and 1 <= over[0] <= over[1] < GAMMA_POINTS - 1):
                    self.faults.add(f"{key}.above_high_gain_over", "must be [first, last] indexes within 1..255")
                    return
                curves.enforce(night_c, set(night["index"]), range(over[0], over[1] + 1), False, night_high_c)
            curves.check_gamma(night_c, night["index"], night["value"])
        except (curves.CurveError, ValueError, ZeroDivisionError, StopIteration) as e:
            self.faults.add(key, str(e) or "cannot be drawn")
            return
        self.values["colour.gamma.low_gain"] = low_c
        self.values["colour.gamma.high_gain"] = high_c
        self.values["night.gamma.low_gain"] = night_c
        self.values["night.gamma.high_gain"] = night_high_c
        self.values["night.gamma.high_gain_is_colours"] = night_high_c == high_c

    def relations(self):
        """Orders between values of several keys that the mode code relies on."""
        v = self.values
        temps = [v.get(k) for k in ("colour.awb.low_temp", "colour.ccm.low_temp", "colour.ccm.mid_temp",
                                    "colour.ccm.high_temp", "colour.awb.high_temp")]
        if None not in temps and not all(a < b for a, b in zip(temps, temps[1:])):
            self.faults.add("colour.ccm.mid_temp", "colour temperatures must rise: awb.low_temp < ccm.low_temp < "
                            "ccm.mid_temp < ccm.high_temp < awb.high_temp")
        up, high = v.get("night.black_level.low_up_to"), v.get("night.black_level.high_above")
        if up is not None and high is not None and not up <= high:
            self.faults.add("night.black_level.low_up_to", f"{up} above high_above {high}")

    def run(self):
        for item in ITEMS:
            self.read(item)
        self.unknown_keys()
        self.gamma_curves()
        self.relations()
        return not self.faults.list


def load(path):
    """Reads and validates a tuning file; returns the Reader, or None after
    reporting its faults."""
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        print(f"{path}:1: (file): cannot read: {e.strerror}", file=sys.stderr)
        return None
    text = raw.decode("utf-8", errors="replace")
    try:
        data = tomllib.loads(text)
    except tomllib.TOMLDecodeError as e:
        m = re.search(r"\(at line (\d+)", str(e))
        print(f"{path}:{m.group(1) if m else 1}: (syntax): {str(e)}", file=sys.stderr)
        return None
    reader = Reader(path, text, data)
    if not reader.run():
        reader.faults.report()
        return None
    return reader


def write_if_changed(path, text):
    try:
        with open(path) as f:
            if f.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, path)


def diff(a, b, name_a, name_b):
    """Prints the values b changes against a, one line each."""
    rows = []
    for item in ITEMS:
        la = {label: v for label, v, _ in a.leaves.get(item.key, [])}
        lb = {label: v for label, v, _ in b.leaves.get(item.key, [])}
        # Values of either file, in the candidate's order (a curve given as a
        # name in one file and as points in the other differs everywhere).
        places = [(label, line) for label, _, line in b.leaves.get(item.key, [])]
        places += [(label, b.lines.of(item.key)) for label, _, _ in a.leaves.get(item.key, []) if label not in lb]
        for label, line in places:
            ref, v = la.get(label, "-"), lb.get(label, "-")
            if ref != v:
                change = f"{v - ref:+d}" if is_int(v) and is_int(ref) else "changed"
                level = label.strip("[]") if item.kind in ("levels", "nrx") else "-"
                rows.append((f"{item.key}{label}", level, f"{name_b}:{line}", str(ref), str(v), change))
    if not rows:
        print(f"tuning-diff: {name_b} holds the same values as {name_a}")
        return
    head = ("key", "level", "line", "reference", "candidate", "change")
    width = [max(len(r[i]) for r in rows + [head]) for i in range(len(head))]
    for r in [head] + rows:
        print("  ".join(c.ljust(width[i]) for i, c in enumerate(r)).rstrip())
    print(f"tuning-diff: {len(rows)} value{'s' if len(rows) != 1 else ''} changed from {name_a} to {name_b}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("tuning", nargs="?", help="the sensor's tuning file")
    ap.add_argument("--out", help="build folder to write the tables into (DIR/tuning/...)")
    ap.add_argument("--diff", nargs=2, metavar=("REFERENCE", "CANDIDATE"), help="print the values CANDIDATE changes")
    args = ap.parse_args()
    if args.diff:
        a, b = load(args.diff[0]), load(args.diff[1])
        if a is None or b is None:
            return 1
        diff(a, b, args.diff[0], args.diff[1])
        return 0
    if not args.tuning:
        ap.error("a tuning file is needed")
    reader = load(args.tuning)
    if reader is None:
        return 1
    if args.out:
        for rel, text in emit.outputs(reader, args.tuning).items():
            write_if_changed(os.path.join(args.out, rel), text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
