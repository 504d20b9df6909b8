"""Numeric core: log1p, expm1, sin(pi x), the gamma family and the factorials.

Points cover every region of each routine and its borders: the rational interval of expm1 ([-0.5, 0.5])
and the exp(x) - 1 form out to the 709 threshold; the table, Lanczos, split-power, upward-shift and
reflection branches of tgamma with its poles, overflow, underflow and subnormal results; the four paths
of tgamma1pm1; the three regions of the small-argument log gamma and its recurrence beyond 3; the table,
finite-product and Lanczos paths of the gamma ratio; the factorials up to and past their overflow.

Scale: never written; every error is relative (in the smallest subnormal step for zero and subnormal
references).
"""

import math

import mpmath

from common import Dataset, exact, neighbours, spread

NOTE = __doc__.strip()
NAN = float("nan")
INF = float("inf")


def odd_reflected(xs):
    return sorted(set(xs + [-x for x in xs]))


def log1p_rows():
    ds = Dataset("log1p", ["x:d"], NOTE)
    xs = [1e-300, 1e-20, 2.0**-53, 2.0**-52, 1e-10, 1e-5, 0.001, 0.1, 0.25, 0.5, 0.99, 1.0, 2.0, 10.0, 1e10,
          1e300]
    xs += [-x for x in xs if x < 1] + [-0.999, -0.9999999999, math.nextafter(-1.0, 0.0)]
    for x in xs:
        ds.add((x,), mpmath.log1p(exact(x)))
    ds.add((-1.0,), -INF, errno="ERANGE")
    for x in (-2.0, math.nextafter(-1.0, -INF), -INF):
        ds.add((x,), NAN, errno="EDOM")
    ds.add((INF,), INF, errno="0")
    ds.add((NAN,), NAN, errno="0")
    return ds


def expm1_rows():
    ds = Dataset("expm1", ["x:d"], NOTE)
    # |x| < epsilon returns x; the rational form covers [eps, 0.5]; exp(x) - 1 beyond.
    xs = [1e-300, 1e-17, 2.0**-53, 2.0**-52, 1e-15, 1e-10, 1e-5] + spread(1e-3, 0.5, 12)
    xs += neighbours(0.5) + [0.75, 1.0, 2.0, 10.0, 100.0, 700.0, 708.9, math.nextafter(709.0, 0.0)]
    for x in odd_reflected(xs):
        ds.add((x,), mpmath.expm1(exact(x)))
    ds.add((0.0,), 0)
    for x in (709.0, 709.5, 1000.0, INF):
        ds.add((x,), INF, errno="ERANGE")
    for x in (-709.0, -800.0, -INF):
        ds.add((x,), -1, errno="0")
    ds.add((NAN,), NAN, errno="0")
    return ds


def sin_pi_rows():
    ds = Dataset("sin_pi_x", ["x:d"], NOTE)
    xs = [1e-300, 1e-10, 0.1, 0.25, 0.3, 0.49, math.nextafter(0.5, 0.0), 0.5, 0.51, 0.75, 0.9,
          math.nextafter(1.0, 0.0), 1.0 + 2**-52, 1.25, 1.5, 1.75, 2.5, 3.3, 10.1, 123.456, 1e6 + 0.2,
          2147483646.5, 2147483647.25]
    for x in odd_reflected(xs):
        ds.add((x,), mpmath.sinpi(exact(x)))
    # Integer arguments beyond the int range: itrunc leaves ERANGE (negative arguments throw instead); the
    # sign of the zero follows itrunc's sentinel, and the error measure ignores it.
    for x in (2.0**52 + 1, 1e300):
        ds.add((x,), mpmath.sinpi(exact(x)), errno="ERANGE")
    return ds


def x_sin_pi_rows():
    # The gamma reflection uses it for z <= -20; the value is z sin(pi z) for negative z, its negative for
    # positive z.
    ds = Dataset("x_sin_pi_x", ["z:d"], NOTE)
    for z in [-20.5, -20.25, -21.75, -20.0 - 2**-40, -21.0 + 2**-40, -33.3, -100.1, -170.5, -1e6 - 0.7,
              -0.25, -1.5]:
        ds.add((z,), exact(z) * mpmath.sinpi(exact(z)))
    for z in [0.25, 1.5, 20.5, 100.1]:
        ds.add((z,), -exact(z) * mpmath.sinpi(exact(z)))
    return ds


