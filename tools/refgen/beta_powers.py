"""Beta function where its power factors carry large exponents, and at every switch of its method.

beta_wide: both arguments in [2, 1e4] (the exponents of (agh / cgh)^a and (bgh / cgh)^b reach 1e4, and a
rounded base would be multiplied by them), a far above b up to the top of the range (the first base
within 2^-10 of 1, and within 2^-1000 of it: B(DBL_MAX, 1 + 2^-52) is subnormal, B(DBL_MAX, 0.5) is not),
a + b rounding to a with b above 2^-66, and results below the range (0 with ERANGE; a + b beyond the
range too).

beta_switches: one double on each side of every switch of the method, and points far enough on both
sides that each method's error shows: the larger argument at 2 (the rounded bases up to 2, the exact
ones above; from about 3 on the rounded bases miss by 18 ulp and more), b / cgh at 2^-10 (the series of
log1p below, pow of the split base above), b at 2^-66 and at epsilon with a + b = a (Gamma(b) alone
below, the general form above: the factor a^-b is 1 - 1.5e-13 at a = 1e300), the former switches of the
power factors (a at 100, a + b at 1e10), and the transition to 0 at the bottom of the range.
Relative error throughout; a result below half the smallest subnormal must be 0 with ERANGE.
"""

import math
import random

import mpmath

from common import Dataset, neighbours
from legendre import beta_ref

GH = 6.02468004077673 - 0.5  # exact: the Lanczos g - 1/2 of the library
EPS = 2.0**-52
DBL_MAX = 1.7976931348623157e308


def rows(ds, pairs):
    done = set()
    for a, b in pairs:
        for x, y in [(a, b), (b, a)]:
            if (x, y) not in done:
                done.add((x, y))
                ds.add((x, y), beta_ref(x, y))


def series_ratio(a, b):
    """b / cgh as the library forms it (cgh = a + b + g - 1/2 from exact sums, rounded once), a >= b."""
    def two_sum(s, t):
        u = s + t
        v = u - s
        return u, (s - (u - v)) + (t - v)
    c, c_lo = two_sum(a, b)
    s, s_lo = two_sum(c, GH)
    return b / (s + (s_lo + c_lo))


def series_border(b):
    """The largest a (a double) with b / cgh >= 2^-10, and the next one, at which the series takes over."""
    a = b * 1024 - b - GH
    while series_ratio(a, b) < 2.0**-10:
        a = math.nextafter(a, 0.0)
    while series_ratio(math.nextafter(a, math.inf), b) >= 2.0**-10:
        a = math.nextafter(a, math.inf)
    return [a, math.nextafter(a, math.inf)]


