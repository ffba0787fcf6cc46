#!/usr/bin/env python3
"""Writes a copy of a tuning file with values changed, as an engineer would
edit it: the number at the value's place is replaced, every other byte of
the file (comments, layout) is kept.

    tuning_edit.py IN.toml OUT.toml KEY[INDEX]=VALUE...

KEY is the dotted key of a table (colour.drc.strength) and INDEX the entry
(level) in it, counted over the whole value for a grid; a scalar takes no
index. The copy is checked like any tuning file; a key that is not in IN,
or an index past its end, fails with IN:LINE: KEY: reason.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_tuning  # noqa: E402

EDIT = re.compile(r"^([A-Za-z0-9_.\[\]]+?)(?:\[(\d+)\])?=(-?\d+)$")


def edit(path, text, edits):
    lines = text.split("\n")
    scan = gen_tuning.Lines(text)
    for request in edits:
        m = EDIT.match(request)
        if not m:
            print(f"tuning_edit: {request!r}: not KEY[INDEX]=VALUE", file=sys.stderr)
            return None
        key, index, value = m.group(1), int(m.group(2) or 0), m.group(3)
        places = scan.value_lines.get(key)
        if not places or index >= len(places):
            line = scan.of(key)
            print(f"{path}:{line}: {key}: no entry {index} to change", file=sys.stderr)
            return None
        line = places[index]
        # Which number on its line the entry is: the entries of the key
        # before it on the same line.
        nth = sum(1 for i in range(index) if places[i] == line)
        start = 0
        row = lines[line - 1]
        if scan.key_line.get(key) == line:
            start = row.index("=") + 1
        numbers = [n for n in gen_tuning.Lines.NUMBER.finditer(row, start)
                   if n.start() == 0 or not (row[n.start() - 1].isalnum() or row[n.start() - 1] == "_")]
        hash_at = row.find("#", start)
        numbers = [n for n in numbers if hash_at < 0 or n.start() < hash_at]
        n = numbers[nth]
        lines[line - 1] = row[:n.start()] + value + row[n.end():]
    return "\n".join(lines)


def main():
    if len(sys.argv) < 4:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    src, out, edits = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(src) as f:
        text = edit(src, f.read(), edits)
    if text is None:
        return 1
    tmp = out + ".tmp"
    with open(tmp, "w") as f:
        f.write(text)
    if gen_tuning.load(tmp) is None:
        os.remove(tmp)
        return 1
    os.replace(tmp, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
