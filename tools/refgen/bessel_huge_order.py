"""Bessel functions J and Y (and the spherical ones) of orders above 1e7, x between the region where J
underflows and the large-argument region x > 33 v^2.

mpmath's besselj and bessely do not settle at such orders (their series needs about x terms), so the
values come from Olver's uniform expansion
    J_w(w z) = phi (Ai(w^(2/3) zeta)/w^(1/3) sum_k A_k(zeta)/w^(2k)
                    + Ai'(w^(2/3) zeta)/w^(5/3) sum_k B_k(zeta)/w^(2k)),   phi = (4 zeta/(1 - z^2))^(1/4),
Y_w with -Bi, -Bi', summed to k = 3 with the A_k, B_k from Debye's polynomials u_k (computed here exactly
from their recurrence) at a precision that grows as z approaches 1 (the A_k and B_k cancel there). Its
truncation is below w^-8 relative, far below binary64 for w > 1e7; the same code with these four terms
agrees with mpmath besselj and bessely to 1e-22 or better at orders 200 to 1000, where those settle.
Negative orders by J_-w = cos(pi w) J_w - sin(pi w) Y_w, Y_-w = sin(pi w) J_w + cos(pi w) Y_w.

Points: orders just above 1e7, near 3.3e7, 1e8, beyond the int range (2^31 + 1/2), huge integers, 1e12,
1e15, and x = w with its neighbours at 1e30, 1e100 and 1e300, both signs; x across the transition zone |x - w| <= 20 w^(1/3) and its borders,
on the exponential side down to where J underflows or Y overflows, and on the oscillatory side out to
33 v^2; the spherical functions at n = 1e7 + 1 and 4e9.

Error scale: on the oscillatory side (x > w) a value below half the local envelope sqrt(J^2 + Y^2)
(times sqrt(pi/(2x)) for the spherical functions) is measured in ulps of the envelope; for negative
non-integral orders in ulps of the sum of the two reflection terms' magnitudes when that is larger.
Elsewhere the error is relative.
"""

import math
from fractions import Fraction

import mpmath
from mpmath import mp

from common import OVERFLOW, Dataset, exact

NOTE = __doc__


def _debye_polynomials(count):
    """u_0..u_{count-1} as coefficient lists (index = power of t)."""
    u = [[Fraction(1)]]
    for _ in range(count - 1):
        p = u[-1]
        # t^2 (1 - t^2)/2 u'(t)
        d = [Fraction(0)] * (len(p) + 3)
        for i, c in enumerate(p):
            if i:
                d[i + 1] += c * i / 2
                d[i + 3] -= c * i / 2
        # 1/8 int_0^t (1 - 5 s^2) u(s) ds
        for i, c in enumerate(p):
            d[i + 1] += c / 8 / (i + 1)
            d[i + 3] -= 5 * c / 8 / (i + 3)
        while d and d[-1] == 0:
            d.pop()
        u.append(d)
    return u


_U = _debye_polynomials(8)


def _u(k, t):
    return mpmath.polyval([mpmath.mpf(c.numerator) / c.denominator for c in reversed(_U[k])], t)


def _lam(s):
    return mpmath.gamma(3 * s + mpmath.mpf(1) / 2) / (mpmath.mpf(54) ** s * mpmath.factorial(s) * mpmath.gamma(s + mpmath.mpf(1) / 2))


def _mu(s):
    return -(6 * s + 1) / mpmath.mpf(6 * s - 1) * _lam(s)


def uniform_jy(w, x, terms=4):
    """J_w(x) and Y_w(x), w > 0, x > 0 (x = w only for w >= 1e12), by the uniform expansion."""
    w = exact(w)
    x = exact(x)
    if x == w:
        # zeta = 0: phi = 2^(1/3), B_0(0) = 2^(1/3)/70, and the next terms are w^-2 below these.
        assert w >= 10**12
        with mp.workdps(60):
            c = mpmath.cbrt(2)
            c1 = w ** (-mpmath.mpf(1) / 3)
            c5 = w ** (-mpmath.mpf(5) / 3)
            j = c * (mpmath.airyai(0) * c1 + c / 70 * mpmath.airyai(0, 1) * c5)
            y = -c * (mpmath.airybi(0) * c1 + c / 70 * mpmath.airybi(0, 1) * c5)
        return +j, +y
    with mp.workdps(40):
        gap = abs(mpmath.fsub(x, w, exact=True)) / w
    dps = int(60 + 8 * max(0, -float(mpmath.log10(gap))))
    with mp.workdps(dps):
        z = x / w
        if z < 1:
            q = mpmath.sqrt(1 - z * z)
            zeta = (mpmath.mpf(3) / 2 * (mpmath.log((1 + q) / z) - q)) ** (mpmath.mpf(2) / 3)
        else:
            q = mpmath.sqrt(z * z - 1)
            zeta = -((mpmath.mpf(3) / 2 * (q - mpmath.asec(z))) ** (mpmath.mpf(2) / 3))
        zc = mpmath.mpc(zeta)
        p = 1 / mpmath.sqrt(mpmath.mpc(1 - z * z))
        a_sum = 0
        b_sum = 0
        for k in range(terms):
            a = sum((mpmath.mpf(3) / 2) ** j * _mu(j) * zc ** (-mpmath.mpf(3) * j / 2) * _u(2 * k - j, p) for j in range(2 * k + 1))
            b = -zc ** (-mpmath.mpf(1) / 2) * sum(
                (mpmath.mpf(3) / 2) ** j * _lam(j) * zc ** (-mpmath.mpf(3) * j / 2) * _u(2 * k - j + 1, p) for j in range(2 * k + 2))
            a_sum += a / w ** (2 * k)
            b_sum += b / w ** (2 * k)
        a_sum = mpmath.re(a_sum)
        b_sum = mpmath.re(b_sum)
        phi = (4 * zeta / (1 - z * z)) ** (mpmath.mpf(1) / 4)
        t = w ** (mpmath.mpf(2) / 3) * zeta
        c1 = w ** (-mpmath.mpf(1) / 3)
        c5 = w ** (-mpmath.mpf(5) / 3)
        j = phi * (mpmath.airyai(t) * c1 * a_sum + mpmath.airyai(t, 1) * c5 * b_sum)
        y = -phi * (mpmath.airybi(t) * c1 * a_sum + mpmath.airybi(t, 1) * c5 * b_sum)
    return +j, +y


