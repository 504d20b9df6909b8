"""Bessel functions J and Y of real order and the spherical Bessel and Neumann functions.

Values from mpmath besselj and bessely (the spherical ones as sqrt(pi/(2x)) J_{n+1/2}(x) and
sqrt(pi/(2x)) Y_{n+1/2}(x)), each evaluated at rising precision until two evaluations agree.

Points: every rational interval of J0, J1, Y0, Y1 with its borders (3, 4, 5.5, 8) and the binary64
neighbours of the stored zeros; the large-argument form of orders 0 and 1 on both sides of 2^20 and out
to 1e300; integral orders by the forward recurrence (|x| > n), the backward recurrence (|x| <= n), the
large-argument form (|x| > 33 n^2) and negative x; real orders in the power-series region (x < 5 or
v > x^2/4), through Temme's series (x <= 2, negative orders), the Hankel window 8 < x < 1000 (converged
and not), Steed's method, the large-argument forms, the forward recurrence from the large-argument forms
beyond x = 5e7, and negative orders integral and not (half-integers included); integral Y by the
recurrence from Y0, Y1, by large_x_y at 0 and 1 with the forward recurrence (5|v| < x <= 30|v|) and by
large_x_y at |v| beyond; overflows to -inf and +inf and values just below the largest double; spherical
functions on both sides of x = 1, at the sin(x)/x bounds 2^-52, 2^-26, 2^-13, for small and large n.
Each repaired case has its own rows (the J0 zero of the backward recurrence, negative half-integer
reflections, 2(v+1)/x overflowing in the first fraction, the power series beyond Gamma's range, ...).

Error scale: in the oscillatory region (x > |v|) a value below half the local envelope
M = sqrt(J^2 + Y^2) (times sqrt(pi/(2x)) for the spherical functions) is measured in ulps of M, since
next to a zero relative error is ill-posed; for negative non-integral orders, whose reflection
cos(pi v) J_|v| -+ sin(pi v) Y_|v| may cancel, in ulps of the sum of the two terms' magnitudes when that
is larger. Everywhere else the error is relative.
"""

import math
import random

import mpmath
from mpmath import mp

from common import DBL_MIN, OVERFLOW, Dataset, exact, neighbours

NOTE = __doc__


def _eval(f, v, x):
    dps = 40
    prev = None
    while True:
        with mp.workdps(dps):
            try:
                cur = f(v, x, maxprec=200000, maxterms=10**7)
            except Exception:
                cur = None
        if cur is not None and prev is not None:
            if cur == prev or (cur != 0 and abs((cur - prev) / cur) < mpmath.mpf(10) ** -36):
                return +cur
        if dps > 1000:
            raise RuntimeError(f"{f.__name__}({v}, {x}) did not settle")
        prev = cur
        dps *= 2


def J(v, x):
    return _eval(mpmath.besselj, exact(v), exact(x))


def Y(v, x):
    return _eval(mpmath.bessely, exact(v), exact(x))


def scale_for(v, x, value, kind):
    """The error scale of a cylindrical value of order v at x > 0 (None: relative)."""
    if x <= 0 or not mpmath.isfinite(value):
        return None
    av = abs(v)
    jv, yv = J(av, x), Y(av, x)
    s = None
    if x > av:
        m = mpmath.sqrt(jv**2 + yv**2)
        if abs(value) < m / 2:
            s = m
    if v < 0 and v != math.floor(v):
        c, sn = mpmath.cospi(exact(av)), mpmath.sinpi(exact(av))
        t = abs(c * jv) + abs(sn * yv) if kind == "j" else abs(sn * jv) + abs(c * yv)
        if t > abs(value) * 2 and (s is None or t > s):
            s = t
    if s is not None and s >= OVERFLOW:
        s = None
    return s


def add_cyl(ds, v, x, kind):
    f = J if kind == "j" else Y
    if kind == "y" and x <= 0:
        return
    if kind == "j" and x < 0:
        if v != math.floor(v):
            return
        value = f(v, -x) * (-1 if int(v) % 2 else 1)
        sc = scale_for(v, -x, value, kind)
    else:
        value = f(v, x)
        sc = scale_for(v, x, value, kind)
    if abs(value) < mpmath.mpf(2) ** -1075 and value != 0:
        ds.add((v, x), mpmath.mpf(0), errno="ERANGE")  # flushed to zero
        return
    ds.add((v, x), value, scale=sc)


