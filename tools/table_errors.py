#!/usr/bin/env python3
"""Measures the error of every fitted coefficient table in src/ against mpmath.

Each table is read from its source file (the binary64 values as written, converted exactly), and the
formula that uses it is evaluated with every operation exact (mpmath at 40 digits) and compared with the
function it approximates: the error printed is what the table is worth, apart from the roundings of its
evaluation in binary64. Where a table approximates a quantity beside an exact term (Ei(x) = x + e^x/x R,
zeta(s) = 1 + e^R), the error is that of the quantity the table gives.

The interval is sampled on a grid of the fit's own variable and each of the largest grid errors is
refined by a golden-section search between its neighbours; the bound printed, 2^-b with b rounded down
to a tenth, is above every error found.

Run with an interpreter that has mpmath: /usr/bin/python3 tools/table_errors.py [name-substring...]
"""
import math
import pathlib
import re
import sys

import mpmath as mp

mp.mp.dps = 40

SRC = pathlib.Path(__file__).resolve().parent.parent / "src"
NUMBER = re.compile(r"^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$")


def _after(path, anchors):
    text = (SRC / path).read_text()
    pos = 0
    for a in anchors:
        pos = text.index(a, pos) + len(a)
    return text, pos


def table(path, anchors, name):
    """The coefficients of the array `name` declared first after the anchors, as exact mpf values."""
    text, pos = _after(path, anchors)
    m = re.compile(r"constexpr [\w:]+ " + name + r"\[\w*\] = \{([^}]*)\};").search(text, pos)
    if not m:
        raise LookupError(f"{path}: no table {name} after {anchors}")
    values = []
    for item in m.group(1).replace("\n", " ").split(","):
        item = item.strip().rstrip("u")
        if not item:
            continue
        if not NUMBER.match(item):
            raise ValueError(f"{path}: {name}: not a literal: {item}")
        values.append(mp.mpf(float(item)))
    return values


def scalar(path, anchors, name):
    text, pos = _after(path, anchors)
    m = re.compile(r"constexpr [\w:]+ " + name + r" = ([^;]+);").search(text, pos)
    if not m:
        raise LookupError(f"{path}: no constant {name} after {anchors}")
    return mp.mpf(float(m.group(1)))


def poly(a, x):
    r = mp.mpf(0)
    for c in reversed(a):
        r = r * x + c
    return r


def ratio(p, q, x):
    return poly(p, x) / poly(q, x)


# ---- the fits ---------------------------------------------------------------------------------------
# Each entry: (name, file, interval text, sampler u -> point on (0, 1], approximation, reference).
# The approximation and the reference take the point the sampler gives.

FITS = []
ZEROS = []  # (name, the zero as stored, the zero)


def fit(name, path, interval, sample, approx, reference):
    FITS.append((name, path, interval, sample, approx, reference))


def linear(lo, hi):
    lo, hi = mp.mpf(lo), mp.mpf(hi)
    return lambda u: lo + (hi - lo) * u


def zero_split(path, anchors, main, corr):
    """The zero as the routine holds it, main + correction (exact)."""
    return scalar(path, anchors, main) + scalar(path, anchors, corr)


