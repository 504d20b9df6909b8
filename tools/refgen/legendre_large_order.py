"""Associated Legendre functions of orders above 150, where (2m - 1)!! alone exceeds the double range.

Values of the export (no Condon-Shortley factor): P_m^m(x) = (2m - 1)!! (1 - x^2)^(m/2), then the upward
recurrence in the degree, evaluated at rising precision until stable (mpmath's legenp does not converge
for these orders). Values beyond the range are inf with ERANGE. The scale is that of the legendre module.
"""

import mpmath
from mpmath import mp

from common import Dataset, exact, settled
from legendre import legendre_scale


def assoc_legendre(l, m, x):
    p0 = mpmath.fac2(2 * m - 1) * (1 - x * x) ** (mpmath.mpf(m) / 2)
    if l == m:
        return p0
    p1 = (2 * m + 1) * x * p0
    for n in range(m + 1, l):
        p0, p1 = p1, ((2 * n + 1) * x * p1 - (n + m) * p0) / (n + 1 - m)
    return p1


def datasets():
    ds = Dataset("assoc_legendre_large_order", ["l:u", "m:u", "x:d"], __doc__.split("\n\n")[1])
    points = [(151, 151, 0.999), (151, 151, 0.99), (160, 151, 0.999), (160, 151, 0.9999), (200, 200, 0.99),
              (200, 200, -0.995), (250, 200, 0.99), (300, 200, 0.999), (1000, 151, 0.9999),
              (320, 300, 0.99), (175, 170, -0.9995), (160, 151, 0.5), (151, 151, 0.1)]
    for l, m, x in points:
        v = settled(assoc_legendre, l, m, exact(x))
        # The scale takes the value with the Condon-Shortley factor, which the export leaves out.
        s = legendre_scale(l, m, x, (-1) ** m * v) if abs(v) < 1e308 else None
        ds.add((l, m, x), v, scale=s)
    yield ds
