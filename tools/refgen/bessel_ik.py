"""Modified Bessel functions I_nu(x) and K_nu(x) of real order.

I: mpmath's besseli at two working precisions (40 and 80 digits, higher until they agree to 30 digits);
for a negative integral order I_-n = I_n, for x < 0 and integral nu I_nu(x) = (-1)^nu I_nu(-x).
K: the integral K_nu(x) = int_0^inf exp(-x cosh t) cosh(nu t) dt by mpmath's quad at 40 digits, split around
the peak of the integrand (t = asinh(nu/x), with its width), its error estimate checked; mpmath's besselk
is not used for values, since it is wrong at some points whatever the precision. I of orders from 5e6 on
(where besseli's series does not converge) and K of orders beyond 2^31: Debye's uniform expansion with
four correction terms, whose omitted terms are below 1e-35 relative there (its K agrees with the integral
to 1e-39 at orders 1e7 to 2^31); negative orders there by I_-v = I_v + (2/pi) sin(pi v) K_v. Values beyond
the double range are inf with ERANGE; values below it (subnormal or zero after rounding) expect ERANGE.
The error is relative everywhere (no scale column).
"""

import math
import random
from multiprocessing import Pool

import mpmath
from mpmath import mp

from common import Dataset, exact, neighbours, spread

NOTE = __doc__.split("\n\n")[1]


def i_value(v, x):
    v, x = exact(v), exact(x)
    sign = 1
    if x < 0:
        sign = -1 if int(v) % 2 else 1
        x = -x
    if v < 0 and v == mpmath.floor(v):
        v = -v
    dps = 40
    with mp.workdps(dps):
        prev = mpmath.besseli(v, x, maxprec=100000)
    while True:
        dps *= 2
        with mp.workdps(dps):
            cur = mpmath.besseli(v, x, maxprec=100000)
        if cur == prev or abs((cur - prev) / cur) < mpmath.mpf(10) ** -30:
            return sign * cur
        if dps > 1000:
            raise RuntimeError(f"besseli({v}, {x}): no agreement")
        prev = cur


def debye(v, x, which):
    """Debye's uniform expansion of I_v(x) or K_v(x), v large, with U1..U4."""
    with mp.workdps(60):
        v, x = exact(v), exact(x)
        z = x / v
        s = mpmath.sqrt(1 + z * z)
        p = 1 / s
        eta = s + mpmath.log(z / (1 + s))
        u = [mpmath.mpf(1), (3 * p - 5 * p**3) / 24, (81 * p**2 - 462 * p**4 + 385 * p**6) / 1152,
             (30375 * p**3 - 369603 * p**5 + 765765 * p**7 - 425425 * p**9) / 414720,
             (4465125 * p**4 - 94121676 * p**6 + 349922430 * p**8 - 446185740 * p**10 + 185910725 * p**12)
             / 39813120]
        if which == "i":
            ser = sum(u[k] / v**k for k in range(5))
            return mpmath.exp(v * eta) / (mpmath.sqrt(2 * mpmath.pi * v) * (1 + z * z) ** 0.25) * ser
        ser = sum((-1) ** k * u[k] / v**k for k in range(5))
        return mpmath.sqrt(mpmath.pi / (2 * v)) * mpmath.exp(-v * eta) / (1 + z * z) ** 0.25 * ser


