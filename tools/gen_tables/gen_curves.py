#!/usr/bin/env python3
"""Generates the tuning curves that are known only at a few points.

generated files: isp/tuning/colour/colour_curves.h,
                 isp/tuning/night/night_curves.h,
                 isp/tuning/night/night_curves_gamma.inc

Rerun from the repository root after changing a point below:

    python3 tools/gen_tables/gen_curves.py          # rewrite the files
    python3 tools/gen_tables/gen_curves.py --check  # fail if they are stale

Python 3 standard library only; the output is deterministic. The headers
hold each curve as a consteval function: the library defines every table
once from it, in the mode's private-tables source, and compile-time checks
may compare curves of both modes without a copy of either being emitted.

Gamma curves. The ISP gamma block takes 257 output points (12-bit, 0..4095)
for evenly spaced inputs. The tuning was done at a handful of points per
curve; between them each curve is a monotone cubic (Fritsch-Carlson) through
every point, evaluated at each index and rounded to the nearest integer. The
curves are steep at the dark end, so every segment has a slope well above one
code per index and rounding keeps them strictly rising; the script checks
that, and that each curve passes exactly through its points, and fails
otherwise. It also checks how the curves are meant to lie against each other:
the colour high-gain curve darkens the shadows (below the low-gain curve at
indexes 1..75) and lifts everything brighter (above it at 76..255), and the
night high-gain curve stays below the night curve from index 7 to 202. Where
the plain interpolation misses one of these by a code or two, the script
nudges single points (never a given point) and re-checks strictness. The
colour curves are meant to cross between indexes 75 and 76, which the given
points alone put near 79: the high-gain curve is drawn through one extra
point, the low-gain curve's value at 75.5, so that it crosses there smoothly.

Mesh gain grids. The lens-shading gains are 17 x 17 grids in units of 1/1024,
1024 at the optical centre (row 8, column 8). Rows 0 and 8 were measured;
every other row r is a blend of those two shapes with weight
((r - 8) / 8)^2, the radial fall-off of the lens being roughly quadratic. The
lower half is the mirror image of the upper half stretched so that the far
corner (row 16, column 16) carries the grid's measured maximum; the sensor
sits slightly off the lens axis, so the bottom edge needs more gain than the
top. The script checks the centre, the given rows, that values rise strictly
from the centre toward every edge along rows and columns, and that the
maximum is that corner's value.
"""

import argparse
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

GAMMA_X = [0, 1, 2, 4, 8, 16, 32, 64, 96, 128, 160, 192, 224, 255, 256]
COLOUR_LOW_GAMMA = [0, 145, 280, 484, 801, 1191, 1755, 2484, 2850, 3149, 3395, 3618, 3855, 4087, 4095]
COLOUR_HIGH_GAMMA = [0, 103, 209, 394, 592, 886, 1413, 2380, 2950, 3329, 3583, 3778, 3944, 4089, 4095]
NIGHT_GAMMA = [0, 108, 209, 358, 610, 1065, 1726, 2639, 3085, 3373, 3597, 3784, 3942, 4090, 4095]

# (row 0, row 8, maximum in the far corner) for the four gain grids.
MESH = [
    ([1999, 1959, 1874, 1770, 1656, 1526, 1379, 1261, 1205, 1282, 1427, 1585, 1726, 1858, 1977, 2059, 2104],
     [1721, 1687, 1625, 1543, 1442, 1323, 1194, 1082, 1024, 1101, 1234, 1374, 1504, 1618, 1706, 1787, 1820],
     2170),
    ([1926, 1884, 1804, 1711, 1613, 1488, 1359, 1250, 1201, 1278, 1412, 1560, 1701, 1829, 1925, 2004, 2042],
     [1667, 1635, 1575, 1496, 1404, 1296, 1178, 1073, 1024, 1094, 1217, 1345, 1472, 1573, 1657, 1722, 1753],
     2065),
    ([1920, 1884, 1804, 1709, 1604, 1483, 1351, 1237, 1184, 1256, 1389, 1535, 1666, 1788, 1882, 1967, 1998],
     [1676, 1645, 1578, 1503, 1408, 1298, 1179, 1075, 1024, 1095, 1219, 1349, 1475, 1575, 1660, 1730, 1762],
     2125),
    ([1835, 1803, 1727, 1653, 1562, 1448, 1324, 1216, 1165, 1239, 1367, 1505, 1636, 1753, 1851, 1924, 1956],
     [1620, 1590, 1535, 1473, 1388, 1285, 1170, 1071, 1024, 1094, 1219, 1346, 1464, 1563, 1645, 1719, 1758],
     2101),
]

CROSSING = 75.5

GRID = 17
CENTRE = 8


class GenError(Exception):
    pass


