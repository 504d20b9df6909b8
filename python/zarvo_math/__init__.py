"""zarvo math for Python: the special functions of libzarvo_math_tr1-mt as numpy ufuncs.

    >>> import numpy as np, zarvo_math as zm
    >>> zm.laguerre(2, 0.5)
    0.125
    >>> zm.legendre(2, np.array([0.0, 0.5, 1.0]))
    array([-0.5  , -0.125,  1.   ])

Every function is a numpy ufunc (``isinstance(zm.cyl_bessel_j, np.ufunc)``) taking its parameters in
the order of the C interface (``zarvo_<name>``), positionally. Arrays, lists and scalars broadcast;
``out=``, ``where=``, ``dtype=``, ``casting=``, ``order=`` and ``__array_ufunc__`` dispatch work as for
numpy's own functions, so pandas, xarray, masked arrays and dask keep their containers (a dask array
stays lazy). float64 arguments give float64; float32 arguments give float32, computed in double and
rounded once. Degrees and orders (n, m, l) take integers (any integer dtype) in 0..4294967295: another
integer raises ValueError naming the element, a float array TypeError. Results are those of the C calls
bit for bit.

Errors go through numpy's error state (``np.errstate``), per thread, from the library's errno alone:
EDOM (an argument outside the domain) is 'invalid', a pole where the function tends to one infinity
(expint(0), cyl_neumann(0, 0), comp_ellint_1(1), ...) 'divide', ERANGE 'overflow' for an infinity and
'underflow' for a subnormal result or 0. numpy's defaults hold: NaN (or the library's value) with a
RuntimeWarning for invalid, divide and overflow, nothing for underflow; 'raise' gives
FloatingPointError. ``zm.errstate(domain=..., range=...)`` is a shorthand: domain sets 'invalid', range
sets 'divide', 'overflow' and 'underflow'; numpy's own keywords may be given beside them.

The few arguments for which the library throws a C++ exception (riemann_zeta far below -4294967296,
orders of cyl_bessel_i and cyl_bessel_k beyond the 32-bit range in some regions: tr1.h lists them)
raise OverflowError naming the element and giving the library's message, whatever the error state, for
scalars, lists and arrays alike. A NaN order of cyl_bessel_i and cyl_bessel_k gives NaN.

A long call checks for Ctrl-C about every 20 ms and stops with KeyboardInterrupt. Large arrays can
share their elements among threads: ``zm.set_num_threads(n)`` (or the environment variable
ZARVO_NUM_THREADS when the package is imported), default 1; ``zm.get_num_threads()``. A call whose
inner loop has at least 32768 elements is then cut into chunks of 16384 that the threads take in turn;
results, warnings and the failing element named are those of one thread.

Without numpy (or a package built without it) the functions still take scalars, which give floats, and
lists or other iterables (strings excepted), which give lists, with the same values, the same error
kinds and actions (``zm.errstate`` then keeps its own per-thread and per-task state) and the same
messages. An iterator without a length is read up to ITERABLE_LIMIT elements.

The package finds the TR1 library beside its own files (pip), in the library directory of the prefix it
was installed into (cmake --install) or on the dynamic linker's path; ``library_path`` is the file
loaded.
"""

import contextvars
import ctypes
import importlib
import itertools
import numbers
import operator
import os
import re
import warnings

from ._version import __version__

try:
    import numpy as _np
except ImportError:
    _np = None

UNSIGNED_MAX = 4294967295
ITERABLE_LIMIT = 10_000_000
_HERE = os.path.dirname(os.path.abspath(__file__))  # not resolved: the build tree links the module


def _hint():
    return ("Install the package with `pip install .` at the top of the zarvo math repository, or "
            "`cmake --install` a build, or put a build's python/ directory on PYTHONPATH.")


