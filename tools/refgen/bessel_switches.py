"""Rows on both sides of every method switch of J, Y, I and K of real order.

Each point sits just below or just above a threshold where the evaluation changes method (or a little
farther, where the method of the other side is already measurably worse), so that a switch moved by a
factor of two or so takes some row to the method that does not hold there. Values and error scales as in
bessel.py (J, Y: ulps of the local envelope next to zeros and of the terms of a cancelling reflection)
and bessel_ik.py (I, K: relative); orders above 1e7 from the uniform expansion of bessel_huge_order.py,
across its transition zone |x - w| <= 20 w^(1/3) and the switches inside Debye's expansions.
"""

import math

import bessel
import bessel_huge_order
import bessel_ik
from common import Dataset

EPS = 2.0**-52


def around(t, rel=(0.002, 0.02, 0.1, 0.3)):
    """t itself and points a relative distance rel below and above it."""
    out = [float(t)]
    for r in rel:
        out += [float(t * (1 - r)), float(t * (1 + r))]
    return sorted(set(out))


def j_points():
    pts = []
    # Integral orders: the integer-order routine below |v| = 200, the real-order engine from 200 on.
    for v in (198.0, 199.0, 200.0, 201.0, -199.0, -201.0):
        pts += [(v, x) for x in (30.0, 150.0, 199.5, 250.0, 2000.0, 14000.0)]
    # Integral orders: the large-argument form beyond 33 max(3, n^2).
    for n in (2.0, 5.0, 20.0):
        pts += [(n, x) for x in around(33 * max(3.0, n * n))]
    # Integral orders: forward recurrence for x > n, Steed's fraction and the backward recurrence below.
    for n in (20.0, 100.0):
        pts += [(n, x) for x in (n - 0.25, n + 0.25, 0.9 * n, 1.1 * n, 0.5 * n, 2 * n)]
    # The backward recurrence normalised by J0 or by J1 (next to a zero of J0, J1 decides).
    for x in (2.3, 2.404825557695773, 2.5, 3.8317059702075125, 5.4, 5.520078110286311, 5.6):
        pts += [(12.0, x), (40.0, x)]
    # Real orders: the power series for x < 5 or v > x^2/4, the engine beyond.
    pts += [(2.5, x) for x in (2.5, 4.0, 4.9, 5.1, 6.0, 9.0)]
    for v in (6.3, 30.5, 100.25):
        pts += [(v, x) for x in around(2 * math.sqrt(v), (0.002, 0.05, 0.2, 0.4))]
    # Hankel's expansion for 8 < x < 1000 while its terms shrink by half, Steed's method otherwise.
    for v in (0.3, 2.7, 6.4, 10.3, 20.3):
        pts += [(v, x) for x in (7.9, 8.1, 12.0, 20.0, 50.0, 200.0, 990.0, 1010.0)]
    for x in (20.0, 60.0, 200.0, 600.0):
        s = math.sqrt(2 * x)
        pts += [(round(s * f, 3) + 0.125, x) for f in (0.7, 0.9, 1.0, 1.1, 1.3, 1.6)]
    # Negative orders reach Temme's series for x <= 2 and Steed beyond.
    for v in (-0.3, -2.7, -7.2):
        pts += [(v, x) for x in (1.9, 1.99, 2.0, 2.01, 2.1, 4.0)]
    # The large-argument form of J beyond 33 v^2, lowered to max(1e6, 1000 v).
    pts += [(10.5, x) for x in around(33 * 10.5**2)]
    pts += [(200.5, x) for x in around(1e6, (0.01, 0.1, 0.3))] + [(200.5, x) for x in around(33 * 200.5**2, (0.01,))]
    pts += [(3000.5, x) for x in around(1000 * 3000.5, (0.01, 0.1, 0.5))]
    # Steed's first fraction where 2(v + 1)/x overflows is its first term x/(2(v + 1)): the backward
    # recurrence of an integral order (which then overflows: J underflows), the Wronskian of an order
    # next to 0 (Y_{v+1} still finite).
    pts += [(2.0, 1e-308), (7.0, 1e-300), (-1e-5, 5e-309), (-1e-3, 8e-309)]
    # Negative orders need J and Y: the larger of the two thresholds.
    pts += [(-10.3, x) for x in (300.0, 310.0, 1010.0, 3400.0, 3700.0, 7000.0)]
    return pts


def y_points():
    pts = []
    # Integral orders: the large-argument forms at 0 and 1 with the forward recurrence for x > 304 and
    # x > 5|n|, at |n| itself for x > 100|n|; the recurrence from Y0, Y1 otherwise.
    for n in (2.0, 3.0, 4.0, 10.0, -10.0, 61.0, 100.0):
        an = abs(n)
        xs = [300.0, 303.9, 304.1, 310.0, 5 * an - 1, 5 * an + 1, 50 * an, 90 * an, 100 * an - 1, 100 * an + 1,
              105 * an, 110 * an, 150 * an, 200 * an, 400 * an]
        pts += [(n, x) for x in sorted(set(xs)) if x > 0]
    # Real orders: Temme's series for x <= 2, Steed beyond; Hankel's window 8 < x < 1000.
    for v in (0.3, 5.3, 20.7):
        pts += [(v, x) for x in (1.9, 1.99, 2.0, 2.01, 2.1, 4.0)]
    for v in (0.3, 3.7, 10.3):
        pts += [(v, x) for x in (7.9, 8.1, 990.0, 1010.0)]
    for x in (20.0, 60.0, 200.0, 600.0):
        s = math.sqrt(2 * x)
        pts += [(round(s * f, 3) + 0.125, x) for f in (0.7, 0.9, 1.0, 1.1, 1.3, 1.6)]
    # Where Hankel's expansion does not converge, the large-argument forms from 304 on.
    for v in (30.3, 40.7):
        pts += [(v, x) for x in (150.0, 250.0, 300.0, 303.9, 304.1, 310.0, 400.0, 608.0)]
    pts += [(-10.3, x) for x in (300.0, 310.0, 1010.0, 3400.0, 3700.0)]
    return pts


