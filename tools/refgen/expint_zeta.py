"""Exponential integral Ei and the Riemann zeta function.

Ei: x across [-750, 720] and beyond: the E1 forms for negative x (both sides of x = -1, the subnormal
results from about -701.84 down to -738.5, where they round to -0, and the negative subnormal arguments),
positive subnormal arguments, each interval of the positive side with
its borders 6, 10, 20, 40, 41 and their neighbours, a dense set around the positive root
0.37250741078136663 (its binary64 neighbours and the ends of the log1p window, root +- 0.1), the split
exponential from 41 on, and both sides of the overflow threshold near 716.35. The error is relative
everywhere, the root included.

zeta: every interval of the positive side with its ends (2, 4, 7 in the lower interval, 15, 36, 56 in the
upper one), s near the pole on both sides, and the functional equation for negative s down to where
Gamma(1 - s) overflows and beyond, to the end of the double range (about s = -260) and past it; values near
negative even integers whose sin(pi s/2) keeps them representable further out. The negative arguments are
split by whether 1 - s is exact in binary64: the export forms 1 - s in binary64, and where it rounds the
result must still follow the exact argument (uncorrected, the rounding would move it relatively by up to
ulp(1 - s)/2 times |psi(1 - s) - log(2 pi)|).
"""

import math
import random

import mpmath

from common import OVERFLOW, Dataset, exact, neighbours, settled

EI_NOTE = __doc__.split("zeta:")[0].split("Ei:")[1].strip()
ZETA_NOTE = "zeta:" + __doc__.split("zeta:")[1]

ROOT = 0.3725074107813666  # the double nearest the positive root of Ei


def ei(x):
    return settled(mpmath.ei, exact(x))


def zeta(s):
    if s < 0 and s == math.floor(s) and s % 2 == 0:
        return mpmath.mpf(0)  # trivial zero
    return settled(mpmath.zeta, exact(s))


def uniform(rng, lo, hi, count):
    return [rng.uniform(lo, hi) for _ in range(count)]


def ei_points():
    rng = random.Random(20240701)
    xs = []
    # Negative side: Ei(x) = -E1(-x); z = -x <= 1 by the small-argument form, 1 < z < 708 by 1/z.
    xs += [-5e-324, -1e-310, -2.2250738585072014e-308, -1e-300, -1e-100, -1e-20, -1e-10, -1e-5, -0.01, -0.1,
           -0.5, -0.75]
    xs += neighbours(-1.0, 3)
    xs += [-1.5, -2.0, -3.0, -5.0, -10.0, -20.0, -40.0, -50.0, -100.0, -300.0, -500.0, -700.0]
    # Around the normal/subnormal border of the result (about -701.84) and down to the E1 cut-off.
    xs += [-701.5, -701.8, -701.9, -702.0, -703.0, -705.0, -707.0, -707.9, math.nextafter(-708.0, 0.0)]
    # Subnormal results beyond -708 (e^-z formed apart from a factor e^-40), down to where |Ei| drops
    # below half the smallest subnormal (about -738.5) and the value is -0.
    xs += [-708.0, math.nextafter(-708.0, -math.inf), -708.5, -710.0, -715.0, -720.0, -725.0, -730.0, -735.0,
           -737.0, -738.0, -738.3, -738.5, -739.0, -745.0, math.nextafter(-745.2, 0.0), -745.2, -750.0, -1e300,
           -math.inf]
    xs += uniform(random.Random(20261224), -738.5, -708.0, 20)
    xs += uniform(rng, -1.0, 0.0, 20) + uniform(rng, -708.0, -1.0, 40)
    # First interval, with the dense set around the root.
    xs += [2.2250738585072014e-308, 1e-300, 1e-100, 1e-20, 1e-10, 1e-5, 0.001, 0.01, 0.1, 0.2]
    # Positive subnormal x (and the normal ones whose x / root is subnormal): log(x) - log(root).
    xs += [5e-324, 1e-323, 1.5e-323, 1e-320, 1e-315, 1e-310, 2.0**-1023, 8e-309, math.nextafter(2.0**-1022, 0.0),
           0.3725074107813666 * 2.0**-1022, math.nextafter(0.3725074107813666 * 2.0**-1022, 1.0)]
    xs += neighbours(ROOT, 25)
    for k in range(2, 16):
        xs += [ROOT + 10.0**-k, ROOT - 10.0**-k, ROOT + 3 * 10.0**-k, ROOT - 3 * 10.0**-k]
    xs += neighbours(ROOT + 0.1, 2) + neighbours(ROOT - 0.1, 2)
    xs += [0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0, 5.0]
    xs += uniform(rng, 0.0, 6.0, 30)
    # The intervals above the first, with their borders.
    for border in (6.0, 10.0, 20.0, 40.0, 41.0):
        xs += neighbours(border, 2)
    xs += [7.0, 8.0, 9.0, 12.5, 15.0, 17.5, 25.0, 30.0, 35.0, 40.5, 40.75, 45.0, 50.0, 75.0, 100.0]
    xs += uniform(rng, 6.0, 10.0, 15) + uniform(rng, 10.0, 20.0, 15) + uniform(rng, 20.0, 40.0, 15)
    xs += uniform(rng, 40.0, 41.0, 5) + uniform(rng, 41.0, 716.0, 30)
    # Where e^x alone overflows (709.78) the split exponential still gives finite values.
    xs += [200.0, 500.0, 700.0, 709.0, 709.5, 709.75, 709.8, 710.0, 712.0, 715.0, 716.0, 716.3, 716.35]
    # The overflow threshold of Ei itself, a few ulps to each side, then beyond.
    with mpmath.workdps(60):
        top = float(mpmath.findroot(lambda t: mpmath.log(mpmath.ei(t)) - mpmath.log(OVERFLOW), 716.35))
    below = above = top
    for _ in range(4):
        below = math.nextafter(below, 0.0)
        above = math.nextafter(above, math.inf)
    xs += [below, above, 716.36, 716.5, 720.0, 749.0, math.nextafter(749.0, math.inf), 750.0, 1e3, 1e10, 1e300,
           math.inf]
    return xs


