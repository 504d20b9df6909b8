"""Legendre, associated Legendre and spherical associated Legendre functions near x = +-1 and the poles.

Values of the exports (no Condon-Shortley factor; for sph_legendre of odd m the sign of sin(theta)):
P_m^m(x) = (2m - 1)!! (1 - x^2)^(m/2) (or |sin theta|^m), then the upward recurrence in the degree,
evaluated at rising precision until stable, for degrees up to 5000 and orders up to 3064. Points close to
x = +-1 and to theta = 0 and pi (down to 1e-300), on both sides of |x| = 1/2 and |cos theta| = 1/2, at
orders on both sides of 150 (where (2m - 1)!! alone leaves the range) and above 1000 with power factors
far below the range, negative orders (m - 2^32), and angles beyond one turn.

Scale: the error is measured in ulps of the envelope of the oscillation,
N sqrt(f^2 + ((1 - x^2) f')^2 / ((1 - x^2) l (l + 1) - m^2)), where (1 - x^2) l (l + 1) >= 2 m^2 (f
oscillates there); closer to +-1, of the terms that cancel in the last step of the recurrence,
N ((2l - 1) |x P_{l-1}^m| + (l + m - 1) |P_{l-2}^m|) / (l - m), where they exceed 2 |f|; elsewhere
relative. Where |x| <= 1/2 (or |cos theta| <= 1/2, or |theta| >= 7.5), the rounding of the argument is
allowed for as in the legendre module: |f| (m/2) x^2 / (1 - x^2) for the power factor, and for
sph_legendre the change of the value when cos(theta) moves by one unit in its last place. N is the
normalisation of sph_legendre (1 for the others).
"""

import math

import mpmath
from mpmath import mp

from common import Dataset, exact, settled

U32 = 2**32
TINY = mpmath.mpf(2) ** -1075


def terms(l, m, X, S):
    """(P_l^m, P_{l-1}^m, P_{l-2}^m) without the Condon-Shortley factor at x = X, given S = (1 - x^2)^(m/2)."""
    z = mpmath.mpf(0)
    p0 = mpmath.fac2(2 * m - 1) * S if m > 0 else mpmath.mpf(1)
    if l == m:
        return p0, z, z
    p1 = (2 * m + 1) * X * p0
    pm = z
    for n in range(m + 1, l):
        pm, p0, p1 = p0, p1, ((2 * n + 1) * X * p1 - (n + m) * p0) / (n + 1 - m)
    return p1, p0, pm


def scale(l, m, X, p, pm1, pm2):
    w = (1 - X * X) * l * (l + 1)
    if l >= 1 and w > 0 and w >= 2 * m * m:
        q = (l + m) * pm1 - l * X * p
        return mpmath.sqrt(p * p + q * q / (w - m * m))
    if l >= m + 2:
        t = ((2 * l - 1) * abs(X * pm1) + (l + m - 1) * abs(pm2)) / (l - m)
        if t > 2 * abs(p):
            return t
    return abs(p)


def assoc_value(l, m, x):
    """The export's P_l^m(x) for 0 <= m <= l and its scale."""
    X = exact(x)

    def f(what):
        S = (1 - X * X) ** (mpmath.mpf(m) / 2)
        return terms(l, m, X, S)[what]

    p, pm1, pm2 = (settled(f, k, start=60) for k in range(3))
    s = scale(l, m, X, p, pm1, pm2)
    if m > 0 and X * X <= mpmath.mpf(1) / 4:
        s = max(s, abs(p) * m * X * X / (2 * (1 - X * X)))
    return p, s


def sph_value(l, m, theta):
    """The export's value for 0 <= m <= l and its scale."""
    t = exact(theta)

    def f(what):
        X = mpmath.cos(t)
        S = abs(mpmath.sin(t)) ** m
        N = mpmath.sqrt((2 * l + 1) / (4 * mpmath.pi) * mpmath.factorial(l - m) / mpmath.factorial(l + m))
        sg = -1 if (m % 2 and mpmath.sin(t) < 0) else 1
        vals = terms(l, m, X, S)
        if what == 0:
            return sg * N * vals[0]
        if what == 1:
            return N * scale(l, m, X, *vals)
        # N |x g'(x)| (1 - x^2)^(m/2), g = P_l^m / (1 - x^2)^(m/2): the change per unit of x.
        if l < 1 or abs(X) >= 1:
            return mpmath.mpf(0)
        return N * abs(X * ((l - m) * X * vals[0] - (l + m) * vals[1]) / (X * X - 1))

    v = settled(f, 0, start=60)
    s = settled(f, 1, start=60)
    if abs(math.cos(theta)) <= 0.5 or abs(theta) >= 7.5:
        s = max(s, settled(f, 2, start=60))
    return v, s


def add(ds, args, value, s):
    value = mpmath.mpf(value)
    errno = "-" if 0 < abs(value) < TINY else None
    ds.add(args, value, errno=errno, scale=s if s > 2 * abs(value) else None)


# |x| on both sides of 1/2, and closer and closer to 1; the degree where the faults showed.
XS = [0.49999999999999994, 0.5, 0.5000000000000001, 0.6, 0.75, 0.9, 0.99, 0.999, 0.999999, 1 - 1e-8,
      0.9999999163970642, 0.9999998458899376, 1 - 2.0**-30, 1 - 1e-12, 1 - 2.0**-52, 1 - 2.0**-53]
DEGREES = [2, 3, 10, 100, 1000, 1861, 5000]