def k_value(v, x):
    with mp.workdps(40):
        v, x = abs(exact(v)), exact(x)
        g = lambda t: x * mpmath.cosh(t) - v * t  # -log of the integrand, up to log 2
        # The integrand peaks at t = asinh(v/x) with a width of about (x^2 + v^2)^(-1/4) (at most 1 here);
        # past the peak it falls doubly exponentially: stop where it is e^-130 of the peak.
        peak = mpmath.asinh(v / x)
        width = min(mpmath.mpf(1), 1 / mpmath.sqrt(mpmath.sqrt(x * x + v * v)))
        d = width
        while g(peak + d) < g(peak) + 130:
            d *= 2
        end = peak + d
        pts = {mpmath.mpf(0), end}
        for k in (-40, -20, -10, -6, -4, -2.5, -1.5, -0.75, 0, 0.75, 1.5, 2.5, 4, 6, 10, 20):
            t = peak + k * width
            if 0 < t < end:
                pts.add(t)
        pts.update(peak + (end - peak) * j / 8 for j in range(1, 8))
        # For tiny x the integrand stays near its peak value up to t of about log(2/x) and is cut off
        # there on a scale of 1: points around where it has fallen by e^-2.
        lo, hi = peak, end
        for _ in range(60):
            mid = (lo + hi) / 2
            lo, hi = (mid, hi) if g(mid) - g(peak) < 2 else (lo, mid)
        for k in (-8, -4, -2, -1, 0, 1, 2, 3, 5):
            t = lo + k
            if peak < t < end:
                pts.add(t)
        pts = sorted(pts)
        # quad's tolerance is absolute: integrate the integrand relative to its peak value e^-g0,
        # cosh(v t) e^(-x cosh t) = e^-g0 e^(g0 - g(t)) (1 + e^(-2 v t)) / 2.
        g0 = g(peak)
        h = lambda t: mpmath.exp(g0 - g(t)) * (1 + mpmath.exp(-2 * v * t)) / 2
        value, err = mpmath.quad(h, pts, error=True, maxdegree=8)
        if value == 0 or abs(err / value) > mpmath.mpf(10) ** -25:
            raise RuntimeError(f"K({v}, {x}): quad error {err} for {value}")
        return value * mpmath.exp(-g0)


def value(task):
    kind, v, x = task
    if math.isnan(v) or math.isnan(x):
        return mpmath.nan
    if kind == "i":
        if x > 800 and abs(v) < 100:
            return mpmath.inf  # I_v(x) > e^x / (2 sqrt(2 pi x)) there, far beyond the range
        if abs(v) >= 5e6:
            ref = debye(abs(v), x, "i")
            if v < 0:
                with mp.workdps(60):
                    k = debye(-v, x, "k") if -v >= 2.0**31 else k_value(-v, x)
                    ref += 2 / mpmath.pi * mpmath.sinpi(-exact(v)) * k
            return ref
        return i_value(v, x)
    if abs(v) >= 2.0**31:
        return debye(abs(v), x, "k")
    if x > 1e4 and abs(v) < 100:
        return mpmath.mpf(0)  # K_v(x) < e^-x there, far below the range
    return k_value(v, x)


REGIONS = {}


def region(name, kind, note):
    REGIONS[name] = (kind, note, [])
    return REGIONS[name][2]


def grid(vs, xs):
    return [(v, x) for v in vs for x in xs]


