"""The phase of J and Y beyond x = 8 and Y0, Y1 next to their zeros below 8, through the exports.

bessel_phase_j, bessel_phase_y (J_v(x), Y_v(x); zarvo_cyl_bessel_j, zarvo_cyl_neumann): the methods whose
phase is x - (v/2 + 1/4) pi, each on both sides of its bounds:
  orders 0 and 1 for 8 < x <= 2^20 and beyond (8 and 2^20 with their neighbours, random points, 1e9);
  integral orders 2 ... 100 for 8 < x <= 1e5 (the recurrences started from orders 0 and 1, x > n);
  real orders |v| <= 40 for 8 < x < 1000 where Hankel's series converges (the rows are chosen by the
      same convergence test, in binary64), and x = 1000 with its neighbours for small orders;
  x on both sides of 33 max(3, v^2) for orders up to 5.5 (below it Hankel's branch takes over), and
      random points beyond it up to 1e300 for orders up to 1e4, integral and not, of either sign;
  J alone for max(1e6, 1000 v) < x <= 33 v^2 (orders 200 ... 1e4), where the large-argument form is
      taken below its usual threshold.
  Orders below 1000 <= x <= 33 v^2 (Steed's fractions) and x < 1000 where Hankel's series diverges
      (Steed's fractions too) are left to the other Bessel datasets.
bessel_phase_sph_j, bessel_phase_sph_y (j_n(x), y_n(x); zarvo_sph_bessel, zarvo_sph_neumann): n <= 40 for
  8 < x <= 1e5 outside the same two Steed regions (for the order n + 1/2), every n at x = 100, and n up
  to 1e4 for x > 40 (n + 1/2)^2 up to 1e300.
Scale, every row: the envelope sqrt(J_v^2 + Y_v^2) (sqrt(j_n^2 + y_n^2)) of the same order, so that the
error is one of amplitude and phase and random points next to a zero do not count its blow-up.

bessel_phase_y_zeros (Y0 for v = 0, Y1 for v = 1, through zarvo_cyl_neumann): the binary64 value nearest
each zero below 8, its neighbours 1, 2 and 1000 steps away on either side. No scale: the error is
relative, the value being as small as its distance from the zero.

Values at 50 + log10(x) digits, so that the phase of a large x is reduced with all its digits.
"""

import math
import random

import mpmath
from mpmath import mp

from common import Dataset, exact, neighbours

NOTE = __doc__.strip()


def digits_for(x):
    return 50 + max(0, int(math.log10(x)))


def jy(v, x):
    with mp.workdps(digits_for(x)):
        X = exact(x)
        V = mpmath.mpf(v)
        j = mpmath.besselj(V, X)
        y = mpmath.bessely(V, X)
        return +j, +y, +mpmath.sqrt(j * j + y * y)


def sph(n, x):
    with mp.workdps(digits_for(x)):
        X = exact(x)
        V = mpmath.mpf(n) + mpmath.mpf(0.5)
        f = mpmath.sqrt(mpmath.pi / (2 * X))
        j = f * mpmath.besselj(V, X)
        y = f * mpmath.bessely(V, X)
        return +j, +y, +mpmath.sqrt(j * j + y * y)


def hankel_converges(v, x):
    """The convergence test of the library's Hankel branch, in the same binary64 operations."""
    tol = 2 * 2.0**-52
    p, k, z8, sq, mu, term = 1.0, 1.0, 8 * x, 1.0, 4 * v * v, 1.0
    while True:
        term *= (mu - sq * sq) / (k * z8)
        k += 1
        sq += 2
        m = (sq * sq - mu) / (k * z8)
        converged = abs(m) < 0.5
        term *= m
        p += term
        k += 1
        sq += 2
        if not (abs(term) > tol * p and converged):
            return converged


def steed(v, x):
    """True where the general engine takes Steed's fractions (or x <= 8, not covered here)."""
    v = abs(v)
    if 1000 <= x <= 33 * max(3.0, v * v):
        return True
    return x < 1000 and not hankel_converges(v, x)


def log_uniform(rng, lo, hi):
    return math.exp(rng.uniform(math.log(lo), math.log(hi)))