def tgamma_rows():
    ds = Dataset("tgamma", ["z:d"], NOTE)
    pts = []
    # Table: integers 1..169.
    pts += [1.0, 2.0, 3.0, 5.0, 10.0, 22.0, 23.0, 50.0, 100.0, 168.0, 169.0]
    # Lanczos with the plain power (z log z <= 709): small arguments (direct rational form, z <= 1) and
    # the reciprocal form (z > 1).
    # Below about 3.3e-306 the Lanczos sum overflows: Gamma(z) = 1/z, finite down to 2^-1024.
    pts += [5.6e-309, 1e-308, 2.2250738585072014e-308, 1e-307, 1e-306, 3e-306, 3.2e-306, 3.3e-306, 4e-306,
            math.nextafter(2.0**-1024, 1.0)]
    pts += [1e-300, 1e-20, 1e-8, 1e-3, 0.1, 0.25, 0.5, 0.75, math.nextafter(1.0, 0.0), 1.0 + 2**-52, 1.5,
            2.5, 3.7, math.nextafter(2.0, 0.0), 7.25, 12.5, 33.3, 60.6, 99.9, 140.5]
    pts += spread(1.1, 143.0, 16) + [1.152779195839328, 2.9592898497468356]  # worst points of random scans
    # Split power: z log z > 709 from z ~ 142.885 up to the overflow at ~171.62 (170 itself is not a table
    # entry), and the band from z ~ 142.4 below it where the plain power zgh^(z - 1/2) would overflow.
    pts += [142.3, 142.4, 142.45, 142.53, 142.6, 142.75, 142.88, 142.9, 143.6, 150.5, 160.0 + 1 / 3, 169.5,
            170.0, 170.5, 171.0, 171.5, 171.6, 171.62]
    # Upward shift, -20 < z < 0, and the reflection below, near and away from the poles.
    pts += [-1e-300, -1e-20, -0.5, math.nextafter(-1.0, 0.0), math.nextafter(-1.0, -INF), -1.5, -2.5,
            -3.75, -7.3, -10.5, -15.1, -19.5, math.nextafter(-20.0, 0.0)]
    pts += [math.nextafter(-20.0, -INF), -20.5, -21.3, -30.7, -50.5, -100.25, -142.6, -142.8, -150.5, -170.5, -171.01,
            -171.03, -171.033, -171.035, -200.5, -1000.5]
    for z in pts:
        ds.add((z,), mpmath.gamma(exact(z)))
    # Overflow (the split-power tests), poles, NaN.
    for z in (171.63, 172.0, 200.0, 300.0, 1e10, INF, 2.0**-1024, 1e-310, 5e-324):
        ds.add((z,), INF, errno="ERANGE")
    for z in (0.0, -0.0, -1.0, -2.0, -19.0, -20.0, -21.0, -170.0, -1e10, -INF):
        ds.add((z,), NAN, errno="EDOM")
    ds.add((NAN,), NAN, errno="0")
    return ds


def gamma1pm1(dz):
    # Enough digits that 1 + dz is exact before Gamma and the subtraction are taken.
    digits = 50 + max(0, -int(mpmath.log10(abs(exact(dz)))))
    with mpmath.workdps(digits):
        return mpmath.gamma(1 + exact(dz)) - 1


def tgamma1pm1_rows():
    # Through log Gamma near 1 and 2: -0.5 <= dz < 2.
    ds = Dataset("tgamma1pm1", ["dz:d"], NOTE)
    pts = [-0.5, -0.4, -0.25, -0.1, -0.0455, -1e-5, -1e-10, -1e-300]           # expm1(lgamma(2 + dz) - log1p(dz))
    pts += [1e-300, 1e-10, 1e-5, 0.1, 0.25, 0.4, 0.5, math.nextafter(0.5, INF), 0.75, 0.99,
            math.nextafter(1.0, 0.0), 1.0, math.nextafter(1.0, INF), 1.25, 1.5, 1.9, 1.9766567743757635,
            math.nextafter(2.0, 0.0)]                                          # expm1(lgamma(1 + dz))
    for dz in pts:
        ds.add((dz,), gamma1pm1(dz))
    ds.add((0.0,), 0)
    ds.add((NAN,), NAN, errno="0")
    yield ds
    # tgamma(1 + dz) - 1 below -0.5 and from 2 on; these 1 + dz are exact.
    ds = Dataset("tgamma1pm1_direct", ["dz:d"], NOTE)
    for dz in [-0.75, -0.9, -0.999, math.nextafter(-0.5, -INF), -0.519842562195493, -1.5, -2.5, -10.25, 2.0,
               2.5, 4.0, 10.5, 100.0, 170.5]:
        ds.add((dz,), gamma1pm1(dz))
    ds.add((171.0,), INF, errno="ERANGE")
    ds.add((-1.0,), NAN, errno="EDOM")
    yield ds