def build():
    rng = random.Random(20241224)
    uni = lambda lo, hi, n: [rng.uniform(lo, hi) for _ in range(n)]

    # ---- I ----
    p = region("cyl_bessel_i_fixed", "i", "Orders 0 and 1: both forms around x = 15, up to the overflow near "
               "713.98, with the halves of e^x applied one at a time above 709.78.")
    xs = spread(1e-300, 14.0, 16) + neighbours(15.0, 3) + [14.5, 15.5, 16.0, 20.0] + uni(0.0, 15.0, 20)
    xs += uni(15.0, 709.0, 20) + [100.0, 300.0, 700.0, 709.0, 709.78, 709.8, 710.0, 711.0, 712.0, 713.0, 713.5,
                                  713.9, 713.98, 714.0, 750.0]
    p += grid([0.0, 1.0], xs)

    p = region("cyl_bessel_i_half", "i", "Order 1/2: the closed form sqrt(2/(pi x)) sinh(x) (sqrt(2/pi) sqrt(x) "
               "where 2/(pi x) overflows) and, from x = 709, e^(x/2) (e^(x/2) / sqrt(2 pi x)).")
    xs = [5e-324, 1e-310, 3e-309, 4e-309] + spread(1e-300, 700.0, 20) + neighbours(709.0, 2)
    xs += [708.5, 710.0, 711.0, 712.0, 713.0, 713.5, 714.0, 800.0] + uni(1.0, 709.0, 10)
    p += grid([0.5], xs)

    temme_v = [1e-10, 0.1, 0.25, 0.3, 0.49, 0.7, 1.3, 1.5, 2.3, 2.5, 3.7, 7.5, 10.2, 20.6, 50.5]
    temme_x = [1e-10, 1e-5, 0.01, 0.1, 0.5, 1.0, 1.5, 1.99, 2.0]
    steed_v = [1e-10, 0.1, 0.3, 0.49, 1.3, 2.3, 2.5, 7.5, 10.2, 20.6, 50.5]
    steed_x = [math.nextafter(2.0, 3.0), 2.5, 3.0, 5.0, 10.0, 20.0, 50.0, 100.0, 300.0, 600.0, 700.0]
    p = region("cyl_bessel_i_temme", "i", "Orders other than 0, 1/2, 1 with 0 < x <= 2: K_u, K_u+1 by Temme's "
               "series, I from the Wronskian with the ratio fraction.")
    p += grid(temme_v, temme_x) + [(rng.uniform(0, 30), rng.uniform(1e-3, 2)) for _ in range(30)]
    p = region("cyl_bessel_i_steed", "i", "Orders other than 0, 1/2, 1 with x > 2: K_u, K_u+1 by Steed's "
               "fraction, I from the Wronskian with the ratio fraction (about x steps for x large against nu).")
    p += grid(steed_v, steed_x) + [(rng.uniform(0, 30), rng.uniform(2, 700)) for _ in range(30)]
    large_v = [100.3, 200.5, 329.0, 500.7, 1000.25, 1500.5]
    large_x = [1.0, 5.0, 20.0, 50.0, 100.0, 300.0, 700.0, 1000.0]
    p = region("cyl_bessel_i_large_order", "i", "Large orders: hundreds to thousands of forward recurrence "
               "steps for K before the Wronskian.")
    p += grid(large_v, large_x) + [(rng.uniform(50, 2000), rng.uniform(1, 1200)) for _ in range(20)]
    p = region("cyl_bessel_i_asymptotic", "i", "The asymptotic series, x > 100 and nu small against x: "
               "from x of about 2600 on, far beyond the overflow.")
    p += grid([0.3, 1.5, 5.5], [2700.0, 3000.0, 1e4, 1e6, 1e300])
    p = region("cyl_bessel_i_negative", "i", "Negative orders: the reflection I_-v = I_v + (2/pi) sin(pi v) K_v; "
               "integral negative orders, whose sine is zero; an order where the Wronskian denominator "
               "K_|v| f + K_|v|+1 passes the range while K_|v| does not.")
    p += grid([-1e-10, -0.3, -0.7, -1.3, -2.5, -7.5, -20.6, -50.5, -100.3], [0.1, 1.0, 1.5, 3.0, 10.0, 50.0])
    p += grid([-1.0, -2.0, -5.0, -30.0], [0.5, 1.0, 3.0, 10.0])
    p += [(-147.51482212545775, 0.9)]
    p = region("cyl_bessel_i_negative_x", "i", "x < 0 with integral orders, (-1)^nu I_nu(-x).")
    p += grid([0.0, 1.0, 2.0, 3.0, 4.0, 7.0, 20.0, -1.0, -2.0, -3.0], [-0.5, -1.0, -3.0, -20.0])
    p = region("cyl_bessel_i_extremes", "i", "Ranges the plain method cannot hold: x from 700 to 850 (K e^x "
               "carried through the recurrence), tiny x with orders near the underflow of I (rescaled terms), "
               "negative orders where K_|v| overflows (integral ones and those within 1e-10 of an integer), "
               "tiny orders (no spurious ERANGE), subnormal x, x near the top of the range and above 1000, "
               "orders beyond 2^31 against the uniform expansion.")
    p += [(329.0, 742.1657702748611), (300.5, 705.5), (329.5, 718.0), (400.25, 730.0), (600.5, 800.0),
          (700.5, 850.0), (150.5, 745.0), (250.0, 742.0), (500.0, 760.0)]
    p += [(5.298477281974623, 1e-50), (5.2, 1e-50), (5.9, 1e-50), (2.9, 1e-100), (1.48, 1e-200), (0.9, 1e-300),
          (0.7, 1e-310), (0.3, 1e-310), (0.3, 5e-324), (1.7, 1e-300), (3.3, 1e-90)]
    p += [(-275.0, 15.0), (-276.0, 15.0), (-300.0, 14.0), (-281.00000000005247, 15.146656933935597),
          (-281.0000000001, 15.0), (-200.00000000001, 5.0), (-270.5, 15.0)]
    p += [(1e-310, 1.0), (-1e-310, 1.0), (1e-310, 0.5), (3e-308, 2.0), (2e-320, 1.5)]
    p += [(200.0, 4.190513838914246), (200.5, 4.190513838914246)]
    p += [(0.3, 1.5e308), (-5.0227687066881679e-05, 1.5402939902456465e308), (2.5, 1e300), (0.3, 1001.0),
          (90.5, 1001.0), (1500.5, 1001.0)]

    # ---- K ----
    k = region("cyl_bessel_k_int", "k", "Integral orders: K0 and K1 by both forms around x = 1, and the "
               "forward recurrence from them.")
    xs = spread(1e-300, 0.9, 12) + neighbours(1.0, 3) + [1.1, 1.5, 2.0, 5.0, 10.0, 50.0, 100.0, 300.0, 600.0,
                                                        700.0, 720.0, 745.0, 800.0] + uni(0.0, 1.0, 10)
    xs += uni(1.0, 700.0, 10)
    k += grid([0.0, 1.0], xs)
    k += grid([2.0, 3.0, 5.0, 10.0, 30.0, 100.0, -3.0, -10.0], [1e-5, 0.1, 0.5, 1.0, 2.0, 5.0, 20.0, 100.0, 500.0])
    k = region("cyl_bessel_k_temme", "k", "Non-integral orders with 0 < x <= 2: Temme's series and the "
               "forward recurrence.")
    k += grid(temme_v, temme_x) + [(0.5, 1.0)] + [(rng.uniform(0, 30), rng.uniform(1e-3, 2)) for _ in range(20)]
    k = region("cyl_bessel_k_steed", "k", "Non-integral orders with x > 2: Steed's fraction and the forward "
               "recurrence.")
    k += grid(steed_v, steed_x) + [(rng.uniform(0, 30), rng.uniform(2, 700)) for _ in range(20)]
    k = region("cyl_bessel_k_large_order", "k", "Large orders: hundreds to thousands of recurrence steps, "
               "integral ones through the K0/K1 recurrence.")
    k += grid([100.3, 200.5, 374.3383193425302, 500.7, 1000.25, 1500.5, 150.0, 1000.0],
              [1.0, 5.0, 20.0, 100.0, 256.66144952237465, 700.0, 1000.0])
    k = region("cyl_bessel_k_negative", "k", "Negative orders: K_-v = K_v.")
    k += grid([-0.3, -2.5, -7.5, -20.6, -3.0, -10.0], [0.5, 1.5, 3.0, 10.0])
    k = region("cyl_bessel_k_extremes", "k", "Ranges the plain method cannot hold: x from 705 to 850 (K e^x "
               "carried through the recurrence, integral orders too), large orders whose recurrence overflows "
               "before the division by x, tiny x, tiny orders, orders beyond 2^31 against the uniform expansion.")
    k += [(329.0, 742.1657702748611), (329.5, 742.1657702748611), (0.3, 705.5), (10.5, 710.0), (100.5, 718.0),
          (300.5, 730.0), (500.5, 800.0), (700.5, 850.0), (0.0, 705.0), (1.0, 710.0), (2.0, 718.0), (10.0, 730.0),
          (100.0, 742.0), (500.0, 800.0), (0.3, 745.0), (0.3, 744.0)]
    k += [(200.0, 4.190513838914246), (200.5, 4.190513838914246), (171.0, 1.0), (171.5, 1.0), (100.0, 1e-2),
          (60.5, 0.01), (1.5, 1e-300), (0.3, 1e-310), (0.3, 5e-324), (1e-310, 1.0), (2e-320, 1.5), (1e-310, 3.0)]
    k += [(0.3, 1.5e308), (2.0994018322116764e-11, 1.2135629000277423e308), (7.0, 1e300), (0.3, 1001.0),
          (90.5, 1001.0), (1500.5, 1001.0), (1500.0, 1001.0)]
    return REGIONS