def negative_zeta_points():
    rng = random.Random(20240702)
    ss = [-5e-324, -1e-300, -1e-20, -2.0**-54, -2.0**-53, -2.0**-52, -1e-10, -1e-5, -0.01, -0.1, -0.25, -0.5,
          -0.75]
    ss += neighbours(-1.0, 2) + neighbours(-2.0, 2) + neighbours(-4.0, 1)
    ss += [-1.5, -3.0, -5.0, -5.5, -7.0, -10.5, -19.0, -20.5, -33.0, -50.5, -63.5, -99.5, -127.5]
    # tgamma's own power splits near 1 - s = 143; Gamma(1 - s) overflows from about s = -170.6 on.
    ss += [-140.5, -141.25, -141.6, -141.75, -141.9, -142.0 + 2.0**-45, -142.5, -143.0, -150.5, -169.5,
           -170.25, -170.5, -170.75, -171.5, -180.5, -200.5, -220.25, -240.75, -255.5, -258.5, -259.5, -260.25]
    # Beyond the range: infinities of the sign of zeta.
    ss += [-260.5, -261.5, -262.5, -263.5, -300.5, -404.5, -405.5, -500.25, -1000.5, -1e6 - 0.5, -4294967295.0,
           -4294967294.5]
    # Next to even integers, sin(pi s/2) is tiny and zeta stays representable beyond -260.
    for m in range(125, 140):
        for s in (math.nextafter(-2.0 * m, 0.0), math.nextafter(-2.0 * m, -math.inf)):
            if abs(zeta(s)) < OVERFLOW:
                ss.append(s)
    for lo, hi, n in ((-1, 0, 15), (-20, -1, 25), (-64, -20, 20), (-142, -64, 20), (-171, -142, 15),
                      (-262, -171, 25)):
        ss += uniform(rng, lo, hi, n)
    # The reflection's rounded inputs (2 pi, 1 - s, the Lanczos base) cost up to 400 ulps before their
    # correction: a denser draw over (-170, 0), on both sides of sc = 3 (Gamma from the exact -s below),
    # of sc = 142 and at the odd integers (exact factorials).
    rng = random.Random(20270103)
    for lo, hi, n in ((-2, 0, 30), (-4, -2, 20), (-16, -4, 30), (-64, -16, 30), (-128, -64, 30), (-170, -128, 30)):
        ss += uniform(rng, lo, hi, n)
    ss += [-127.0532254040625, -1.9999999999999998, -2.0000000000000004, -2.5, -3.0, -99.0, -141.0,
           -140.99999999999997, -141.00000000000003, -0.11831844457666384, -5.303106729246507]
    # Where the Lanczos base's rounding alone costs 9 to 10 ulps, and where Gamma(1 + dz) with 1 < dz < 2
    # is 5 ulps better than the Lanczos form.
    ss += [-10.025253787329687, -3.138207343496126, -5.249118413046577, -29.66216365538219, -27.801522643394403,
           -26.978760744623695, -9.44333749989549, -11.683477328679198]
    ss += [-1.6542074738353003, -1.5284059044882234, -1.2014880454357035, -1.4543847031424648]
    # Just inside -2^k, 1 - s = 2^k + 1 - ulp(s)/2 is a tie that rounds to the integer 2^k + 1, so the
    # factorial serves for a rounded complement (530 ulps at -128 without its correction).
    ss += [math.nextafter(-(2.0**k), 0.0) for k in range(1, 8)] + [math.nextafter(-1.0, -math.inf)]
    # The overflow margin of the split form: zeta(s) passes -DBL_MAX near s = -260.17; the band where it is
    # finite but within a factor e of the range (about -260.166 to -260.088), the last finite double
    # and the first beyond it.
    top, beyond = -260.166, -260.2  # |zeta| below and above the overflow; bisect to adjacent doubles
    while math.nextafter(top, -math.inf) != beyond:
        mid = (top + beyond) / 2
        if mid in (top, beyond):
            break
        if abs(zeta(mid)) < OVERFLOW:
            top = mid
        else:
            beyond = mid
    ss += [-260.088, -260.1, -260.13, -260.166, top, math.nextafter(top, -math.inf), -260.2, -260.3]
    return ss


