"""J and Y where two extremes meet: the arguments near the underflow threshold at integral orders, negative
orders next to integers and half-integers at small x (where sin(pi v) Y_v or cos(pi v) Y_v is in range
although Y_v is not), negative half-integral orders of Y where the result underflows, J1 at subnormal x,
and the power series at orders whose v + 1 rounds.

Points are placed from the leading terms: for a target magnitude T of sin(pi v) Y_v (or cos(pi v) Y_v),
x = 2 (Gamma(v) |f| / (pi T))^(1/v), with T from 1e290 to just below the overflow threshold and beyond
it; for an underflowing J_v, x = 2 (T Gamma(v + 1))^(1/v) with T from 1e-330 to 1e-300. Orders: integers
and half-integers from 1 to 2726 offset by 1e-12 to 1e-3 on either side; for orders above 1e7 the
reflection of Olver's uniform expansion (bessel_huge_order.py). Values from mpmath besselj and bessely at
rising precision until two evaluations agree; relative error throughout.
"""

import math

import mpmath
from mpmath import mp

from common import Dataset, exact, settled
import bessel_huge_order as huge

NOTE = __doc__


def _j(v, x):
    return mpmath.besselj(v, x)


def _y(v, x):
    return mpmath.bessely(v, x)


def _x_for_y_target(w, factor, target):
    """x at which |factor Y_w(x)| is about target, from Y_w(x) ~ -Gamma(w)/pi (2/x)^w."""
    with mp.workdps(30):
        lg = mpmath.loggamma(w) - mpmath.log(mpmath.pi) + mpmath.log(abs(factor)) - mpmath.log(target)
        return float(2 * mpmath.exp(lg / w))


def _x_for_j_target(w, target):
    """x at which J_w(x) is about target, from J_w(x) ~ (x/2)^w / Gamma(w + 1)."""
    with mp.workdps(30):
        return float(2 * mpmath.exp((mpmath.log(target) + mpmath.loggamma(w + 1)) / w))


def _reflection_orders():
    """(v, kind): negative orders next to integers, where sin(pi v) is small ('j': J_-v), and next to
    half-integers, where cos(pi v) is small ('y': Y_-v)."""
    out = []
    for m in (1, 2, 6, 33, 100, 101, 139, 270, 1000):
        for d in (1e-12, -1e-12, 1e-9, -1e-9, 1e-6, 1e-3, -1e-3):
            out.append((-(m + d), "j"))
            out.append((-(m + 0.5 + d), "y"))
    out += [(-100.000000000001, "j"), (-5.999, "j"), (-270.00722177611146, "j"), (-100.500000000001, "y"),
            (-139.59263259733507, "y")]
    return out


def _reflection_rows(dsj, dsy):
    for v, kind in _reflection_orders():
        w = -v
        with mp.workdps(40):
            f = mpmath.sinpi(exact(v)) if kind == "j" else mpmath.cospi(exact(v))
        for target in (1e290, 1e306, 1e308, 3e308):
            x = _x_for_y_target(w, f, target)
            if not (0 < x < 2):
                continue
            for xx in (x, math.nextafter(x, 0)):
                dsj.add((v, xx), settled(_j, exact(v), exact(xx)))
                dsy.add((v, xx), settled(_y, exact(v), exact(xx)))
    # The examples of the class at x > 2 (Steed's region: the forward recurrence for Y overflows there).
    for v, x in ((-270.00722177611146, 14.182896713346404), (-300.0000001, 20.0), (-400.4999999, 40.0)):
        dsj.add((v, x), settled(_j, exact(v), exact(x)))
        dsy.add((v, x), settled(_y, exact(v), exact(x)))
    # Points where Y_|v| overflows while sin(pi v) Y_|v| does not, at small x.
    for v, x in ((-100.000000000001, 0.05802054746108943), (-5.999, 5.927807318026314e-52)):
        dsj.add((v, x), settled(_j, exact(v), exact(x)))
    for v, x in ((-100.500000000001, 0.06041929665642706), (-139.59263259733507, 0.6226610546422912)):
        dsy.add((v, x), settled(_y, exact(v), exact(x)))


