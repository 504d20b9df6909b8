"""zarvo math for Python: the special functions of libzarvo_math_tr1-mt, called through ctypes.

    >>> import zarvo_math as zm
    >>> zm.laguerre(2, 0.5)
    0.125
    >>> zm.legendre(2, [0.0, 0.5, 1.0])
    [-0.5, -0.125, 1.0]

Every function takes its parameters in the order of the C interface (``zarvo_<name>``), positionally or
by keyword. Degrees and orders (n, m, l) are integers in 0..4294967295: another integer raises
ValueError, a non-integer (a float included) TypeError. The other parameters accept floats, ints and
anything float() converts (strings and complex numbers excepted: TypeError).

Arrays. When an argument is a numpy array, the arguments (arrays of any shape and strides, lists and
scalars) are broadcast against each other and the result is a float64 array of the broadcast shape;
degrees and orders take integer arrays. The loop runs in C, in the companion library
libzarvo_math_kernels.so, with the GIL released. Without numpy every argument may still be a list or
another iterable (a range, a generator; strings excepted): the call is then element-wise and returns a
list; iterables given together must have the same length and a single value is used for every
element. An iterator without a length is read up to ITERABLE_LIMIT elements; a longer one (an endless
one) is refused with ValueError.

Errors follow the library's errno convention. What each kind does is context-local (each thread and
each asyncio task has its own), set with ``errstate``:

    with zm.errstate(domain="ignore", range="raise"):
        ...

- domain (EDOM: an argument outside the domain, a pole, a series that did not converge): 'raise'
  (the default) raises ValueError; 'warn' issues a RuntimeWarning and returns the library's NaN;
  'ignore' returns the NaN. The elliptic integrals report EDOM for a NaN argument; the other functions
  return NaN for a NaN argument without a report.
- range (ERANGE: a result that overflowed to an infinity, a subnormal result, an underflow to 0): 'warn'
  (the default) issues a RuntimeWarning and returns the library's value; 'raise' raises OverflowError;
  'ignore' returns the value.

An element-wise call that raises names the first failing element (its index and arguments); 'warn'
warns once per call and per kind, with the number of elements that failed. ``geterrstate()`` returns
the current setting.

The few arguments for which the library throws a C++ exception, which cannot cross into Python, raise
OverflowError whatever the error state: riemann_zeta(x) for x <= -4294967296 that is not an even
integer; cyl_bessel_k(nu, x) for an infinite nu, an integral nu of magnitude 2147483648 or more, or any
nu of magnitude 4294967296 or more; cyl_bessel_i(nu, x) for nu of magnitude 4294967296 or more
(infinities included). cyl_bessel_i and cyl_bessel_k return NaN for a NaN order without calling the
library.

The shared library is found, in this order, at
  1. the path in the environment variable ZARVO_MATH_LIBRARY (the library file itself; the kernels
     are then looked for in ZARVO_MATH_KERNELS, beside the library and in the places below;
     ZARVO_MATH_KERNELS=none does without them);
  2. a copy in this package's directory (what ``pip install`` puts there);
  3. the library directory of the prefix this package was installed into by ``cmake --install``;
  4. the build tree of a source checkout (build/ at the top of the repository);
  5. the dynamic linker's search path (libzarvo_math_tr1-mt.so.0).
``library_path`` and ``kernels_path`` tell which files were loaded (``kernels_path`` is None when the
kernel library was not found: element-wise calls then loop in Python). A function whose symbol the
library lacks raises NotImplementedError when called; ``available`` is the set of names it provides.
"""

import contextvars
import ctypes
import errno as _errno
import inspect
import itertools
import math
import numbers
import operator
import os
import re
import warnings
from pathlib import Path

try:
    import numpy as _np
except ImportError:  # numpy is optional: everything but arrays works without it
    _np = None

UNSIGNED_MAX = 4294967295
ITERABLE_LIMIT = 10_000_000
_LIBRARY_NAME = "libzarvo_math_tr1-mt.so"
_SONAME = _LIBRARY_NAME + ".0"
_KERNELS_NAME = "libzarvo_math_kernels.so"
_HERE = Path(__file__).resolve().parent
_SOURCE = _HERE.parent.parent  # the top of a source checkout, when the package is run from one


# ---------------------------------------------------------------------------------------------------
# Locating and loading the two libraries

def _installed_library_dir():
    try:
        from . import _installed
    except ImportError:
        return None
    return (_HERE / _installed.LIBRARY_DIR).resolve()