def bessel_fits():
    f = "bessel/cyl_j0_j1.hpp"
    # J0 and J1 on (0, 4] and (4, 8]: the quotient R against J / ((x - j)(x + j)) (J1 also over x) with
    # j the true zero; the stored zero's own error is printed apart (zero_errors).
    for order, head, var in ((0, "T cyl_j0(T x)", "x"), (1, "T cyl_j1(T x)", "w")):
        for lo, hi, k, shifted in ((0, 4, 1, False), (4, 8, 2, order == 0)):
            anchors = (head, f"// {lo} < {var} <= {hi}")
            P, Q = table(f, anchors, "P"), table(f, anchors, "Q")
            ZEROS.append((f"J{order} zero {k}", zero_split(f, anchors, f"x{k}_main", f"x{k}_correction"),
                          mp.besseljzero(order, k)))
            z = mp.besseljzero(order, k)

            def target(x, z=z, order=order):
                r = mp.besselj(order, x) / ((x - z) * (x + z))
                return r / x if order == 1 else r

            fit(f"J{order} ({lo}, {hi}]", f, f"({lo}, {hi}]", linear(lo, hi),
                lambda x, P=P, Q=Q, shifted=shifted: ratio(P, Q, 1 - x * x / 64 if shifted else x * x), target)

    f = "bessel/cyl_y0_y1.hpp"
    # Y0 and Y1: R(x^2) (x - y)(x + y) [/ x] + 2/pi log(x/y) J: R against
    # (Y - 2/pi log(x/y) J) [x] / ((x - y)(x + y)), y the true zero.
    regions = ((0, "T cyl_y0(T x)", "// 0 < x <= 3", 0, 3, 1), (0, "T cyl_y0(T x)", "// 3 < x <= 5.5", 3, 5.5, 2),
               (0, "T cyl_y0(T x)", "// 5.5 < x <= 8", 5.5, 8, 3), (1, "T cyl_y1(T x)", "// 0 < x <= 4", 0, 4, 1),
               (1, "T cyl_y1(T x)", "// 4 < x <= 8", 4, 8, 2))
    for order, head, region, lo, hi, k in regions:
        anchors = (head, region)
        P, Q = table(f, anchors, "P"), table(f, anchors, "Q")
        z = mp.besselyzero(order, k)
        ZEROS.append((f"Y{order} zero {k}", zero_split(f, anchors, f"x{k}_main", f"x{k}_correction"), z))

        def target(x, z=z, order=order):
            r = (mp.bessely(order, x) - 2 * mp.log(x / z) * mp.besselj(order, x) / mp.pi) / ((x - z) * (x + z))
            return r * x if order == 1 else r

        fit(f"Y{order} ({lo}, {hi}]", f, f"({lo}, {hi}]", linear(lo, hi), lambda x, P=P, Q=Q: ratio(P, Q, x * x),
            target)

    f = "bessel/fixed_order_amplitude_phase.hpp"
    # x > 8, t = (8/x)^2 in (0, 1]: J = sqrt(2/(pi x)) (p cos z - (8/x) q sin z), so p and (8/x) q are
    # Hankel's P and Q: P = (J cos z + Y sin z) / A, Q = (Y cos z - J sin z) / A.
    for order, head in ((0, "fixed_order_large_x0(T x)"), (1, "fixed_order_large_x1(T x)")):
        shift = mp.pi / 4 if order == 0 else 3 * mp.pi / 4

        def hankel(x, which, order=order, shift=shift):
            a = mp.sqrt(2 / (mp.pi * x))
            j, y = mp.besselj(order, x), mp.bessely(order, x)
            c, s = mp.cos(x - shift), mp.sin(x - shift)
            return (j * c + y * s) / a if which == "p" else (y * c - j * s) / a * (x / 8)

        for part, pn, qn in (("p", "PC", "QC"), ("q", "PS", "QS")):
            P, Q = table(f, (head,), pn), table(f, (head,), qn)
            fit(f"J{order}/Y{order} x > 8, {part} ({pn}/{qn})", f, "t = (8/x)^2 in (0, 1]", linear(0, 1),
                lambda t, P=P, Q=Q: ratio(P, Q, t),
                lambda t, part=part, hankel=hankel: hankel(8 / mp.sqrt(t), part))

    f = "bessel/cyl_i0_i1.hpp"
    for order, head in ((0, "T cyl_i0(T x)"), (1, "T cyl_i1(T x)")):
        P1, Q1 = table(f, (head,), "P1"), table(f, (head,), "Q1")
        fit(f"I{order} (0, 15]", f, "(0, 15]", linear(0, 15),
            lambda x, P=P1, Q=Q1, order=order: ratio(P, Q, x * x) * (x if order else 1),
            lambda x, order=order: mp.besseli(order, x))
        P2, Q2 = table(f, (head,), "P2"), table(f, (head,), "Q2")
        origin = mp.mpf(float("0.06666666666666667"))
        # y = 1/x - 1/15 in [-1/15, 0): the fit of I e^-x sqrt(x).
        fit(f"I{order} x > 15", f, "x > 15, y = 1/x - 1/15 in (-1/15, 0]", lambda u: 15 / u,
            lambda x, P=P2, Q=Q2: ratio(P, Q, 1 / x - origin),
            lambda x, order=order: mp.besseli(order, x) * mp.exp(-x) * mp.sqrt(x))

    f = "bessel/cyl_k0_k1.hpp"
    # x <= 1: K0 = R1 - log(x) R2 with R2 ~ I0, R1 ~ K0 + log(x) I0; x K1 = R1 + log(x) R2 with
    # R2 ~ x I1, R1 ~ x K1 - log(x) x I1.
    a0 = ("T cyl_k0(T x)",)
    P1, Q1, P2, Q2 = (table(f, a0, n) for n in ("P1", "Q1", "P2", "Q2"))
    fit("K0 (0, 1], P2/Q2 against I0", f, "(0, 1]", linear(0, 1),
        lambda x, P=P2, Q=Q2: ratio(P, Q, x * x), lambda x: mp.besseli(0, x))
    fit("K0 (0, 1], P1/Q1 against K0 + log(x) I0", f, "(0, 1]", linear(0, 1),
        lambda x, P=P1, Q=Q1: ratio(P, Q, x * x), lambda x: mp.besselk(0, x) + mp.log(x) * mp.besseli(0, x))
    fit("K0 (0, 1], both", f, "(0, 1]", linear(0, 1),
        lambda x, P1=P1, Q1=Q1, P2=P2, Q2=Q2: ratio(P1, Q1, x * x) - mp.log(x) * ratio(P2, Q2, x * x),
        lambda x: mp.besselk(0, x))
    a1 = ("T cyl_k1(T x)",)
    P1, Q1, P2, Q2 = (table(f, a1, n) for n in ("P1", "Q1", "P2", "Q2"))
    fit("K1 (0, 1], P2/Q2 against x I1", f, "(0, 1]", linear(0, 1),
        lambda x, P=P2, Q=Q2: ratio(P, Q, x * x), lambda x: x * mp.besseli(1, x))
    fit("K1 (0, 1], P1/Q1 against x K1 - log(x) x I1", f, "(0, 1]", linear(0, 1),
        lambda x, P=P1, Q=Q1: ratio(P, Q, x * x),
        lambda x: x * mp.besselk(1, x) - mp.log(x) * x * mp.besseli(1, x))
    fit("K1 (0, 1], both", f, "(0, 1]", linear(0, 1),
        lambda x, P1=P1, Q1=Q1, P2=P2, Q2=Q2: (ratio(P1, Q1, x * x) + mp.log(x) * ratio(P2, Q2, x * x)) / x,
        lambda x: mp.besselk(1, x))
    for order, head in ((0, "k0_large_rational(T y)"), (1, "k1_large_rational(T y)")):
        P3, Q3 = table(f, (head,), "P3"), table(f, (head,), "Q3")
        fit(f"K{order} x > 1", f, "y = 1/x in (0, 1)", linear(0, 1),
            lambda y, P=P3, Q=Q3: ratio(P, Q, y),
            lambda y, order=order: mp.besselk(order, 1 / y) * mp.sqrt(1 / y) * mp.exp(1 / y))