def _huge_reflection_rows(dsj, dsy):
    """Orders above 1e7 one or a few ulps from an integer or half-integer, x < w where Debye's Y_w is
    beyond the range but sin(pi w) Y_w or cos(pi w) Y_w is not."""
    for w, kind in ((20000000.000000004, "j"), (20000000.5 - 2**-28, "y"), (123456789.00000001, "j"),
                    (123456789.5 - 2**-26, "y")):
        v = -w
        # J_w(x) ~ e^(-eta), eta = w (a - tanh a) ~ w a^3/3 with x = w sech a: eta from 700 to 740.
        for eta in (712, 722, 735):
            a = (3 * eta / w) ** (1 / 3)
            x = float(mpmath.mpf(w) / mpmath.cosh(a))
            j, y = huge.uniform_jy(w, x)
            with mp.workdps(60):
                c, s = mpmath.cospi(exact(w)), mpmath.sinpi(exact(w))
                dsj.add((v, x), c * j - s * y)
                dsy.add((v, x), s * j + c * y)


def _integral_tiny_rows(ds):
    """Integral orders 2 to 199 at x where 2(n + 1)/x is finite but a later 2(n + k)/x overflows."""
    for n in (2, 3, 4, 7, 10, 25, 50, 100, 150, 199):
        for c in (1.11, 1.2, 1.3, 1.35, 2.0, 4.0):
            x = float((n + 1) * c * 1e-308)
            for xx in (x, -x):
                ds.add((n, xx), settled(_j, n, exact(xx)))
    ds.add((4, 6.0032882215002883e-308), settled(_j, 4, exact(6.0032882215002883e-308)))
    ds.add((2, 3.649901468683613e-308), settled(_j, 2, exact(3.649901468683613e-308)))


def _y_half_underflow_rows(ds):
    """Y at negative half-integral orders: sin(pi v) J_v exactly, below the range at tiny x."""
    for m in (0, 1, 5, 40, 170, 500, 2726):
        w = m + 0.5
        for target in (1e-330, 1e-318, 1e-310, 1e-300):
            x = _x_for_j_target(w, target)
            if not (0 < x < 1e300):
                continue
            ds.add((-w, x), settled(_y, exact(-w), exact(x)))
    ds.add((-2726.5, 1.5204125856215043e-37), settled(_y, exact(-2726.5), exact(1.5204125856215043e-37)))


def _j1_rows(ds):
    tiny = 2.0**-1074
    xs = [k * tiny for k in range(1, 41)] + [k * tiny for k in (1001, 2**20 + 1, 2**40 - 1, 2**51 + 3)]
    xs += [2.0**-1022, 2.0**-1021 + 2.0**-1073, 3e-308, 6.5e-307, 6.9e-307, math.nextafter(2.0**-1017, 0)]
    for x in xs:
        for xx in (x, -x):
            ds.add((1, xx), settled(_j, 1, exact(xx)))


def _gamma_shift_rows(ds):
    """Orders whose v + 1 rounds: just below 64, 128, 256, 512 with the last bit set, and below 1."""
    for v in (63.5 + 2**-47, 63.9 + 2**-47, 63.0 + 2**-46 + 2**-47, 127.3 + 2**-46, 255.7 + 2**-45,
              511.1 + 2**-44, 0.1, 1 / 3, 0.7, 2**-30 + 2**-60):
        if v + 1 - v == 1 and v >= 1:
            continue
        for x in (0.5, 2.0, 4.9, 9.4, 12.0, 25.0):
            if not (x < 5 or v > x * x / 4):
                continue
            ds.add((v, x), settled(_j, exact(v), exact(x)))


def datasets():
    dsj = Dataset("cyl_bessel_j_faults", ["v:d", "x:d"], NOTE)
    dsy = Dataset("cyl_neumann_faults", ["v:d", "x:d"], NOTE)
    _integral_tiny_rows(dsj)
    _gamma_shift_rows(dsj)
    _reflection_rows(dsj, dsy)
    _huge_reflection_rows(dsj, dsy)
    _y_half_underflow_rows(dsy)
    ds1 = Dataset("cyl_bessel_j1_tiny", ["v:d", "x:d"], "J1 at subnormal x and up to 2^-1017: x/2 rounded once.")
    _j1_rows(ds1)
    yield dsj
    yield dsy
    yield ds1