def _library_candidates():
    env = os.environ.get("ZARVO_MATH_LIBRARY")
    if env:
        # An explicit choice is the only one: a wrong path is an error, not a reason to look elsewhere.
        return [env], True
    found = [str(p) for p in sorted(_HERE.glob(_LIBRARY_NAME + "*"))]
    installed = _installed_library_dir()
    if installed is not None:
        found.append(str(installed / _SONAME))
    build = _SOURCE / "build" / "src" / "tr1" / _LIBRARY_NAME
    if build.exists():
        found.append(str(build))
    found.append(_SONAME)
    return found, False


def _kernel_candidates(library):
    env = os.environ.get("ZARVO_MATH_KERNELS")
    if env == "none":
        return []
    if env:
        return [env]
    found = [_HERE / _KERNELS_NAME, Path(library).parent / _KERNELS_NAME,
             _SOURCE / "build" / "python" / _KERNELS_NAME]
    return [str(p) for p in found if p.exists()]


def _load():
    paths, explicit = _library_candidates()
    errors = []
    for path in paths:
        try:
            return ctypes.CDLL(path, use_errno=True), path
        except OSError as e:
            where = " (the dynamic linker's search path)" if path == _SONAME else ""
            errors.append(f"  {path}{where}: {e}")
    if explicit:
        hint = "ZARVO_MATH_LIBRARY names a file that cannot be loaded; correct or unset it."
    else:
        hint = ("Install the package with `pip install .` at the top of the zarvo math repository (it "
                "builds the library and ships it inside the package), or `cmake --install` a build, or "
                "build one in the checkout (cmake --preset default && cmake --build build), or set "
                "ZARVO_MATH_LIBRARY to the path of libzarvo_math_tr1-mt.so.")
    raise ImportError("zarvo_math: cannot load the shared library libzarvo_math_tr1-mt. Tried:\n"
                      + "\n".join(errors) + "\n" + hint)


def _load_kernels(library):
    for path in _kernel_candidates(library):
        try:
            return ctypes.CDLL(path), path
        except OSError as e:
            if os.environ.get("ZARVO_MATH_KERNELS"):
                raise ImportError(f"zarvo_math: cannot load the kernel library ZARVO_MATH_KERNELS={path}: "
                                  f"{e}") from None
    return None, None


def _def_file(name):
    for directory in (_HERE, _SOURCE / "src" / "tr1"):
        if (directory / name).exists():
            return (directory / name).read_text()
    raise ImportError(f"zarvo_math: {name} is missing from {_HERE} (and this is no source checkout); "
                      "reinstall the package")


_lib, library_path = _load()
_kernels, kernels_path = _load_kernels(library_path)

# ---------------------------------------------------------------------------------------------------
# The interface table: parameters from the export list, texts from the table beside it

_UNSIGNED, _DOUBLE = "unsigned", "double"


def _read_interface():
    exports = re.findall(r'^ZARVO_EXPORT\((\w+), double\(([^)]*)\), "([^"]*)"\)', _def_file("exports.def"),
                         re.M)
    texts = {m[0]: (m[1], m[2]) for m in
             re.findall(r'^ZARVO_DESCRIPTION\((\w+), "([^"]*)", "([^"]*)"\)', _def_file("descriptions.def"),
                        re.M)}
    table = []
    for name, types, names in exports:
        params = tuple(zip([p.strip() for p in names.split(",")], [t.strip() for t in types.split(",")]))
        computes, domain = texts.get(name, ("", ""))
        table.append((name, params, computes, domain))
    return table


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


# The arguments for which the library would throw are refused before a scalar call.
_GUARDS = {"riemann_zeta": _zeta_guard, "cyl_bessel_i": _bessel_i_guard, "cyl_bessel_k": _bessel_k_guard}
# A NaN order of I and K gives NaN without calling the library (which would throw on some paths).
_NAN_ORDER = {"cyl_bessel_i", "cyl_bessel_k"}
_CTYPES = {_UNSIGNED: ctypes.c_uint, _DOUBLE: ctypes.c_double}

# ---------------------------------------------------------------------------------------------------
# The error state

_ACTIONS = ("raise", "warn", "ignore")
# The state is (domain action, range action, the state it replaced): leaving a block restores the
# state its entry replaced, so one errstate object may be entered in several threads or tasks at once,
# or again inside its own block.
_DEFAULT_STATE = ("raise", "warn", None)
_state = contextvars.ContextVar("zarvo_math_errstate", default=_DEFAULT_STATE)


def geterrstate():
    """The current error state of this thread or task: {'domain': action, 'range': action}."""
    domain, range_, _ = _state.get()
    return {"domain": domain, "range": range_}