def sph_value(kind, n, x):
    f = J if kind == "j" else Y
    if kind == "j" and n == 0:
        return _eval(lambda a, b, **k: mpmath.sin(b) / b, 0, exact(x))
    if kind == "y" and n == 0:
        return _eval(lambda a, b, **k: -mpmath.cos(b) / b, 0, exact(x))
    return mpmath.sqrt(mpmath.pi / (2 * exact(x))) * f(n + 0.5, x)


def add_sph(ds, n, x, kind):
    value = sph_value(kind, n, x)
    sc = None
    if x > n + 0.5 and mpmath.isfinite(value):
        m = mpmath.sqrt(mpmath.pi / (2 * exact(x))) * mpmath.sqrt(J(n + 0.5, x) ** 2 + Y(n + 0.5, x) ** 2)
        if abs(value) < m / 2:
            sc = m
    if abs(value) < mpmath.mpf(2) ** -1075 and value != 0:
        ds.add((n, x), mpmath.mpf(0), errno="ERANGE")
        return
    ds.add((n, x), value, scale=sc)


FIXED_ZEROS_J = {0: [2.404825557695773, 5.520078110286311], 1: [3.8317059702075125, 7.015586669815619]}
FIXED_ZEROS_Y = {0: [0.8935769662791675, 3.957678419314858, 7.086051060301773],
                 1: [2.197141326031017, 5.429681040794135]}


def fixed_order_points(rng, zeros, borders):
    xs = [1e-300, 1e-20, 1e-5, 0.01, 0.1, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.5, 5.0, 6.0, 6.5, 7.5]
    for b in borders:
        xs += neighbours(b, 2)
    for z in zeros:
        xs += neighbours(z, 3)
    xs += [rng.uniform(0, 8) for _ in range(40)]
    xs += [8.5, 10.0, 12.5, 20.0, 50.0, 100.0, 1000.0, 1e4, 1e5, 1048575.0, 1048576.0, 1048577.0, 1e7, 1e8,
           123456789.5, 1e10, 1e15, 1e20, 1e100, 1e300]
    xs += [math.exp(rng.uniform(math.log(8), math.log(1e12))) for _ in range(20)]
    return xs


def cyl_j_int_set():
    rng = random.Random(131)
    ds = Dataset("cyl_bessel_j_int", ["v:d", "x:d"], NOTE)
    for n in (0, 1):
        for x in fixed_order_points(rng, FIXED_ZEROS_J[n], [4.0, 8.0]):
            add_cyl(ds, float(n), x, "j")
            if x < 100:
                add_cyl(ds, float(n), -x, "j")
    for n in (2, 3, 5, 10, 20, 50, 100, 150, 199):
        for x in [0.001, 0.5, 1.0, 2.0, 0.5 * n, n - 0.5, float(n), n + 0.5, 1.5 * n, 3.0 * n, 10.0 * n,
                  33.0 * n * n, 33.0 * n * n + 1, 40.0 * n * n, 1e7, 1e12]:
            if x > 0:
                add_cyl(ds, float(n), x, "j")
        for x in [rng.uniform(0, 3 * n) for _ in range(6)]:
            add_cyl(ds, float(n), x, "j")
        add_cyl(ds, float(-n), 0.75 * n + 0.3, "j")
        add_cyl(ds, float(-n), 2.0 * n + 0.3, "j")
        add_cyl(ds, float(n), -(0.75 * n + 0.3), "j")
        add_cyl(ds, float(n), -(2.0 * n + 0.3), "j")
    # Backward recurrence next to the zeros of J0, normalised by J1 there.
    for z in [2.404825557695773, 5.520078110286311, 8.653727912911013, 11.791534439014281, 14.930917708487787]:
        for x in neighbours(z, 2):
            for n in (3, 10, 15, 20):
                if x <= n:
                    add_cyl(ds, float(n), x, "j")
    # Tiny arguments: the backward recurrence overflows, J underflows.
    for n, x in [(16, 1.05e-228), (5, 1e-300), (2, 1e-160), (3, 1e-110), (199, 1e-5), (100, 0.5)]:
        add_cyl(ds, float(n), x, "j")
    # Large x, orders 0 and 1, with the phase reduced through cos x, sin x.
    for x in [1e20, 1e18 + 1, 2.0**60, 3e150]:
        add_cyl(ds, 0.0, x, "j")
        add_cyl(ds, 1.0, x, "j")
    return ds