def complement_exact(s):
    return mpmath.mpf(1) - exact(s) == exact(1.0 - s)


def datasets():
    ds = Dataset("expint", ["x:d"], EI_NOTE)
    for x in ei_points():
        if math.isinf(x):
            ds.add((x,), mpmath.inf if x > 0 else -mpmath.mpf(0), errno="ERANGE" if x > 0 else "0")
        elif x < 0 and abs(ei(x)) < mpmath.mpf(2) ** -1075:
            ds.add((x,), -mpmath.mpf(0), errno="ERANGE")  # rounds to -0: an underflow
        else:
            ds.add((x,), ei(x))
    yield ds

    rng = random.Random(20240703)
    ss = [5e-324, 1e-300, 1e-20, 2.0**-53, 1e-10, 1e-5, 0.01, 0.1, 0.25, 0.5, 0.75, 0.9, 0.99]
    ss += [1.0 - 2.0**-k for k in (1, 4, 10, 20, 30, 40, 52, 53)]
    ss += [1.0 + 2.0**-k for k in (4, 10, 20, 30, 40, 52)]
    ss += [1.5, 2.5, 3.0, 3.5, 5.0, 6.0, 8.0, 10.0, 12.0, 20.0, 25.0, 30.0, 40.0, 45.0, 50.0, 55.0, 60.0, 100.0,
           1e3, 1e300]
    for end in (2.0, 4.0, 7.0, 15.0, 36.0, 56.0):
        ss += neighbours(end, 2)
    for lo, hi, n in ((0, 1, 15), (1, 2, 15), (2, 4, 15), (4, 7, 15), (7, 15, 15), (15, 36, 15), (36, 56, 10)):
        ss += uniform(rng, lo, hi, n)
    ds = Dataset("riemann_zeta", ["s:d"], ZETA_NOTE + "\nThis set: s > 0.")
    for s in ss:
        ds.add((s,), zeta(s))
    ds.add((math.inf,), mpmath.mpf(1))
    yield ds

    exact_set = Dataset("riemann_zeta_negative", ["s:d"], ZETA_NOTE + "\nThis set: s < 0, 1 - s exact.")
    rounded_set = Dataset("riemann_zeta_negative_rounded", ["s:d"], ZETA_NOTE + "\nThis set: s < 0, 1 - s rounded.")
    ss = negative_zeta_points()
    # Just above each negative power of two, 1 - s falls into the next binade and rounds.
    for k in range(0, 9):
        ss += [-(2.0**k) + f for f in uniform(rng, 0.0, 1.0, 6)]
    for s in ss:
        (exact_set if complement_exact(s) else rounded_set).add((s,), zeta(s))
    yield exact_set
    yield rounded_set