class errstate:
    """Context manager setting what EDOM (domain) and ERANGE (range) do inside its block.

    Each action is 'raise', 'warn' or 'ignore'; a kind not given keeps its current action. The state
    is a context variable: other threads and tasks are not affected.
    """

    def __init__(self, *, domain=None, range=None):
        for kind, action in (("domain", domain), ("range", range)):
            if action is not None and action not in _ACTIONS:
                raise ValueError(f"errstate: {kind} must be one of {', '.join(map(repr, _ACTIONS))}, "
                                 f"not {_short(action)}")
        self._domain, self._range = domain, range

    def __enter__(self):
        current = _state.get()
        _state.set((self._domain or current[0], self._range or current[1], current))
        return self

    def __exit__(self, *exc):
        _state.set(_state.get()[2])
        return False


def _actions():
    return _state.get()[:2]


# ---------------------------------------------------------------------------------------------------
# Argument conversion

def _short(value):
    """repr() of a value for a message, without printing an over-long integer in full."""
    if isinstance(value, int) and not isinstance(value, bool) and value.bit_length() > 64:
        digits = int(value.bit_length() * 0.30102999566398120) + 1
        return f"{'-' if value < 0 else ''}<an integer of about {digits} digits>"
    text = repr(value)
    return text if len(text) <= 60 else text[:57] + "..."


def _unsigned(value, name, fname):
    if isinstance(value, float):
        raise TypeError(f"{fname}(): {name} must be an integer, not float")
    try:
        v = operator.index(value)
    except TypeError:
        raise TypeError(f"{fname}(): {name} must be an integer, not {type(value).__name__}") from None
    if not 0 <= v <= UNSIGNED_MAX:
        raise ValueError(f"{fname}(): {name} = {_short(v)} is outside 0..{UNSIGNED_MAX}")
    return v


def _double(value, name, fname):
    if isinstance(value, (str, bytes, bytearray)) or (
            isinstance(value, numbers.Complex) and not isinstance(value, numbers.Real)):
        raise TypeError(f"{fname}(): {name} must be a real number, not {type(value).__name__}")
    try:
        return float(value)
    except TypeError:
        raise TypeError(f"{fname}(): {name} must be a real number, not {type(value).__name__}") from None


_CONVERT = {_UNSIGNED: _unsigned, _DOUBLE: _double}


def _is_iterable(value):
    if isinstance(value, (str, bytes, bytearray)):
        return False
    try:
        iter(value)
    except TypeError:
        return False
    return True


def _column(value, fname, name):
    """The elements of an iterable as a list, refusing one longer than ITERABLE_LIMIT (an endless one)."""
    try:
        sized = len(value) <= ITERABLE_LIMIT
    except TypeError:  # no length: read one element beyond the limit to see whether it ends
        items = list(itertools.islice(value, ITERABLE_LIMIT + 1))
        sized = len(items) <= ITERABLE_LIMIT
    else:
        items = list(value) if sized else None
    if not sized:
        raise ValueError(f"{fname}(): {name} has more than {ITERABLE_LIMIT} elements (an endless iterator?); "
                         "pass a numpy array for longer inputs")
    return items


# ---------------------------------------------------------------------------------------------------
# Scalar calls

def _scalar(entry, args):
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
    if code == _errno.EDOM or code == _errno.ERANGE:
        domain, range_ = _actions()
        action = domain if code == _errno.EDOM else range_
        if action != "ignore":
            shown = ", ".join(repr(a) for a in converted)
            if code == _errno.EDOM:
                message, error = f"{name}({shown}): domain error (EDOM)", ValueError
            else:
                message, error = f"{name}({shown}) = {result!r}: result out of range (ERANGE)", OverflowError
            if action == "raise":
                raise error(message)
            warnings.warn(message, RuntimeWarning, stacklevel=3)  # _scalar <- the function <- its caller
    return result


# ---------------------------------------------------------------------------------------------------
# Element-wise calls

_KINDS = (("domain error (EDOM)", ValueError), ("result out of range (ERANGE)", OverflowError),
          ("argument not supported by the library", OverflowError))


def _report(name, report, total, describe):
    """Raise or warn for the failures an element-wise call counted. report: three counts, three first
    flat indices; describe(flat) names that element and its value."""
    domain, range_ = _actions()
    actions = (domain, range_, "raise")
    raising = [(report[3 + k], k) for k in range(3) if report[k] and actions[k] == "raise"]
    if raising:
        first, k = min(raising)
        text, error = _KINDS[k]
        raise error(f"{name}: {text} at {describe(first)}"
                    + (f" (and {report[k] - 1} more of the {total} elements)" if report[k] > 1 else ""))
    for k in range(2):
        if report[k] and actions[k] == "warn":
            # _report <- _lists or _arrays <- _elementwise <- the function <- its caller
            warnings.warn(f"{name}: {_KINDS[k][0]} for {report[k]} of the {total} elements, the first at "
                          f"{describe(report[3 + k])}", RuntimeWarning, stacklevel=5)


