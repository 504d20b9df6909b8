"""Results at the edges of the double range, where a factor of the method leaves the range on its own.

assoc_legendre_negative_order: orders above 2^31 - 1, which arrive as the negative order m - 2^32 = -k
and give (l - k)!/(l + k)! P_l^k(x) (without the Condon-Shortley factor, with the export's sign (-1)^k):
l + k large, where the factorial ratio is far below the range and P_l^k far beyond it (the value in
between), x near +-1, where the power factor (1 - x^2)^(k/2) is below the range, results below the
subnormal range (0 with ERANGE), l = k with a normal ratio and a product below the range, degrees above
2^31 - 1 (evaluated at 2^32 - 1 - l), and the largest orders. P_l^k by the upward recurrence from
P_k^k = (2k - 1)!! (1 - x^2)^(k/2), at rising precision until stable. Scale: that of the legendre module
(the terms that cancel in the last recurrence step, the envelope of the oscillation, the change of the
power factor when x^2 moves by an ulp), times the factorial ratio; plain relative error elsewhere.

sph_bessel_huge_x, sph_neumann_huge_x: j_n(x) and y_n(x) for x from 7e307 to the largest double, where
pi / (2x) is subnormal or 2x overflows, for orders 0 to 10^5. The values are near 1/x, subnormal
(ERANGE) above about 4.5e307 wherever they are not already. Scale: the envelope sqrt(j_n^2 + y_n^2),
which is 1/x to within n^2 / x^2.

cyl_bessel_i_subnormal, cyl_bessel_k_subnormal: I_v and K_v of small orders at subnormal x (and at the
edge 2^-1022), x negative for the integral orders of I. I_1(x) is x/2 rounded once: an odd multiple of
2^-1074 is a tie that the positive x^3/16 decides upward. Relative error throughout (in steps of 2^-1074
below the normal range). errno follows the range of the rounded value (a value just below 2^-1022 that
rounds to it is a normal result). Small negative orders: I_-v = I_v + (2/pi) sin(pi v) K_v, the
reflection term dominant (I_-0.001(2^-1074) is about 2.11).
"""

import math

import mpmath
from mpmath import mp

from common import Dataset, exact, settled
from legendre import recurrence_scale

U32 = 2**32
TINY = 2.0**-1074
DBL_MAX = 1.7976931348623157e308
NOTE_LEGENDRE = __doc__.split("\n\n")[1]
NOTE_SPH = __doc__.split("\n\n")[2]
NOTE_IK = __doc__.split("\n\n")[3]


def assoc_terms(l, k, x):
    """P_{l-2}^k, P_{l-1}^k, P_l^k (with the Condon-Shortley factor) by the upward recurrence."""
    s = (1 - x * x) ** (mpmath.mpf(k) / 2)
    p0 = (-1) ** k * mpmath.fac2(2 * k - 1) * s
    terms = [mpmath.mpf(0), mpmath.mpf(0), p0]
    if l == k:
        return terms
    p1 = (2 * k + 1) * x * p0
    terms = [mpmath.mpf(0), p0, p1]
    for n in range(k + 1, l):
        p2 = ((2 * n + 1) * x * p1 - (n + k) * p0) / (n + 1 - k)
        p0, p1 = p1, p2
        terms = [terms[1], terms[2], p2]
    return terms


def assoc_value(l, k, x):
    return assoc_terms(l, k, x)[2]


def negative_order_row(ds, l, k, x, degree=None):
    d = l if degree is None else degree
    X = exact(x)
    ratio = mpmath.factorial(d - k) / mpmath.factorial(d + k)
    p = settled(assoc_value, d, k, X)
    v = ratio * p  # the routine's (-1)^k ratio P_l^k, times the export's (-1)^k
    scale = None
    if abs(x) < 1 and d >= 1:
        with mp.workdps(60):
            t = assoc_terms(d, k, X)
        s = recurrence_scale(d, k, X, p, lambda j: t[2 - (d - j)] if d - j <= 2 and j >= k else 0)
        if X * X <= 0.5:
            s = max(s, abs(p) * k * X * X / (2 * (1 - X * X)))
        if s > 2 * abs(p):
            scale = s * ratio
    ds.add((l, U32 - k, x), v, scale=scale)


