"""Laguerre, associated Laguerre and Hermite polynomials.

Points: degrees from 0 to 10000 and, for the associated form, orders up to 4294967295 (where the
coefficients 2c + m + 1 exceed 32 bits); x across both signs from subnormal to 1e300, including values
whose result overflows (the recurrence must come back infinite, not NaN) and the binary64 neighbours of
roots.

Scale: the library evaluates these polynomials by their forward recurrences, whose rounding errors are
proportional to the largest term the recurrence passes through, max over c <= n of |p_c(x)|. Where that
term exceeds 2 |f(x)| (close to a root, or where the terms cancel), the error is measured in ulps of it;
everywhere else the error is relative.
"""

import math

import mpmath

from common import Dataset, exact, settled, sign_change_roots

NOTE = __doc__.split("Scale:")[1].strip()


# The explicit finite sums, evaluated by settled() at rising precision until the cancellation between
# their terms no longer shows (mpmath's own hypergeometric evaluation cannot certify exact zeros).
def lag(n, m, x):
    """L_n^m(x) = sum_k (-1)^k C(n + m, n - k) x^k / k!"""
    total, term = mpmath.mpf(0), mpmath.binomial(n + m, n)
    for k in range(n + 1):
        total += term
        term = -term * x * (n - k) / ((k + 1) * (m + k + 1))
    return total