def _cyl(v, x):
    """(J_v(x), Y_v(x), scale_j, scale_y) with the error scales described above."""
    w = abs(v)
    jw, yw = uniform_jy(w, x)
    sj = sy = None
    if x > w:
        m = mpmath.sqrt(jw**2 + yw**2)
        sj = sy = m
    if v >= 0:
        j, y = jw, yw
    else:
        c, s = mpmath.cospi(exact(w)), mpmath.sinpi(exact(w))
        j = c * jw - s * yw
        y = s * jw + c * yw
        if v != math.floor(v):
            tj = abs(c * jw) + abs(s * yw)
            ty = abs(s * jw) + abs(c * yw)
            sj = tj if sj is None or tj > sj else sj
            sy = ty if sy is None or ty > sy else sy
    def keep(scale, value):
        if scale is None or scale >= OVERFLOW or abs(value) * 2 >= scale:
            return None
        return scale
    return j, y, keep(sj, j), keep(sy, y)


def _add(ds, args, value, scale):
    if abs(value) < mpmath.mpf(2) ** -1075 and value != 0:
        ds.add(args, mpmath.mpf(0), errno="ERANGE")
    else:
        ds.add(args, value, scale=scale)


def _points():
    pts = []
    for v in [10000000.5, 33000000.25, 1e8, 2147483648.5, 4000000001.0, 1e12 + 0.5, 1e15]:
        c = v ** (1.0 / 3)
        for C in [-85, -70, -50, -30, -20.5, -19.5, -12, -5, -1.5, -0.3, 0.3, 1, 2.3, 5, 11, 19.5, 20.5, 27, 60, 300, 3e3]:
            pts.append((v, v + C * c))
        for f in [1.1, 1.4142, 1.5, 3, 30, 1e3]:
            pts.append((v, v * f))
        if 33 * v * v < 1e300:
            pts.append((v, 32 * v * v))
    # Beyond about 1e26 the transition zone holds x = w alone; its neighbours are far out on either side.
    for v in [1e30, 1e100, 1e300]:
        for k in [-1, 0, 1, 4]:
            x = v
            for _ in range(abs(k)):
                x = math.nextafter(x, 0 if k < 0 else math.inf)
            pts.append((v, x))
        pts.append((v, 1.5 * v))
    pts.append((-1e30 - 2**47, 1e30 + 2**47))
    for v in [10000000.25, 2147483648.5, 4000000001.0, 1e12 + 0.5]:
        c = v ** (1.0 / 3)
        for C in [-40, -3, 2, 15, 40, 500]:
            pts.append((-v, v + C * c))
    return pts


def datasets():
    mp.dps = 50
    dj = Dataset("cyl_bessel_j_huge_order", ["v:d", "x:d"], NOTE)
    dy = Dataset("cyl_neumann_huge_order", ["v:d", "x:d"], NOTE)
    for v, x in _points():
        j, y, sj, sy = _cyl(v, x)
        _add(dj, (v, x), j, sj)
        _add(dy, (v, x), y, sy)
    yield dj
    yield dy
    sj_ds = Dataset("sph_bessel_huge_order", ["n:u", "x:d"], NOTE)
    sy_ds = Dataset("sph_neumann_huge_order", ["n:u", "x:d"], NOTE)
    for n in [10000001, 4000000000]:
        w = n + 0.5
        c = w ** (1.0 / 3)
        for C in [-60, -20.5, -4, 0.7, 8, 25, 400]:
            x = w + C * c
            j, y, scj, scy = _cyl(w, x)
            f = mpmath.sqrt(mpmath.pi / (2 * exact(x)))
            _add(sj_ds, (n, x), f * j, None if scj is None else f * scj)
            _add(sy_ds, (n, x), f * y, None if scy is None else f * scy)
    yield sj_ds
    yield sy_ds