def legendre_dataset():
    ds = Dataset("assoc_legendre_negative_order", ["l:u", "m:u", "x:d"], NOTE_LEGENDRE)
    # The points of the failure reports, and their neighbourhood in l, k and x.
    for l, k, x in [(100, 96, 0.0), (160, 80, 0.3), (65577, 33, 0.0), (100000, 96, 0.0), (100000, 20, 0.3),
                    (20000, 60, 0.7), (5000, 300, -0.2)]:
        negative_order_row(ds, l, k, x)
    for l, ks in [(40, [20, 33, 40]), (100, [35, 60, 99, 100]), (160, [67, 80, 151, 160]),
                  (300, [40, 150, 299]), (1000, [30, 500, 1000]), (3000, [25, 200, 1500])]:
        for k in ks:
            for x in [0.0, 0.3, -0.7, 0.99, -0.999999, 1 - 2.0**-30]:
                negative_order_row(ds, l, k, x)
    # l = k with a normal ratio 1/(2k)!: s / (2^k k!) below the range while both factors are normal.
    for k, x in [(60, 1 - 2.0**-34), (60, 1 - 2.0**-30), (80, 0.999999999), (40, -(1 - 2.0**-40))]:
        negative_order_row(ds, k, k, x)
    # x = +-1: P_l^k = 0 exactly, no report.
    for l, k in [(160, 80), (1000, 500), (40, 3)]:
        for x in [1.0, -1.0]:
            ds.add((l, U32 - k, x), mpmath.mpf(0), errno="0")
    # Degrees above 2^31 - 1: the degree 2^32 - 1 - l.
    for l, k, x in [(U32 - 1 - 160, 80, 0.3), (U32 - 1 - 1000, 500, 0.5), (U32 - 1 - 300, 40, -0.9)]:
        negative_order_row(ds, l, k, x, degree=U32 - 1 - l)
    # The largest orders: (l - k)!/(l + k)! far below 2^-2160 bounds the value below 2^-1080 at every x.
    for l, k, x in [(2**31 - 1, 2**31 - 1, 0.5), (2**31 - 1, 2**30, 0.5), (2**31 - 1, 2**31 - 1, 1 - 2.0**-53),
                    (100000000, 50000000, 0.3), (U32 - 2**31, 2**31 - 7, -0.25)]:
        ds.add((l, U32 - k, x), mpmath.mpf(0), errno="ERANGE")
    # ... except where P_l^k vanishes exactly: x = 0 with l - k odd, and x = +-1.
    for l, k, x in [(2**31 - 1, 2**30, 0.0), (1001, 500, 0.0), (2**31 - 1, 2**30, -1.0), (2**31 - 1, 2**31 - 2, 0.0)]:
        ds.add((l, U32 - k, x), mpmath.mpf(0), errno="0")
    return ds


def sph_datasets():
    j = Dataset("sph_bessel_huge_x", ["n:u", "x:d"], NOTE_SPH)
    y = Dataset("sph_neumann_huge_x", ["n:u", "x:d"], NOTE_SPH)
    xs = [7.0e307, 7.07e307, 7.1e307, 8.0e307, DBL_MAX / 2, math.nextafter(DBL_MAX / 2, math.inf), 9e307,
          1e308, 1.2345e308, 1.5e308, 1.7e308, math.nextafter(DBL_MAX, 0), DBL_MAX]
    for n in [0, 1, 2, 3, 4, 7, 10, 25, 50, 100, 1000, 100000]:
        for x in xs:
            with mp.workdps(420):  # x - n pi / 2 reduced modulo 2 pi at x near 2^1024
                X = exact(x)
                fj = mpmath.sqrt(mpmath.pi / (2 * X)) * mpmath.besselj(n + mpmath.mpf(1) / 2, X)
                fy = mpmath.sqrt(mpmath.pi / (2 * X)) * mpmath.bessely(n + mpmath.mpf(1) / 2, X)
                env = mpmath.sqrt(fj * fj + fy * fy)
            j.add((n, x), fj, scale=env if env > 2 * abs(fj) else None)
            y.add((n, x), fy, scale=env if env > 2 * abs(fy) else None)
    return j, y


def add_ik(ds, args, value):
    # A value below 2^-1022 that rounds to 2^-1022 is a normal result: the library reports the rounded
    # value's range (I_1((2^53 - 1) 2^-1074) is 2^-1022 without ERANGE).
    errno = "0" if abs(float(value)) >= 2.0**-1022 and abs(value) < 2.0**-1022 else None
    ds.add(args, value, errno=errno)


SUBNORMAL_STEPS = [1, 2, 3, 5, 7, 15, 40, 1001, 2**20 + 1, 2**40 + 3, 2**52 - 1, 2**52 + 1, 2**53 - 1]


def ik_datasets():
    di = Dataset("cyl_bessel_i_subnormal", ["v:d", "x:d"], NOTE_IK)
    dk = Dataset("cyl_bessel_k_subnormal", ["v:d", "x:d"], NOTE_IK)
    xs = [k * TINY for k in SUBNORMAL_STEPS]
    with mp.workdps(60):
        for v in [1.0, -1.0, 0.0, 0.5, 1.5, 2.0, 3.0, 0.999, 1.0000001, 0.25, 2.5, -0.5, -1.5, -0.001, -0.0073,
                  -0.02, -0.3]:
            for x in xs:
                # mpmath's besseli does not settle at negative integral orders: I_-n = I_n.
                w = -v if v < 0 and v == int(v) else v
                add_ik(di, (v, x), mpmath.besseli(exact(w), exact(x)))
        for v in [1.0, -1.0, 2.0, 3.0]:
            for x in xs[:6] + xs[-3:]:
                # I_n(-x) = (-1)^n I_n(x)
                add_ik(di, (v, -x), (-1) ** int(v) * mpmath.besseli(abs(int(v)), exact(x)))
        for v in [0.0, 1.0, 2.0, 0.5, 1.5, 0.3, -0.3, 0.999, -1.0]:
            for x in xs:
                add_ik(dk, (v, x), mpmath.besselk(exact(v), exact(x)))
    return di, dk


def datasets():
    yield legendre_dataset()
    yield from sph_datasets()
    yield from ik_datasets()
