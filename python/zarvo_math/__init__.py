"""zarvo math for Python: the special functions of libzarvo_math_tr1-mt, called through ctypes.

    >>> import zarvo_math as zm
    >>> zm.laguerre(2, 0.5)
    0.125
    >>> zm.legendre(2, [0.0, 0.5, 1.0])
    [-0.5, -0.125, 1.0]

Every function takes its parameters in the order of the C interface (``zarvo_<name>``), positionally or
by keyword. Degrees and orders (n, m, l) are integers in 0..4294967295: another integer raises
ValueError, a non-integer (a float included) TypeError. The other parameters accept floats, ints and
anything float() converts (strings excepted). Any argument may instead be an iterable (a list, a range,
a generator; strings excepted): the function is then evaluated element by element and returns a list;
iterables given together must have the same length, and a single value is used for every element.

Errors follow the library's errno convention, turned into Python's:

- EDOM (an argument outside the domain, a pole, a series that did not converge) raises ValueError.
  The elliptic integrals report EDOM for a NaN argument, so they raise ValueError for NaN as well;
  the other functions return NaN for a NaN argument.
- ERANGE (a result that overflowed to an infinity, or a subnormal result) issues a RuntimeWarning and
  returns the library's value (the signed infinity, or the subnormal number). Turn it into an
  exception with warnings.simplefilter("error", RuntimeWarning).
- The few arguments for which the library throws a C++ exception, which cannot cross into Python, are
  refused before the call with OverflowError: riemann_zeta(x) for x <= -4294967296 that is not an even
  integer; cyl_bessel_k(nu, x) for an infinite nu, an integral nu of magnitude 2147483648 or more, or
  any nu of magnitude 4294967296 or more; cyl_bessel_i(nu, x) for nu of magnitude 4294967296 or more
  (infinities included). cyl_bessel_i and cyl_bessel_k return NaN for a NaN order without calling the
  library.

In an element-wise call the first element that fails raises for the whole call.

The shared library is found, in this order, at
  1. the path in the environment variable ZARVO_MATH_LIBRARY (the library file itself);
  2. a copy of libzarvo_math_tr1-mt.so (or .so.MAJOR) in this package's directory;
  3. the build tree of a source checkout: build/src/tr1/ at the top of the repository that holds this
     package in python/zarvo_math/;
  4. the dynamic linker's search path (an installed libzarvo_math_tr1-mt.so.0: /usr/local/lib after
     ldconfig, or LD_LIBRARY_PATH).
``library_path`` tells which file was loaded. A function whose symbol that library lacks raises
NotImplementedError when called; ``available`` is the set of the names the library provides.
"""

import ctypes
import errno as _errno
import inspect
import math
import operator
import os
import warnings
from pathlib import Path

__all__ = [
    "assoc_laguerre", "assoc_legendre", "beta", "comp_ellint_1", "comp_ellint_2", "comp_ellint_3",
    "cyl_bessel_i", "cyl_bessel_j", "cyl_bessel_k", "cyl_neumann", "ellint_1", "ellint_2", "ellint_3",
    "expint", "hermite", "laguerre", "legendre", "riemann_zeta", "sph_bessel", "sph_legendre",
    "sph_neumann", "available", "library_path", "UNSIGNED_MAX",
]

UNSIGNED_MAX = 4294967295
_LIBRARY_NAME = "libzarvo_math_tr1-mt.so"
_SONAME = _LIBRARY_NAME + ".0"


def _candidates():
    env = os.environ.get("ZARVO_MATH_LIBRARY")
    if env:
        # An explicit choice is the only one: a wrong path is an error, not a reason to look elsewhere.
        return [env], True
    here = Path(__file__).resolve().parent
    found = [str(p) for p in sorted(here.glob(_LIBRARY_NAME + "*"))]
    build = here.parent.parent / "build" / "src" / "tr1" / _LIBRARY_NAME
    if build.exists():
        found.append(str(build))
    found.append(_SONAME)
    return found, False


def _load():
    paths, explicit = _candidates()
    errors = []
    for path in paths:
        try:
            return ctypes.CDLL(path, use_errno=True), path
        except OSError as e:
            errors.append(f"  {path}: {e}")
    where = "ZARVO_MATH_LIBRARY" if explicit else "any of the places listed in help(zarvo_math)"
    raise ImportError(f"zarvo_math: cannot load the shared library from {where}:\n" + "\n".join(errors))


_lib, library_path = _load()

_UNSIGNED, _DOUBLE = "unsigned", "double"
_TWO_31 = 2147483648.0
_TWO_32 = 4294967296.0


def _zeta_guard(x):
    if math.isfinite(x) and x <= -_TWO_32 and math.fmod(x, 2.0) != 0.0:
        raise OverflowError(f"riemann_zeta({x!r}): below -4294967296 only even integers are supported")


