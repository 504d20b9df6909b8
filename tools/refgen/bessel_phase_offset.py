"""J and Y by the large-argument forms at the order itself where the phase offset is large.

J alone takes the amplitude-phase forms at v beyond max(1e6, 1000 v) (below 33 v^2), and integral Y
beyond 100 |v|: there the x-dependent part of the phase, about v^2/(2x), reaches v/2000 and v/200
radians, and its rounding relative to itself would put the value off by that many rounding units of the
envelope (about 1e3 ulps for J at v ~ 1e7, 1e4 for Y). Points: orders from 3e4 to 1e7 at x from 100 v
(integral Y) or 1000 v (J) up to about 1e4 v, a negative order (whose reflection takes J at |v| in this
region), and rows with a small offset on either side of it (x near 33 v^2 for J at moderate orders).

Values from mpmath up to order 1e4 (as in bessel.py), from the uniform expansion of bessel_huge_order.py
beyond (its truncation is below v^-8 relative); errors in ulps of the local envelope sqrt(J^2 + Y^2).
"""

from bessel_steed_band import jy_datasets

J_POINTS = [(7436162.032274828, 7584248224.328415), (9729921.6, 2.783e10), (1178535.790046231, 4723113348.542254),
            (3000000.25, 4.2e9), (31250.75, 5.0e7), (-44523.030645183426, 90706642.31503314),
            (9999999.5, 1.0e10), (2000.5, 1.3e8)]
Y_POINTS = [(2000000.0, 6.0e8), (7436162.0, 2.5e9), (31250.0, 9.0e6), (500000.0, 1.7e8), (-2000000.0, 6.0e8)]


def datasets():
    yield from jy_datasets("bessel_phase_offset", __doc__, J_POINTS, Y_POINTS, "Y_n(x) of integral order.")
