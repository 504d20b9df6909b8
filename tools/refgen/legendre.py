"""Beta function, Legendre and associated Legendre functions, spherical associated Legendre function.

beta: every branch of the Lanczos form: a + b rounding to one argument (tiny b or a), unit arguments,
both orders of each pair, a at and beyond 100 on both sides of |b (a - b - 1/2)| = 100 cgh (the log1p
form of the first power), cgh on both sides of 1e10, both arguments tiny (down to where the Lanczos sums
overflow and B(a, b) = 1/a + 1/b), a + b rounding to a with b above epsilon, infinite, non-positive and
NaN arguments. beta_large: both arguments large, where the powers of the method carry exponents in the
hundreds and its relative error grows with them. Relative error throughout.

legendre, assoc_legendre: degrees 0 to 100000, orders up to 150, x from -1 to 1 with the binary64
neighbours of +-1 and of roots, tiny x, x within 1e-5 of +-1 for small and large orders (power factors
below the range on their own); degrees and orders above 2^31 - 1 (handed over as negative int: degree
2^32 - 1 - l, order m - 2^32); |x| > 1 (EDOM) and NaN x. For negative orders, points where (1 - x^2)^(m/2)
itself is below the range are left out (the method forms that power on its own there).

sph_legendre: theta in all four quadrants and beyond 2 pi, near 0 and pi, within 1e-5 of -pi and 2 pi and at
1e6 (the sign through the reduction modulo 2 pi), for odd and even orders, large orders (up to 1000, where
the factorial ratio leaves the range on its own), orders above the degree, negative orders and degrees above 2^31 - 1; NaN and infinite theta. The value follows
the library's convention: no Condon-Shortley factor, and for odd m the sign of sin(theta) (mpmath's
spherharm carries (-1)^m and |sin theta|^m instead).

Scale: the error is measured in ulps of a magnitude larger than |f| where relative error is ill-posed,
whenever that magnitude exceeds 2 |f|:
- the terms that cancel in the last step of the degree recurrence,
  N ((2l - 1) |x P_{l-1}^m| + (l + m - 1) |P_{l-2}^m|) / (l - m), and, where (1 - x^2) l (l + 1) >= 2 m^2,
  the envelope of the oscillation, N sqrt(f^2 + ((1 - x^2) f')^2 / ((1 - x^2) l (l + 1) - m^2)), the size
  of the terms the recurrence carried: close to a root, a result is small against both;
- assoc_legendre, m > 0 and x^2 <= 1/2: |f| (m/2) x^2 / (1 - x^2), the change of the value when x^2, which
  the power factor (1 - x^2)^(m/2) is formed from there, moves by one unit in its last place (beyond, the
  factor is formed as (1 - |x|)(1 + |x|) and has no such loss);
- sph_legendre: N |x (d/dx) g(x)| (1 - x^2)^(m/2), g = P_l^m / (1 - x^2)^(m/2), the change of the value
  when x = cos(theta), which is rounded to binary64, moves by one unit in its last place (near theta = 0
  and pi, and close to roots).
N is the normalisation of sph_legendre (1 for the others). Everywhere else the error is relative.
Results that round to zero are not checked for errno (the platform's pow may report its underflow).
"""

import functools
import math

import mpmath
from mpmath import mp

from common import Dataset, exact, neighbours, settled, sign_change_roots

NOTE = "Scale:" + __doc__.split("Scale:")[1].rstrip()
TINY = mpmath.mpf(2) ** -1075  # below this a result rounds to zero
NAN = float("nan")
INF = float("inf")
EPS = 2.0**-52
U32 = 2**32


def add(ds, args, value, scale=None):
    """ds.add, leaving errno unchecked for a result that rounds to zero."""
    value = mpmath.mpf(value)
    errno = "-" if 0 < abs(value) < TINY else None
    ds.add(args, value, errno=errno, scale=scale)


# ---- beta ------------------------------------------------------------------------------------------------

G = 6.02468004077673  # the Lanczos g of the library: cgh = a + b + g - 1/2


