"""J and Y of orders below x from x = 1000 on: the forward recurrence from u, u + 1 with its rounding
carried along.

From x = 1000 on, for orders below x, the engine's forward recurrences (from the large-argument forms at
u and u + 1 for real orders, from Y0 and Y1 or the large-argument forms at 0 and 1 for integral Y) keep
each term as a sum hi + lo, lo the exact error of every hi step run through the same recurrence. The
plain recurrence's roundings add up like a random walk over its n steps: these points are where they
added up most in sweeps of random draws (up to 200 ulps of the envelope, at orders from 2e3 to 2.8e4),
for x/v in [1.5, 5] (where both kinds stayed below 64 until about x = 6000), in [1.1, 1.5) and in
(1.01, 1.1); integral Y on both sides of x = 5 |v| (Y0 and Y1 below, the large-argument forms at 0 and 1
above); negative orders; both sides of x = 1000 (the plain recurrence below); Y alone on both sides of
x = v, the plain recurrence at orders above x.

Values from mpmath up to order 1e4 (as in bessel.py), from the uniform expansion of bessel_huge_order.py
beyond; errors in ulps of the local envelope sqrt(J^2 + Y^2), as there.
"""

import math

from bessel_steed_band import jy_datasets

# (v, x) where the plain recurrence lost most, J first, then Y.
J_WORST = [(4969.5665766218035, 7694.8693561367509), (9967.5687283470288, 11744.105503925612), (4683.7526083075691, 8555.7690221806261),
           (4222.503709376153, 6596.9338479045755), (5760.81, 9002.87),
           (7743.5526683288317, 8636.704425154041), (8988.3076172555429, 10158.212543713675),
           (6806.3877958621943, 7601.3643898747578), (9194.1542346396236, 9288.5287014003206),
           (9666.3415237002555, 10074.572907652471), (4706.6249051410432, 4828.9254479066285),
           (18522.831773826339, 19521.517425102218), (15975.684469151731, 16431.81420256797),
           (3218.0, 5161.0622208461846), (4446.0, 7400.9859804058906)]
Y_WORST = [(6339.3664848029484, 9700.23418543771), (4685.0634715723236, 7079.9388288375476),
           (9470.6838822300651, 9978.6418365400114), (7925.1841288898222, 8927.213984748083), (4540.0837117372812, 8136.1104084831013),
           (6635.9533330486884, 9993.1880201420627), (5760.81, 9002.87),
           (5177.1747576380167, 5932.2416967875324), (9756.3633670002764, 10829.613961254436),
           (5469.3561993209532, 6121.4468009575885), (9468.036236403681, 9834.849327452599),
           (7949.4704981115437, 8638.2232977857802), (9201.0378336986105, 9731.1541514404562),
           (16673.916353333756, 19713.757763232905), (12423.550747578778, 16430.626176867278),
           (4872.0, 7695.0993956731982), (3907.0, 7026.0969971899431), (3567.0, 5474.878267146586)]


def j_points():
    pts = list(J_WORST)
    pts += [(-4969.5665766218035, 7694.8693561367509), (-9194.1542346396236, 9288.5287014003206)]
    pts += [(650.3, math.nextafter(1000.0, 0)), (650.3, 1000.0), (985.4, 999.9), (985.4, 1000.1)]
    return pts


def y_points():
    pts = list(Y_WORST)
    pts += [(-6339.3664848029484, 9700.23418543771), (-5177.1747576380167, 5932.2416967875324)]
    pts += [(650.3, math.nextafter(1000.0, 0)), (650.3, 1000.0)]
    # Integral orders on both sides of x = 5 |v| and of x = 1000.
    pts += [(1000.0, 5000.0), (1000.0, math.nextafter(5000.0, math.inf)), (190.0, 999.0), (190.0, 1000.0),
            (1800.0, 9000.0), (1800.0, math.nextafter(9000.0, math.inf))]
    # Y alone on both sides of x = v.
    pts += [(3000.4, 3000.6), (3000.8, 3000.6)]
    return pts


def datasets():
    yield from jy_datasets("bessel_forward_carried", __doc__, j_points(), y_points())