def herm(n, x):
    """H_n(x) = n! sum_k (-1)^k (2x)^(n-2k) / (k! (n-2k)!)"""
    total, term = mpmath.mpf(0), (2 * x) ** n
    for k in range(n // 2 + 1):
        total += term
        if x == 0:
            term = mpmath.mpf(0)
            total = mpmath.mpf(0) if n % 2 else (-1) ** (n // 2) * mpmath.factorial(n) / mpmath.factorial(n // 2)
            break
        term = -term * (n - 2 * k) * (n - 2 * k - 1) / ((k + 1) * (2 * x) ** 2)
    return total


def largest_term(step, p0, p1, n, value):
    """max |p_c| over the recurrence p_{c+1} = step(c, p_{c-1}, p_c), run at 60 digits (a few correct
    digits are all a scale needs); None when it does not exceed 2 |value|."""
    with mpmath.workdps(60):
        big = max(abs(p0), abs(p1))
        for c in range(1, n):
            p0, p1 = p1, step(c, p0, p1)
            big = max(big, abs(p1))
    return big if big > 2 * abs(value) else None


X_COMMON = [0.0, 1e-300, 1e-10, 0.001, 0.1, 0.5, 1.0, 2.0, 3.75, 7.5, 10.0, 25.0, 50.0, 100.0, 512.5, 1e3,
            1e5, 1e10, 1e50, 1e100, 1e200, 1e300]
X_LAGUERRE = X_COMMON + [-x for x in X_COMMON if x > 0 and x < 1e300]
DEGREES = [1, 2, 3, 4, 5, 7, 10, 15, 20, 30, 50, 75, 100, 200, 500, 1000]


def laguerre_rows(ds, m_values, with_m):
    for m in m_values:
        for n in [0] + DEGREES:
            xs = list(X_LAGUERRE)
            if n in (5, 10, 30, 100):
                f = lambda t, n=n, m=m: lag(n, m, t)
                xs += sign_change_roots(f, 0.0, 4.0 * n + 2 * m + 10, 40 * n)
            for x in xs:
                v = settled(lag, n, m, exact(x))
                X = exact(x)
                s = largest_term(lambda c, p0, p1: ((2 * c + m + 1 - X) * p1 - (c + m) * p0) / (c + 1),
                                 mpmath.mpf(1), m + 1 - X, n, v)
                ds.add((n, m, x) if with_m else (n, x), v, scale=s)


def hermite_rows(ds):
    xs = [0.0, 1e-310, 1e-300, 1e-10, 0.001, 0.1, 0.5, 1.0, 1.5, 2.0, 3.75, 7.5, 10.0, 30.0, 100.0, 1e3,
          1e10, 1e50, 1e100, 1e120, 1e154, 1e200, 1e300, 1.7e308]
    xs += [-x for x in xs if x > 0]
    for n in [0] + DEGREES + [2000]:
        pts = list(xs)
        if n in (5, 10, 30, 100):
            lim = 2.0 * (2 * n + 1) ** 0.5
            pts += sign_change_roots(lambda t, n=n: herm(n, t), 0.0, lim, 40 * n)
        for x in pts:
            v = settled(herm, n, exact(x))
            t = 2 * exact(x)
            s = largest_term(lambda c, p0, p1: t * p1 - 2 * c * p0, mpmath.mpf(1), t, n, v)
            ds.add((n, x), v, scale=s)


SMALL_X_NOTE = """Laguerre polynomials at |x| below 100 and degrees up to 5000, on both sides of the switch between
the three-term recurrence and the difference form (degree 16, |x| = 100), and the binary64 neighbours of 100.

Scale: the local envelope where L_n^m oscillates, from the oscillator form u = e^(-x/2) x^((m+1)/2) L_n^m,
u'' + Q u = 0 with Q = (2n + m + 1)/(2x) + (1 - m^2)/(4x^2) - 1/4: the amplitude sqrt(u^2 + u'^2/Q) / (e^(-x/2)
x^((m+1)/2)), capped by the largest term of the recurrence (the amplitude has no meaning at a turning point,
where Q vanishes). The error is measured in ulps of max(|L_n^m(x)|, envelope); where Q <= 0 and for x <= 0
it is relative."""


def envelope(n, m, x, value):
    """The local envelope of L_n^m at x (see SMALL_X_NOTE), or None where the error is relative."""
    X = exact(x)
    if x <= 0 or n == 0:
        return None
    with mpmath.workdps(40):
        Q = mpmath.mpf(2 * n + m + 1) / (2 * X) + mpmath.mpf(1 - m * m) / (4 * X * X) - mpmath.mpf(1) / 4
    if Q <= 0:
        return None
    prev = settled(lag, n - 1, m, X)
    with mpmath.workdps(40):
        slope = (n * value - (n + m) * prev) / X  # d/dx L_n^m = (n L_n^m - (n + m) L_{n-1}^m) / x
        du = value * (mpmath.mpf(m + 1) / (2 * X) - mpmath.mpf(1) / 2) + slope
        amplitude = mpmath.sqrt(value * value + du * du / Q)
    big = largest_term(lambda c, p0, p1: ((2 * c + m + 1 - X) * p1 - (c + m) * p0) / (c + 1),
                       mpmath.mpf(1), m + 1 - X, n, 0)
    amplitude = min(amplitude, big)
    return amplitude if amplitude > abs(value) else None


SMALL_X = [5e-324, 1e-300, 1e-17, 1e-12, 1e-10, 3.1e-9, 8.774316041254653e-07, 1e-6, 0.00034300284834747996,
           0.001, 0.01, 0.1, 0.5, 1.0, 3.0, 10.0, 37.5, 99.5, math.nextafter(100.0, 0.0), 100.0,
           math.nextafter(100.0, math.inf)]
SMALL_X_DEGREES = [2, 8, 15, 16, 17, 20, 30, 64, 100, 256, 500, 1000, 2267, 2912, 4000, 5000]


def small_x_rows(ds, m_values, degrees, xs, with_m):
    for m in m_values:
        for n in degrees:
            for x in xs + [-t for t in xs]:
                v = settled(lag, n, m, exact(x))
                ds.add((n, m, x) if with_m else (n, x), v, scale=envelope(n, m, x, v))


def datasets():
    ds = Dataset("laguerre_small_x", ["n:u", "x:d"], SMALL_X_NOTE)
    small_x_rows(ds, [0], SMALL_X_DEGREES, SMALL_X, False)
    ds.add((1000, -0.001), settled(lag, 1000, 0, exact(-0.001)))
    # Just above the degree switch, where the three-term recurrence loses 45 to 85 ulps.
    for n, x in [(16, 0.06434578944570035), (17, 0.008218122814027722), (16, -4.753808759098971e-10)]:
        v = settled(lag, n, 0, exact(x))
        ds.add((n, x), v, scale=envelope(n, 0, x, v))
    yield ds

    ds = Dataset("assoc_laguerre_small_x", ["n:u", "m:u", "x:d"], SMALL_X_NOTE)
    xs = [1e-300, 1e-12, 1e-10, 8.774316041254653e-07, 0.001, 0.3, 2.0, 30.0, math.nextafter(100.0, 0.0), 100.0]
    small_x_rows(ds, [1, 2, 5, 40, 1000], [15, 16, 100, 1000, 2912, 5000], xs, True)
    v = settled(lag, 2912, 0, exact(8.774316041254653e-07))
    ds.add((2912, 0, 8.774316041254653e-07), v, scale=envelope(2912, 0, 8.774316041254653e-07, v))
    # Near and beyond the top of the range: large orders (C(n + m, n) overflows, or nearly) and negative x
    # (L_n grows like e^(2 sqrt(n |x|))), where intermediates of the difference form overflow before the result.
    for n, m, x in [(200, 100000, 0.5), (100, 1000000, 1e-3), (300, 1000, 0.0154), (304, 1000, 0.01542861276620823),
                    (2616, 0, -51.95854973687999), (3002, 0, -48.425233840801404), (5000, 0, -99.0),
                    (60, 4294967295, 1.0)]:
        v = settled(lag, n, m, exact(x))
        ds.add((n, m, x), v, scale=envelope(n, m, x, v) if abs(v) < 1e308 else None)
    # Just above the degree switch, where the three-term recurrence loses 50 to 100 ulps; orders comparable
    # to the degree at x from 40 to 100, where the difference form was found at its worst.
    for n, m, x in [(16, 40, 16.31813167128924), (16, 1, 0.08893314397756961), (17, 2, 0.05032219583853088),
                    (154, 185, 40.00000000001909), (701, 406, 86.99606311747222), (83, 219, 92.27879331160412),
                    (1722, 346, 96.07313779267865)]:
        v = settled(lag, n, m, exact(x))
        ds.add((n, m, x), v, scale=envelope(n, m, x, v))
    yield ds

    ds = Dataset("laguerre", ["n:u", "x:d"], NOTE)
    laguerre_rows(ds, [0], False)
    for x in [0.5, 20.0, 5000.0]:
        ds.add((10000, x), settled(lag, 10000, 0, exact(x)))
    yield ds

    ds = Dataset("assoc_laguerre", ["n:u", "m:u", "x:d"], NOTE)
    laguerre_rows(ds, [0, 1, 5, 40], True)
    for m in [1000, 100000, 2147483648, 4294967295]:
        for n in [1, 2, 3, 10, 50]:
            for x in [0.5, 1e3, 3e9, -7.25, 1e12]:
                ds.add((n, m, x), settled(lag, n, m, exact(x)))
    yield ds

    ds = Dataset("hermite", ["n:u", "x:d"], NOTE)
    hermite_rows(ds)
    yield ds
