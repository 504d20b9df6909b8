"""Rows at the switches of the associated Legendre functions of high order and of Beta, the families whose
own generators (legendre.py, legendre_large_order.py) stop below them.

assoc_legendre_high_order: orders 1000 to 5000, where the power (1 - x^2)^(m/2) lies far below the range
and is formed in chunks beside the product of the odd factors, with x so close to 1 that the value is a
normal number (P_4281^3064(0.99999998) ~ 1.1e-154) or beyond the range on either side (inf with ERANGE,
0 with ERANGE); values from the upward recurrence of legendre_large_order, relative error.
beta_epsilon: a + b rounding to the larger argument with the smaller one exactly epsilon, where Gamma of
the smaller one alone is no longer the value (B(1e300, 2^-52) = Gamma(2^-52) 1e300^(-2^-52), 690 units below
Gamma(2^-52)); relative error.

riemann_zeta_switches: s between -260.2 and -260.08, where zeta(s) is finite up to about -1.8e308 and the
logarithm of its magnitude, compared with that of the largest double plus a margin, decides whether
the product is formed at all: finite values just inside the range and infinite ones just beyond it (1 - s
exact in binary64); relative error.
"""

import math

import mpmath
from mpmath import mp

from common import Dataset, exact, settled
from legendre import beta_ref, beta_rows
from legendre_large_order import assoc_legendre

NOTE = __doc__.split("\n\n")[1]
EPS = 2.0**-52


def x_for(m, log10_value):
    """The double x in (0, 1) at which P_m^m(x) = (2m - 1)!! (1 - x^2)^(m/2) is about 10^log10_value."""
    with mp.workdps(40):
        y = mpmath.exp(2 * (log10_value * mpmath.log(10) - mpmath.log(mpmath.fac2(2 * m - 1))) / m)
        return float(mpmath.sqrt(1 - y))


def high_order_rows():
    ds = Dataset("assoc_legendre_high_order", ["l:u", "m:u", "x:d"], NOTE)
    points = [(4281, 3064, 0.99999998), (3064, 3064, 0.99999998), (3065, 3064, 0.99999998)]
    for m in (1000, 2000, 3064, 5000):
        for target in (-300, -150, 0, 150, 300):
            x = x_for(m, target)
            points += [(m, m, x), (m + 1, m, -x), (m + 200, m, x)]
    for l, m, x in points:
        ds.add((l, m, x), settled(assoc_legendre, l, m, exact(x)))
    # Beyond the range on both sides: the power alone (x far from 1) and the odd factors alone (x near 1).
    for l, m, x in [(2000, 2000, 0.5), (2000, 2000, 1 - 2.0**-40), (3064, 3064, -0.9)]:
        ds.add((l, m, x), settled(assoc_legendre, l, m, exact(x)))
    return ds


def beta_switch_rows():
    ds = Dataset("beta_epsilon", ["a:d", "b:d"], NOTE)
    beta_rows(ds, [(1e300, EPS), (4.0, EPS), (1e17, EPS), (2.0, EPS)])
    return ds


def zeta_switch_rows():
    ds = Dataset("riemann_zeta_switches", ["s:d"], __doc__.split("\n\n")[2])
    for s in (-260.2, -260.17, -260.1665, -260.166, -260.15, -260.12, -260.1, -260.09, -260.088, -260.08):
        assert mpmath.mpf(1) - exact(s) == exact(1.0 - s)
        ds.add((s,), settled(mpmath.zeta, exact(s)))
    return ds


def datasets():
    yield high_order_rows()
    yield beta_switch_rows()
    yield zeta_switch_rows()