def expint_fits():
    f = "expint_zeta/expint.hpp"
    a = ("T expint_e1(T z)", "if (z <= 1)")
    Y, P, Q = scalar(f, a, "Y"), table(f, a, "P"), table(f, a, "Q")
    fit("E1 (0, 1]", f, "(0, 1]", linear(0, 1),
        lambda z, Y=Y, P=P, Q=Q: ((z - mp.log(z)) - Y) + ratio(P, Q, z), mp.e1)
    a = ("T expint_e1(T z)", "if (z < e1_zero_start)")
    P, Q = table(f, a, "P"), table(f, a, "Q")
    fit("E1 z > 1, 1 + P/Q against E1(z) z e^z", f, "r = 1/z in (0, 1)", linear(0, 1),
        lambda r, P=P, Q=Q: 1 + ratio(P, Q, r), lambda r: mp.e1(1 / r) * mp.exp(1 / r) / r)
    a = ("T expint(T x)", "if (x <= 6)")
    P, Q = table(f, a, "P"), table(f, a, "Q")
    # Ei = (x - root) R + log(x / root): R against (Ei(x) - log(x / root)) / (x - root), root the true one.
    root = mp.findroot(mp.ei, mp.mpf("0.3725"))
    ZEROS.append(("Ei root", scalar(f, a, "r1") + scalar(f, a, "r2"), root))

    def ei_low(x, root=root):
        return (mp.ei(x) - mp.log(x / root)) / (x - root)

    fit("Ei (0, 6]", f, "(0, 6]", linear(0, 6), lambda x, P=P, Q=Q: ratio(P, Q, x / 3 - 1), ei_low)
    for lo, hi, t in ((6, 10, lambda x: x / 2 - 4), (10, 20, lambda x: x / 5 - 3), (20, 40, lambda x: x / 10 - 3)):
        a = ("T expint(T x)", f"if (x <= {hi})")
        Y, P, Q = scalar(f, a, "Y"), table(f, a, "P"), table(f, a, "Q")
        fit(f"Ei ({lo}, {hi}], Y + P/Q against (Ei(x) - x) x e^-x", f, f"({lo}, {hi}]", linear(lo, hi),
            lambda x, Y=Y, P=P, Q=Q, t=t: Y + ratio(P, Q, t(x)), lambda x: (mp.ei(x) - x) * x * mp.exp(-x))
    a = ("T expint_above_40(T x)",)
    Y, P, Q = scalar(f, a, "Y"), table(f, a, "P"), table(f, a, "Q")
    fit("Ei x > 40, Y + P/Q against (Ei(x) - x) x e^-x", f, "t = 1/x in (0, 1/40)", linear(0, mp.mpf(1) / 40),
        lambda t, Y=Y, P=P, Q=Q: Y + ratio(P, Q, t), lambda t: (mp.ei(1 / t) - 1 / t) * mp.exp(-1 / t) / t)


