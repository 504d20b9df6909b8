"""Bessel functions J0, J1, Y0, Y1 and the large-argument forms of J_v and Y_v.

J0, J1, Y0, Y1 (datasets bessel_j0, bessel_j1, bessel_y0, bessel_y1): every rational interval (J: x <= 4,
4 < x <= 8; Y0: x <= 3, 3 < x <= 5.5, 5.5 < x <= 8; Y1: x <= 4, 4 < x <= 8) with random points and its
borders and their binary64 neighbours, tiny and subnormal x, the binary64 value nearest each factored zero
with 12 neighbours on each side and points 1e-15 ... 1e-3 away from it, the amplitude-phase form beyond 8
(the first zeros beyond 8 with their neighbours, points spread up to the largest double, both sides of
2^20 where the phase is reduced through cos x and sin x, 1e8, 1e20, 1e300), and negative x for J (J0 even,
J1 odd). Values at 50 + log10(x) digits, so that the phase of large x is reduced with all its digits.

Scale, where relative error is ill-posed:
  x <= 8 where the condition number |x f'(x) / f(x)| exceeds 256 (within about x/256 of a zero):
      scale = |x f'(x)|. An error of k ulps of this scale is what a relative change of the argument by
      k 2^-52 would cause, about the change of f over k/2 to k steps of binary64 next to x: the error is
      measured against the sensitivity of f to its argument.
  x > 8, every row: scale = M(x) = sqrt(J^2 + Y^2) of the same order, the local amplitude of the
      oscillation: the error is measured in ulps of the amplitude, that is as an error of amplitude and
      phase, and does not blow up at the zeros that random points fall close to.
  Elsewhere the error is relative.

large_x_j, large_x_y (datasets bessel_large_x_j, bessel_large_x_y): J_v(x) above 33 max(3, v^2) for orders
from 0 to 1e6 (both sides of sqrt(3), where the threshold leaves 99), from just above the threshold to
1e300; Y_v(x) above 304 for the orders -1/2 <= u <= 3/2 that the general engine asks for (u and u + 1),
and for integral orders 2 ... 200 above max(304, 30 v). bessel_large_x_j_wide: J_v(x) for
max(1e6, 1000 v) < x <= 33 v^2 (orders 200 ... 1e5), below the usual threshold, to measure how far the
form holds there. Scale: M_v(x) = sqrt(J_v^2 + Y_v^2) for every row.
"""

import math
import random

import mpmath
from mpmath import mp

from common import Dataset, exact, neighbours, spread

FIXED_NOTE = __doc__.split("large_x_j, large_x_y (")[0].strip()
LARGE_NOTE = "large_x_j, large_x_y (" + __doc__.split("large_x_j, large_x_y (")[1].strip() + """
Values at 50 + log10(x) digits."""

INF = float("inf")
NAN = float("nan")

# The binary64 values nearest the zeros factored out of the rational intervals.
ZEROS = {
    "j0": [2.404825557695773, 5.520078110286311],
    "j1": [3.8317059702075125, 7.015586669815619],
    "y0": [0.8935769662791675, 3.957678419314858, 7.086051060301773],
    "y1": [2.197141326031017, 5.429681040794135],
}
BORDERS = {"j0": [4.0, 8.0], "j1": [4.0, 8.0], "y0": [3.0, 5.5, 8.0], "y1": [4.0, 8.0]}
ORDER = {"j0": 0, "j1": 1, "y0": 0, "y1": 1}


def digits_for(x):
    return 50 + max(0, int(math.log10(abs(x)))) if x != 0 else 50


def jy(v, x, derivatives=True):
    """(J_v(x), Y_v(x), J_v'(x), Y_v'(x)) for x > 0 exactly, at enough digits for the phase; the
    derivatives only when asked for (else None)."""
    with mp.workdps(digits_for(x)):
        X = exact(x)
        V = exact(v)
        j = mpmath.besselj(V, X)
        y = mpmath.bessely(V, X)
        if not derivatives:
            return +j, +y, None, None
        jd = mpmath.besselj(V, X, derivative=1)
        yd = mpmath.bessely(V, X, derivative=1)
        return +j, +y, +jd, +yd


def fixed_rows(name, xs):
    ds = Dataset(f"bessel_{name}", ["x:d"], FIXED_NOTE)
    n = ORDER[name]
    kind = name[0]
    for x in xs:
        j, y, jd, yd = jy(n, abs(x), derivatives=abs(x) <= 8)
        f, fd = (j, jd) if kind == "j" else (y, yd)
        if x < 0:  # J0 even, J1 odd
            f = -f if n == 1 else f
        if abs(x) > 8:
            scale = mpmath.sqrt(j * j + y * y)
        elif abs(f) * 256 < abs(x * fd):
            scale = abs(x * fd)
        else:
            scale = None
        # The routines report nothing on these rows, not even where the value leaves the range (Y1 at
        # the smallest x); the range check belongs to the caller.
        ds.add((x,), f, errno="0", scale=scale)
    return ds


def zero_neighbourhood(r):
    xs = neighbours(r, 12)
    for k in range(3, 16):
        d = 10.0**-k
        xs += [r - d, r + d]
    return xs


