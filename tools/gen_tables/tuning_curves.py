"""The curves a tuning file gives at a few points, drawn in full.

Gamma curves. The ISP gamma block takes 257 output points (12-bit, 0..4095)
for evenly spaced inputs. A tuning file gives each curve at a handful of
indexes; between them the curve is a monotone cubic (Fritsch-Carlson)
through every point, evaluated at each index and rounded to the nearest
integer. Steep at the dark end, every segment has a slope well above one
code per index, so rounding keeps a curve strictly rising; the checks say so
where it does not. Two curves can be tied to each other: a high-gain curve
that crosses its low-gain curve at a given fractional index passes through
the low-gain curve's value there, lies below it before and above it after;
a curve held above another over a range of indexes. Where the plain
interpolation misses such a relation by a code or two, single points (never
a given point) are nudged by the least amount, keeping the curve strictly
rising.

Mesh gain grids. The lens-shading gains are 17 x 17 grids in units of 1/1024,
1024 at the optical centre (row 8, column 8). Rows 0 and 8 are measured;
every other row r is a blend of those two shapes with weight
((r - 8) / 8)^2, the radial fall-off of the lens being roughly quadratic. The
lower half is the mirror image of the upper half stretched so that the far
corner (row 16, column 16) carries the grid's measured maximum: the sensor
may sit slightly off the lens axis. The checks: the centre, the given rows,
values rising strictly from the centre toward every edge, the maximum in
that corner.

Each function raises CurveError(reason) for a curve it cannot draw or that
breaks its shape; the generator reports it against the key.
"""

GAMMA_POINTS = 257
FULL_SCALE = 4095
GRID = 17
CENTRE = 8


class CurveError(Exception):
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
    return [int(f(x) + 0.5) for x in range(GAMMA_POINTS)]


def with_point(xs, ys, x, y):
    i = next(n for n, v in enumerate(xs) if v > x)
    return xs[:i] + [x] + xs[i:], ys[:i] + [y] + ys[i:]


def check_gamma(curve, xs, ys):
    if curve[0] != 0 or curve[GAMMA_POINTS - 1] != FULL_SCALE:
        raise CurveError(f"must run from 0 at index 0 to {FULL_SCALE} at index {GAMMA_POINTS - 1}")
    for x, y in zip(xs, ys):
        if curve[x] != y:
            raise CurveError(f"index {x} comes out {curve[x]}, not the given {y}")
    for i in range(1, GAMMA_POINTS):
        if curve[i] <= curve[i - 1]:
            raise CurveError(f"not strictly rising at index {i} ({curve[i - 1]} then {curve[i]})")


def enforce(curve, fixed, indexes, below, other):
    """Moves free points of curve by the least amount so that it lies strictly
    below (or above) other at the given indexes, keeping it strictly rising."""
    for i in indexes:
        ok = curve[i] < other[i] if below else curve[i] > other[i]
        if ok:
            continue
        side = "below" if below else "above"
        if i in fixed:
            raise CurveError(f"given point at index {i} is not {side} the other curve ({curve[i]} against {other[i]})")
        target = other[i] - 1 if below else other[i] + 1
        if not curve[i - 1] < target < curve[i + 1]:
            raise CurveError(f"index {i} cannot be moved {side} the other curve and stay strictly rising")
        curve[i] = target


def gamma_curve(xs, ys, through=None):
    """The 257 points of a curve given at (xs, ys); `through` = (x, f) adds
    the point (x, f(x)) of another curve's function f."""
    if through is not None:
        x, f = through
        xs, ys = with_point(list(xs), list(ys), x, f(x))
    return sample(monotone_cubic(xs, ys))


def check_given_points(xs, ys):
    """The given points: as many indexes as values, indexes 0..256 strictly
    rising from 0 to 256, values strictly rising."""
    if len(xs) != len(ys):
        raise CurveError(f"{len(xs)} indexes but {len(ys)} values")
    if len(xs) < 2 or xs[0] != 0 or xs[-1] != GAMMA_POINTS - 1:
        raise CurveError(f"indexes must run from 0 to {GAMMA_POINTS - 1}")
    for i in range(1, len(xs)):
        if xs[i] <= xs[i - 1]:
            raise CurveError(f"indexes not strictly rising at point {i} ({xs[i - 1]} then {xs[i]})")
        if ys[i] <= ys[i - 1]:
            raise CurveError(f"gamma points not strictly rising at point {i} ({ys[i - 1]} then {ys[i]})")


def mesh_grid(row0, row8, corner_max):
    last = GRID - 1
    if row0[last] == row8[last]:
        raise CurveError("row 0 and row 8 must differ in the last column")
    stretch = (corner_max - row8[last]) / (row0[last] - row8[last])
    grid = []
    for r in range(GRID):
        w = ((r - CENTRE) / CENTRE) ** 2
        if r > CENTRE:
            w *= stretch
        grid.append([int(row8[c] + (row0[c] - row8[c]) * w + 0.5) for c in range(GRID)])
    return grid


def check_mesh(grid, row0, row8, corner_max):
    if grid[CENTRE][CENTRE] != 1024:
        raise CurveError(f"row8 must hold 1024 at the centre (column {CENTRE}), not {grid[CENTRE][CENTRE]}")
    if grid[0] != row0 or grid[CENTRE] != row8:
        raise CurveError("the given rows do not survive the drawing")
    for r in range(GRID):
        for c in range(GRID):
            if c != CENTRE:
                inner = c + 1 if c < CENTRE else c - 1
                if grid[r][c] <= grid[r][inner]:
                    raise CurveError(f"not rising toward the edge at row {r} column {c}")
            if r != CENTRE:
                inner = r + 1 if r < CENTRE else r - 1
                if grid[r][c] <= grid[inner][c]:
                    raise CurveError(f"not rising toward the edge at row {r} column {c}")
    top = max(max(row) for row in grid)
    if top != corner_max or grid[GRID - 1][GRID - 1] != corner_max:
        raise CurveError(f"maximum {top} is not corner_max {corner_max} in the far corner")