def lgamma_small_arg_rows():
    # The test passes z - 1 and z - 2 as computed in binary64, exact for these z from 0.5 up to 4.
    ds = Dataset("lgamma_small_arg", ["z:d"], NOTE)
    # Around z = 1e-13 the form -log(z) of z < epsilon and the full one differ by about 0.58 z.
    pts = [1e-20, 2.0**-52, 1e-15, 1e-14, 5e-14, 1e-13, 3e-13, 1e-12, 1e-3, 0.1, 0.3, 0.5, 0.75, 0.9, math.nextafter(1.0, 0.0), 1.0 + 2**-52, 1.1, 1.25, 1.5,
           math.nextafter(1.5, INF), 1.75, 1.9, math.nextafter(2.0, 0.0), 2.0 + 2**-51, 2.25, 2.5, 2.75,
           math.nextafter(3.0, 0.0), 3.0, 3.5, 4.0, 7.5, 20.25]
    for z in pts:
        ds.add((z,), mpmath.loggamma(exact(z)), errno="0")
    for z in (1.0, 2.0):
        ds.add((z,), 0, errno="0")
    return ds


def ratio(z, d):
    z, d = exact(z), exact(d)
    return mpmath.gamma(z) / mpmath.gamma(z + d)


def tgamma_delta_ratio_rows():
    ds = Dataset("tgamma_delta_ratio", ["z:d", "delta:d"], NOTE)
    pts = []
    # Table quotient: integral z and z + delta within 1..170.
    pts += [(5.0, 2.0), (1.0, 169.0), (170.0, -169.0), (169.0, 1.0), (20.0, -19.0), (100.0, 0.0), (3.0, 50.0)]
    # Finite product: integral |delta| < 20 outside the table.
    pts += [(0.5, 3.0), (0.5, 19.0), (2.5, -1.0), (10.5, -5.0), (20.25, -19.0), (200.0, 19.0),
            (200.0, -19.0), (165.0, 10.0), (1e10, 5.0), (1e-300, 1.0), (3.7, 0.0)]
    # Lanczos: |delta| < 10 through log1p, otherwise the plain power; integral |delta| >= 20 lands here.
    pts += [(10.5, 0.25), (0.1, 0.5), (0.5, 0.5), (1.0, 0.5), (2.0, -0.5), (7.25, 9.5), (100.0, 0.5),
            (100.0, -0.5), (1e5, 0.5), (1e10, -0.3), (0.25, 1e-10), (30.0, -9.99), (5.0, 10.5), (50.0, -20.5),
            (0.5, 20.0), (1.5, 100.25), (12.5, 20.0), (91.78127629003025, -8.996956128634798)]
    for z, d in pts:
        ds.add((z, d), ratio(z, d))
    for z, d in [(-1.0, 5.0), (0.0, 1.0), (1.0, -3.0), (1.0, -1.0), (0.5, -0.75)]:
        ds.add((z, d), NAN, errno="EDOM")
    ds.add((NAN, 1.0), NAN, errno="0")
    yield ds
    # The plain power (zgh / (zgh + delta))^(z - 1/2) for |delta| >= 10 carries the rounding of its base
    # times the exponent: the error grows in proportion to z. Kept apart for its own bound.
    ds = Dataset("tgamma_delta_ratio_power", ["z:d", "delta:d"], NOTE)
    for z, d in [(30.0, 25.3), (100.5, -30.0), (171.5, -50.0), (200.0, 50.0), (1000.0, 50.0), (1000.0, -10.5),
                 (132.27231432770358, 124.0)]:
        ds.add((z, d), ratio(z, d))
    yield ds


def gamma_quotient_rows():
    ds = Dataset("gamma_quotient", ["a:d", "b:d"], NOTE)
    for a, b in [(3.5, 1.5), (10.0, 15.0), (0.5, 20.5), (7.0, 3.0), (2.25, 40.75), (150.0, 1.0)]:
        ds.add((a, b), mpmath.gamma(exact(a)) / mpmath.gamma(exact(b)))
    for a, b in [(-1.0, 2.0), (2.0, 0.0), (2.0, -3.5)]:
        ds.add((a, b), NAN, errno="EDOM")
    return ds


def double_factorial(n):
    return mpmath.mpf(math.prod(range(n, 0, -2)))


def factorial_rows():
    ds = Dataset("factorial", ["n:u"], NOTE)
    for n in list(range(0, 172)) + [200, 1000, 4294967295]:
        ds.add((n,), mpmath.factorial(n))
    yield ds
    ds = Dataset("double_factorial", ["n:u"], NOTE)
    for n in list(range(0, 306)) + [1001, 4294967294, 4294967295]:
        ds.add((n,), double_factorial(n) if n < 2000 else mpmath.inf)
    yield ds


def datasets():
    yield log1p_rows()
    yield expm1_rows()
    yield sin_pi_rows()
    yield x_sin_pi_rows()
    yield tgamma_rows()
    yield from tgamma1pm1_rows()
    yield lgamma_small_arg_rows()
    yield from tgamma_delta_ratio_rows()
    yield gamma_quotient_rows()
    yield from factorial_rows()