def first_zeros_beyond_8(name, count=3):
    n = ORDER[name]
    f = (lambda t: mpmath.besselj(n, t)) if name[0] == "j" else (lambda t: mpmath.bessely(n, t))
    out = []
    with mp.workdps(40):
        for k in range(1, 40):
            # McMahon's first term brackets the k-th zero well enough for the secant solver.
            guess = (k + n / 2 - (0.25 if name[0] == "j" else 0.75)) * math.pi
            if guess < 8.5:
                continue
            out.append(float(mpmath.findroot(f, guess)))
            if len(out) == count:
                break
    return out


def fixed_points(name, rng):
    xs = []
    borders = BORDERS[name]
    lo = 0.0
    for hi in borders:
        xs += [rng.uniform(lo, hi) for _ in range(40)]
        xs += neighbours(hi, 3)
        lo = hi
    for r in ZEROS[name]:
        xs += zero_neighbourhood(r)
    # Small and subnormal arguments: the rational forms at t near 0 and, for Y, the logarithm.
    xs += [5e-324, 1e-320, 1e-310, 2.2250738585072014e-308, 1e-300, 1e-100, 1e-20, 1e-10, 1e-5, 0.001, 0.1,
           0.5, 1.0, 2.0]
    # Beyond 8: the zeros next to 8, a spread up to the largest double, and the border of the phase split.
    for z in first_zeros_beyond_8(name):
        xs += neighbours(z, 2)
    xs += neighbours(8.0, 1) + [8.5, 9.0, 10.0, 12.5, 16.0, 20.0, 25.0, 50.0, 99.0, 100.0, 304.0, 1000.0]
    xs += [rng.uniform(8.0, 100.0) for _ in range(20)]
    xs += spread(100.0, 1e6, 25) + spread(1e6, 2.0**20, 4)
    xs += neighbours(2.0**20, 3) + [2.0**20 * (1 + k / 64) for k in range(1, 8)]
    xs += spread(1.1e6, 1e300, 60)
    xs += [1e7, 1e8, 123456789.0, 1e10, 2.0**52, 2.0**53 + 2, 1e16, 1e20, 1e22, 1e100, 1e200, 1e300,
           1e307, 4e307, 1e308, 1.7976931348623157e308]
    xs += [10.0**rng.uniform(6.0, 300.0) for _ in range(30)]
    if name[0] == "j":
        xs += [-x for x in xs[::3] if x > 0]
    return sorted(set(xs))


def large_j_points(rng):
    pts = []
    orders = [0.0, 0.25, 0.5, 1.0, 1.5, 1.7320508075688772, 1.7320508075688774, 2.0, 2.5, 3.3, 5.0, 10.0,
              20.5, 50.0, 99.5, 100.0, 199.0, 1000.0, 12345.5, 1e6]
    for v in orders:
        th = 33.0 * max(3.0, v * v)
        pts += [(v, x) for x in neighbours(th, 1)[1:] if x > th]
        pts += [(v, x) for x in spread(th * 1.01, 1e300, 12)]
        pts += [(v, th * rng.uniform(1.0, 20.0)) for _ in range(6)]
        if v > 0:
            pts += [(-v, th * rng.uniform(1.0, 20.0)) for _ in range(2)]
    return pts


def large_y_points(rng):
    pts = []
    us = [-0.5, -0.3, -0.1, 0.0, 0.1, 0.25, 0.4, 0.5 - 2.0**-53]
    for u in us:
        for v in (u, u + 1):
            pts += [(v, x) for x in [304.5, 305.0, 400.0, 1000.0]]
            pts += [(v, x) for x in spread(1100.0, 1e300, 10)]
            pts += [(v, rng.uniform(304.0, 5000.0)) for _ in range(4)]
    for n in (2, 3, 5, 10, 20, 60, 100, 200):
        lo = max(304.0, 30.0 * n)
        pts += [(float(n), math.nextafter(lo, INF))]
        pts += [(float(n), x) for x in spread(lo * 1.01, 1e300, 8)]
        pts += [(float(n), lo * rng.uniform(1.0, 10.0)) for _ in range(4)]
    return pts


def large_wide_points(rng):
    pts = []
    for v in (200.0, 500.0, 1741.0, 2000.5, 10000.0, 100000.0):
        lo = max(1e6, 1000.0 * v)
        hi = 33.0 * v * v
        pts += [(v, math.nextafter(lo, INF)), (v, hi)]
        pts += [(v, x) for x in spread(lo * 1.01, hi * 0.99, 8)]
        pts += [(v, 10.0 ** rng.uniform(math.log10(lo), math.log10(hi))) for _ in range(6)]
    return pts


def large_rows(name, pts, note):
    ds = Dataset(name, ["v:d", "x:d"], note)
    for v, x in sorted(set(pts)):
        j, y, _, _ = jy(v, x, derivatives=False)
        f = j if name.endswith("_j") or name.endswith("_j_wide") else y
        ds.add((v, x), f, errno="0", scale=mpmath.sqrt(j * j + y * y))
    return ds


def datasets():
    rng = random.Random(20261224)
    for name in ("j0", "j1", "y0", "y1"):
        yield fixed_rows(name, fixed_points(name, rng))
    yield large_rows("bessel_large_x_j", large_j_points(rng), LARGE_NOTE)
    yield large_rows("bessel_large_x_y", large_y_points(rng), LARGE_NOTE)
    yield large_rows("bessel_large_x_j_wide", large_wide_points(rng), LARGE_NOTE)