def cyl_j_real_set():
    rng = random.Random(132)
    ds = Dataset("cyl_bessel_j_real", ["v:d", "x:d"], NOTE)
    pts = []
    # Power series: x < 5 or v > x^2/4.
    for v in [0.25, 0.5, 1.5, 2.5, 3.7, 10.3, 30.5, 70.2, 120.5, 169.9]:
        for x in [1e-300, 1e-10, 0.1, 1.0, 2.5, 4.9, math.nextafter(5.0, 0)]:
            pts.append((v, x))
    pts += [(30.5, 10.0), (25.01, 10.0), (100.5, 19.9), (400.5, 39.0)]
    # Beyond Gamma's range, and (x/2)^v overflowing.
    pts += [(180.08, 5.0), (171.5, 4.0), (200.5, 20.0), (250.25, 30.0), (300.5, 34.0), (170.7, 4.99),
            (0.5, 5e-324), (0.3, 1e-320), (0.9, 1e-310)]
    # Engine: Hankel window (converged for small orders from about x = 20), Steed, large-argument.
    for v in [0.3, 0.5, 2.3, 7.5, 10.6, 20.5, 45.25, 99.5]:
        for x in [5.0, 8.0, 8.5, 10.0, 15.0, 25.0, 60.0, 250.0, 999.0, 1000.0, 1500.0, 1e4]:
            if not (x < 5 or v > x * x / 4):
                pts.append((v, x))
        pts.append((v, 33 * max(3, v * v) * 1.01))
        pts.append((v, 1e7))
    pts += [(2.3, 10.0), (20.5, 10.0), (0.5, 1.0), (200.0, 250.0), (201.0, 300.0), (250.0, 1e4),
            (500.5, 800.0), (1000.5, 2000.0), (3000.5, 3500.0)]
    # Steed for 1e6 < x <= 33 v^2, and the large-argument form once x > max(1e6, 1000 v).
    pts += [(200.5, 1.5e6), (200.5, 2.5e5), (2000.5, 1.2e8), (2000.5, 2.1e6), (2000.5, 1.9e6), (500.5, 5.1e5),
            (1e3 + 0.25, 1.01e6), (1e3 + 0.25, 2e7), (1500.5, 5.1e7), (1500.5, 1.6e6),
            (3000.5, 1e6), (1e4 + 0.5, 2e6), (2e4 + 0.5, 1e7)]
    # The large-argument form across 1e6 < x <= 33 v^2 once x > max(1e6, 1000 v), phase term reduced.
    pts += [(200.5, 1.1e6), (200.5, 1.3e6), (500.5, 1.2e6), (500.5, 8e6), (1000.25, 3e7), (3000.5, 3.1e6),
            (3000.5, 1e8), (3000.5, 2.9e8), (1e4 + 0.5, 1.1e7), (1e4 + 0.5, 1e9), (3e4 + 0.5, 3.1e7),
            (3e4 + 0.5, 1e10), (5e4 + 0.5, 6e7)]
    # Beyond x = 5e7 below 1000 v: the large-argument forms at u, u + 1 and the forward recurrence.
    pts += [(6e4 + 0.5, 5.5e7)]
    # Negative orders: Temme (x <= 2), Steed, Hankel, large-argument; half-integers and integers.
    for v in [-0.3, -0.5, -1.5, -2.5, -3.7, -10.5, -20.25, -25.5, -101.5, -200.0, -232.0, -201.0]:
        for x in [1e-5, 0.5, 1.999, 2.0, 5.5, 12.0, 50.0, 500.0, 2e4]:
            pts.append((v, x))
    pts += [(-0.3, 1e-308), (-0.7, 1e-307), (-1.3, 1e-300), (-232.0, 2.0), (-0.5, 1e-300), (-0.3, 5e-324),
            (-0.5, 5e-324), (0.3, 5e-324), (-0.2, 1e-323)]
    # Integral orders of 200 and above take this path; negative x for them.
    pts += [(200.0, 150.0), (201.0, -150.0), (200.0, -150.0), (250.0, -400.0)]
    pts += [(rng.uniform(0, 60), math.exp(rng.uniform(math.log(0.01), math.log(1e4)))) for _ in range(60)]
    pts += [(-rng.uniform(0, 60), math.exp(rng.uniform(math.log(0.01), math.log(1e4)))) for _ in range(40)]
    for v, x in pts:
        add_cyl(ds, v, x, "j")
    return ds