def _python_loop(entry, rows, total):
    """The element loop where the kernel library is missing: same results and report as the kernels."""
    name, params, cfunc, guard = entry
    if cfunc is None:
        raise NotImplementedError(f"{name}(): the library {library_path} has no zarvo_{name}")
    out = [0.0] * total
    report = [0, 0, 0, -1, -1, -1]
    for i, row in enumerate(rows):
        if name in _NAN_ORDER and math.isnan(row[0]):
            out[i] = math.nan
            continue
        try:
            if guard is not None:
                guard(*row)
        except OverflowError:
            out[i], k = math.nan, 2
        else:
            ctypes.set_errno(0)
            out[i] = cfunc(*row)
            code = ctypes.get_errno()
            k = 0 if code == _errno.EDOM else 1 if code == _errno.ERANGE else None
        if k is not None:
            if report[k] == 0:
                report[3 + k] = i
            report[k] += 1
    return out, report


def _call_kernel(kernel, shape, pointers, strides, out_pointer):
    ndim = len(shape)
    report = (ctypes.c_int64 * 6)()
    status = kernel(ndim, (ctypes.c_int64 * max(ndim, 1))(*shape), (ctypes.c_void_p * len(pointers))(*pointers),
                    (ctypes.c_int64 * max(len(strides), 1))(*strides), out_pointer, report)
    if status != 0:
        raise ValueError(f"arrays of {ndim} dimensions are not supported (at most 64)")
    return list(report)


def _lists(entry, args):
    name, params, _, _ = entry
    columns = [_column(a, name, p) if _is_iterable(a) else None for a, (p, _) in zip(args, params)]
    lengths = {len(c) for c in columns if c is not None}
    if len(lengths) > 1:
        raise ValueError(f"{name}(): the iterable arguments differ in length {sorted(lengths)}")
    total = lengths.pop()
    values = []
    for a, c, (p, t) in zip(args, columns, params):
        convert = _CONVERT[t]
        values.append([convert(v, p, name) for v in c] if c is not None else [convert(a, p, name)])

    def describe(i):
        row = [v[i] if c is not None else v[0] for v, c in zip(values, columns)]
        return f"index {i}: {name}({', '.join(repr(v) for v in row)})"

    kernel = getattr(_kernels, "zarvo_array_" + name, None) if _kernels is not None else None
    if kernel is None or entry[2] is None:
        rows = zip(*[v if c is not None else itertools.repeat(v[0]) for v, c in zip(values, columns)])
        out, report = _python_loop(entry, rows, total)
    else:
        buffers = [((ctypes.c_double if t == _DOUBLE else ctypes.c_uint32) * max(len(v), 1))(*v)
                   for v, (_, t) in zip(values, params)]
        strides = [8 if t == _DOUBLE else 4 for _, t in params]
        strides = [s if c is not None else 0 for s, c in zip(strides, columns)]
        result = (ctypes.c_double * max(total, 1))()
        report = _call_kernel(kernel, [total], [ctypes.addressof(b) for b in buffers], strides, result)
        out = list(result[:total])
    _report(name, report, total, describe)
    return out


def _as_array(value, p, t, name):
    if not isinstance(value, _np.ndarray) and _is_iterable(value):
        value = _column(value, name, p)
    a = _np.asarray(value)
    kind = a.dtype.kind
    if kind == "c":
        raise TypeError(f"{name}(): {p} must be real, not a complex array")
    if kind == "O":  # Python objects: each converted as a scalar argument would be
        a = _np.array([_CONVERT[t](v, p, name) for v in a.ravel()],
                      dtype=_np.int64 if t == _UNSIGNED else _np.float64).reshape(a.shape)
        kind = a.dtype.kind
    if t == _DOUBLE:
        if kind not in "fiub":
            raise TypeError(f"{name}(): {p} must be an array of real numbers, not of dtype {a.dtype}")
        return _np.asarray(a, dtype=_np.float64)
    if kind not in "iub":
        raise TypeError(f"{name}(): {p} must be an array of integers, not of dtype {a.dtype}")
    if a.size and kind != "b":
        bad = (a < 0) | (a > UNSIGNED_MAX)
        if bad.any():
            where = _np.unravel_index(int(_np.argmax(bad)), a.shape)
            raise ValueError(f"{name}(): {p}[{', '.join(map(str, where))}] = {_short(int(a[where]))} "
                             f"is outside 0..{UNSIGNED_MAX}")
    return _np.asarray(a, dtype=_np.uint32)


