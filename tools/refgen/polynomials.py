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


def datasets():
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
