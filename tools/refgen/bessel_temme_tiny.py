"""Bessel functions of small order at tiny x, where Temme's series carries sigma = -u log(x/2) of up to
372 in size: K, I, Y of orders within 1/2 of 0 and of 1 (the series at u and u + 1, one recurrence step
beyond), J and Y of negative orders through the reflection, for x from 1e-10 down to the smallest
subnormal; and x on both sides of |sigma| = 2, below which cosh and sinh are taken of sigma itself.

Values as in the modules bessel_ik (K by quadrature, I from besseli; relative error) and bessel (J, Y
from besselj, bessely; for negative orders in ulps of the reflection's terms where they cancel).
"""

import math

import mpmath

from bessel import add_cyl
from bessel_ik import value
from common import Dataset

NOTE = __doc__

XS = [1e-10, 3.7e-17, 1e-30, 2.5e-64, 1e-100, 6.1e-150, 1e-200, 4.4e-250, 6.745674466092228e-277, 1e-300,
      2.2250738585072014e-308, 1.82000233698695e-310, 3.3e-315, 1e-320, 7 * 2.0**-1074, 5e-324]
US = [0.5, 0.4999, 0.45, 0.3, 0.1, 0.01, -0.02, -0.1, -0.3, -0.4528823652959273, -0.49, -0.5]


def sigma_border(u):
    """The doubles x on each side of |sigma| = |u log(x/2)| = 2, as the series rounds sigma."""
    x = 2 * math.exp(-2 / abs(u))
    big = lambda t: abs(-(u * math.log(t / 2))) >= 2
    while big(x):
        x = math.nextafter(x, math.inf)
    while not big(x):
        x = math.nextafter(x, 0.0)
    return [x, math.nextafter(x, math.inf)]


def points(orders):
    pts = [(v, x) for v in orders for x in XS]
    for u in (0.5, 0.25, -0.5, -0.3):
        pts += [(v, x) for v in (u, u + 1) for x in sigma_border(u) + [2 * math.exp(-1 / abs(u)),
                                                                     2 * math.exp(-4 / abs(u))]]
    return pts


def ik_set(kind):
    ds = Dataset(f"cyl_bessel_{kind}_tiny_x", ["nu:d", "x:d"], NOTE)
    orders = US + [1 + u for u in US] + ([-0.7, -1.3] if kind == "i" else [])
    for v, x in points(orders):
        ds.add((v, x), value((kind, v, x)))
    return ds


def jy_set(kind):
    name = "cyl_neumann_tiny_x" if kind == "y" else "cyl_bessel_j_tiny_x"
    ds = Dataset(name, ["nu:d", "x:d"], NOTE)
    # Y: orders above 0 (Y_u itself for u < 1/2, Y_{u+1} above) and negative ones through the reflection;
    # J: the negative orders, whose reflection brings in Y.
    orders = [u for u in US if u > 0] + [1 + u for u in US] if kind == "y" else []
    orders += [-0.45, -0.3, -0.1, -0.01, -0.55, -0.7, -1.3]
    for v, x in points(orders):
        add_cyl(ds, v, x, kind)
    return ds


def datasets():
    yield ik_set("k")
    yield ik_set("i")
    yield jy_set("y")
    yield jy_set("j")