def huge_rows():
    """Orders beyond 2^31 in the window where both functions are representable: x near 0.6627 nu."""
    rows = []
    for v in (2500000000.5, 3000000000.25, 4000000000.75):
        with mp.workdps(40):
            z0 = mpmath.findroot(lambda z: mpmath.sqrt(1 + z * z) + mpmath.log(z / (1 + mpmath.sqrt(1 + z * z))),
                                 0.66)
        centre = float(z0 * v)
        for dx in (-300.0, -100.0, 0.0, 100.0, 300.0):
            rows.append((v, centre + dx))
    return rows


def uniform_rows():
    """Orders around the recurrence limit 1e7 (both sides), 1e8, 1e9 and just below 2^31, x near 0.6627 nu
    across the window where both functions are representable (|nu eta| up to about 705)."""
    with mp.workdps(40):
        z0 = mpmath.findroot(lambda z: mpmath.sqrt(1 + z * z) + mpmath.log(z / (1 + mpmath.sqrt(1 + z * z))),
                             0.66)
    rows = []
    for v in (9999999.5, 10000000.25, 10000000.5, 10000001.0, 10000003.75, 100000000.5, 123456789.25,
              1000000000.0, 1000000000.3, 1500000000.5, 2147483646.5, 2147483647.0, 2147483647.25):
        centre = float(z0 * v)
        # Below the limit each call runs 1e7 recurrence steps: fewer points there.
        for dx in (-390.0, -300.0, -100.0, 0.0, 0.37, 100.0, 300.0, 390.0) if v > 1e7 else (-300.0, 0.0, 300.0):
            rows.append((v, centre + dx))
    return rows