def monotone_cubic(xs, ys):
    """Fritsch-Carlson monotone cubic Hermite through (xs, ys), as a function."""
    k = len(xs)
    h = [xs[i + 1] - xs[i] for i in range(k - 1)]
    delta = [(ys[i + 1] - ys[i]) / h[i] for i in range(k - 1)]
    m = [0.0] * k
    m[0], m[-1] = delta[0], delta[-1]
    for i in range(1, k - 1):
        if delta[i - 1] * delta[i] <= 0:
            m[i] = 0.0
        else:
            # Weighted harmonic mean (Fritsch-Butland form), monotone by construction.
            w1 = 2 * h[i] + h[i - 1]
            w2 = h[i] + 2 * h[i - 1]
            m[i] = (w1 + w2) / (w1 / delta[i - 1] + w2 / delta[i])
    for i in range(k - 1):
        if delta[i] == 0:
            m[i] = m[i + 1] = 0.0
            continue
        a, b = m[i] / delta[i], m[i + 1] / delta[i]
        s = a * a + b * b
        if s > 9:
            t = 3 / s ** 0.5
            m[i], m[i + 1] = t * a * delta[i], t * b * delta[i]

    def f(x):
        seg = 0
        while seg < k - 2 and x > xs[seg + 1]:
            seg += 1
        t = (x - xs[seg]) / h[seg]
        t2, t3 = t * t, t * t * t
        return ((2 * t3 - 3 * t2 + 1) * ys[seg] + (t3 - 2 * t2 + t) * h[seg] * m[seg] +
                (-2 * t3 + 3 * t2) * ys[seg + 1] + (t3 - t2) * h[seg] * m[seg + 1])
    return f


def sample(f):
    return [int(f(x) + 0.5) for x in range(257)]


def with_point(xs, ys, x, y):
    i = next(n for n, v in enumerate(xs) if v > x)
    return xs[:i] + [x] + xs[i:], ys[:i] + [y] + ys[i:]


def check_gamma(name, curve, xs, ys):
    if len(curve) != 257 or curve[0] != 0 or curve[256] != 4095:
        raise GenError(f"{name}: must run from 0 at index 0 to 4095 at index 256")
    for x, y in zip(xs, ys):
        if curve[x] != y:
            raise GenError(f"{name}: index {x} is {curve[x]}, not {y}")
    for i in range(1, 257):
        if curve[i] <= curve[i - 1]:
            raise GenError(f"{name}: not strictly rising at index {i}")


def enforce(name, curve, fixed, indexes, below, other):
    """Moves free points of curve by the least amount so that it lies strictly
    below (or above) other at the given indexes, keeping it strictly rising."""
    nudged = []
    for i in indexes:
        want_ok = (lambda v: v < other[i]) if below else (lambda v: v > other[i])
        if want_ok(curve[i]):
            continue
        if i in fixed:
            raise GenError(f"{name}: given point {i} breaks the relation with the other curve")
        target = other[i] - 1 if below else other[i] + 1
        if not curve[i - 1] < target < curve[i + 1]:
            raise GenError(f"{name}: index {i} cannot be moved to {target} and stay strictly rising")
        nudged.append((i, curve[i], target))
        curve[i] = target
    return nudged


def gamma_curves():
    low_f = monotone_cubic(GAMMA_X, COLOUR_LOW_GAMMA)
    low = sample(low_f)
    # The two colour curves are tuned to cross between indexes 75 and 76; the
    # given points alone would put the crossing near 79, so the high-gain
    # curve also passes through the low-gain curve at 75.5.
    high = sample(monotone_cubic(*with_point(GAMMA_X, COLOUR_HIGH_GAMMA, CROSSING, low_f(CROSSING))))
    night = sample(monotone_cubic(GAMMA_X, NIGHT_GAMMA))
    fixed = set(GAMMA_X)
    report = []
    report += [("colour high-gain", *n) for n in enforce("colour high-gain", high, fixed, range(1, 76), True, low)]
    report += [("colour high-gain", *n) for n in enforce("colour high-gain", high, fixed, range(76, 256), False, low)]
    # The night high-gain curve is the colour high-gain curve; the night curve gives way.
    report += [("night", *n) for n in enforce("night", night, fixed, range(7, 203), False, high)]
    check_gamma("colour low-gain", low, GAMMA_X, COLOUR_LOW_GAMMA)
    check_gamma("colour high-gain", high, GAMMA_X, COLOUR_HIGH_GAMMA)
    check_gamma("night", night, GAMMA_X, NIGHT_GAMMA)
    for i in range(1, 256):
        if (high[i] < low[i]) != (i <= 75) or high[i] == low[i]:
            raise GenError(f"colour high-gain against low-gain wrong at index {i}")
    for i in range(7, 203):
        if not high[i] < night[i]:
            raise GenError(f"night high-gain not below night curve at index {i}")
    return low, high, night, report


def mesh_grid(row0, row8, corner_max):
    last = GRID - 1
    stretch = (corner_max - row8[last]) / (row0[last] - row8[last])
    grid = []
    for r in range(GRID):
        w = ((r - CENTRE) / CENTRE) ** 2
        if r > CENTRE:
            w *= stretch
        grid.append([int(row8[c] + (row0[c] - row8[c]) * w + 0.5) for c in range(GRID)])
    return grid


