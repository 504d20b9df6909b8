"""J and Y of real order below x, beyond Hankel's window at the order: the forward start against Steed's
method.

For x > 8 and x > 1.01 v the engine takes J and Y at u and u + 1 (|u| <= 1/2) from Hankel's expansion
(x < 1000, where it converges at both orders) or from the large-argument forms (x >= 1000) and recurs
forward to v; at or below 1.01 v, and where Hankel's expansion at u or u + 1 does not converge, Steed's
method stays. Points: the double t = 1.01 v itself and the next double above it for orders from 20 to
2e5 (both sides of the switch); orders a little below x (0.985 v and 0.995 v), where the forward
recurrence nears its turning point and measured worse than Steed, and orders well below x (x = 1.05 v to
3 v), where Steed's first fraction of about x steps measured up to thousands of ulps off; x just above 8
(u = -1/2, whose Hankel series ends at once, and u = 0.3, whose series does not converge there) and about
x = 20, where the series at u first converges for every u; both sides of x = 1000 (Hankel's start below,
the large-argument forms from 1000 on) and of x = 1.5 v beyond 1e4 (the large-argument start on both
sides); negative orders, which need J and Y at |v|. Y alone starts from the large-argument forms beyond
x = 304 whatever the order, so its rows stay at or below 304 apart from the negative orders.

Values from mpmath up to x = 2e4 (as in bessel.py), from the uniform expansion of bessel_huge_order.py
for orders from 1e4 beyond (its truncation is below v^-8 relative); errors in ulps of the local envelope
sqrt(J^2 + Y^2) next to zeros, as there.
"""

import math

import bessel
import bessel_huge_order
from common import Dataset

RATIO = 1.01


def switch_pair(v):
    t = RATIO * v
    return [(v, t), (v, math.nextafter(t, math.inf))]


def j_points():
    pts = []
    for v in (20.3, 150.7, 700.2, 2400.6, 9000.3, 40000.25, 200000.5):
        pts += switch_pair(v)
    for v in (150.7, 2400.6, 6200.3, 9000.3):
        pts += [(v, 0.985 * v), (v, 0.995 * v)]
    # Well below x, where Steed's rounding shows.
    pts += [(502.14, 916.64), (1038.57, 6307.24), (417.58, 874.22), (3490.94, 7674.41), (4022.15, 4187.69),
            (8093.12, 11703.49), (6870.62, 7002.96), (15182.42, 21357.51), (209243.89, 299311.11)]
    for v in (60.3, 900.6, 5000.7):
        pts += [(v, f * v) for f in (1.05, 1.2, 1.5, 3.0)]
    # x just above 8 and about 20.
    pts += [(4.5, 8.0), (4.5, math.nextafter(8.0, 9)), (3.3, 8.5), (5.3, 8.5), (10.3, 19.5), (10.3, 20.5),
            (12.7, 21.0)]
    # Hankel's start below x = 1000, the large-argument forms from 1000 on.
    pts += [(700.3, math.nextafter(1000.0, 0)), (700.3, 1000.0), (980.6, 999.5), (980.6, 1000.5)]
    # x = 1.5 v beyond 1e4, the large-argument start on both sides.
    pts += [(20000.3, 29999.9), (20000.3, 30001.0)]
    # Negative orders.
    pts += [(-1664.81, 9518.72), (-502.14, 916.64), (-150.7, 200.0)] + [(-v, x) for v, x in switch_pair(20.3)]
    return pts


def y_points():
    pts = []
    for v in (20.3, 150.7, 250.2):
        pts += switch_pair(v)
    for v in (150.7, 280.3):
        pts += [(v, 0.985 * v), (v, 0.995 * v)]
    pts += [(107.73, 246.72), (110.29, 270.84), (196.53, 290.28), (40.3, 60.0), (200.3, 250.0)]
    pts += [(4.5, 8.0), (4.5, math.nextafter(8.0, 9)), (3.3, 8.5), (10.3, 19.5), (10.3, 20.5)]
    # Y alone beyond 304 starts from the large-argument forms already.
    pts += [(200.3, 304.0), (200.3, math.nextafter(304.0, 305))]
    pts += [(-1616.96, 9809.04), (-2817.04, 3016.37), (-150.7, 200.0), (-250.2, 0.985 * 250.2)]
    return pts


def add(ds, v, x, kind):
    if abs(v) >= 1e4:
        j, y, sj, sy = bessel_huge_order._cyl(v, x)
        bessel_huge_order._add(ds, (v, x), j if kind == "j" else y, sj if kind == "j" else sy)
    else:
        bessel.add_cyl(ds, v, x, kind)


def jy_datasets(name, note, j_pts, y_pts, y_title="Y_v(x)."):
    """The pair of datasets name_j and name_y of J_v(x) at j_pts and Y_v(x) at y_pts, valued by add."""
    dj = Dataset(name + "_j", ["v:d", "x:d"], note + "\nJ_v(x).")
    for v, x in j_pts:
        add(dj, v, x, "j")
    yield dj
    dy = Dataset(name + "_y", ["v:d", "x:d"], note + "\n" + y_title)
    for v, x in y_pts:
        add(dy, v, x, "y")
    yield dy


def datasets():
    yield from jy_datasets("bessel_steed_band", __doc__, j_points(), y_points())
