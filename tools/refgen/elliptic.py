"""Elliptic integrals: Carlson's RF, RD, RJ, RC and the six Legendre-form exports.

Points: Carlson's integrals over arguments from subnormal to 1e300 (RJ to 1e+-100, as its duplication
squares and cubes them), with equal arguments, one zero argument, large ratios between the arguments,
deviations just below and above the stopping tolerance at the first test (so that the final series
has its largest terms) and, for RJ and RC, the Cauchy principal values (p < 0,
y < 0) with every order of the first three RJ arguments. The exports: moduli k in (-1, 1) down to the
binary64 neighbour of 1, and |k| = 1 where the function is defined there; amplitudes from 1e-300 through
the multiples of pi/2 (the stored pi/2 and its neighbours, so that both parities of the reduction count
m occur, and amplitudes just below multiples of pi/2 where 2 phi/pi rounds up to the next integer) up to 1/epsilon = 2^52 and its neighbours, 1e17 and 1e300 (above 1/epsilon only the count of
half periods is used), with negative amplitudes; characteristics below 0 (down to -1e10), between 0 and 1
(up to the neighbour of 1) and above 1 below the pole of the integrand; k = 0, v = 0 and |k| > 1 for the
second kind. Domain, pole and overflow cases are rows with their value (nan, inf) and errno.

Rows whose outcome the library defines rather than the integral: a NaN argument, or an infinite one that
reaches a duplication loop, is NaN with EDOM (the loop never meets its stopping test); with |k| = 1 the
first kind is infinite (ERANGE) beyond the stored pi/2 (which lies below pi/2); for v > 1 past
pi/2 (allowed while v sin^2 phi <= 1) the value is s * Pi(v, rphi, k) of the reduced amplitude without a
multiple of the complete integral, written so from mpmath.

Scale: where a half-ulp change of one argument alone moves the value by more than two of its own ulps
(the moduli close to 1, characteristics close to 1, amplitudes close to the poles, principal values near
their roots), the error is measured in ulps of max |a df/da| over the arguments a, the value's
sensitivity, computed by central differences at 120 digits. Everywhere else the error is relative.
"""

import math

import mpmath
from mpmath import mp

from common import Dataset, exact, neighbours, settled, spread

NOTE = __doc__.split("Points:")[1].strip()
NAN = float("nan")
INF = float("inf")
DBL_MAX = 1.7976931348623157e308
HALF_PI = 1.5707963267948966  # the library's stored pi/2
PI = 3.141592653589793
INV_EPS = 4503599627370496.0
BELOW_ONE = math.nextafter(1.0, 0.0)


def sensitivity(f, args, value, inward=()):
    """max |a df/da| over the finite non-zero arguments, when it exceeds 2 |value|; else None.

    f takes mpf arguments. Central differences at a relative step of 1e-40 (120 digits); an argument
    listed in `inward` sits on the edge of the domain and is differenced one-sidedly towards zero.
    """
    big = mpmath.mpf(0)
    with mp.workdps(120):
        base = [exact(a) for a in args]
        for i, a in enumerate(base):
            if a == 0:
                continue
            h = abs(a) * mpmath.mpf(10) ** -40
            lo = list(base)
            hi = list(base)
            if i in inward:
                lo[i] = a - h * mpmath.sign(a)
                d = (f(*base) - f(*lo)) / (h * mpmath.sign(a))
            else:
                lo[i] = a - h
                hi[i] = a + h
                d = (f(*hi) - f(*lo)) / (2 * h)
            big = max(big, abs(a * mpmath.re(d)))
    return big if big > 2 * abs(value) else None


def add_value(ds, args, f, inward=(), errno=None):
    """A row with the value of f at the exact arguments and its sensitivity scale. The value is taken at
    rising precision until it settles: mpmath's own duplication loses digits for very unequal arguments
    (RJ(1, 2, 3, 1e-100) is wrong in the ninth digit at 50 digits)."""
    v = mpmath.re(settled(f, *[exact(a) for a in args]))
    ds.add(args, v, errno=errno, scale=sensitivity(f, args, v, inward))


def add_carlson(ds, args, f):
    """Carlson's routines report no range errors of their own: errno stays 0 whatever the value."""
    add_value(ds, args, f, errno="0")


# ---------------------------------------------------------------------------------------------------
# Carlson's integrals

CARLSON_MAGNITUDES = [1e-300, 1e-20, 1e-5, 0.25, 0.5, 1.0, 2.0, 3.0, 10.0, 1e5, 1e20, 1e300]
CARLSON_GRID = [1e-3, 0.5, 1.0, 2.0, 3.0, 7.5, 1e3]


def rj_pv(x, y, z, p):
    """RJ with p < 0: the Cauchy principal value, by the transformation to a positive p (DLMF 19.20.14)."""
    x, y, z = sorted([x, y, z])
    q = -p
    t = (z - y) * (y - x) / (y + q)
    pp = y + t
    return (t * mpmath.elliprj(x, y, z, pp) - 3 * mpmath.elliprf(x, y, z)
            + 3 * mpmath.sqrt(x * y * z / (x * z + pp * q)) * mpmath.elliprc(x * z + pp * q, pp * q)) / (y + q)


def rj_pv_quadrature(x, y, z, p):
    """The same principal value straight from its integral, as an independent check: the pole at t = -p
    is removed by subtracting g(-p) over [0, -2p], where the principal value of 1/(t + p) is zero."""
    q = -p
    g = lambda t: 1 / mpmath.sqrt((t + x) * (t + y) * (t + z))
    near = mpmath.quad(lambda t: (g(t) - g(q)) / (t - q), [0, q, 2 * q])
    far = mpmath.quad(lambda t: g(t) / (t - q), [2 * q, 4 * q + 10, mpmath.inf])
    return 1.5 * (near + far)


def rj(x, y, z, p):
    return rj_pv(x, y, z, p) if p < 0 else mpmath.elliprj(x, y, z, p)


def rc(x, y):
    return mpmath.elliprc(x, y, pv=True)


TAU_RF_RC = float.fromhex("0x1.965fea53d6e3fp-9")  # (4 epsilon)^(1/6), the RF and RC tolerance
TAU_RD_RJ = float.fromhex("0x1.0c92ce07230efp-9")  # (epsilon / 3)^(1/6), the RD and RJ tolerance