def beta_ref(a, b):
    """B(a, b) at a precision that keeps a + b exact and log Gamma of the larger argument to 50 digits."""
    a, b = exact(a), exact(b)
    big, small = max(a, b, 1), min(a, b)
    dps = 60 + 2 * int(mpmath.log10(big)) + max(0, int(-mpmath.log10(small)))
    with mp.workdps(dps):
        return +mpmath.beta(a, b)


def beta_rows(ds, pairs):
    done = set()
    for a, b in pairs:
        for x, y in [(a, b), (b, a)]:
            if (x, y) not in done:
                done.add((x, y))
                add(ds, (x, y), beta_ref(x, y))


def beta_dataset():
    ds = Dataset("beta", ["a:d", "b:d"], "Relative error.")
    pairs = []
    # a + b rounds to a with b < epsilon: Gamma(b); and b just too large for that rule.
    pairs += [(1e300, 1e-20), (4.0, math.nextafter(EPS, 0)), (1.0, 1e-17), (5.5, 1e-16), (3.7, 1e-17),
              (1e-300, 1e10), (1e-310, 0.5), (2.0, 3 * EPS), (1e20, 1e-5)]
    # Unit arguments: 1/a, 1/b (1/1e-310 overflows).
    pairs += [(3.0, 1.0), (1.0, 7.0), (1.0, 1.0), (1e-310, 1.0), (1.0, 1e300), (0.1, 1.0)]
    # General form, moderate arguments.
    grid = [1e-5, 0.01, 0.1, 0.5, 0.75, 1.5, 2.0, 3.25, 7.5, 10.0, 20.5, 50.0, 99.5]
    pairs += [(x, y) for i, x in enumerate(grid) for y in grid[i:]]
    pairs += [(1e-200, 1e-200), (1e-150, 3e-150), (1e-100, 2.5e-90), (1e-5, 1e-5)]
    # a around 100 with a small b: the log1p form starts beyond 100.
    for b in [0.5, 3.0, 20.0]:
        pairs += [(a, b) for a in neighbours(100.0)]
    pairs += [(100.5, 0.5), (150.5, 20.0), (200.0, 0.5), (300.75, 3.0), (500.5, 0.25), (750.25, 1.5),
              (999.5, 0.5), (1e5, 3.0), (1e6, 0.25), (1e15, 0.5), (1e15, 20.5),
              (1e300, 1e-5), (1e300, 0.5), (1e300, 20.5), (1e200, 1.5)]
    # cgh on both sides of 1e10.
    for b in [0.5, 2.5, 10.0]:
        for a in [1e10 - 10, 1e10 - G + 0.5 - b - 0.01, 1e10 - G + 0.5 - b + 0.01, 1e10, 1e10 + 10, 5e10]:
            pairs.append((float(a), b))
    # a + b rounds to a while b (1e-13 to 1e-14) is above epsilon: the general form, not Gamma(b).
    pairs += [(1e4, 1e-13), (3e3, 5e-14), (1e5, 1e-14), (2e3, 2e-14), (600.5, 3e-14)]
    # Tiny arguments where the Lanczos sum of one of them alone overflows (below about 3.3e-306 for the
    # plain sum, 8e-309 for the scaled one), though Gamma and B stay finite down to about 5.6e-309: both
    # through Gamma(b) (a + b = a) and through the general form (a + b != a), where B = 1/a + 1/b.
    pairs += [(1e-306, 0.5), (0.5, 3e-306), (2.0, 5.6e-309), (10.0, 6e-309), (1e-307, 1e5), (3.2e-306, 1.5),
              (1e-306, 1e-300), (2e-308, 1e-300), (8e-309, 1e-307), (1e-308, 2e-308), (6e-309, 3e-306),
              (5e-324, 1e-300), (5e-324, 5e-324), (8e-309, 8e-309), (1e-309, 3.0)]
    beta_rows(ds, pairs)
    ds.add((1.0, INF), mpmath.mpf(0))
    ds.add((INF, 1.0), mpmath.mpf(0))
    # An infinite argument: the limit 0 for every positive other argument.
    for a, b in [(0.5, INF), (INF, 0.5), (INF, INF), (1e-20, INF), (INF, 1e-310), (INF, 3.0), (1e300, INF)]:
        ds.add((a, b), mpmath.mpf(0), errno="0")
    # Domain errors and NaN.
    for a, b in [(0.0, 1.0), (1.0, -2.0), (-0.0, 2.5), (-1.5, 0.5), (2.0, 0.0), (-INF, 2.0), (3.0, -INF)]:
        ds.add((a, b), NAN, errno="EDOM")
    # A NaN gives NaN without a report, also beside an argument outside the domain.
    for a, b in [(NAN, 1.0), (1.0, NAN), (NAN, NAN), (NAN, 2.5), (0.5, NAN), (NAN, INF), (INF, NAN), (NAN, 1e-320),
                 (0.0, NAN), (NAN, -1.0)]:
        ds.add((a, b), NAN, errno="0")
    return ds


