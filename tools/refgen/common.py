"""Shared machinery of the reference-data generators.

Each family module in this directory defines datasets(), which yields Dataset objects. run.py writes each
one to tests/data/<name>.tsv. Arguments must be exact binary64 values (Python floats) or integers; they
are written as hexadecimal floats or decimal integers, so that the C++ side reads exactly the value that
mpmath evaluated. Values are written with 40 significant digits.

Row columns: the parameters, then
  value   the reference value (inf / -inf when it is beyond the binary64 range, nan)
  errno   the errno the call must leave: 0, EDOM, ERANGE, or '-' (not checked)
  scale   '-' for plain relative error, or the magnitude in whose ulps the error is measured where relative
          error is ill-posed (near roots); the module says what it writes.
"""

import math
import sys

import mpmath
from mpmath import mp

mp.dps = 50

DBL_MAX = mpmath.mpf(sys.float_info.max)
# Values from here on round to infinity: DBL_MAX plus half an ulp (2^1023 * 2^-53).
OVERFLOW = DBL_MAX + mpmath.mpf(2) ** (1023 - 53)
DBL_MIN = mpmath.mpf(2) ** -1022


def exact(x):
    """The mpmath value of a binary64 argument, exactly."""
    if isinstance(x, int):
        return mpmath.mpf(x)
    assert isinstance(x, float), x
    return mpmath.mpf(x)


def format_arg(kind, x):
    if kind == "u":
        assert isinstance(x, int) and 0 <= x <= 0xFFFFFFFF, x
        return str(x)
    if kind == "i":
        assert isinstance(x, int), x
        return str(x)
    x = float(x)
    if math.isnan(x):
        return "nan"
    if math.isinf(x):
        return "inf" if x > 0 else "-inf"
    return x.hex()


def format_value(v):
    if isinstance(v, float):
        if math.isnan(v):
            return "nan"
        if math.isinf(v):
            return "inf" if v > 0 else "-inf"
        v = mpmath.mpf(v)
    v = mpmath.mpf(v)
    if mpmath.isnan(v):
        return "nan"
    if mpmath.isinf(v) or abs(v) >= OVERFLOW:
        return "inf" if v > 0 else "-inf"
    if v == 0:
        return "-0" if mpmath.sign(v) < 0 else "0"
    return mpmath.nstr(v, 40, min_fixed=1, max_fixed=0)


def default_errno(v):
    """errno implied by the value's range: ERANGE for an overflow or a subnormal result, else 0."""
    v = mpmath.mpf(v)
    if mpmath.isnan(v):
        raise ValueError("a NaN reference needs an explicit errno")
    if mpmath.isinf(v) or abs(v) >= OVERFLOW:
        return "ERANGE"
    if v != 0 and abs(v) < DBL_MIN:
        return "ERANGE"
    return "0"


class Dataset:
    """One reference file. params: list of "name:kind" with kind u (unsigned), i (int) or d (double)."""

    def __init__(self, name, params, note):
        self.name = name
        self.params = [p.split(":") for p in params]
        self.note = note
        self.rows = []

    def add(self, args, value, errno=None, scale=None):
        assert len(args) == len(self.params), (self.name, args)
        if errno is None:
            errno = default_errno(value)
        cols = [format_arg(kind, a) for (_, kind), a in zip(self.params, args)]
        cols.append(format_value(value))
        cols.append(errno)
        cols.append("-" if scale is None else mpmath.nstr(mpmath.mpf(abs(scale)), 20))
        self.rows.append("\t".join(cols))

    def text(self, generator):
        head = [
            f"# {self.name}: reference values at {mp.dps} digits, written by {generator}; do not edit.",
        ]
        head += [f"# {line}" for line in self.note.strip().splitlines()]
        head.append("\t".join([p for p, _ in self.params] + ["value", "errno", "scale"]))
        return "\n".join(head + self.rows) + "\n"


def spread(lo, hi, count):
    """count binary64 values spread geometrically over [lo, hi] (both > 0)."""
    if count == 1:
        return [float(lo)]
    r = (hi / lo) ** (1.0 / (count - 1))
    return [float(lo * r**k) for k in range(count)]


def neighbours(x, k=1):
    """x and its k nearest binary64 neighbours on each side."""
    out = [x]
    a = b = x
    for _ in range(k):
        a = math.nextafter(a, -math.inf)
        b = math.nextafter(b, math.inf)
        out += [a, b]
    return out


def settled(f, *args, digits=40, start=50):
    """f(*args) at rising working precision until two successive evaluations agree to `digits` digits.

    Guards against cancellation inside mpmath's own evaluation (large-degree polynomials, for example).
    Arguments are passed as given (use exact() for binary64 values).
    """
    dps = start
    with mp.workdps(dps):
        prev = f(*args)
    while True:
        dps *= 2
        with mp.workdps(dps):
            cur = f(*args)
        if cur == prev or (cur != 0 and abs((cur - prev) / cur) < mpmath.mpf(10) ** -digits):
            return +cur
        if dps > 6400:
            raise RuntimeError(f"{f.__name__}{args}: no agreement at {dps} digits")
        prev = cur


def sign_change_roots(f, lo, hi, count, limit=8):
    """Up to `limit` roots of f in (lo, hi), bracketed on a grid of `count` points and refined; returned as
    the nearest binary64 values."""
    grid = [lo + (hi - lo) * k / count for k in range(1, count)]
    vals = [f(mpmath.mpf(g)) for g in grid]
    roots = []
    for a, b, fa, fb in zip(grid, grid[1:], vals, vals[1:]):
        if fa * fb < 0 and len(roots) < limit:
            with mp.workdps(60):
                r = mpmath.findroot(f, (mpmath.mpf(a), mpmath.mpf(b)), solver="anderson", verify=False)
            roots.append(float(r))
    return roots