def datasets():
    regions = build()
    un = uniform_rows()
    region("cyl_bessel_i_uniform", "i", "Orders around the recurrence limit 1e7 (below it the recurrence, "
           "above it Debye's uniform expansion), 1e8, 1e9 and just below 2^31 with x across the window "
           "near 0.6627 nu where I and K are representable; negative orders by the reflection, also where "
           "K_|nu| overflows while (2/pi) sin(pi nu) K_|nu| does not.").extend(
        un + [(-v, x) for v, x in un[::3]]
        + [(-460616218.83703923, 305269969.86486703), (-2500000000.25, 1656858150.3386397)])
    region("cyl_bessel_k_uniform", "k", "As cyl_bessel_i_uniform for K (integral orders through the K0/K1 "
           "recurrence or the expansion).").extend(un)
    hi = huge_rows()
    regions["cyl_bessel_i_extremes"][2].extend(hi)
    regions["cyl_bessel_k_extremes"][2].extend(hi)
    tasks = []
    for name, (kind, _, pts) in regions.items():
        tasks += [(kind, v, x) for v, x in pts]
    with Pool(4) as pool:
        values = pool.map(value, tasks, chunksize=4)
    it = iter(values)
    for name, (kind, note, pts) in regions.items():
        ds = Dataset(name, ["nu:d", "x:d"], NOTE + "\nThis set: " + note)
        for (v, x) in pts:
            ref = next(it)
            # A zero stands for a value below the range (not a zero of the function): an underflow.
            ds.add((v, x), ref, errno="ERANGE" if ref == 0 else None)
        yield ds