def series_edge(tau):
    """Deviations d that put the largest one at 0.999 tau or 1.5 tau: in the first case the loop stops
    before any duplication step with every term of its final series as large as it can be, so that
    each coefficient shows in the value; in the second one step is taken first."""
    return [0.999 * tau / 2, -0.999 * tau / 2, 1.5 * tau / 2]


def carlson_special_rows(ds, arity):
    """NaN and infinite arguments: NaN with EDOM (the duplication never meets its stopping test)."""
    base = [1.0, 2.0, 3.0, 0.5][:arity]
    for bad in (NAN, INF):
        for i in range(arity):
            args = list(base)
            args[i] = bad
            ds.add(tuple(args), NAN, errno="EDOM")


def rf_rows():
    ds = Dataset("ellint_rf", ["x:d", "y:d", "z:d"], NOTE)
    f = mpmath.elliprf
    for x in CARLSON_MAGNITUDES + [5e-324, 1e-310]:
        add_carlson(ds, (x, x, x), f)
    for a in CARLSON_GRID:
        for b in CARLSON_GRID:
            add_carlson(ds, (0.0, a, b), f)
            for c in CARLSON_GRID:
                if a <= b <= c:
                    add_carlson(ds, (a, b, c), f)
                    add_carlson(ds, (c, a, b), f)
    for a in CARLSON_MAGNITUDES:
        add_carlson(ds, (a, 1.0, 0.0), f)
        add_carlson(ds, (1.0, 0.0, a), f)
        add_carlson(ds, (a, 2 * a, 3 * a), f)
        add_carlson(ds, (1e-300, a, 1e300), f)
    add_carlson(ds, (0.0, 5e-324, 1.0), f)
    add_carlson(ds, (1.0, 1.0 + 2.0**-52, 1.0 - 2.0**-53), f)
    for d in series_edge(TAU_RF_RC):  # u = 1, deviations (2d, -d, -d)
        add_carlson(ds, (1 - 2 * d, 1 + d, 1 + d), f)
        add_carlson(ds, (1 + d, 1 - 2 * d, 1 + d), f)
        add_carlson(ds, (3 * (1 - 2 * d), 3 * (1 + 0.5 * d), 3 * (1 + 1.5 * d)), f)
    for args in [(0.0, 0.0, 1.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (-0.0, 0.0, 2.0), (-1.0, 1.0, 1.0),
                 (1.0, -2.0, 1.0), (1.0, 1.0, -1e-300), (-INF, 1.0, 1.0)]:
        ds.add(args, NAN, errno="EDOM")
    carlson_special_rows(ds, 3)
    return ds


def rd_rows():
    ds = Dataset("ellint_rd", ["x:d", "y:d", "z:d"], NOTE)
    f = mpmath.elliprd
    for x in CARLSON_MAGNITUDES + [1e-310]:
        add_carlson(ds, (x, x, x), f)
    for a in CARLSON_GRID:
        for b in CARLSON_GRID:
            add_carlson(ds, (0.0, a, b), f)
            add_carlson(ds, (a, 0.0, b), f)
            for c in CARLSON_GRID:
                if a <= b:
                    add_carlson(ds, (a, b, c), f)
    for a in CARLSON_MAGNITUDES:
        add_carlson(ds, (a, 1.0, 2.0), f)
        add_carlson(ds, (1.0, 2.0, a), f)
        add_carlson(ds, (a, 2 * a, 3 * a), f)
        add_carlson(ds, (1e-300, 1e300, a), f)
    for d in series_edge(TAU_RD_RJ):  # u = 1, deviations (2d, d, -d): X + Y + 3Z = 0
        add_carlson(ds, (1 - 2 * d, 1 - d, 1 + d), f)
        add_carlson(ds, (1 + d, 1 - 2 * d, 1 + d / 3), f)
    for args in [(1.0, 1.0, 0.0), (1.0, 1.0, -1.0), (0.0, 0.0, 1.0), (-1.0, 1.0, 1.0), (1.0, -1.0, 1.0),
                 (-0.0, 0.0, 1.0), (1.0, 1.0, -INF)]:
        ds.add(args, NAN, errno="EDOM")
    carlson_special_rows(ds, 3)
    return ds


def rc_rows():
    ds = Dataset("ellint_rc", ["x:d", "y:d"], NOTE)
    for a in [0.0] + CARLSON_MAGNITUDES:
        for b in CARLSON_MAGNITUDES:
            add_carlson(ds, (a, b), rc)
            # The principal value's factor sqrt(x/(x - y)) is formed from a quotient that must stay a
            # normal number; below that the library's value carries the subnormal's few bits.
            if a / (a + b) >= 2.0**-1022 or a == 0:
                add_carlson(ds, (a, -b), rc)
    for a in CARLSON_GRID:
        for b in neighbours(a, 1):
            add_carlson(ds, (a, b), rc)
    for d in series_edge(TAU_RF_RC):  # y = 1, S = y/u - 1 = d with u = (x + 2)/3
        add_carlson(ds, (3 / (1 + d) - 2, 1.0), rc)
        add_carlson(ds, (2 * (3 / (1 + d) - 2), 2.0), rc)
    for args in [(1.0, 0.0), (0.0, 0.0), (-1.0, 1.0), (-1.0, -1.0), (1.0, -0.0), (-INF, 1.0)]:
        ds.add(args, NAN, errno="EDOM")
    carlson_special_rows(ds, 2)
    ds.add((1.0, -INF), NAN, errno="EDOM")
    return ds


# RJ's duplication squares and cubes its arguments (alpha, beta), so its magnitudes stay within 1e+-100.
RJ_MAGNITUDES = [1e-100, 1e-20, 1e-5, 0.25, 0.5, 1.0, 2.0, 3.0, 10.0, 1e5, 1e20, 1e100]
RJ_GRID = [1e-3, 0.5, 2.0, 7.5, 1e3]


def rj_rows():
    ds = Dataset("ellint_rj", ["x:d", "y:d", "z:d", "p:d"], NOTE)
    for x in RJ_MAGNITUDES:
        add_carlson(ds, (x, x, x, x), rj)
    for a in RJ_GRID:
        for b in RJ_GRID:
            for c in RJ_GRID:
                if a <= b <= c:
                    for p in [1e-3, 1.0, 3.0, 1e3, c]:
                        add_carlson(ds, (a, b, c, p), rj)
                        add_carlson(ds, (c, a, b, p), rj)
    for a in RJ_GRID:
        for p in [0.5, 2.0]:
            add_carlson(ds, (0.0, a, 1.0, p), rj)
            add_carlson(ds, (a, 1.0, 0.0, p), rj)
    for a in RJ_MAGNITUDES:
        add_carlson(ds, (a, 2 * a, 3 * a, 4 * a), rj)
        add_carlson(ds, (1.0, 2.0, 3.0, a), rj)
        add_carlson(ds, (a, 1.0, 1.0 / a, 1.0), rj)
    for d in series_edge(TAU_RD_RJ):  # u = 1, deviations (X, Y, Z, P): X + Y + Z + 2P = 0
        add_carlson(ds, (1 - 2 * d, 1 + d, 1 - d, 1 + d), rj)
        add_carlson(ds, (1 + d, 1 - 2 * d, 1 + 2 * d, 1 - d / 2), rj)
        add_carlson(ds, (1 - d, 1 - d, 1 - d, 1 + 1.5 * d), rj)
    for args in [(1.0, 2.0, 3.0, 0.0), (1.0, 2.0, 3.0, -0.0), (-1.0, 2.0, 3.0, 1.0), (1.0, 2.0, -3.0, -1.0),
                 (0.0, 0.0, 1.0, 1.0), (0.0, 1.0, 0.0, -1.0), (1.0, 0.0, 0.0, 2.0)]:
        ds.add(args, NAN, errno="EDOM")
    carlson_special_rows(ds, 4)
    ds.add((1.0, 2.0, 3.0, -INF), NAN, errno="EDOM")
    return ds


def rj_pv_rows():
    """p < 0: the Cauchy principal value, with every order of the first three arguments."""
    ds = Dataset("ellint_rj_pv", ["x:d", "y:d", "z:d", "p:d"], NOTE)
    for a in RJ_GRID:
        for b in RJ_GRID:
            for c in RJ_GRID:
                if a <= b <= c:
                    for p in [-1e-3, -1.0, -3.0, -1e3]:
                        add_carlson(ds, (a, b, c, p), rj)
                        add_carlson(ds, (c, a, b, p), rj)
                        add_carlson(ds, (b, c, a, p), rj)
    for a in RJ_GRID:
        for p in [-0.5, -2.0]:
            add_carlson(ds, (0.0, a, 1.0, p), rj)
            add_carlson(ds, (a, 1.0, 0.0, p), rj)
    for a in RJ_MAGNITUDES:
        add_carlson(ds, (a, 2 * a, 3 * a, -4 * a), rj)
        add_carlson(ds, (1.0, 2.0, 3.0, -a), rj)
    return ds


def check_principal_values():
    """The transformation behind the RJ principal values against direct quadrature of the integral."""
    for args in [(0.5, 2.0, 7.5, -1.0), (1e-3, 0.5, 2.0, -3.0), (2.0, 7.5, 1e3, -1e-3), (0.0, 0.5, 1.0, -2.0)]:
        a = rj_pv(*[mpmath.mpf(v) for v in args])
        b = rj_pv_quadrature(*[mpmath.mpf(v) for v in args])
        assert abs(a - b) <= abs(a) * mpmath.mpf(10) ** -25, (args, a, b)


# ---------------------------------------------------------------------------------------------------
# Legendre forms. The references reduce the amplitude with pi to the working precision: for
# phi = n pi + r with |r| <= pi/2, F(phi) = 2n K + F(r), and likewise for E and Pi.

def precision_for(phi):
    """Working digits for the reduction of phi by pi: the current precision plus the digits of phi."""
    return mp.dps + 10 + (max(0, int(mpmath.log10(abs(phi)))) if phi != 0 else 0)


def periodic(complete, partial, phi):
    with mp.workdps(precision_for(phi)):
        n = mpmath.nint(phi / mpmath.pi)
        r = phi - n * mpmath.pi
        return partial(r) if n == 0 else 2 * n * complete() + partial(r)


def F(phi, k):
    m = k * k
    return periodic(lambda: mpmath.ellipk(m), lambda r: mpmath.ellipf(r, m), phi)


def E(phi, k):
    m = k * k
    return periodic(lambda: mpmath.ellipe(m), lambda r: mpmath.ellipe(r, m), phi)


def Pi(v, phi, k):
    m = k * k
    return periodic(lambda: mpmath.ellippi(v, m), lambda r: mpmath.ellippi(v, r, m), phi)


def K(k):
    return mpmath.ellipk(k * k)


def Ec(k):
    return mpmath.ellipe(k * k)


def Pic(k, v):
    return mpmath.ellippi(v, k * k)


K_BASE = [0.0, 1e-300, 1e-10, 1e-5, 0.1, 0.3, 0.5, 0.7, 0.9, 0.99, 0.999, 0.999999, 1 - 2.0**-26, BELOW_ONE]
K_ALL = K_BASE + [-k for k in K_BASE if k != 0]
K_THIRD = [0.0, 1e-10, 0.1, 0.5, -0.5, 0.9, -0.99, 0.999999, BELOW_ONE]

PHI_BASE = [1e-300, 1e-10, 1e-3, 0.1, 0.5, 1.0, 1.25, math.nextafter(HALF_PI, 0.0), HALF_PI,
            math.nextafter(HALF_PI, 4.0), 2.0, 3.0, PI, 3.5, 4.75, 6.0, 10.0, 30.0, 100.0, 1e3, 1e5, 1e10,
            1e15, math.nextafter(INV_EPS, 0.0), INV_EPS, math.nextafter(INV_EPS, INF), 1e16, 1e17, 1e100,
            1e300]


def reduction_edges(count):
    """Amplitudes a few ulps below multiples of the stored pi/2 where 2a/pi rounds up to the next integer
    while fmod(a, pi/2) leaves a remainder close to pi/2 (the count of half periods must follow fmod)."""
    found = []
    for j in range(2, 400):
        x = j * HALF_PI
        for _ in range(3):
            x = math.nextafter(x, 0.0)
            if math.fmod(x, HALF_PI) > HALF_PI / 2 and math.floor((x + x) / PI) == (x + x) / PI:
                found.append(x)
                break
        if len(found) == count:
            return found
    return found


PHI_BASE += reduction_edges(4)
PHI_NEG = [-1e-10, -0.5, -1.0, -HALF_PI, -3.0, -10.0, -1e5, -1e17, -1e300]
PHI_ALL = [0.0] + PHI_BASE + PHI_NEG
PHI_THIRD = [0.0, 1e-10, 0.1, 0.5, 1.0, math.nextafter(HALF_PI, 0.0), math.nextafter(HALF_PI, 4.0), 2.0, 3.0,
             6.0, 100.0, 1e10, INV_EPS, 1e17, -0.5, -HALF_PI, -2.0, -1e17] + reduction_edges(2)
V_THIRD = [-100.0, -2.0, -0.5, -1e-10, 0.0, 1e-10, 0.1, 0.5, 0.9, 0.999999, BELOW_ONE]
# Far below 0 the transformation to N = (k^2 - v)/(1 - v) brings in Pi(N, phi, k) with N close to 1, whose
# integrand near pi/2 weights the offset of the stored pi/2 by about sqrt(-v) (see the datasets below);
# these characteristics have sets of their own.
V_FAR = [-1e4, -1e10, -1e300]


def comp_ellint_1_rows():
    ds = Dataset("comp_ellint_1", ["k:d"], NOTE)
    for k in K_ALL:
        add_value(ds, (k,), K)
    for k in (1.0, -1.0):
        ds.add((k,), INF, errno="ERANGE")
    for k in (1.5, -1.5, math.nextafter(1.0, 2.0), INF, -INF, NAN):
        ds.add((k,), NAN, errno="EDOM")
    return ds


def comp_ellint_2_rows():
    ds = Dataset("comp_ellint_2", ["k:d"], NOTE)
    for k in K_ALL + [1.0, -1.0]:
        add_value(ds, (k,), Ec, inward=(0,) if abs(k) == 1 else ())
    for k in (1.5, -1.5, math.nextafter(-1.0, -2.0), INF, -INF, NAN):
        ds.add((k,), NAN, errno="EDOM")
    return ds


def comp_ellint_3_rows():
    ds = Dataset("comp_ellint_3", ["k:d", "nu:d"], NOTE)
    for k in K_THIRD + [0.3, -0.7, 0.99, 1 - 2.0**-26]:
        for v in V_THIRD:
            add_value(ds, (k, v), Pic)
    for args in [(1.0, 0.5), (-1.0, -0.5), (1.0, 0.0), (0.5, 1.0), (0.5, 2.0), (0.0, 1.0), (1.5, 0.5),
                 (0.5, INF), (INF, 0.5), (NAN, 0.5), (0.5, NAN)]:
        ds.add(args, NAN, errno="EDOM")
    comp_ellint_3_transformation_rows(ds)
    nan_rows(ds, 2)
    return ds


def comp_ellint_3_far_rows():
    ds = Dataset("comp_ellint_3_far", ["k:d", "nu:d"], NOTE)
    for k in K_THIRD:
        for v in V_FAR:
            add_value(ds, (k, v), Pic)
    return ds


# The transformation of a negative characteristic where its plain form cancels, underflows or overflows:
# |k| near 1 (1 - k^2/N cancels), tiny |v| (p2 underflows, k^2/v overflows) and huge |v| (v^2 overflows,
# Nm1 becomes tiny). 1 - |k| stays at or above 1e-12 here: closer to 1 a half-ulp change of k alone moves
# the value by about its own size, and the sensitivity scale would hide any error.
K_NEAR_ONE = [1 - 1e-8, -(1 - 1e-9), 1 - 1e-10, 1 - 2.0**-40]
V_NEAR_K = [-1e-5, -0.01, -0.5, -2.0, -10.0, -1e3]
V_TINY = [-1e-140, -1e-162, -1e-200, -1e-300, -1e-310, -5e-324]
V_HUGE = [-1e155, -1e200, -1e290, -1e300, -1.7e308]


def comp_ellint_3_transformation_rows(ds):
    for k in K_NEAR_ONE:
        for v in V_NEAR_K:
            add_value(ds, (k, v), Pic)
    for k in (0.0, 1e-170, 1e-160, 0.5, 0.9, -0.999999):
        for v in V_TINY:
            add_value(ds, (k, v), Pic)
    for k in (0.0, 0.5, -0.999999, 1 - 1e-10, BELOW_ONE):
        for v in V_HUGE:
            add_value(ds, (k, v), Pic)


def ellint_3_transformation_rows(ds):
    f = lambda kk, vv, pp: Pi(vv, pp, kk)
    for k in K_NEAR_ONE[:2]:
        for v in (-1e-5, -0.5, -10.0):
            for phi in (0.5, 1.5, 1.5707963199999999, -3.0):
                add_value(ds, (k, v, phi), f)
    for k in (0.0, 1e-170, 0.5, 1.0):
        for v in (-1e-162, -1e-300, -5e-324):
            for phi in (1e-5, 1.0, -2.0):
                if abs(k) == 1 and abs(phi) >= HALF_PI:
                    continue
                add_value(ds, (k, v, phi), f, inward=(0,) if abs(k) == 1 else ())
    for k in (0.0, 0.5, -0.999999):
        for v in (-1e155, -1e300):
            for phi in (1e-300, 1e-5, 0.5, -1.0):
                add_value(ds, (k, v, phi), f)


def huge_amplitude_rows(ds, f, third):
    """Amplitudes up to the largest finite value below it, where (2 phi) X overflowed before the result."""
    for k in (0.0, 0.5, -0.9):
        for phi in (1e300, 1e307, 1e308, -1e308, math.nextafter(DBL_MAX, 0.0)):
            for v in ((-1.0, -1e-140, 0.5) if third else (None,)):
                args = (k, v, phi) if third else (k, phi)
                g = (lambda kk, vv, pp: f(vv, pp, kk)) if third else (lambda kk, pp: f(pp, kk))
                add_value(ds, args, g)


def nan_rows(ds, arity):
    """A NaN argument gives NaN with EDOM whatever the others: infinities, zeros, the stored pi/2."""
    others = [0.0, 0.5, -1.0, 2.0, INF, -INF, HALF_PI, 1e300]
    for i in range(arity):
        for o in others:
            args = [o] * arity
            args[i] = NAN
            ds.add(tuple(args), NAN, errno="EDOM")


def ellint_3_far_rows():
    ds = Dataset("ellint_3_far", ["k:d", "nu:d", "phi:d"], NOTE)
    f = lambda kk, vv, pp: Pi(vv, pp, kk)
    for k in K_THIRD:
        for v in V_FAR[:2]:
            for phi in PHI_THIRD:
                add_value(ds, (k, v, phi), f)
    # mpmath takes seconds per value at v = -1e300: a few points.
    for k in (0.0, 0.5, -0.999999):
        for phi in (0.5, 2.0, -1e10):
            add_value(ds, (k, V_FAR[2], phi), f)
    return ds


def incomplete_rows(ds, f, ks, phis, k_edge_defined):
    for k in ks:
        for phi in phis:
            if abs(k) == 1 and abs(phi) > HALF_PI and not k_edge_defined:
                ds.add((k, phi), -INF if phi < 0 else INF, errno="ERANGE")
                continue
            add_value(ds, (k, phi), lambda kk, pp: f(pp, kk), inward=(0,) if abs(k) == 1 else ())


def ellint_1_rows():
    ds = Dataset("ellint_1", ["k:d", "phi:d"], NOTE)
    incomplete_rows(ds, F, K_ALL + [1.0, -1.0], PHI_ALL, False)
    for k in (0.0, 0.5, -0.99):
        for phi in (DBL_MAX, INF, -DBL_MAX, -INF):
            ds.add((k, phi), INF if phi > 0 else -INF, errno="ERANGE")
    for args in [(1.5, 0.5), (-2.0, 1e-3), (math.nextafter(1.0, 2.0), 1.0), (1.5, INF), (INF, 1.0), (NAN, 1.0),
                 (0.5, NAN)]:
        ds.add(args, NAN, errno="EDOM")
    # Near |k| = 1 and phi = pi/2, where 1 - k^2 sin^2 phi cancels.
    for k in (0.99999999999999956, 1 - 1e-12, -(1 - 1e-9)):
        for phi in (1.5707963199999999, 1.5707963, 1.57079632679, -1.5707963267):
            add_value(ds, (k, phi), lambda kk, pp: F(pp, kk))
    huge_amplitude_rows(ds, F, False)
    nan_rows(ds, 2)
    return ds


def ellint_2_rows():
    ds = Dataset("ellint_2", ["k:d", "phi:d"], NOTE)
    incomplete_rows(ds, E, K_ALL + [1.0, -1.0], PHI_ALL, True)
    # |k| > 1 keeps a value while k^2 sin^2 phi <= 1.
    for k in (1.5, 2.0, -3.0, 1e3):
        for phi in (1e-10, 0.1, 0.25):
            if (k * math.sin(phi)) ** 2 < 1:
                add_value(ds, (k, phi), lambda kk, pp: E(pp, kk))
    for k in (0.0, 0.5, -1.0):
        for phi in (DBL_MAX, INF, -DBL_MAX, -INF):
            ds.add((k, phi), INF if phi > 0 else -INF, errno="ERANGE")
    for args in [(2.0, 1.0), (2.0, 3.0), (1.5, 1e17), (-1.5, -1e17), (NAN, 1.0), (0.5, NAN)]:
        ds.add(args, NAN, errno="EDOM")
    huge_amplitude_rows(ds, E, False)
    nan_rows(ds, 2)
    return ds


def pole_allows(v, phi):
    s = math.sin(abs(phi))
    return not (v > 1 / (s * s)) if s != 0 else True


def ellint_3_rows():
    ds = Dataset("ellint_3", ["k:d", "nu:d", "phi:d"], NOTE)
    f = lambda kk, vv, pp: Pi(vv, pp, kk)
    for k in K_THIRD + [1.0, -1.0]:
        for v in V_THIRD:
            for phi in PHI_THIRD:
                if abs(k) == 1 and abs(phi) >= HALF_PI:
                    continue
                add_value(ds, (k, v, phi), f, inward=(0,) if abs(k) == 1 else ())
    # v = 1 and v > 1 below the pole of the integrand (v sin^2 phi < 1).
    for k in (0.0, 0.5, -0.9, 1.0):
        for v in (1.0, 1.5, 4.0, 100.0):
            for phi in (1e-10, 0.05, 0.3, 0.5, 1.0):
                if pole_allows(v, phi) and (v * math.sin(phi) ** 2) < 0.999:
                    add_value(ds, (k, v, phi), f, inward=(0,) if abs(k) == 1 else ())
                    add_value(ds, (k, v, -phi), f, inward=(0,) if abs(k) == 1 else ())
    # v > 1 past pi/2, where the pole test lets the amplitude through: s * Pi(v, rphi, k) without a
    # multiple of the complete integral (rphi = m pi/2 - phi for odd floor(2 phi/pi)).
    for k, v, phi in [(0.3, 2.0, 3.0), (0.5, 10.0, 3.1), (0.0, 2.0, 3.0), (0.9, 1.5, 3.0)]:
        assert pole_allows(v, phi)
        g = lambda kk, vv, pp: -Pi(vv, mpmath.pi - pp, kk)
        add_value(ds, (k, v, phi), g)
    for args in [(0.5, 2.0, 1.0), (0.0, 2.0, 1.0), (0.5, 1.5, 1e17), (0.5, 1.0, 1e17), (1.5, 0.5, 0.5),
                 (1.0, 0.5, HALF_PI), (0.0, 1.0, HALF_PI), (0.5, 2.0, HALF_PI), (NAN, 0.5, 1.0),
                 (0.5, NAN, 1.0), (0.5, 0.5, NAN), (INF, 0.5, 1.0)]:
        ds.add(args, NAN, errno="EDOM")
    # |k| = 1 past pi/2: the multiple of Pi(v, k) is a domain error; for v < 0 the transformation meets
    # F(phi, 1) = infinity instead.
    ds.add((1.0, 0.5, 2.0), NAN, errno="EDOM")
    ds.add((-1.0, -0.5, 2.0), INF, errno="ERANGE")
    # Infinite amplitudes with v < 1 come back infinite.
    for k, v in [(0.5, 0.5), (0.0, 0.5), (0.5, 0.0), (0.5, -0.5), (0.0, -2.0)]:
        ds.add((k, v, INF), INF, errno="ERANGE")
        ds.add((k, v, -INF), -INF, errno="ERANGE")
    # Near |k| = 1 and phi = pi/2, where 1 - k^2 sin^2 phi cancels.
    for k in (0.99999999999999956, 1 - 1e-12, -(1 - 1e-9)):
        for v in (0.5, -0.5, 0.9):
            for phi in (1.5707963199999999, 1.57079632679, -1.5707963267):
                add_value(ds, (k, v, phi), f)
    ellint_3_transformation_rows(ds)
    huge_amplitude_rows(ds, Pi, True)
    circular_tiny_rows(ds)
    nan_rows(ds, 3)
    return ds


def circular_tiny_rows(ds):
    """k = 0, where the closed forms atan(x)/c and atanh(x)/c, x = c tan phi with c = sqrt(|1 - v|), give way
    to tan phi below x = 2^-27: subnormal and tiny amplitudes with v close to 1 (where x would be subnormal
    and lose the bits that the division by c magnifies), the two doubles of phi around the switch and
    amplitudes a factor 2^7 on each side of it; beyond 1/epsilon, v >= 1 is a domain error as for k != 0."""
    for v in (1.0000001, 0.9999999, 1 + 2.0**-52, BELOW_ONE, 1.03, 0.97, 1.5):
        for phi in (5e-324, 1e-320, -3e-315, 2.2250738585072014e-308, 1e-300):
            add_value(ds, (0.0, v, phi), lambda kk, vv, pp: Pi(vv, pp, kk))
    for v in (1.0000001, 0.9999999, 1.5, 0.25):
        c = math.sqrt(abs(1 - v))
        lo, hi = 0.0, 1.0  # the largest phi with c tan(phi) below 2^-27
        for _ in range(200):
            mid = (lo + hi) / 2
            lo, hi = (mid, hi) if c * math.tan(mid) < 2.0**-27 else (lo, mid)
        for phi in (lo, math.nextafter(lo, 1.0), lo * 2.0**-7, lo * 2.0**7, -lo):
            add_value(ds, (0.0, v, phi), lambda kk, vv, pp: Pi(vv, pp, kk))
    for v, phi in [(1.0, 1e17), (2.0, -1e17), (1.0, -1e300), (1.5, math.nextafter(INV_EPS, INF)), (1.0, DBL_MAX)]:
        ds.add((0.0, v, phi), NAN, errno="EDOM")


# Moduli close to 1 whose squares are exact in binary64 (1 - 2^-j with j <= 26), so that 1 - k^2 carries no
# rounding of its own, and amplitudes close to pi/2: there 1 - k^2 sin^2 phi, and for a negative
# characteristic 1 - k^2/N, cancel in their plain forms. These rows are measured by relative error
# without a sensitivity scale (which, for moduli this close to 1, would hide any error of that size).
# The sets also hold nu = -infinity, whose limit is 0.
K_EXACT_SQUARE = [1 - 2.0**-20, -(1 - 2.0**-24), 1 - 2.0**-26]
PHI_NEAR_HALF_PI = [1.5, HALF_PI - 1e-5, -(HALF_PI - 1e-7), 1.5707963199999999, HALF_PI - 2.0**-40]


def add_relative(ds, args, f):
    ds.add(args, mpmath.re(settled(f, *[exact(a) for a in args])))


def infinite_characteristic_rows(comp, third):
    """nu = -infinity: the limit 0 (with the sign of phi), without a report."""
    for k in (0.0, 0.5, -0.9, BELOW_ONE):
        comp.add((k, -INF), mpmath.mpf(0), errno="0")
        for phi in (0.0, -0.0, 0.5, -1.0, 3.0, 1e17):
            third.add((k, -INF, phi), mpmath.mpf(0), errno="0")


def near_one_rows():
    note = NOTE.split("Scale:")[0].strip() + "\n\nThis set: relative error, no scale."
    comp = Dataset("comp_ellint_3_near_one", ["k:d", "nu:d"], note)
    for k in K_EXACT_SQUARE:
        for v in V_NEAR_K + [-1e-300, -1e300]:
            add_relative(comp, (k, v), Pic)
    first = Dataset("ellint_1_near_one", ["k:d", "phi:d"], note)
    third = Dataset("ellint_3_near_one", ["k:d", "nu:d", "phi:d"], note)
    for k in K_EXACT_SQUARE:
        for phi in PHI_NEAR_HALF_PI:
            add_relative(first, (k, phi), lambda kk, pp: F(pp, kk))
            for v in (0.5, -0.5, -10.0):
                add_relative(third, (k, v, phi), lambda kk, vv, pp: Pi(vv, pp, kk))
    infinite_characteristic_rows(comp, third)
    return [comp, first, third]


def large_amplitude_rows():
    """Amplitudes between 1e10 and 1/epsilon = 2^52, where the reduction still keeps the fraction of a half
    period (beyond 2^52 only the count is used), for the three kinds."""
    note = NOTE + "\n\nThis set: amplitudes from 1e10 to 2^52 and just beyond."
    ds = Dataset("ellint_3_large_amplitude", ["k:d", "nu:d", "phi:d"], note)
    for k in (0.0, 0.5, -0.9):
        for v in (0.0, 0.5, -0.5):
            for phi in (1e10 + 0.25, 1e12, -3e14, 1e15 + 0.5, math.nextafter(INV_EPS, 0.0),
                        math.nextafter(INV_EPS, INF)):
                add_value(ds, (k, v, phi), lambda kk, vv, pp: Pi(vv, pp, kk))
    return ds


def huge_negative_rows():
    """Characteristics far below 0 (to -1.8e308) with amplitudes beyond pi/2, where the transformation
    needs multiples of Pi(N, k) with a complement Nm1 = (1 - k^2)/(1 - v) far below the normal range."""
    note = NOTE + "\n\nThis set: characteristics below -1e270 with amplitudes beyond pi/2."
    ds = Dataset("ellint_3_huge_negative", ["k:d", "nu:d", "phi:d"], note)
    for k in (0.0, 0.5, -0.99998, BELOW_ONE):
        for v in (-1e280, -1e300, -DBL_MAX):
            for phi in (2.0, -5.0, 100.5, INV_EPS):
                add_value(ds, (k, v, phi), lambda kk, vv, pp: Pi(vv, pp, kk))
    extreme_characteristic_rows(ds)
    return ds



# Moduli near 1 whose squares are not exact in binary64: 1 - k^2 must be formed as (1 - |k|)(1 + |k|),
# since 1 - k*k keeps the rounding of k*k, magnified by k^2/(1 - k^2). 1 - |k| from 1e-16 up to about
# 0.29, so that k^2 lies on both sides of 1/2, where the form changes; the neighbours of that threshold
# themselves. Relative error, no scale: the argument is taken as exact.
def unit_modulus_moduli():
    ks = [1 - d for d in spread(1e-16, 0.29, 24)]
    ks += [-k for k in ks[::3]]
    edge = 0.7071067811865476
    while edge * edge >= 0.5:
        edge = math.nextafter(edge, 0.0)
    ks += [edge, math.nextafter(edge, 1.0), -math.nextafter(edge, 1.0), math.nextafter(edge, 0.0)]
    ks += [0.999999992654396, 0.99999999, -0.9999]
    return ks


def stored_count_amplitudes():
    """Amplitudes between j P and j pi/2 for odd j, P the stored pi/2: there the count of the stored pi/2
    is one more than the true quadrant, whose signs of sine and cosine must then decide the reduction."""
    found = []
    with mp.workdps(60):
        for j in (100000001, 1000000001, 3000000001, 9999999999, 30000000001, 2**40 + 1, 2**50 + 1):
            lo = j * mpmath.mpf(HALF_PI)
            hi = j * mpmath.pi / 2
            a = float((lo + hi) / 2)
            if lo <= a < hi:
                found.append(a)
    return found


def odd_multiple_amplitudes():
    """Amplitudes next to odd multiples of pi/2 up to 2^52: a few ulps away, 1e-7 away, and the doubles
    nearest; beyond 2^52 (only the count of half periods is used) its neighbour."""
    out = [math.nextafter(HALF_PI, 4.0), 2.0, 7.8539815339744825, 127.23450247038663, -4.712388978033645]
    with mp.workdps(60):
        for j in (3, 5, 41, 1001, 123457, 98765433, 2**31 + 1, 2**44 + 1, 2**51 + 1):
            c = j * mpmath.pi / 2
            out.append(float(c))
            out.append(float(c * (1 - mpmath.mpf(10) ** -12)))
            out.append(-float(c + mpmath.mpf(10) ** -7))
    return out + stored_count_amplitudes() + [math.nextafter(INV_EPS, 0.0), math.nextafter(INV_EPS, INF)]


def unit_modulus_rows():
    """The complete integrals and the incomplete ones beyond pi/2 (which add multiples of them) with
    moduli near 1 (see unit_modulus_moduli), and amplitudes next to odd multiples of pi/2 up to 2^52,
    where the integrand reaches 1/sqrt(1 - k^2) and the reduced amplitude must carry no rounding of pi."""
    note = (NOTE.split("Scale:")[0].strip() + "\n\nThis set: moduli near 1 with inexact squares and amplitudes "
            "next to odd multiples of pi/2 up to 2^52; relative error, no scale.")
    c1 = Dataset("comp_ellint_1_unit_modulus", ["k:d"], note)
    c2 = Dataset("comp_ellint_2_unit_modulus", ["k:d"], note)
    c3 = Dataset("comp_ellint_3_unit_modulus", ["k:d", "nu:d"], note)
    i1 = Dataset("ellint_1_unit_modulus", ["k:d", "phi:d"], note)
    i2 = Dataset("ellint_2_unit_modulus", ["k:d", "phi:d"], note)
    i3 = Dataset("ellint_3_unit_modulus", ["k:d", "nu:d", "phi:d"], note)
    ks = unit_modulus_moduli()
    for k in ks:
        add_relative(c1, (k,), K)
        add_relative(c2, (k,), Ec)
        for v in (-1e3, -3.0, -0.5, 0.5, 0.9):
            add_relative(c3, (k, v), Pic)
        for phi in (3.0, 100.5):
            add_relative(i1, (k, phi), lambda kk, pp: F(pp, kk))
            add_relative(i2, (k, phi), lambda kk, pp: E(pp, kk))
            add_relative(i3, (k, -2.5, phi), lambda kk, vv, pp: Pi(vv, pp, kk))
    for k in (0.99999999, -0.999999999999997, 1 - 1e-6, 0.9999):
        for phi in odd_multiple_amplitudes():
            add_relative(i1, (k, phi), lambda kk, pp: F(pp, kk))
            add_relative(i2, (k, phi), lambda kk, pp: E(pp, kk))
            for v in (-9.741076852758578, 0.5):
                add_relative(i3, (k, v, phi), lambda kk, vv, pp: Pi(vv, pp, kk))
    return [c1, c2, c3, i1, i2, i3]


def extreme_characteristic_rows(ds):
    """The largest characteristics below 0 with the largest amplitudes, where the weight k^2/(k^2 - v) of
    F(phi, k) in the transformation is 0 (k = 0, or k^2 lost beside v) or F itself overflows while the
    value does not (beyond 2^52 the library takes 2 |phi| Pi(v, k)/pi)."""
    def beyond(kk, vv, pp):
        return mpmath.sign(pp) * 2 * abs(pp) * mpmath.ellippi(vv, kk * kk) / mpmath.pi
    for k in (0.0, 5e-324, 1e-160, 1e-150, 0.5, -0.9):
        for v in (-1e308, -DBL_MAX):
            for phi in (1e300, 1.6e308, 1.7e308, DBL_MAX, -DBL_MAX):
                add_relative(ds, (k, v, phi), beyond)

def reduced_beyond_one(k, v, phi):
    """Pi(v, phi, k) for v > 1 as the library defines it past pi/2 (allowed while v sin^2 phi <= 1): the sign
    of phi times s Pi(v, rphi, k) over the reduced amplitude, rphi = |phi| - m pi/2 (s = 1) for an even
    count m = floor(2 |phi|/pi), rphi = (m + 1) pi/2 - |phi| (s = -1) for an odd one."""
    with mp.workdps(precision_for(phi)):
        a = abs(phi)
        m = mpmath.floor(2 * a / mpmath.pi)
        r = a - m * mpmath.pi / 2
        value = Pi(v, r, k) if m % 2 == 0 else -Pi(v, mpmath.pi / 2 - r, k)
        return value if phi > 0 else -value


def last_below(test, lo, hi):
    """The largest double in [lo, hi) for which test holds, test holding at lo and failing at hi (both of one
    sign), by bisection over the doubles."""
    for _ in range(2000):
        mid = (lo + hi) / 2
        if mid in (lo, hi):
            break
        lo, hi = (mid, hi) if test(mid) else (lo, mid)
    while test(math.nextafter(lo, hi)):
        lo = math.nextafter(lo, hi)
    return lo


def one_minus_k2(k):
    k2 = k * k
    return 1 - k2 if k2 < 0.5 else (1 - abs(k)) * (1 + abs(k))


def switch_rows():
    """The switches of the third kind, with the two doubles on each side of each and points a factor away
    on both sides: the pole test at v = 1/sin^2 phi exactly (as the library forms it, with the integral
    finite there when v sin^2 phi < 1 exactly, and a domain error at the next v); v > 1 at and below
    1/epsilon = 2^52, where the reduction still applies (beyond it v > 1 is a domain error); the
    transformation of a negative characteristic where its plain form gives way to the rearranged one
    (k^2/N = 1/2, -v (k^2 - v) = 2^-1000) and where the complement is tiny (Nm1 (1 - k^2) = 2^-900); the
    last argument of RJ over the reduced amplitude, formed as x + (1 - v) t once v sin^2 rphi >= 1/2."""
    note = NOTE + "\n\nThis set: both sides of the switches of the third kind."
    ds = Dataset("ellint_3_switches", ["k:d", "nu:d", "phi:d"], note)
    comp = Dataset("comp_ellint_3_switches", ["k:d", "nu:d"], note)
    f = lambda kk, vv, pp: Pi(vv, pp, kk)
    for k in (0.0, 0.5):
        for phi in (0.3, 1.0, 1.4, -0.8, 2.5, -4.0):
            sphi = math.sin(abs(phi))
            q = 1 / (sphi * sphi)
            g = f if abs(phi) < HALF_PI else reduced_beyond_one
            with mp.workdps(60):
                below = exact(q) * mpmath.sin(exact(phi)) ** 2 < 1
            if below:
                add_value(ds, (k, q, phi), g)
            ds.add((k, math.nextafter(q, INF), phi), NAN, errno="EDOM")
            add_value(ds, (k, math.nextafter(q, 0.0), phi), g)
            add_value(ds, (k, 1 + (q - 1) / 2, phi), g)
    for k in (0.0, 0.5, -0.9):
        for phi in (INV_EPS, math.nextafter(INV_EPS, 0.0), 3e15, 2.5e15, 1e15 + 0.5):
            v = 1.0000001
            if pole_allows(v, phi):
                add_value(ds, (k, v, phi), reduced_beyond_one)
        ds.add((k, 1.0000001, math.nextafter(INV_EPS, INF)), NAN, errno="EDOM")
    # The plain transformation, k^2/N < 1/2 with N = (k^2 - v)/(1 - v), and -v (k^2 - v) >= 2^-1000.
    for k in (0.5, -0.6):
        k2 = k * k
        edge = last_below(lambda v: not k2 / ((k2 - v) / (1 - v)) < 0.5, -1e-3, -1e3)
        for v in (edge, math.nextafter(edge, -INF), edge * 4, edge / 4):
            add_value(comp, (k, v), Pic)
            for phi in (0.7, 1.5, 2.0):
                add_value(ds, (k, v, phi), f)
    for k in (0.5, -0.01):
        k2 = k * k
        edge = last_below(lambda v: -v * (k2 - v) < 2.0**-1000, -5e-324, -1e-200)
        for v in (edge, math.nextafter(edge, -INF), edge * 64, edge / 64):
            add_value(comp, (k, v), Pic)
            for phi in (0.7, 2.0):
                add_value(ds, (k, v, phi), f)
    # The tiny complement, Nm1 (1 - k^2) < 2^-900 with Nm1 = (1 - k^2)/(1 - v).
    for k in (0.5, 0.999, -0.3):
        kc2 = one_minus_k2(k)
        edge = last_below(lambda v: (kc2 / (1 - v)) * kc2 >= 2.0**-900, -1.0, -DBL_MAX)
        for v in (edge, math.nextafter(edge, -INF), edge * 256, edge / 256):
            add_relative(comp, (k, v), Pic)
            for phi in (0.7, 2.0, -5.0):
                add_relative(ds, (k, v, phi), f)
    # v sin^2 rphi = 1/2 over the reduced amplitude (rphi = phi here, and rphi = pi - phi beyond pi/2).
    for k, v in ((0.5, 0.9), (0.0, 0.75), (-0.8, 0.6)):
        for lo, hi in ((0.1, 1.5), (3.0, 1.7)):  # first quadrant; second, sin(phi) = sin(pi - phi)
            edge = last_below(lambda p: v * math.sin(p) ** 2 < 0.5, lo, hi)
            for phi in (edge, math.nextafter(edge, hi), edge * 1.25, edge * 0.8):
                add_value(ds, (k, v, phi), f)
    return [ds, comp]


def datasets():
    check_principal_values()
    yield from switch_rows()
    yield from near_one_rows()
    yield from unit_modulus_rows()
    yield large_amplitude_rows()
    yield huge_negative_rows()
    yield rf_rows()
    yield rd_rows()
    yield rc_rows()
    yield rj_rows()
    yield rj_pv_rows()
    yield comp_ellint_1_rows()
    yield comp_ellint_2_rows()
    yield comp_ellint_3_rows()
    yield comp_ellint_3_far_rows()
    yield ellint_1_rows()
    yield ellint_2_rows()
    yield ellint_3_rows()
    yield ellint_3_far_rows()