def _arrays(entry, args):
    name, params, _, _ = entry
    arrays = [_as_array(a, p, t, name) for a, (p, t) in zip(args, params)]
    try:
        views = _np.broadcast_arrays(*arrays)
    except ValueError:
        shapes = ", ".join(f"{p} {a.shape}" for a, (p, _) in zip(arrays, params))
        raise ValueError(f"{name}(): the shapes do not broadcast together: {shapes}") from None
    shape = views[0].shape
    total = int(_np.prod(shape, dtype=_np.int64))
    out = _np.empty(shape, dtype=_np.float64)

    def describe(flat):
        where = _np.unravel_index(flat, shape) if shape else ()
        row = ", ".join(repr(v[where].item()) for v in views)
        index = "(" + ", ".join(map(str, where)) + ("," if len(where) == 1 else "") + ")"
        return f"index {index}: {name}({row})"

    kernel = getattr(_kernels, "zarvo_array_" + name, None) if _kernels is not None else None
    if total and (kernel is None or entry[2] is None):
        flat = [v.ravel().tolist() for v in views]
        values, report = _python_loop(entry, zip(*flat), total)
        out[...] = _np.asarray(values).reshape(shape)
    elif total:
        strides = [s for v in views for s in v.strides]
        report = _call_kernel(kernel, list(shape), [v.ctypes.data for v in views], strides,
                              out.ctypes.data_as(ctypes.POINTER(ctypes.c_double)))
    else:
        report = [0, 0, 0, -1, -1, -1]
    _report(name, report, total, describe)
    return out if shape else out[()]


def _elementwise(entry, args):
    if _np is not None and any(isinstance(a, _np.ndarray) for a in args):
        return _arrays(entry, args)
    return _lists(entry, args)


# ---------------------------------------------------------------------------------------------------
# The functions

def _make(name, params, computes, domain):
    cfunc = getattr(_lib, "zarvo_" + name, None)
    if cfunc is not None:
        cfunc.argtypes = [_CTYPES[t] for _, t in params]
        cfunc.restype = ctypes.c_double
    kernel = getattr(_kernels, "zarvo_array_" + name, None) if _kernels is not None else None
    if kernel is not None:
        kernel.argtypes = [ctypes.c_int, ctypes.POINTER(ctypes.c_int64), ctypes.POINTER(ctypes.c_void_p),
                           ctypes.POINTER(ctypes.c_int64), ctypes.POINTER(ctypes.c_double),
                           ctypes.POINTER(ctypes.c_int64)]
        kernel.restype = ctypes.c_int
    entry = (name, params, cfunc, _GUARDS.get(name))
    signature = inspect.Signature(
        [inspect.Parameter(p, inspect.Parameter.POSITIONAL_OR_KEYWORD) for p, _ in params])

    def function(*args, **kwargs):
        bound = signature.bind(*args, **kwargs)
        # A numpy array of any shape, 0-d included, takes the array path (whose result is an array).
        if any(_is_iterable(a) or (_np is not None and isinstance(a, _np.ndarray)) for a in bound.args):
            return _elementwise(entry, bound.args)
        return _scalar(entry, bound.args)

    types = "; ".join(f"{p}: {'integer in 0..4294967295' if t == _UNSIGNED else 'float'}" for p, t in params)
    note = (" Arguments for which the library would throw raise OverflowError." if name in _GUARDS else "")
    function.__name__ = function.__qualname__ = name
    function.__signature__ = signature
    function.__doc__ = (f"{computes[:1].upper()}{computes[1:]}.\n\n"
                        f"Parameters: {types} (or arrays or iterables of them, element-wise).\n"
                        f"Domain: {domain}.{note}\n\n"
                        "EDOM raises ValueError and ERANGE warns (RuntimeWarning) unless errstate says "
                        "otherwise; see help(zarvo_math).")
    return function, cfunc is not None


_TABLE = _read_interface()
__all__ = [row[0] for row in _TABLE] + ["errstate", "geterrstate", "available", "library_path",
                                        "kernels_path", "UNSIGNED_MAX", "ITERABLE_LIMIT"]
available = set()
for _row in _TABLE:
    _function, _present = _make(*_row)
    globals()[_row[0]] = _function
    if _present:
        available.add(_row[0])
available = frozenset(available)
del _row, _function, _present