def y_exact_phase_points():
    """Integral Y beyond x = 304 (and 5|n|): the large-argument forms, whose phase is exact in x."""
    pts = []
    for n in (0.0, 1.0, 2.0, 3.0, 7.0):
        for k in range(24):
            pts.append((n, 304.5 + 12.61 * k))
        pts += [(n, x) for x in (700.25, 1000.5, 1500.75, 2100.125)]
    return pts


def ik_points():
    pts = []
    # Temme's series for x <= 2, Steed's fraction beyond; negative orders reflect.
    for v in (0.3, 2.3, 10.7, -0.3, -2.3):
        pts += [(v, x) for x in (1.0, 1.9, 1.99, 2.0, 2.01, 2.1, 4.0)]
    # Where e^-x sqrt(pi/2x) would be subnormal (x above about 705.47) K is carried as K e^x.
    for v in (0.3, 2.3, 5.0, 40.5):
        pts += [(v, x) for x in (350.0, 600.0, 699.0, 701.0, 705.0, 705.4, 705.6, 706.0, 710.0, 740.0, 1400.0)]
    # I_1/2 from sinh below 709, from e^(x/2) twice above.
    pts += [(0.5, x) for x in (20.0, 350.0, 700.0, 708.9, 709.1, 709.7)]
    # Integral K from K0 and K1 (orders 0 and 1 directly, the recurrence from 2 on).
    pts += [(v, x) for v in (1.0, 2.0, 3.0) for x in (0.5, 1.0, 1.5, 8.0, 705.0, 706.0, 720.0)]
    # Orders above 100 (or x above 1000) first test whether the result is far out of range.
    for v in (60.5, 101.5, 150.0, 250.0, 400.5):
        pts += [(v, x) for x in (0.1, 1.0, 10.0, 0.5 * v)]
    pts += [(v, x) for v in (1.5, 3.0, 30.5) for x in (900.0, 1001.0, 1100.0)]
    # Where the recurrences overflow, the steps are repeated on scaled terms, started from Temme's series
    # up to x = 2 and from Steed's fraction beyond: high orders just above and below 2.
    pts += [(v, x) for v in (150.0, 199.0, 250.5) for x in (1.9, 2.0, 2.1, 3.25, 3.9)]
    return pts


def huge_points():
    pts = []
    for w in (15000000.25, 300000000.0, 2147483648.5):
        c = w ** (1.0 / 3)
        # The uniform Airy-type expansion within 20 w^(1/3) of x = w, Debye's expansions beyond.
        for C in (4, 6, 8, 10.5, 13, 16, 19.5, 20.5, 25, 32, 40, 50, 80):
            pts += [(w, w - C * c), (w, w + C * c)]
        # x < w: a - tanh a by its series below a = 0.1 (x = w sech a).
        for a in (0.05, 0.09, 0.11, 0.2):
            pts.append((w, w / math.cosh(a)))
        # x > w: tau - atan tau by its series below tau = 0.35, the phase from x itself beyond tau = 1,
        # s from x - w below x = w/0.7 (tau = s/w, x = w sqrt(1 + tau^2)).
        for tau in (0.17, 0.34, 0.36, 0.7, 0.9, 0.99, 1.005, 1.01, 1.03, 1.1):
            pts.append((w, w * math.sqrt(1 + tau * tau)))
        pts += [(w, w / 0.71), (w, w / 0.69)]
    return pts


def datasets():
    ds = Dataset("bessel_switches_j", ["v:d", "x:d"], __doc__ + "\nJ_v(x).")
    for v, x in j_points():
        bessel.add_cyl(ds, v, x, "j")
    yield ds
    ds = Dataset("bessel_switches_y", ["v:d", "x:d"], __doc__ + "\nY_v(x).")
    for v, x in y_points():
        bessel.add_cyl(ds, v, x, "y")
    yield ds
    ds = Dataset("bessel_switches_y_exact_phase", ["v:d", "x:d"], __doc__ + "\nY_n(x) of integral order beyond "
                 "x = 304: no rounding of x enters the phase there.")
    for v, x in y_exact_phase_points():
        bessel.add_cyl(ds, v, x, "y")
    yield ds
    di = Dataset("bessel_switches_i", ["v:d", "x:d"], __doc__ + "\nI_v(x).")
    dk = Dataset("bessel_switches_k", ["v:d", "x:d"], __doc__ + "\nK_v(x).")
    for v, x in ik_points():
        di.add((v, x), bessel_ik.i_value(v, x))
        dk.add((v, x), bessel_ik.k_value(v, x))
    yield di
    yield dk
    dj = Dataset("bessel_switches_huge_j", ["v:d", "x:d"], __doc__ + "\nJ_v(x) of orders above 1e7 (values and "
                 "scales as in bessel_huge_order.py).")
    dy = Dataset("bessel_switches_huge_y", ["v:d", "x:d"], __doc__ + "\nY_v(x) of orders above 1e7 (values and "
                 "scales as in bessel_huge_order.py).")
    for v, x in huge_points():
        j, y, sj, sy = bessel_huge_order._cyl(v, x)
        bessel_huge_order._add(dj, (v, x), j, sj)
        bessel_huge_order._add(dy, (v, x), y, sy)
    yield dj
    yield dy