def wide_dataset():
    ds = Dataset("beta_wide", ["a:d", "b:d"], "Relative error.")
    rng = random.Random(20270103)
    pairs = [(9982.842054557243, 117.4239089447446), (8920.256853126504, 117.26948877778226),
             (294.4486045824118, 838.4563783513079), (114.9797961686155, 8563.129078468708),
             (1e4, 1e4), (5000.0, 5000.5), (1e4, 2.5), (1e4, 300.0)]
    # The worst of a sweep of 160,000 pairs: what the rounding of the Lanczos sums leaves.
    pairs += [(5.80313935954858, 5.899318808705548), (2.1620893225223137, 1.5027338703667714)]
    pairs += [(10 ** rng.uniform(2, 4), 10 ** rng.uniform(2, 4)) for _ in range(60)]
    pairs += [(10 ** rng.uniform(0.31, 2), 10 ** rng.uniform(0.31, 2)) for _ in range(40)]
    # a far above b: Gamma(b) a^-b, down to the bottom of the normal range.
    pairs += [(DBL_MAX, 1 + EPS), (DBL_MAX, 1.03), (DBL_MAX, 0.5), (DBL_MAX, 1e-3), (DBL_MAX, 0.999),
              (1e300, 0.75), (1e300, 1.0 + 2**-30), (1e200, 1.5), (1e100, 3.0), (1e50, 6.5), (1e20, 15.25),
              (1e15, 2.5), (1e12, 40.0), (1e8, 80.0), (3e6, 110.0), (76.10033469051386, 9.901351331780873e-10),
              (48677.04164390195, 61.05334864842836), (1e17, 1e-3), (1e300, 1e-17), (1e300, 2**-60)]
    for _ in range(60):
        a = 10 ** rng.uniform(1, 308)
        b = 10 ** rng.uniform(-15, 2.5)
        pairs.append((a, b))
    # Below the range: 0 and ERANGE (a + b itself overflows in the last two).
    pairs += [(2.138176411361455, 4.660403467992278e151), (1e5, 1e5), (1e300, 3.0), (DBL_MAX, 2.5),
              (DBL_MAX, DBL_MAX), (1e308, 9e307)]
    done = set()
    for a, b in pairs:
        for x, y in [(a, b), (b, a)]:
            if (x, y) in done:
                continue
            done.add((x, y))
            v = beta_ref(x, y)
            if v >= mpmath.mpf(2) ** -1022 or v < mpmath.mpf(2) ** -1075 or (x, y) in [(DBL_MAX, 1 + EPS), (1 + EPS, DBL_MAX), (DBL_MAX, 1.03), (1.03, DBL_MAX)]:
                ds.add((x, y), v)
    return ds


def switches_dataset():
    ds = Dataset("beta_switches", ["a:d", "b:d"], "Relative error.")
    pairs = []
    # The larger argument at 2, with b from tiny to a itself; then beyond, where the rounded bases miss.
    for a in neighbours(2.0):
        pairs += [(a, b) for b in [1e-10, 1e-3, 0.3, 0.75, 1.5, 1.9375, a]]
    pairs += [(2.5053861628534637, 1.3861829003386839), (3.3865359985536267, 2.144623158332136),
              (5.52615478463779, 5.281225820671001), (9.913130180121687, 9.337678023073254)]
    # b / cgh at 2^-10, the last pow and the first series point, and around them.
    for b in [0.05, 1.5, 7.25, 20.0, 60.0]:
        pairs += [(a, b) for a in series_border(b)]
        pairs += [(b * 1024 * f, b) for f in (0.25, 0.5, 2.0, 8.0)]
    # Where six terms of the series would no longer do (x^7/8 times b (a / cgh) above an ulp of it).
    pairs += [(b * 2**7.3, b) for b in (30.0, 60.0, 90.0)]
    # a + b = a with b at 2^-66 and at epsilon: Gamma(b) below, the general form above.
    for a in [3.0, 1e10, 1e20, 1e300, DBL_MAX]:
        for b in neighbours(2.0**-66) + neighbours(EPS):
            if a + b == a:
                pairs.append((a, b))
    # Between, Gamma(b) alone would miss b log(a).
    pairs += [(a, 2.0**-k) for a in [1e300, DBL_MAX] for k in (64, 62, 60, 58, 56, 54)]
    # The same with a <= 2, where Gamma(b) is taken up to epsilon.
    pairs += [(a, b) for a in [2.0, 1.5] for b in neighbours(EPS)]
    # The former switches of the power factors: a at 100, a + b at 1e10.
    for b in [0.5, 3.0, 20.0]:
        pairs += [(a, b) for a in neighbours(100.0)]
    for b in [0.5, 2.5, 10.0]:
        pairs += [(float(a), b) for a in [1e10 - b - 1, 1e10 - b, math.nextafter(1e10 - b, 0.0), 1e10, 1e10 + 10]]
    # The bottom of the range at a = 1e300: the last subnormal results and the first that round to 0.
    pairs += [(1e300, b) for b in [1.0 + 2**-20, 1.02, 1.0235, 1.024, 1.03, 1.05]]
    rows(ds, pairs)
    return ds


def datasets():
    yield wide_dataset()
    yield switches_dataset()