def zeta_near_pole(y):
    """zeta(1 + y): 1 + y formed exactly and mpmath's zeta, which loses about log10(1/|y|) digits next
    to the pole, given that many more."""
    with mp.workdps(80):
        return +mp.zeta(1 + y)


def zeta_fits():
    f = "expint_zeta/zeta.hpp"
    a = ("T zeta_rational(T s, T sc)", "if (s < 1)")
    Y, P, Q = scalar(f, a, "Y"), table(f, a, "P"), table(f, a, "Q")
    fit("zeta (0, 1)", f, "(0, 1), y = 1 - s", linear(1e-9, 1),
        lambda y, Y=Y, P=P, Q=Q: ((ratio(P, Q, y) - Y) + y) / y, lambda y: zeta_near_pole(-y))
    a = ("T zeta_rational(T s, T sc)", "if (s <= 2)")
    P, Q = table(f, a, "P"), table(f, a, "Q")
    fit("zeta (1, 2], P/Q against zeta(s) - 1/(s - 1)", f, "(1, 2], y = s - 1", linear(0, 1),
        lambda y, P=P, Q=Q: ratio(P, Q, y), lambda y: zeta_near_pole(y) - 1 / y)
    a = ("T zeta_rational(T s, T sc)", "if (s <= 4)")
    Y, P, Q = scalar(f, a, "Y"), table(f, a, "P"), table(f, a, "Q")
    fit("zeta (2, 4], Y + P/Q against zeta(s) - 1/(s - 1)", f, "(2, 4]", linear(2, 4),
        lambda s, Y=Y, P=P, Q=Q: Y + ratio(P, Q, s - 2), lambda s: mp.zeta(s) - 1 / (s - 1))
    for lo, hi, cond in ((4, 7, "if (s <= 7)"), (7, 15, "if (s < 15)"), (15, 36, "if (s < 36)")):
        a = ("T zeta_rational(T s, T sc)", cond)
        P, Q = table(f, a, "P"), table(f, a, "Q")
        fit(f"zeta ({lo}, {hi}), e^(P/Q) against zeta(s) - 1", f, f"({lo}, {hi})", linear(lo, hi),
            lambda s, P=P, Q=Q, lo=lo: mp.exp(ratio(P, Q, s - lo)), lambda s: mp.zeta(s) - 1)
        fit(f"zeta ({lo}, {hi}), zeta from it", f, f"({lo}, {hi})", linear(lo, hi),
            lambda s, P=P, Q=Q, lo=lo: 1 + mp.exp(ratio(P, Q, s - lo)), mp.zeta)