def beta_large_dataset():
    ds = Dataset("beta_large", ["a:d", "b:d"], "Relative error.")
    grid = [100.5, 150.0, 200.0, 300.0, 500.0, 1000.0]
    pairs = [(x, y) for i, x in enumerate(grid) for y in grid[i:]]
    pairs += [(1000.0, 400.0), (700.0, 200.0), (1e4, 50.0), (1e4, 99.5), (1e6, 50.0), (2500.0, 20.5)]
    # The border |b (a - b - 1/2)| = 100 cgh at a = 1000 lies between b = 130.5 (log1p form) and 131.
    pairs += [(1000.0, b) for b in [128.0, 130.5, 131.0, 133.0]]
    beta_rows(ds, pairs)
    return ds


# ---- Legendre ----------------------------------------------------------------------------------------------


def legendre_sum(l, m, x, s):
    """P_l^m(x) with the Condon-Shortley factor, s = (1 - x^2)^(m/2), from the explicit sum
    P_l(x) = 2^-l sum_k (-1)^k C(l, k) C(2l - 2k, l) x^(l - 2k) differentiated m times (exact integer
    coefficients). Its terms cancel to about 0.7 l digits, so the caller sets the precision."""
    total = mpmath.mpf(0)
    for k in range((l - m) // 2 + 1):
        j = l - 2 * k
        term = math.comb(l, k) * math.comb(2 * l - 2 * k, l) * math.perm(j, m) * x ** (j - m)
        total += -term if k % 2 else term
    return (-1) ** m * s * total / mpmath.mpf(2) ** l


def legp(l, m, x):
    """P_l^m(x) with the Condon-Shortley factor, m >= 0; x a binary64 value or an mpmath value. By the
    explicit sum up to degree 2000; beyond (m = 0 only), where the sum would need thousands of digits, by
    mpmath's hypergeometric form in (1 - x)/2 at x >= 0 (P_l(-x) = (-1)^l P_l(x)). That form loses a tiny
    x: the rows there have even degrees, which do not feel it, and odd ones enter only the scale."""
    if m > l:
        return mpmath.mpf(0)
    x = x if isinstance(x, mpmath.mpf) else exact(x)
    if l > 2000:
        assert m == 0, (l, m)
        return (-1) ** l * mpmath.legendre(l, -x) if x < 0 else mpmath.legendre(l, x)
    return legendre_sum(l, m, x, (1 - x * x) ** (mpmath.mpf(m) / 2))


def legp_cos(l, m, theta):
    """P_l^m(cos theta) with the Condon-Shortley factor and |sin theta|^m as the power factor."""
    t = exact(theta)
    x = mpmath.cos(t)
    if m == 0:
        return legp(l, 0, x)
    return legendre_sum(l, m, x, abs(mpmath.sin(t)) ** m)


def start_digits(l, m):
    return 50 + (7 * l) // 10 if l <= 2000 else 50


@functools.lru_cache(maxsize=None)
def legp_settled(l, m, x):
    """legp at rising precision until the cancellation no longer shows."""
    if m > l:
        return mpmath.mpf(0)
    return settled(legp, l, m, x, start=start_digits(l, m))


def legp_root_function(l, m):
    """P_l^m as a function of an mpmath value, at the precision its sum needs (for root finding)."""
    def f(t):
        with mp.workdps(start_digits(l, m) + 10):
            return +legp(l, m, t)
    return f


def recurrence_scale(l, m, x, p, at):
    """The magnitudes of the module note (before N) for P_l^m at x (an mpmath value, |x| < 1), p = P_l^m(x)
    and at(d) = P_d^m(x), all with the Condon-Shortley factor: the terms that cancel in the last step, and
    the envelope sqrt(p^2 + ((1 - x^2) p')^2 / D), D = (1 - x^2) l (l + 1) - m^2, of the equation
    ((1 - x^2) p')' + (l (l + 1) - m^2 / (1 - x^2)) p = 0, with (1 - x^2) p' = (l + m) P_{l-1}^m - l x p.
    The envelope is taken only well inside the oscillating region (D at least half its first term)."""
    if l < 1 or abs(x) >= 1:
        return mpmath.mpf(0)
    t1 = at(l - 1) if l - 1 >= m else mpmath.mpf(0)
    s = mpmath.mpf(0)
    if l >= m + 2:
        s = ((2 * l - 1) * abs(x * t1) + (l + m - 1) * abs(at(l - 2))) / (l - m)
    w = (1 - x * x) * l * (l + 1)
    if w >= 2 * m * m:
        s = max(s, mpmath.sqrt(p * p + ((l + m) * t1 - l * x * p) ** 2 / (w - m * m)))
    return s


def legendre_scale(l, m, x, p):
    """The scale of a row of P_l^m(x), x binary64, m >= 0, p = P_l^m(x) (see the module note), or None."""
    X = exact(x)
    s = recurrence_scale(l, m, X, p, lambda d: legp_settled(d, m, x))
    if m > 0 and abs(x) < 1 and X * X <= 0.5:
        s = max(s, abs(p) * m * X * X / (2 * (1 - X * X)))
    return s if s > 2 * abs(p) else None


def x_values(extra=()):
    base = [0.0, 1e-300, 2.0**-30, 1e-5, 0.001, 0.1, 0.25, 0.3, 0.5, 0.7, 0.9, 0.99, 0.999999,
            1 - 2.0**-30, 1 - 2.0**-53, 1.0]
    base += list(extra)
    return sorted(set(base + [-x for x in base if x != 0]))


LEGENDRE_DEGREES = [0, 1, 2, 3, 4, 5, 7, 10, 15, 20, 50, 100, 200, 500, 1000, 10000]


def legendre_rows(ds, l, xs, degree=None):
    """Rows (l, x) of P_l; degree is the degree evaluated (2^32 - 1 - l for l above 2^31 - 1)."""
    d = l if degree is None else degree
    for x in xs:
        v = legp_settled(d, 0, x)
        add(ds, (l, x), v, scale=legendre_scale(d, 0, x, v))


def legendre_dataset():
    ds = Dataset("legendre", ["l:u", "x:d"], NOTE)
    for l in LEGENDRE_DEGREES:
        xs = x_values()
        if l in (5, 10, 50, 1000):
            xs += sign_change_roots(legp_root_function(l, 0), 0.0, 1.0, 4 * l + 10, limit=4)
        legendre_rows(ds, l, xs)
    legendre_rows(ds, 100000, [0.999999, 0.99999999, 1 - 2.0**-53, -1 + 2.0**-53, -1.0])
    # Degrees above 2^31 - 1 arrive as the negative int l - 2^32 and are evaluated at 2^32 - 1 - l.
    for l in [U32 - 1, U32 - 2, U32 - 3, U32 - 1 - 50, U32 - 1 - 1000]:
        legendre_rows(ds, l, [-1.0, -0.7, 0.0, 0.3, 0.999999, 1.0], degree=U32 - 1 - l)
    # |x| > 1 at every degree.
    for l in [0, 1, 2, 5, 1000, U32 - 1, U32 - 3]:
        for x in [math.nextafter(1.0, 2.0), math.nextafter(-1.0, -2.0), 1.5, -2.0, 1e300, INF, -INF]:
            ds.add((l, x), NAN, errno="EDOM")
    # NaN x: NaN, except the constant P_0 = 1.
    for l in [1, 2, 5, 1000, U32 - 2]:
        ds.add((l, NAN), NAN, errno="0")
    for l in [0, U32 - 1]:
        ds.add((l, NAN), 1.0, errno="0")
    return ds


def assoc_rows(ds, l, m, xs, degree=None, order=None):
    """Rows (l, m, x) of the export: P_l^m without the Condon-Shortley factor. degree and order are the
    values evaluated when l or m is above 2^31 - 1."""
    d = l if degree is None else degree
    k = m if order is None else order
    for x in xs:
        if k < 0 and abs(x) < 1 and (1 - exact(x) ** 2) ** (mpmath.mpf(abs(k)) / 2) < TINY:
            # A negative order forms (1 - x^2)^(|m|/2) on its own, and below the range it is 0: no row.
            continue
        if k >= 0:
            p = legp_settled(d, k, x)
            v = (-1) ** k * p
            s = legendre_scale(d, k, x, p)
        else:
            # Order m - 2^32 = -|k|: the routine gives P_l^{-|k|} with the Condon-Shortley factor, and the
            # export multiplies by -1 for odd m (odd |k|). The recurrence runs for P_l^|k|, then the
            # factorial ratio multiplies value and scale alike.
            # P_l^{-k} = (-1)^k (l - k)!/(l + k)! P_l^k, so the export gives (l - k)!/(l + k)! P_l^k.
            ratio = mpmath.factorial(d + k) / mpmath.factorial(d - k)
            p = legp_settled(d, -k, x)
            v = ratio * p
            s = legendre_scale(d, -k, x, p)
            s = s * ratio if s is not None else None
        add(ds, (l, m, x), v, scale=s)


def assoc_legendre_dataset():
    ds = Dataset("assoc_legendre", ["l:u", "m:u", "x:d"], NOTE)
    xs = x_values()
    pairs = set()
    for m in [1, 2, 3, 5, 10, 20, 50]:
        for l in [m, m + 1, m + 2, m + 5, m + 20, 2 * m + 10, 100, 500]:
            if l >= m:
                pairs.add((l, m))
    pairs |= {(1000, 1), (1000, 7), (1000, 100), (150, 150), (0, 0), (5, 0), (40, 0)}
    for l, m in sorted(pairs):
        pts = list(xs)
        if (l, m) in ((10, 3), (50, 5), (100, 20)):
            pts += sign_change_roots(legp_root_function(l, m), 0.0, 1.0, 4 * l + 10, limit=4)
        assoc_rows(ds, l, m, pts)
    # Orders above the degree: 0.
    for l, m in [(0, 1), (2, 3), (10, 11), (10, 1000), (5, 2147483647)]:
        assoc_rows(ds, l, m, [-1.0, -0.3, 0.0, 0.5, 1.0])
    # (2m - 1)!! beyond the range: at x = +-1 still 0; inside, a result beyond the range is infinite.
    for l, m in [(200, 160), (301, 300), (5000, 4000)]:
        for x in [1.0, -1.0]:
            ds.add((l, m, x), mpmath.mpf(0), errno="0")
    assoc_rows(ds, 200, 200, [0.5, -0.9])
    # Close to x = +-1: 1 - x^2 as (1 - |x|)(1 + |x|) for every m >= 1, and power factors below the range
    # on their own (kept with the exponent apart) while the value is a normal number.
    near_one = [1 - 2e-11, 1 - 1e-10, 0.99999999482647139, 1 - 3e-9, 1 - 1e-7, 1 - 1e-6, 1 - 1e-5]
    for l, m in [(11, 8), (2, 1), (20, 3), (50, 15), (100, 2)]:
        assoc_rows(ds, l, m, near_one + [-x for x in near_one[::2]])
    for l, m, x in [(150, 150, 0.999999), (100, 50, 1 - 1e-12), (60, 50, -(1 - 1e-12)), (80, 80, 1 - 1e-10),
                    (300, 200, 0.9999999), (151, 151, 0.9999999), (200, 120, -0.99999), (90, 60, 1 - 1e-15)]:
        assoc_rows(ds, l, m, [x])
    # Negative orders m - 2^32 = -k through the gamma quotient: k <= l.
    for k in [1, 2, 3, 5, 10]:
        for l in sorted({k, k + 1, k + 5, 20, 50}):
            assoc_rows(ds, l, U32 - k, [-0.999999, -0.7, -0.1, 0.0, 0.25, 0.5, 0.9, 1.0], order=-k)
    # k > l: the gamma quotient's first argument l - k + 1 is not positive. The order -2^31 (m = 2^31)
    # takes the same rule.
    for l, m in [(0, U32 - 1), (3, U32 - 4), (10, U32 - 20), (0, 2**31), (5, 2**31), (2147483647, 2**31),
                 (U32 - 1, U32 - 1)]:
        for x in [-0.5, 0.0, 0.75, 1.0]:
            ds.add((l, m, x), NAN, errno="EDOM")
    # Degrees above 2^31 - 1: degree 2^32 - 1 - l.
    for l, m in [(U32 - 6, 2), (U32 - 6, 5), (U32 - 1, 0), (U32 - 2, 1), (U32 - 11, 3)]:
        assoc_rows(ds, l, m, [-0.5, 0.0, 0.3, 0.99], degree=U32 - 1 - l)
    # |x| > 1 for every degree and order, m > l and negative orders included.
    for l, m in [(0, 0), (2, 1), (2, 3), (5, U32 - 1), (5, U32 - 6), (U32 - 6, 2), (100, 100), (0, 2**31)]:
        for x in [math.nextafter(1.0, 2.0), math.nextafter(-1.0, -2.0), -1.0000001, 1.5, INF, -INF]:
            ds.add((l, m, x), NAN, errno="EDOM")
    # NaN x: NaN, except the constants P_0^0 = 1 and P_l^m = 0 for m > l.
    for l, m in [(2, 1), (5, 5), (10, 3), (5, U32 - 1)]:
        ds.add((l, m, NAN), NAN, errno="0")
    ds.add((0, 0, NAN), 1.0, errno="0")
    ds.add((2, 3, NAN), 0.0, errno="0")
    return ds


# ---- spherical harmonic -------------------------------------------------------------------------------


def sph_value(l, m, theta):
    """The export's value for 0 <= m <= l: N P_l^m(cos theta) without the Condon-Shortley factor, the
    power factor being sin^m(theta) with its sign; and its scale (see the module note)."""
    t = exact(theta)
    with mp.workdps(mp.dps + 20):
        x = mpmath.cos(t)
        sgn = 1 if mpmath.sin(t) >= 0 else -1
    norm = mpmath.sqrt((2 * l + 1) / (4 * mpmath.pi) * mpmath.factorial(l - m) / mpmath.factorial(l + m))
    at = functools.lru_cache(maxsize=None)(
        lambda d: settled(legp_cos, d, m, theta, start=start_digits(d, m)) if d >= m else mpmath.mpf(0))
    p = at(l)
    v = norm * (-1) ** m * sgn**m * p
    s = norm * recurrence_scale(l, m, x, p, at)
    if l >= 1 and abs(x) < 1:
        # x g'(x) (1 - x^2)^(m/2) = x ((l - m) x P_l^m - (l + m) P_{l-1}^m) / (x^2 - 1), from
        # (x^2 - 1) dP_l^m/dx = l x P_l^m - (l + m) P_{l-1}^m.
        s = max(s, norm * abs(x * ((l - m) * x * p - (l + m) * at(l - 1)) / (x * x - 1)))
    return v, (s if s > 2 * abs(v) else None)


THETAS = [1e-300, 1e-8, 0.001, 0.1, 0.5, 1.0, math.pi / 2, 2.0, 3.0, math.pi - 0.001, math.pi - 1e-8,
          math.pi, math.pi + 1e-8, 3.5, 4.5, 3 * math.pi / 2, 5.5, 2 * math.pi - 0.001, 7.0, 10.0, 100.0,
          -0.5, -2.0, -4.0, 0.0,
          # Where the reduction modulo 2 pi decides the sign for odd m: within 1e-5 of -pi and 2 pi, 1e6.
          -math.pi + 1e-6, -math.pi - 1e-6, 2 * math.pi - 1e-6, 2 * math.pi + 1e-6, 1e6]


def sph_rows(ds, l, m, thetas, degree=None, order=None):
    d = l if degree is None else degree
    k = m if order is None else order
    for theta in thetas:
        if k > d:
            v, s = mpmath.mpf(0), None
        else:
            v, s = sph_value(d, k, theta)
        if order is not None:
            # Order m - 2^32 = -k: Y_l^{-k} = (-1)^k conj(Y_l^k) with the Condon-Shortley factor, which the
            # export's sign step for odd m takes off again: (-1)^k times the value of order k.
            v = (-1) ** k * v
        add(ds, (l, m, theta), v, scale=s)


def sph_legendre_dataset():
    ds = Dataset("sph_legendre", ["l:u", "m:u", "theta:d"], NOTE)
    pairs = [(0, 0), (1, 0), (1, 1), (2, 0), (2, 1), (2, 2), (3, 1), (3, 2), (3, 3), (5, 0), (5, 3), (5, 4),
             (10, 1), (10, 5), (10, 10), (20, 7), (20, 20), (50, 0), (50, 25), (50, 49), (85, 85), (200, 3),
             (1000, 2)]
    for l, m in pairs:
        sph_rows(ds, l, m, THETAS)
    # Large orders, where the factorial ratio and the Legendre function (or |sin theta|^m) leave the range
    # on their own while the harmonic is of order 1, or subnormal.
    for l, m, thetas in [(200, 100, [1.0, 2.5, -0.3]), (200, 150, [1.5, 0.7]), (1000, 1000, [0.5, 1.5]),
                         (100, 90, [0.3, 3.0]), (86, 86, [1.0, 4.0]), (300, 87, [1.0, 2.0]),
                         (500, 250, [1.2]), (200, 150, [0.01]), (151, 151, [1.5707963267948966]),
                         (461, 150, [1.0, 2.6, 3.0, 3.14159, 1e-07]), (150, 150, [1.5, 2.0]), (400, 150, [0.6])]:
        sph_rows(ds, l, m, thetas)
    # l = m up to 1e5, where |sin theta|^m alone is below the range and is formed in chunks: the closed
    # form Y_m^m = sqrt((2m + 1)/(4 pi) / (2m)!) (2m - 1)!! sin^m(theta).
    for m, sin_theta in [(70000, 0.99), (100000, 0.993)]:
        theta = math.asin(sin_theta)
        with mp.workdps(60):
            t = exact(theta)
            v = mpmath.sqrt((2 * m + 1) / (4 * mpmath.pi) / mpmath.factorial(2 * m)) * mpmath.fac2(2 * m - 1)
            v *= mpmath.sin(t) ** m
        add(ds, (m, m, theta), v)
    # Orders above the degree: 0 for every finite theta.
    for l, m in [(0, 1), (2, 3), (10, 1000), (3, 2**31 - 1)]:
        sph_rows(ds, l, m, [0.5, 2.0, 4.0, -1.0])
    # Negative orders m - 2^32 = -k; m = 2^31 (the order -2^31) is above every degree: 0.
    for l, k in [(1, 1), (3, 1), (5, 2), (7, 3), (10, 4)]:
        sph_rows(ds, l, U32 - k, [0.5, 2.0, 4.0, 5.5, -1.0], order=k)
    for l in [0, 5, 2147483647]:
        sph_rows(ds, l, 2**31, [0.5, 4.0])
    # Degrees above 2^31 - 1 are evaluated at 2^32 - 1 - l, the normalisation included.
    for l, m in [(U32 - 1, 0), (U32 - 6, 2), (U32 - 6, 3), (U32 - 2, 1), (U32 - 2, 2)]:
        sph_rows(ds, l, m, [0.5, 2.0, 4.0, 5.5], degree=U32 - 1 - l)
    # NaN theta: NaN at every degree and order (also l = m = 0 and m > l); an infinite theta: EDOM.
    for l, m in [(0, 0), (1, 0), (3, 1), (4, 2), (2, 3), (U32 - 1, 0), (5, U32 - 1)]:
        ds.add((l, m, NAN), NAN, errno="0")
        ds.add((l, m, INF), NAN, errno="EDOM")
        ds.add((l, m, -INF), NAN, errno="EDOM")
    return ds


def datasets():
    yield beta_dataset()
    yield beta_large_dataset()
    yield legendre_dataset()
    yield assoc_legendre_dataset()
    yield sph_legendre_dataset()