def cyl_y_int_set():
    rng = random.Random(133)
    ds = Dataset("cyl_neumann_int", ["v:d", "x:d"], NOTE)
    for n in (0, 1):
        for x in fixed_order_points(rng, FIXED_ZEROS_Y[n], [3.0, 4.0, 5.5, 8.0]):
            add_cyl(ds, float(n), x, "y")
    for n in (2, 3, 5, 10, 20, 50, 60, 100, 199, 500):
        for x in [0.001, 0.5, 1.0, 2.0, 0.5 * n, float(n), 1.5 * n, 3.0 * n, 5.0 * n, 5.0 * n + 1,
                  10.0 * n, 30.0 * n, 30.0 * n + 1, 31.0 * n, 100.0 * n, 304.0, 305.0, 1000.0, 1e6]:
            add_cyl(ds, float(n), x, "y")
            if n % 2:
                add_cyl(ds, float(-n), x, "y")
    pts = [(60.0, 304.5), (70.0, 351.0), (100.0, 400.0), (100.0, 501.0), (15.0, 310.0), (2.0, 1000.0)]
    # Overflow: -inf, and the band just below the largest double.
    pts += [(0.0, 5e-324), (1.0, 5e-324), (-1.0, 5e-324), (2.0, 5e-324), (1.0, 1e-308), (4.0, 1.77e-255), (2.0, 1e-160),
            (208.0, 5.0), (200.0, 5.0), (300.0, 5.0), (171.0, 1.0), (3.0, -1.0)]
    pts += [(-3.0, 1.77e-255), (-208.0, 5.0)]
    for v, x in pts:
        if x > 0:
            add_cyl(ds, v, x, "y")
    return ds


def cyl_y_real_set():
    rng = random.Random(134)
    ds = Dataset("cyl_neumann_real", ["v:d", "x:d"], NOTE)
    pts = []
    for v in [0.25, 0.5, -0.5, 1.5, 2.3, 2.5, 7.5, 10.6, 20.5, 45.25, 99.5, -0.3, -1.5, -2.5, -3.7, -10.5,
              -25.5, -101.5]:
        for x in [1e-10, 0.1, 1.0, 2.0, 2.5, 5.5, 8.5, 10.0, 25.0, 50.0, 200.0, 304.0, 305.0, 999.0, 5e3, 1e6]:
            pts.append((v, x))
    pts += [(-25.5, 5.5), (-101.5, 50.0), (-1.3, 1e-300), (-0.7, 1e-200), (0.3, 1e-300), (2.5, 1e-120),
            (150.5, 10.0), (170.5, 20.0), (1000.5, 800.0), (0.3, 5e-324),
            (-0.3, 5e-324), (2.5, 5e-324), (-0.2, 1e-323)]
    pts += [(rng.uniform(-60, 60), math.exp(rng.uniform(math.log(0.01), math.log(1e4)))) for _ in range(80)]
    for v, x in pts:
        if v != math.floor(v):
            add_cyl(ds, v, x, "y")
    return ds


def sph_sets():
    rng = random.Random(135)
    dj = Dataset("sph_bessel", ["n:u", "x:d"], NOTE)
    dy = Dataset("sph_neumann", ["n:u", "x:d"], NOTE)
    small = []
    for b in [2.0**-52, 2.0**-26, 2.0**-13]:
        small += neighbours(b, 1)
    for x in small + [1e-300, 1e-5, 0.01, 0.3, 1.0, 2.0, 1e3, 1e8, 1e20]:
        add_sph(dj, 0, x, "j")
    for n in (1, 2, 3, 5, 10, 20, 50, 100, 150, 200):
        for x in [1e-10, 0.01, 0.5, math.nextafter(1.0, 0), 1.0, 1.5, 2.0, 5.0, 0.5 * n + 1, float(n),
                  2.0 * n + 1, 10.0 * n, 500.0, 1e5]:
            add_sph(dj, n, x, "j")
            if x > 1e-10 or n < 20:
                add_sph(dy, n, x, "y")
    for x in [1e-300, 5.56e-309, 1e-308, 4.4e-308, 2.274151767715963e-202, 1e-100, 0.5, 3.0, 1e10]:
        add_sph(dy, 0, x, "y")
    for n, x in [(180, 5.0), (800, 88.0), (170, 0.99), (300, 40.0), (1000, 900.0), (3, 1e-110)]:
        add_sph(dj, n, x, "j")
    for n, x in [(1, 1e-150), (3, 1e-80), (150, 10.0), (200, 30.0), (1000, 900.0)]:
        add_sph(dy, n, x, "y")
    for _ in range(40):
        n = rng.randrange(0, 120)
        x = math.exp(rng.uniform(math.log(0.01), math.log(1e4)))
        add_sph(dj, n, x, "j")
        add_sph(dy, n, x, "y")
    return [dj, dy]


def datasets():
    yield cyl_j_int_set()
    yield cyl_j_real_set()
    yield cyl_y_int_set()
    yield cyl_y_real_set()
    yield from sph_sets()