def cyl_points(rng):
    pts = []
    # Orders 0 and 1.
    xs = neighbours(8.0, 2)[1:] + neighbours(2.0**20, 2) + [1e9, 100.0, 256.0, 277.4263030389774,
                                                             676456.485288259, 1048575.0, 673398.1775538694]
    xs = [x for x in xs if x > 8]
    xs += [log_uniform(rng, 8, 2.0**20) for _ in range(60)]
    for x in xs:
        pts += [(0, x, "jy"), (1, x, "jy")]
    # Integral orders through the recurrences from orders 0 and 1.
    for _ in range(80):
        n = rng.randint(2, 60)
        pts.append((n, log_uniform(rng, max(8.0, 1.01 * n), 1e5), "jy"))
    pts += [(55, 47049.755491412456, "jy"), (25, 261.82792758610276, "jy"), (100, 400.0, "jy"), (-7, 333.3, "jy")]
    # Real orders in Hankel's branch, both sides of x = 1000 for small orders.
    count = 0
    while count < 80:
        v = rng.uniform(-40, 40)
        if rng.random() < 0.5:
            v = round(v, 3)
        x = log_uniform(rng, 8, 1000)
        if steed(v, x):
            continue
        pts.append((v, x, "jy"))
        count += 1
    for v in (0.25, -1.5, 2.75):
        for x in neighbours(1000.0, 1):
            pts.append((v, x, "jy"))
    # Both sides of 33 max(3, v^2) for orders whose lower side is Hankel's.
    for v in (0.5, 1.7, -1.75, 2.5, 4.25, -5.5):
        t = 33 * max(3.0, v * v)
        for x in (t * (1 - 1e-12), t, t * (1 + 1e-12), 1.5 * t):
            if not steed(v, x):
                pts.append((v, x, "jy"))
    # Beyond the threshold, far out.
    for _ in range(70):
        v = log_uniform(rng, 0.5, 1e4)
        if rng.random() < 0.3:
            v = float(int(v))
        if rng.random() < 0.3:
            v = -v
        lo = 33 * max(3.0, v * v) * 1.001
        pts.append((v, log_uniform(rng, lo, 1e300), "jy"))
    pts += [(9719.415231094235, 1.0949615698375854e195, "jy"), (9841.0, 4.250869459616492e48, "jy"),
            (-8489.79, 5.00116392945894e20, "jy"), (4782.5, 1.1000615898709436e20, "jy")]
    # J below its usual threshold.
    for _ in range(20):
        v = log_uniform(rng, 200, 1e4)
        lo = max(1e6, 1000 * v) * 1.001
        pts.append((v, log_uniform(rng, lo, 33 * v * v), "j"))
    return pts


def sph_points(rng):
    pts = []
    count = 0
    while count < 80:
        n = rng.randint(0, 40)
        x = log_uniform(rng, 8, 1e5)
        if steed(n + 0.5, x):
            continue
        pts.append((n, x))
        count += 1
    pts += [(n, 100.0) for n in (0, 1, 2, 3, 5, 10, 20, 30, 40)]
    for _ in range(30):
        n = int(log_uniform(rng, 1, 1e4))
        lo = 40 * (n + 0.5) ** 2 * 1.001
        pts.append((n, log_uniform(rng, lo, 1e300)))
    pts += [(9744, 5.559213088498434e98), (4782, 1.1000615898709436e20), (12, 571.595740048261),
            (28, 883.9761262833359)]
    return [(n, x) for n, x in pts if not steed(n + 0.5, x)]


def y_zero_points():
    out = []
    with mp.workdps(50):
        for order, count in ((0, 3), (1, 2)):
            for k in range(1, count + 1):
                r = float(mpmath.besselyzero(order, k))
                xs = neighbours(r, 2)
                lo = hi = r
                for _ in range(1000):
                    lo = math.nextafter(lo, -math.inf)
                    hi = math.nextafter(hi, math.inf)
                out += [(order, x) for x in xs + [lo, hi]]
    return out


def datasets():
    mp.dps = 50
    rng = random.Random(7304)
    dj = Dataset("bessel_phase_j", ["v:d", "x:d"], NOTE)
    dy = Dataset("bessel_phase_y", ["v:d", "x:d"], NOTE)
    for v, x, which in cyl_points(rng):
        j, y, m = jy(v, x)
        dj.add((float(v), x), j, scale=m)
        if which == "jy":
            dy.add((float(v), x), y, scale=m)
    yield dj
    yield dy
    sj = Dataset("bessel_phase_sph_j", ["n:u", "x:d"], NOTE)
    sy = Dataset("bessel_phase_sph_y", ["n:u", "x:d"], NOTE)
    for n, x in sph_points(rng):
        j, y, m = sph(n, x)
        sj.add((n, x), j, scale=m)
        sy.add((n, x), y, scale=m)
    yield sj
    yield sy
    dz = Dataset("bessel_phase_y_zeros", ["v:d", "x:d"], NOTE)
    for order, x in y_zero_points():
        with mp.workdps(50):
            dz.add((float(order), x), mpmath.bessely(order, exact(x)))
    yield dz