def _load_ufuncs():
    if _np is None:
        return None
    try:
        return importlib.import_module(__name__ + "._ufuncs")
    except ModuleNotFoundError as e:
        if e.name == __name__ + "._ufuncs":  # built without numpy: the functions below serve
            return None
        raise
    except ImportError as e:
        raise ImportError(f"zarvo_math: cannot load its ufunc module: {e}. {_hint()}") from None


_ufuncs = _load_ufuncs()

# ---------------------------------------------------------------------------------------------------
# The error state

_KINDS = ("divide", "over", "under", "invalid")  # in numpy's order of reporting
_FLAGS = {"invalid": 1, "divide": 2, "over": 4, "under": 8}
_TEXTS = {"divide": "divide by zero", "over": "overflow", "under": "underflow", "invalid": "invalid value"}
_DEFAULT_STATE = {"divide": "warn", "over": "warn", "under": "ignore", "invalid": "warn"}
# (the actions, the state that the innermost block replaced): leaving a block restores what its entry
# replaced, so one errstate object may be entered in several threads or tasks at once, or again inside
# its own block.
_state = contextvars.ContextVar("zarvo_math_errstate", default=(_DEFAULT_STATE, None))


def _mapped(domain, range_, kinds):
    mapped = {}
    if domain is not None:
        mapped["invalid"] = domain
    if range_ is not None:
        mapped.update(divide=range_, over=range_, under=range_)
    mapped.update(kinds)
    return mapped


class _own_errstate:
    """np.errstate's behaviour for the package without numpy: a context variable, so each thread and
    each asyncio task has its own."""

    _ACTIONS = ("ignore", "warn", "raise")

    def __init__(self, **kinds):
        every = kinds.pop("all", None)
        for kind in kinds:
            if kind not in _FLAGS:
                raise TypeError(f"errstate: unknown keyword {kind!r}")
        self._set = {k: every for k in _KINDS} if every is not None else {}
        self._set.update(kinds)
        for kind, action in self._set.items():
            if action not in self._ACTIONS:
                raise ValueError(f"errstate: {kind} must be one of 'ignore', 'warn', 'raise', not {action!r}")

    def __enter__(self):
        current = _state.get()
        _state.set(({**current[0], **self._set}, current))
        return self

    def __exit__(self, *exc):
        _state.set(_state.get()[1])
        return False


def errstate(*, domain=None, range=None, **kinds):
    """Context manager for the error state: domain (EDOM) sets numpy's 'invalid', range (ERANGE) sets
    'divide', 'over' and 'under'; numpy's keywords (all, divide, over, under, invalid) pass through.
    With numpy this is ``np.errstate(...)``."""
    mapped = _mapped(domain, range, kinds)
    if _np is not None:
        return _np.errstate(**mapped)
    return _own_errstate(**mapped)


def _current_state():
    return _np.geterr() if _np is not None else _state.get()[0]


def geterrstate():
    """{'domain': numpy's 'invalid' action, 'range': its 'over' action} for this thread."""
    state = _current_state()
    return {"domain": state["invalid"], "range": state["over"]}


# ---------------------------------------------------------------------------------------------------
# The functions as ufuncs

def _read_interface():
    def read(name):
        with open(os.path.join(_HERE, name)) as f:
            return f.read()
    exports = re.findall(r'^ZARVO_EXPORT\((\w+), double\(([^)]*)\), "([^"]*)"\)', read("exports.def"), re.M)
    texts = {m[0]: (m[1], m[2]) for m in
             re.findall(r'^ZARVO_DESCRIPTION\((\w+), "([^"]*)", "([^"]*)"\)', read("descriptions.def"), re.M)}
    table = []
    for name, types, names in exports:
        params = tuple(zip([p.strip() for p in names.split(",")], [t.strip() for t in types.split(",")]))
        computes, domain = texts.get(name, ("", ""))
        table.append((name, params, computes, domain))
    return table


_TABLE = _read_interface()
available = frozenset(row[0] for row in _TABLE)