def _bessel_i_guard(nu, x):
    if abs(nu) >= _TWO_32:  # an infinity included; NaN compares false
        raise OverflowError(f"cyl_bessel_i({nu!r}, {x!r}): orders of magnitude 4294967296 or more "
                            "are not supported")


def _bessel_k_guard(nu, x):
    if math.isinf(nu):
        raise OverflowError(f"cyl_bessel_k({nu!r}, {x!r}): an infinite order is not supported")
    if abs(nu) >= _TWO_32 or (abs(nu) >= _TWO_31 and nu == math.floor(nu)):
        raise OverflowError(f"cyl_bessel_k({nu!r}, {x!r}): integral orders of magnitude 2147483648 or "
                            "more, and orders of magnitude 4294967296 or more, are not supported")


# name, parameters (name, type), what it computes, domain, argument check before the call
_TABLE = [
    ("assoc_laguerre", (("n", _UNSIGNED), ("m", _UNSIGNED), ("x", _DOUBLE)),
     "Associated Laguerre polynomial L_n^m(x).", "every x", None),
    ("assoc_legendre", (("l", _UNSIGNED), ("m", _UNSIGNED), ("x", _DOUBLE)),
     "Associated Legendre function P_l^m(x), without the Condon-Shortley phase (-1)^m.",
     "-1 <= x <= 1. Degrees and orders above 2147483647 are read by the library as negative ints.",
     None),
    ("beta", (("x", _DOUBLE), ("y", _DOUBLE)),
     "Beta function B(x, y) = Gamma(x) Gamma(y) / Gamma(x + y).", "x > 0, y > 0", None),
    ("comp_ellint_1", (("k", _DOUBLE),),
     "Complete elliptic integral of the first kind K(k).", "|k| <= 1 (infinite at |k| = 1)", None),
    ("comp_ellint_2", (("k", _DOUBLE),),
     "Complete elliptic integral of the second kind E(k).", "|k| <= 1", None),
    ("comp_ellint_3", (("k", _DOUBLE), ("nu", _DOUBLE)),
     "Complete elliptic integral of the third kind Pi(nu, k).", "|k| < 1, nu < 1", None),
    ("cyl_bessel_i", (("nu", _DOUBLE), ("x", _DOUBLE)),
     "Modified Bessel function of the first kind I_nu(x).",
     "x >= 0, or x < 0 with an integral nu. Orders of magnitude 4294967296 or more raise "
     "OverflowError; a NaN order gives NaN.", _bessel_i_guard),
    ("cyl_bessel_j", (("nu", _DOUBLE), ("x", _DOUBLE)),
     "Bessel function of the first kind J_nu(x).",
     "x >= 0, or x < 0 with an integral nu; nu >= 0 at x = 0.", None),
    ("cyl_bessel_k", (("nu", _DOUBLE), ("x", _DOUBLE)),
     "Modified Bessel function of the second kind K_nu(x).",
     "x > 0 (infinite at x = 0 for an integral nu). An infinite order, an integral order of magnitude "
     "2147483648 or more and any order of magnitude 4294967296 or more raise OverflowError; a NaN "
     "order gives NaN.", _bessel_k_guard),
    ("cyl_neumann", (("nu", _DOUBLE), ("x", _DOUBLE)),
     "Bessel function of the second kind (Neumann function) Y_nu(x).",
     "x > 0 (-inf at nu = 0, x = 0)", None),
    ("ellint_1", (("k", _DOUBLE), ("phi", _DOUBLE)),
     "Incomplete elliptic integral of the first kind F(phi, k).", "|k| <= 1, every phi", None),
    ("ellint_2", (("k", _DOUBLE), ("phi", _DOUBLE)),
     "Incomplete elliptic integral of the second kind E(phi, k).", "|k| <= 1, every phi", None),
    ("ellint_3", (("k", _DOUBLE), ("nu", _DOUBLE), ("phi", _DOUBLE)),
     "Incomplete elliptic integral of the third kind Pi(nu, phi, k).",
     "|k| <= 1, nu sin^2(phi) <= 1", None),
    ("expint", (("x", _DOUBLE),),
     "Exponential integral Ei(x).", "x != 0 (-inf at x = 0)", None),
    ("hermite", (("n", _UNSIGNED), ("x", _DOUBLE)),
     "Hermite polynomial H_n(x) (physicists').", "every x", None),
    ("laguerre", (("n", _UNSIGNED), ("x", _DOUBLE)),
     "Laguerre polynomial L_n(x).", "every x", None),
    ("legendre", (("l", _UNSIGNED), ("x", _DOUBLE)),
     "Legendre polynomial P_l(x).",
     "-1 <= x <= 1. Degrees above 2147483647 are read by the library as negative ints.", None),
    ("riemann_zeta", (("x", _DOUBLE),),
     "Riemann zeta function zeta(x).",
     "x != 1. Below -4294967296 only even integers are supported; other values there raise "
     "OverflowError.", _zeta_guard),
    ("sph_bessel", (("n", _UNSIGNED), ("x", _DOUBLE)),
     "Spherical Bessel function of the first kind j_n(x).", "x >= 0", None),
    ("sph_legendre", (("l", _UNSIGNED), ("m", _UNSIGNED), ("theta", _DOUBLE)),
     "Spherical associated Legendre function Y_l^m(theta, 0); for odd m its sign follows sin(theta).",
     "every finite theta. Degrees and orders above 2147483647 are read by the library as negative ints.",
     None),
    ("sph_neumann", (("n", _UNSIGNED), ("x", _DOUBLE)),
     "Spherical Bessel function of the second kind y_n(x).", "x > 0 (-inf at x = 0)", None),
]