def check_mesh(n, grid, row0, row8, corner_max):
    name = f"mesh grid {n}"
    if grid[0] != row0 or grid[CENTRE] != row8 or grid[CENTRE][CENTRE] != 1024:
        raise GenError(f"{name}: given rows or centre changed")
    for r in range(GRID):
        for c in range(GRID):
            if c != CENTRE:
                inner = c + 1 if c < CENTRE else c - 1
                if grid[r][c] <= grid[r][inner]:
                    raise GenError(f"{name}: not rising toward the edge at row {r} column {c}")
            if r != CENTRE:
                inner = r + 1 if r < CENTRE else r - 1
                if grid[r][c] <= grid[inner][c]:
                    raise GenError(f"{name}: not rising toward the edge at row {r} column {c}")
    top = max(max(row) for row in grid)
    corners = [grid[0][0], grid[0][GRID - 1], grid[GRID - 1][0], grid[GRID - 1][GRID - 1]]
    if top != corner_max or top not in corners:
        raise GenError(f"{name}: maximum {top} is not {corner_max} in a corner")


def c_list(values, per_line, indent="    "):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append(indent + ", ".join(f"{v:4d}" for v in values[i:i + per_line]) + ",")
    return "\n".join(lines)


HEADER_NOTE = """\
// generated by tools/gen_tables/gen_curves.py; do not edit.
// Rerun from the repository root: python3 tools/gen_tables/gen_curves.py
"""


def colour_header(low, high, grids):
    grid_text = []
    for n, grid in enumerate(grids, 1):
        rows = "\n".join("            " + ", ".join(f"{v:4d}" for v in row) + "," for row in grid)
        grid_text.append(f"        // grid {n}\n        MeshGainGrid{{{{\n{rows}\n        }}}},")
    return f"""{HEADER_NOTE}//
// Colour-mode curves: the two gamma curves (257 points, 12-bit output) and
// the four 17 x 17 lens-shading gain grids (1/1024 units, row by row), as
// compile-time values. Each table is defined once from them, in
// colour_tables_private.cpp; the functions themselves leave no data behind.
#pragma once

#include <array>
#include <cstdint>

namespace isp::colour::curves {{

// The SDK's shading grids hold 16-bit gains.
using MeshGainGrid = std::array<std::uint16_t, 289>;
using MeshGainGrids = std::array<MeshGainGrid, 4>;

// Gamma at integer total gains up to 17, and at colour mode entry.
consteval std::array<std::int32_t, 257> low_gain_gamma()
{{
    return {{{{
{c_list(low, 16, "        ")}
    }}}};
}}

// Gamma above gain 17: darker shadows hide the noise, brighter mid-tones
// keep the picture from looking flat.
consteval std::array<std::int32_t, 257> high_gain_gamma()
{{
    return {{{{
{c_list(high, 16, "        ")}
    }}}};
}}

// Mesh shading gain grids, in the order of the shading record's grids.
consteval MeshGainGrids mesh_gain_grids()
{{
    return {{{{
{chr(10).join(grid_text)}
    }}}};
}}

}}  // namespace isp::colour::curves
"""


def night_header(high):
    return f"""{HEADER_NOTE}//
// Night-mode high-gain gamma curve (257 points, 12-bit output), as a
// compile-time value; the table is defined once from it, in
// night_tables_private.cpp. It holds the colour high-gain curve's values
// but is a table of its own, so that night tuning can change without
// touching colour mode.
#pragma once

#include <array>
#include <cstdint>

namespace isp::night::curves {{

consteval std::array<std::int32_t, 257> high_gain_gamma()
{{
    return {{{{
{c_list(high, 16, "        ")}
    }}}};
}}

}}  // namespace isp::night::curves
"""


def night_gamma_inc(night):
    return f"""{HEADER_NOTE}//
// Points of the night gamma curve g_gamma_table_night (257 points, 12-bit
// output), included inside that table's initialiser.
{c_list(night, 16, "")}
"""


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="compare with the committed files instead of writing")
    args = ap.parse_args()
    try:
        low, high, night, report = gamma_curves()
        grids = []
        for n, (row0, row8, corner_max) in enumerate(MESH, 1):
            grid = mesh_grid(row0, row8, corner_max)
            check_mesh(n, grid, row0, row8, corner_max)
            grids.append([v for row in grid for v in row])
    except GenError as e:
        print(f"gen_curves: {e}", file=sys.stderr)
        return 1
    for curve, i, was, now in report:
        print(f"gen_curves: {curve} gamma index {i} nudged {was} -> {now}")
    outputs = {
        "isp/tuning/colour/colour_curves.h": colour_header(low, high, [[g[r * 17:(r + 1) * 17] for r in range(17)] for g in grids]),
        "isp/tuning/night/night_curves.h": night_header(high),
        "isp/tuning/night/night_curves_gamma.inc": night_gamma_inc(night),
    }
    stale = False
    for rel, text in outputs.items():
        path = os.path.join(ROOT, rel)
        if args.check:
            try:
                with open(path) as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                print(f"gen_curves: {rel} is stale", file=sys.stderr)
                stale = True
        else:
            with open(path, "w") as f:
                f.write(text)
            print(f"gen_curves: wrote {rel}")
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