if _ufuncs is not None:
    for _row in _TABLE:
        globals()[_row[0]] = getattr(_ufuncs, _row[0])
    del _row
    set_num_threads = _ufuncs.set_num_threads
    get_num_threads = _ufuncs.get_num_threads
    library_path = _ufuncs.library_path()

# ---------------------------------------------------------------------------------------------------
# The functions without numpy: the list loops of libzarvo_math_kernels.so through ctypes

else:
    try:
        _kernels = ctypes.CDLL(os.path.join(_HERE, "libzarvo_math_kernels.so"))
    except OSError as e:
        raise ImportError(f"zarvo_math: cannot load its element loops: {e}. {_hint()}") from None
    _kernels.zarvo_list_library_path.restype = ctypes.c_char_p
    library_path = os.fsdecode(_kernels.zarvo_list_library_path())

    _threads = 1

    def set_num_threads(n):
        """The number of threads for array calls (1..1024). Without numpy there are no array calls: the
        number is kept, and lists are computed in the calling thread."""
        global _threads
        n = operator.index(n)
        if not 1 <= n <= 1024:
            raise ValueError(f"set_num_threads: n must be in 1..1024, not {n}")
        _threads = n

    def get_num_threads():
        """The number of threads set."""
        return _threads

    if os.environ.get("ZARVO_NUM_THREADS"):
        try:
            set_num_threads(int(os.environ["ZARVO_NUM_THREADS"]))
        except ValueError:
            raise ValueError(f"ZARVO_NUM_THREADS={os.environ['ZARVO_NUM_THREADS']}: expected an integer in "
                             "1..1024") from None

    _BLOCK = 65536  # elements per call of a loop: Ctrl-C is seen between calls

    def _short(value):
        """repr() of a value for a message, without printing an over-long integer in full."""
        if isinstance(value, int) and not isinstance(value, bool) and value.bit_length() > 64:
            digits = int(value.bit_length() * 0.30102999566398120) + 1
            return f"{'-' if value < 0 else ''}<an integer of about {digits} digits>"
        return repr(value)

    def _unsigned(value, fname):
        if isinstance(value, float):
            raise TypeError(f"{fname}(): a degree or order must be an integer, not float")
        try:
            return operator.index(value)
        except TypeError:
            raise TypeError(f"{fname}(): a degree or order must be an integer, not "
                            f"{type(value).__name__}") from None

    def _double(value, fname):
        if isinstance(value, (str, bytes, bytearray)) or (
                isinstance(value, numbers.Complex) and not isinstance(value, numbers.Real)):
            raise TypeError(f"{fname}(): an argument must be a real number, not {type(value).__name__}")
        try:
            return float(value)
        except TypeError:
            raise TypeError(f"{fname}(): an argument must be a real number, not "
                            f"{type(value).__name__}") from None

    def _is_iterable(value):
        if isinstance(value, (str, bytes, bytearray)):
            return False
        try:
            iter(value)
        except TypeError:
            return False
        return True

    def _column(value, fname):
        """The elements of an iterable as a list, refusing one longer than ITERABLE_LIMIT."""
        try:
            sized = len(value) <= ITERABLE_LIMIT
        except TypeError:  # no length: read one element beyond the limit to see whether it ends
            items = list(itertools.islice(value, ITERABLE_LIMIT + 1))
            sized = len(items) <= ITERABLE_LIMIT
        else:
            items = list(value) if sized else None
        if not sized:
            raise ValueError(f"{fname}(): an argument has more than {ITERABLE_LIMIT} elements (an endless "
                             "iterator?)")
        return items

    def _report(name, flags):
        state = _state.get()[0]
        for kind in _KINDS:
            if flags & _FLAGS[kind] and state[kind] != "ignore":
                message = f"{_TEXTS[kind]} encountered in {name}"
                if state[kind] == "raise":
                    raise FloatingPointError(message)
                # _report <- _call <- the function <- its caller
                warnings.warn(message, RuntimeWarning, stacklevel=4)

    def _call(name, params, loop, args):
        columns = [_column(a, name) if _is_iterable(a) else None for a in args]
        lengths = {len(c) for c in columns if c is not None}
        if len(lengths) > 1:
            raise ValueError(f"{name}(): the iterable arguments differ in length {sorted(lengths)}")
        total = lengths.pop() if lengths else 1
        values, bad = [], total  # bad: the first element with a degree outside 0..UNSIGNED_MAX
        for a, c, (p, t) in zip(args, columns, params):
            items = c if c is not None else [a]
            if t == "unsigned":
                items = [_unsigned(v, name) for v in items]
                for i, v in enumerate(items):
                    if not 0 <= v <= UNSIGNED_MAX:
                        bad = min(bad, i if c is not None else 0)
                        break
            else:
                items = [_double(v, name) for v in items]
            values.append(items)

        def element(i):
            return [v[i] if c is not None else v[0] for v, c in zip(values, columns)]

        def shown(i):
            return f"{name}({', '.join(_short(v) for v in element(i))})"

        # Elements before the first bad degree are computed; the first that throws, or else the bad
        # degree, raises, as in the ufunc's loop.
        count = bad
        buffers = []
        for v, c, (p, t) in zip(values, columns, params):
            kind = ctypes.c_uint32 if t == "unsigned" else ctypes.c_double
            if t == "unsigned":  # those out of range lie at or after `bad` and are not read
                v = [x if 0 <= x <= UNSIGNED_MAX else 0 for x in v]
            buffers.append(((kind * len(v))(*v), ctypes.sizeof(kind) if c is not None else 0))
        out = (ctypes.c_double * max(count, 1))()
        report = (ctypes.c_int64 * 2)()
        message = ctypes.create_string_buffer(512)
        flags = 0
        for start in range(0, count, _BLOCK):
            n = min(_BLOCK, count - start)
            data = (ctypes.c_void_p * len(buffers))(*[ctypes.addressof(b) + start * s for b, s in buffers])
            strides = (ctypes.c_int64 * len(buffers))(*[s for _, s in buffers])
            loop(n, data, strides, ctypes.byref(out, start * 8), report, message, len(message))
            flags |= report[0]
            if report[1] >= 0:
                raise OverflowError(f"{shown(start + report[1])}: argument not supported by the library "
                                    f"({message.value.decode(errors='replace')})")
        if bad < total:
            p = next(p for (p, t), v, c in zip(params, values, columns)
                     if t == "unsigned" and not 0 <= (v[bad] if c is not None else v[0]) <= UNSIGNED_MAX)
            i = [p2 for p2, _ in params].index(p)
            raise ValueError(f"{shown(bad)}: {p} = {_short(element(bad)[i])} is outside 0..{UNSIGNED_MAX}")
        _report(name, flags)
        if all(c is None for c in columns):
            return out[0]
        return list(out[:total])

    def _make(name, params, computes, domain):
        loop = getattr(_kernels, "zarvo_list_" + name)
        loop.restype = None
        loop.argtypes = [ctypes.c_int64, ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_int64),
                         ctypes.c_void_p, ctypes.POINTER(ctypes.c_int64), ctypes.c_char_p, ctypes.c_size_t]
        arity = len(params)

        def function(*args):
            if len(args) != arity:
                raise TypeError(f"{name}() takes {arity} positional arguments but {len(args)} were given")
            return _call(name, params, loop, args)

        function.__name__ = function.__qualname__ = name
        function.__doc__ = (f"{name}({', '.join(p for p, _ in params)})\n\n{computes[:1].upper()}{computes[1:]}."
                            f"\n\nDomain: {domain}.\n\nScalars give a float, iterables a list; see "
                            "help(zarvo_math).")
        return function

    for _row in _TABLE:
        globals()[_row[0]] = _make(*_row)
    del _row

__all__ = sorted(available) + ["errstate", "geterrstate", "set_num_threads", "get_num_threads",
                               "available", "library_path", "UNSIGNED_MAX", "ITERABLE_LIMIT", "__version__"]