def legendre_dataset():
    ds = Dataset("legendre_near_one", ["l:u", "x:d"], __doc__.strip())
    for l in DEGREES:
        for x in XS + [-x for x in XS]:
            p, s = assoc_value(l, 0, x)
            add(ds, (l, x), p, s)
    # Long recurrences, up to 5000 steps, on both sides of 2000 steps.
    for l, x in [(1861, -0.9999999163970642), (997, 0.9999998458899376), (4999, -0.7168556538950372),
                 (3889, -0.7168556538950372), (2, 0.75), (U32 - 1 - 1000, 0.999999), (2000, 0.9997335847341808),
                 (2001, 0.9997335847341808), (4714, 0.9999998494694369), (2845, -0.9999999999999999),
                 # Beyond 128 steps the recurrence runs to double length; where the binary64 steps walked
                 # farthest (found by a random sweep of degrees up to 5000).
                 (4834, float.fromhex("-0x1.16ac608465188p-1")), (3878, float.fromhex("0x1.1f962d51280bp-1")),
                 (4953, float.fromhex("0x1.0be20292206fap-1"))]:
        d = U32 - 1 - l if l > 2**31 else l
        p, s = assoc_value(d, 0, x)
        add(ds, (l, x), p, s)
    return ds


def assoc_dataset():
    ds = Dataset("assoc_legendre_near_one", ["l:u", "m:u", "x:d"], __doc__.strip())
    pairs = [(2, 1), (10, 3), (100, 1), (100, 50), (1000, 2), (1000, 150), (1000, 151), (2000, 10),
             (5000, 1), (5000, 37), (300, 200)]
    for l, m in pairs:
        for x in XS + [-x for x in XS[::2]]:
            p, s = assoc_value(l, m, x)
            if abs(p) >= mpmath.mpf(2) ** 1024 or (p != 0 and abs(p) < TINY):
                continue
            add(ds, (l, m, x), p, s)
    # Orders above 1000, where the power factor is far below the range and is formed in chunks with its
    # exponent apart while the value is a normal number.
    for l, m, x in [(4281, 3064, 0.99999998), (4281, 3064, 0.99999999), (4281, 3064, -0.999999991),
                    (1500, 1200, 0.999), (5000, 1001, 0.9999),
                    (2500, 2000, -0.99999), (4000, 1100, 0.9999999)]:
        p, s = assoc_value(l, m, x)
        add(ds, (l, m, x), p, s)
    # Long recurrences, on both sides of 2000 steps (l - m).
    for l, m, x in [(2061, 61, -0.9995162805823723), (2062, 61, -0.9995162805823723), (2400, 61, -0.9995162805823723),
                    (3973, 1388, 0.9999999990732094), (2509, 1371, -0.999999965661899),
                    # Beyond 128 steps (l - m), where the binary64 steps walked farthest: near a zero before the
                    # oscillation sets in, and 129 and 131 steps, just past the switch.
                    (208, 20, float.fromhex("0x1.fc285242e8c65p-1")), (700, 30, float.fromhex("0x1.ff51225b67555p-1")),
                    (2006, 27, float.fromhex("0x1.ffe8b2944dbcap-1")), (2982, 1390, float.fromhex("0x1.ffffffda7fe28p-1")),
                    (248, 119, float.fromhex("0x1.41bf2b85eda99p-1")), (246, 115, float.fromhex("0x1.ba93d2a14a916p-1"))]:
        p, s = assoc_value(l, m, x)
        add(ds, (l, m, x), p, s)
    # Negative orders m - 2^32 = -k: (l - k)!/(l + k)! P_l^k.
    for l, k, x in [(50, 3, 0.99), (50, 3, -0.999999), (200, 20, 0.9999), (1000, 5, -0.9999999), (20, 12, 0.75)]:
        p, s = assoc_value(l, k, x)
        r = mpmath.factorial(l - k) / mpmath.factorial(l + k)
        add(ds, (l, U32 - k, x), (-1) ** k * r * p, s * r)
    return ds


# theta and pi - theta near the poles, on both sides of |cos theta| = 1/2 (pi/3 and 2 pi/3), negative and
# beyond one turn (7.5 and more: the rounded cosine), where the squares leave the normal range (2^-480).
THETAS = [0.0, 1e-300, 1e-145, 1e-140, 1e-10, 1.207021223366455e-08, 1e-6, 0.00028877717208197025, 0.01, 0.1,
          0.29, 1.0471975511965976, 1.0471975511965979, -0.001, 2 * math.pi - 0.01, 2 * math.pi + 0.02,
          3 * math.pi - 0.001]
THETAS += [math.pi - t for t in [1e-300, 1e-10, 1e-6, 0.00028877717208197025, 0.01, 0.1, 0.29]]
THETAS += [math.pi, 2.0943951023931953, 2.0943951023931957, -math.pi + 0.001, math.pi + 0.05]


def sph_dataset():
    ds = Dataset("sph_legendre_poles", ["l:u", "m:u", "theta:d"], __doc__.strip())
    pairs = [(1, 0), (1, 1), (2, 1), (10, 0), (10, 3), (100, 0), (100, 1), (100, 40), (861, 1), (893, 0),
             (1000, 0), (1000, 2), (1000, 10), (1000, 700), (2000, 1), (4000, 20)]
    for l, m in pairs:
        for theta in THETAS:
            v, s = sph_value(l, m, theta)
            add(ds, (l, m, theta), v, s)
    for l, m, theta in [(4281, 3064, 1.0), (4281, 3064, math.pi - 1.0), (1500, 1200, 0.9), (3000, 1001, 0.5),
                        (861, 1, 1.207021223366455e-08), (893, 0, 0.00028877717208197025)]:
        v, s = sph_value(l, m, theta)
        add(ds, (l, m, theta), v, s)
    return ds


def datasets():
    yield legendre_dataset()
    yield assoc_dataset()
    yield sph_dataset()