# A NaN order of I and K gives NaN without calling the library (which would throw on some paths).
_NAN_ORDER = {"cyl_bessel_i", "cyl_bessel_k"}

_CTYPES = {_UNSIGNED: ctypes.c_uint, _DOUBLE: ctypes.c_double}


def _unsigned(value, name, fname):
    if isinstance(value, float):
        raise TypeError(f"{fname}(): {name} must be an integer, not float")
    try:
        v = operator.index(value)
    except TypeError:
        raise TypeError(f"{fname}(): {name} must be an integer, not {type(value).__name__}") from None
    if not 0 <= v <= UNSIGNED_MAX:
        raise ValueError(f"{fname}(): {name} = {v} is outside 0..{UNSIGNED_MAX}")
    return v


def _double(value, name, fname):
    if isinstance(value, (str, bytes, bytearray)):
        raise TypeError(f"{fname}(): {name} must be a number, not {type(value).__name__}")
    try:
        return float(value)
    except TypeError:
        raise TypeError(f"{fname}(): {name} must be a number, not {type(value).__name__}") from None


_CONVERT = {_UNSIGNED: _unsigned, _DOUBLE: _double}


def _is_iterable(value):
    if isinstance(value, (str, bytes, bytearray)):
        return False
    try:
        iter(value)
    except TypeError:
        return False
    return True


def _call_one(entry, args):
    name, params, cfunc, guard = entry
    converted = [_CONVERT[t](a, p, name) for a, (p, t) in zip(args, params)]
    if name in _NAN_ORDER and math.isnan(converted[0]):
        return math.nan
    if guard is not None:
        guard(*converted)
    if cfunc is None:
        raise NotImplementedError(f"{name}(): the library {library_path} has no zarvo_{name}")
    ctypes.set_errno(0)
    result = cfunc(*converted)
    code = ctypes.get_errno()
    shown = ", ".join(repr(a) for a in converted)
    if code == _errno.EDOM:
        raise ValueError(f"{name}({shown}): domain error (EDOM)")
    if code == _errno.ERANGE:
        # warn <- _call_one <- _apply <- the public function <- its caller
        warnings.warn(f"{name}({shown}) = {result!r}: result out of range (ERANGE)", RuntimeWarning,
                      stacklevel=4)
    return result


def _apply(entry, args):
    if not any(_is_iterable(a) for a in args):
        return _call_one(entry, args)
    columns = [list(a) if _is_iterable(a) else None for a in args]
    lengths = {len(c) for c in columns if c is not None}
    if len(lengths) > 1:
        raise ValueError(f"{entry[0]}(): the iterable arguments differ in length {sorted(lengths)}")
    count = lengths.pop()
    rows = zip(*[c if c is not None else [a] * count for a, c in zip(args, columns)])
    results = []
    for row in rows:  # a plain loop: _call_one's warning depth is the same as for a single value
        results.append(_call_one(entry, row))
    return results


def _make(name, params, computes, domain, guard):
    cfunc = getattr(_lib, "zarvo_" + name, None)
    if cfunc is not None:
        cfunc.argtypes = [_CTYPES[t] for _, t in params]
        cfunc.restype = ctypes.c_double
    entry = (name, params, cfunc, guard)
    signature = inspect.Signature(
        [inspect.Parameter(p, inspect.Parameter.POSITIONAL_OR_KEYWORD) for p, _ in params])

    def function(*args, **kwargs):
        bound = signature.bind(*args, **kwargs)
        return _apply(entry, bound.args)

    types = "; ".join(f"{p}: {'integer in 0..4294967295' if t == _UNSIGNED else 'float'}" for p, t in params)
    function.__name__ = function.__qualname__ = name
    function.__signature__ = signature
    function.__doc__ = (f"{computes}\n\n"
                        f"Parameters: {types} (or iterables of them, element-wise).\n"
                        f"Domain: {domain}\n\n"
                        "EDOM raises ValueError, ERANGE warns (RuntimeWarning) and returns the value; "
                        "see help(zarvo_math).")
    return function, cfunc is not None


available = set()
for _entry in _TABLE:
    _function, _present = _make(*_entry)
    globals()[_entry[0]] = _function
    if _present:
        available.add(_entry[0])
available = frozenset(available)
del _entry, _function, _present