def gamma_fits():
    f = "core/gamma.hpp"
    num = table(f, ("T lanczos_rational(T z)",), "num")
    den = table(f, (), "lanczos_denominators")
    scaled = table(f, (), "lanczos_scaled_numerators")
    g = scalar(f, (), "lanczos_g")

    def lanczos_gamma(z, num):
        zgh = z + g - mp.mpf(0.5)
        return ratio(num, den, z) * zgh ** (z - mp.mpf(0.5)) * mp.exp(-zgh)

    # Log-spaced over (2^-30, 2^30]: the sums serve every z > 0 (tgamma up to its overflow near 171.6,
    # the quotients and beta beyond).
    logspaced = lambda u: mp.mpf(2) ** (60 * u - 30)
    fit("Lanczos sum", f, "z in [2^-30, 2^30]", logspaced, lambda z: lanczos_gamma(z, num), mp.gamma)
    fit("Lanczos sum scaled by e^-g", f, "z in [2^-30, 2^30]", logspaced,
        lambda z: lanczos_gamma(z, scaled) * mp.exp(g), mp.gamma)

    a = ("T lgamma_small_arg(T z, T zm1, T zm2)",)
    for name, n, lo, hi, yconst, var, r in (
            ("log Gamma [2, 3]", "1", 2, 3, "0.15896368026733398", lambda z: z - 2, lambda z: (z - 2) * (z + 1)),
            ("log Gamma [1, 1.5]", "2", 1, 1.5, "0.5281534194946289", lambda z: z - 1, lambda z: (z - 1) * (z - 2)),
            ("log Gamma (1.5, 2]", "3", 1.5, 2, "0.45201730728149414", lambda z: 2 - z, lambda z: (z - 1) * (z - 2))):
        P, Q = table(f, a, "P" + n), table(f, a, "Q" + n)
        Y = mp.mpf(float(yconst))
        text = (SRC / f).read_text()
        assert f"T({yconst})" in text, yconst
        fit(name, f, f"[{lo}, {hi}]", linear(lo, hi),
            lambda z, P=P, Q=Q, Y=Y, var=var, r=r: r(z) * (Y + ratio(P, Q, var(z))),
            lambda z: mp.loggamma(z))

    f = "core/log1p_expm1.hpp"
    a = ("T expm1(T x)",)
    Y, P, Q = scalar(f, a, "Y"), table(f, a, "P"), table(f, a, "Q")
    fit("expm1 [-0.5, 0.5]", f, "[-0.5, 0.5]", linear(-0.5, 0.5),
        lambda x, Y=Y, P=P, Q=Q: x * Y + x * ratio(P, Q, x) if x else mp.mpf(0), mp.expm1)


def rel_error(approx, reference, x):
    ref = reference(x)
    if ref == 0:
        return mp.mpf(0)
    return abs(approx(x) / ref - 1)


def measure(sample, approx, reference, points=1500):
    # u = 0 itself is left out (a pole, or the point at infinity), but approached to 1e-15.
    us = [mp.mpf("1e-15")] + [mp.mpf(i) / points for i in range(1, points + 1)]
    errs = [rel_error(approx, reference, sample(u)) for u in us]
    order = sorted(range(len(us)), key=lambda i: errs[i], reverse=True)
    best_e, best_x = errs[order[0]], sample(us[order[0]])
    # Refine the largest local maxima by golden-section search between the neighbours.
    peaks = [i for i in order if (i == 0 or errs[i] >= errs[i - 1]) and (i == len(us) - 1 or errs[i] >= errs[i + 1])]
    for i in peaks[:6]:
        a = us[i - 1] if i > 0 else us[i] / 2
        b = us[i + 1] if i < len(us) - 1 else us[i]
        f = lambda u: rel_error(approx, reference, sample(u))
        gr = (mp.sqrt(5) - 1) / 2
        c, d = b - gr * (b - a), a + gr * (b - a)
        fc, fd = f(c), f(d)
        for _ in range(40):
            if fc > fd:
                b, d, fd = d, c, fc
                c = b - gr * (b - a)
                fc = f(c)
            else:
                a, c, fc = c, d, fd
                d = a + gr * (b - a)
                fd = f(d)
        for u, e in ((c, fc), (d, fd)):
            if e > best_e:
                best_e, best_x = e, sample(u)
    return best_e, best_x


def main(argv):
    for group in (bessel_fits, expint_fits, zeta_fits, gamma_fits):
        group()
    for name, path, interval, sample, approx, reference in FITS:
        if argv and not any(a in name for a in argv):
            continue
        e, x = measure(sample, approx, reference)
        bits = math.floor(-float(mp.log(e, 2)) * 10) / 10 if e > 0 else math.inf
        print(f"{path:38s} {name:50s} {interval:36s} max rel. error {mp.nstr(e, 3):>9s} = 2^-{bits:.1f}"
              f" at {mp.nstr(x, 17)}", flush=True)
    for name, stored, z in ZEROS:
        if argv and not any(a in name for a in argv):
            continue
        print(f"{name:20s} main + correction - zero = {mp.nstr(stored - z, 3):>10s} (relative {mp.nstr((stored - z) / z, 3)})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
