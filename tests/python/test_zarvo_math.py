"""The package's functions: numpy ufuncs with the C interface's parameter order and texts, results bit
for bit those of the C calls, the errno convention through numpy's error state, the arguments for which
the library throws, and the package without numpy (scalars and lists: the same values, error kinds and
messages).

CTest puts the build tree's package on PYTHONPATH and names the built library (ZARVO_TR1_LIBRARY), which
the tests call directly through ctypes for the reference values.
"""

import asyncio
import ctypes
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import unittest
import warnings
from pathlib import Path

import zarvo_math as zm

try:
    import numpy as np
except ImportError:
    np = None

SOURCE_DIR = Path(__file__).resolve().parents[2]
UFUNCS = os.environ.get("ZARVO_PYTHON_UFUNCS", "ON") == "ON" and np is not None


def exports():
    """(name, [(parameter, type)]) for each line of src/tr1/exports.def."""
    text = (SOURCE_DIR / "src" / "tr1" / "exports.def").read_text()
    return [(m[0], list(zip([p.strip() for p in m[2].split(",")], [t.strip() for t in m[1].split(",")])))
            for m in re.findall(r'^ZARVO_EXPORT\((\w+), double\(([^)]*)\), "([^"]*)"\)', text, re.M)]


def descriptions():
    text = (SOURCE_DIR / "src" / "tr1" / "descriptions.def").read_text()
    return {m[0]: (m[1], m[2]) for m in re.findall(r'^ZARVO_DESCRIPTION\((\w+), "([^"]*)", "([^"]*)"\)', text, re.M)}


_lib = ctypes.CDLL(os.environ.get("ZARVO_TR1_LIBRARY", zm.library_path), use_errno=True)
_PARAMS = dict(exports())


def c_call(name, *args):
    """The C function itself: (value, errno)."""
    f = getattr(_lib, "zarvo_" + name)
    f.argtypes = [ctypes.c_uint if t == "unsigned" else ctypes.c_double for _, t in _PARAMS[name]]
    f.restype = ctypes.c_double
    ctypes.set_errno(0)
    value = f(*args)
    return value, ctypes.get_errno()


def bits(x):
    return np.float64(x).view(np.uint64).item()


s2pi = math.sqrt(2 / math.pi)
# (function, arguments, closed form). The arguments are chosen so that a swapped pair of parameters
# gives another value.
VALUES = [
    ("assoc_laguerre", (1, 3, 0.5), 3.5),  # L_1^m(x) = m + 1 - x
    ("assoc_legendre", (2, 1, 0.5), 1.5 * math.sqrt(0.75)),  # 3 x sqrt(1 - x^2), no (-1)^m
    ("beta", (2.0, 3.0), 1 / 12),
    ("comp_ellint_1", (0.0,), math.pi / 2),
    ("comp_ellint_2", (0.0,), math.pi / 2),
    ("comp_ellint_3", (0.0, 0.5), math.pi / (2 * math.sqrt(0.5))),
    ("cyl_bessel_i", (0.5, 1.0), s2pi * math.sinh(1)),
    ("cyl_bessel_j", (0.5, 2.0), s2pi / math.sqrt(2) * math.sin(2)),
    ("cyl_bessel_k", (0.5, 2.0), math.sqrt(math.pi / 4) * math.exp(-2)),
    ("cyl_neumann", (0.5, 2.0), -s2pi / math.sqrt(2) * math.cos(2)),
    ("ellint_1", (0.0, 0.7), 0.7),
    ("ellint_2", (0.0, 0.7), 0.7),
    ("ellint_3", (0.0, 0.5, 0.7), math.atan(math.sqrt(0.5) * math.tan(0.7)) / math.sqrt(0.5)),
    ("expint", (1.0,), 1.8951178163559368),
    ("hermite", (3, 0.5), -5.0),  # 8 x^3 - 12 x
    ("laguerre", (3, 1.0), -2 / 3),  # (-x^3 + 9 x^2 - 18 x + 6) / 6
    ("legendre", (2, 0.5), -0.125),
    ("riemann_zeta", (2.0,), math.pi ** 2 / 6),
    ("sph_bessel", (1, 2.0), math.sin(2) / 4 - math.cos(2) / 2),
    ("sph_legendre", (1, 0, 0.5), math.sqrt(3 / (4 * math.pi)) * math.cos(0.5)),
    ("sph_neumann", (1, 2.0), -math.cos(2) / 4 - math.sin(2) / 2),
]

# One call per kind of numpy's error state, as the library's errno gives it.
KIND_CALLS = [
    ("invalid", "legendre", (2, 1.5)),        # EDOM
    ("invalid", "riemann_zeta", (1.0,)),      # a pole the library reports as EDOM
    ("divide", "expint", (0.0,)),             # ERANGE, -inf at the pole
    ("divide", "comp_ellint_1", (-1.0,)),
    ("divide", "cyl_neumann", (0.0, 0.0)),
    ("divide", "sph_neumann", (3, 0.0)),
    ("over", "hermite", (3, -1e120)),         # ERANGE, an infinity away from a pole
    ("over", "cyl_bessel_k", (3.0, 5e-324)),  # overflows next to the pole, not at it
    ("under", "hermite", (1, 1e-310)),        # ERANGE, a subnormal value
]

# Arguments for which the library throws (a rounding error: an integer part beyond the 32-bit range).
THROWING = [("riemann_zeta", (-5000000001.0,)), ("riemann_zeta", (-4294967296.5,)),
            ("cyl_bessel_k", (math.inf, 1.0)), ("cyl_bessel_k", (3e9, 5.0)),
            ("cyl_bessel_i", (-1e10, 3.0)), ("cyl_bessel_i", (math.inf, 1.0))]


class Interface(unittest.TestCase):
    def test_every_export_is_a_function_with_its_texts(self):
        texts = descriptions()
        self.assertEqual(sorted(zm.available), sorted(name for name, _ in exports()))
        self.assertEqual(len(zm.available), 21)
        for name, params in exports():
            with self.subTest(name=name):
                f = getattr(zm, name)
                computes, domain = texts[name]
                self.assertIn(f"{name}({', '.join(p for p, _ in params)})", f.__doc__)
                self.assertIn(computes[1:], f.__doc__)
                self.assertIn(f"Domain: {domain}", f.__doc__)
                if UFUNCS:
                    self.assertIsInstance(f, np.ufunc)
                    self.assertEqual((f.nin, f.nout), (len(params), 1))
                    for real in "fd":  # int64 degrees with float32, then float64 arguments
                        loop = "".join("l" if t == "unsigned" else real for _, t in params) + "->" + real
                        self.assertIn(loop, f.types)
        self.assertEqual(zm.__version__, ".".join(re.findall(
            r"^#define ZARVO_MATH_VERSION_(?:MAJOR|MINOR|PATCH) +([0-9]+)$",
            (SOURCE_DIR / "include" / "zarvo" / "math" / "version.h").read_text(), re.M)))

    def test_values_in_the_c_parameter_order_bit_for_bit(self):
        for name, args, expected in VALUES:
            with self.subTest(function=name, args=args):
                with warnings.catch_warnings():
                    warnings.simplefilter("error")
                    got = getattr(zm, name)(*args)
                self.assertIsInstance(got, float)
                # The closed forms carry a few roundings of their own; a binding fault (parameters swapped
                # or mistyped) is off by far more.
                self.assertLessEqual(abs(got - expected), 1e-14 * abs(expected), f"{got!r} != {expected!r}")
                self.assertEqual(got.hex(), c_call(name, *args)[0].hex())

    def test_degrees_take_integers_in_the_unsigned_range(self):
        # 4294967295 reaches the library unchanged: read as the int -1, a degree that means degree 0.
        self.assertEqual(zm.legendre(zm.UNSIGNED_MAX, 0.3), 1.0)
        self.assertEqual(zm.hermite(True, 2.0), 4.0)
        for bad in (-1, zm.UNSIGNED_MAX + 1):
            with self.subTest(l=bad), self.assertRaisesRegex(
                    ValueError, rf"^legendre\({bad}, 0\.5\): l = {bad} is outside 0\.\.4294967295$"):
                zm.legendre(bad, 0.5)
        for bad in (1.5, 2.0, "2"):
            with self.subTest(l=bad), self.assertRaises(TypeError):
                zm.legendre(bad, 0.5)
        with self.assertRaises(TypeError):
            zm.laguerre(2)
        with self.assertRaises(TypeError):
            zm.laguerre(2, "0.5")


class ErrorState(unittest.TestCase):
    def test_each_kind_from_errno(self):
        for kind, name, args in KIND_CALLS:
            f = getattr(zm, name)
            with self.subTest(function=name, args=args, kind=kind):
                expected = c_call(name, *args)[0]
                with zm.errstate(all="ignore", **{kind: "raise"}):
                    with self.assertRaisesRegex(FloatingPointError, f"encountered in {name}$"):
                        f(*args)
                # No other kind is reported: with every other kind raising, the call returns.
                others = {k: "raise" for k in ("divide", "over", "under", "invalid") if k != kind}
                with zm.errstate(**{kind: "ignore"}, **others):
                    got = f(*args)
                self.assertEqual(float(got).hex(), expected.hex())
                # numpy's defaults: a RuntimeWarning for all but underflow.
                with warnings.catch_warnings(record=True) as caught:
                    warnings.simplefilter("always")
                    f(*args)
                self.assertEqual([(w.category, w.filename) for w in caught],
                                 [] if kind == "under" else [(RuntimeWarning, __file__)])

    def test_the_library_s_own_intermediate_flags_do_not_leak(self):
        # Each raises a floating-point exception flag inside the library (an overflow in a rescaled
        # recurrence, an underflow of a discarded term) and leaves errno alone: no error for numpy.
        for name, args in [("cyl_bessel_j", (100.5, 1e100)), ("sph_neumann", (50, 1e100)),
                           ("hermite", (100, 1e-300)), ("cyl_bessel_i", (10.0, 700.0))]:
            with self.subTest(function=name, args=args), zm.errstate(all="raise"):
                value, error = c_call(name, *args)
                self.assertEqual(error, 0)
                self.assertEqual(float(getattr(zm, name)(*args)).hex(), value.hex())

    def test_shorthand_and_reading_the_state(self):
        self.assertEqual(zm.geterrstate(), {"domain": "warn", "range": "warn"})
        with zm.errstate(domain="raise"), self.assertRaises(FloatingPointError):
            zm.legendre(2, 1.5)
        for name, args in [("expint", (0.0,)), ("hermite", (3, -1e120)), ("hermite", (1, 1e-310))]:
            with self.subTest(function=name), zm.errstate(range="raise"), self.assertRaises(FloatingPointError):
                getattr(zm, name)(*args)
        with zm.errstate(domain="ignore", range="raise"):
            self.assertEqual(zm.geterrstate(), {"domain": "ignore", "range": "raise"})
            with warnings.catch_warnings():
                warnings.simplefilter("error")
                self.assertTrue(math.isnan(zm.legendre(2, 1.5)))
        self.assertEqual(zm.geterrstate(), {"domain": "warn", "range": "warn"})

    @unittest.skipUnless(UFUNCS, "the ufuncs are not built")
    def test_each_thread_has_its_own_state(self):
        barrier, seen = threading.Barrier(2), {}

        def worker(action):
            with np.errstate(invalid=action):
                barrier.wait()  # both threads inside their blocks
                try:
                    for _ in range(200):
                        zm.legendre(2, np.array([0.5, 1.5]))
                    seen[action] = "returned"
                except FloatingPointError:
                    seen[action] = "raised"
                barrier.wait()

        pool = [threading.Thread(target=worker, args=(a,)) for a in ("raise", "ignore")]
        for t in pool:
            t.start()
        for t in pool:
            t.join()
        self.assertEqual(seen, {"raise": "raised", "ignore": "returned"})


class ThrowingArguments(unittest.TestCase):
    def test_one_message_for_scalars_lists_and_arrays(self):
        for name, args in THROWING:
            f = getattr(zm, name)
            shown = ", ".join(repr(float(a)) for a in args)
            pattern = (rf"^{name}\({re.escape(shown)}\): argument not supported by the library "
                       rf"\(Error in function zarvo::math::i?trunc<long double>\(long double\): .*\)$")
            forms = [args, [[a] for a in args]] + ([[np.array([a]) for a in args]] if UFUNCS else [])
            for form in forms:
                with self.subTest(function=name, args=form), zm.errstate(all="ignore"):
                    with self.assertRaisesRegex(OverflowError, pattern):
                        f(*form)
        # The first element for which the library throws is the one named, among computable ones.
        with self.assertRaisesRegex(OverflowError, r"^cyl_bessel_k\(inf, 1\.0\)"):
            zm.cyl_bessel_k([1.0, math.nan, math.inf, -math.inf], 1.0)
        # Their neighbours are the library's to compute, also far beyond the 32-bit range.
        for name, args in [("riemann_zeta", (-4294967296.0,)), ("riemann_zeta", (-math.inf,)),
                           ("cyl_bessel_i", (5000000000.5, 3313717096.75)), ("cyl_bessel_i", (5e9, 100.0)),
                           ("cyl_bessel_k", (-2.5, 1.0))]:
            with self.subTest(function=name, args=args), zm.errstate(all="ignore"):
                self.assertEqual(float(getattr(zm, name)(*args)).hex(), c_call(name, *args)[0].hex())
        # A NaN order of I and K is NaN (the library would throw on some of its paths).
        for name in ("cyl_bessel_i", "cyl_bessel_k"):
            with self.subTest(function=name), warnings.catch_warnings():
                warnings.simplefilter("error")
                self.assertTrue(math.isnan(getattr(zm, name)(math.nan, 1.0)))


# Run in a child interpreter where `import numpy` fails: prints, as JSON, what each call gave.
WITHOUT_NUMPY = r"""
import asyncio, itertools, json, math, sys, warnings
sys.modules["numpy"] = None
import zarvo_math as zm
out = {"values": [], "kinds": [], "messages": []}
for name, args in json.loads(sys.argv[1]):
    out["values"].append(getattr(zm, name)(*args).hex())
for kind, name, args in json.loads(sys.argv[2]):
    with zm.errstate(all="ignore", **{kind: "raise"}):
        try:
            getattr(zm, name)(*args)
            out["kinds"].append(None)
        except FloatingPointError as e:
            out["kinds"].append(str(e))
for call in json.loads(sys.argv[3]):
    try:
        eval(call)
        out["messages"].append(None)
    except (OverflowError, ValueError, TypeError) as e:
        out["messages"].append(f"{type(e).__name__}: {e}")
with warnings.catch_warnings(record=True) as caught:
    warnings.simplefilter("always")
    out["list"] = [v.hex() for v in zm.legendre(2, [0.5, 1.5, -0.25])]
    out["iterables"] = zm.legendre(range(3), 0.5) + zm.beta((x for x in (1.0, 2.0)), 1.0)
out["warnings"] = [(w.category.__name__, str(w.message), w.filename) for w in caught]
zm.ITERABLE_LIMIT = 100
try:
    zm.laguerre(2, itertools.count())
except ValueError as e:
    out["endless"] = str(e)
try:
    zm.beta(1 + 2j, 1.0)
except TypeError as e:
    out["complex"] = str(e)

async def task(action):
    with zm.errstate(domain=action):
        for _ in range(3):
            await asyncio.sleep(0)  # the other task runs inside its own block
            try:
                zm.legendre(2, 1.5)
            except FloatingPointError:
                return "raised"
    return "returned"

async def both():
    return await asyncio.gather(task("raise"), task("ignore"))
out["tasks"] = asyncio.run(both())
print(json.dumps(out))
"""


def source(args):
    return ", ".join(("-" if a < 0 else "") + "float('inf')" if math.isinf(a) else repr(a) for a in args)


class WithoutNumpy(unittest.TestCase):
    def test_scalars_and_lists_give_the_same_values_kinds_and_messages(self):
        calls = ["zm.legendre(-1, 0.5)", "zm.legendre([2, 4294967296], 0.5)", "zm.legendre(2.0, 0.5)",
                 "zm.cyl_bessel_k([1.0, float('inf')], [1.0, 1.0])"] + \
                [f"zm.{name}({source(args)})" for name, args in THROWING]
        run = subprocess.run([sys.executable, "-c", WITHOUT_NUMPY, json.dumps([(n, a) for n, a, _ in VALUES]),
                              json.dumps(KIND_CALLS), json.dumps(calls)],
                             capture_output=True, text=True, env=dict(os.environ, PYTHONWARNINGS="default"))
        self.assertEqual(run.returncode, 0, run.stderr)
        out = json.loads(run.stdout)
        self.assertEqual(out["values"], [c_call(n, *a)[0].hex() for n, a, _ in VALUES])
        self.assertEqual(out["kinds"], [f"{dict(divide='divide by zero', over='overflow', under='underflow', invalid='invalid value')[k]} "
                                        f"encountered in {n}" for k, n, _ in KIND_CALLS])
        expected = []
        for call in calls:
            try:
                with zm.errstate(all="ignore"):
                    eval(call)
                expected.append(None)
            except (OverflowError, ValueError, TypeError) as e:
                expected.append(f"{type(e).__name__}: {e}")
        # The same messages as the ufuncs' (a float degree is refused by each in its own words).
        self.assertEqual([m.split(":")[0] for m in out["messages"]], [m.split(":")[0] for m in expected])
        self.assertEqual([m for c, m in zip(calls, out["messages"]) if "2.0" not in c],
                         [m for c, m in zip(calls, expected) if "2.0" not in c])
        self.assertEqual(out["list"], [c_call("legendre", 2, x)[0].hex() for x in (0.5, 1.5, -0.25)])
        self.assertEqual(out["iterables"], [1.0, 0.5, -0.125, 1.0, 0.5])
        self.assertEqual([w[:2] for w in out["warnings"]], [["RuntimeWarning", "invalid value encountered in legendre"]])
        self.assertEqual(out["warnings"][0][2], "<string>")  # points at the caller
        self.assertIn("more than 100 elements", out["endless"])
        self.assertIn("not complex", out["complex"])
        self.assertEqual(out["tasks"], ["raised", "returned"])


class ElementLoops(unittest.TestCase):
    def test_arguments_one_byte_off_their_alignment(self):
        # The list loops take any address and stride (the ufuncs' arguments reach their loops aligned:
        # numpy copies a misaligned view first). Read without typed loads, which the sanitizer build
        # would report.
        loops = ctypes.CDLL(os.path.join(os.path.dirname(zm.__file__), "libzarvo_math_kernels.so"))
        n = 9
        xs = [-1 + i / 4 for i in range(n)]
        degrees = (ctypes.c_char * (4 * n + 1))()
        points = (ctypes.c_char * (8 * n + 1))()
        struct.pack_into(f"<{n}I", degrees, 1, *range(n))
        struct.pack_into(f"<{n}d", points, 1, *xs)
        data = (ctypes.c_void_p * 2)(ctypes.addressof(degrees) + 1, ctypes.addressof(points) + 1)
        strides = (ctypes.c_int64 * 2)(4, 8)
        out, report = (ctypes.c_double * n)(), (ctypes.c_int64 * 2)()
        loops.zarvo_list_legendre(ctypes.c_int64(n), data, strides, out, report, None, ctypes.c_size_t(0))
        self.assertEqual(list(report), [0, -1])
        self.assertEqual([v.hex() for v in out], [c_call("legendre", i, x)[0].hex() for i, x in enumerate(xs)])


class Loading(unittest.TestCase):
    def test_a_copied_package_without_its_libraries_says_what_to_do(self):
        with tempfile.TemporaryDirectory() as tmp:
            shutil.copytree(Path(zm.__file__).parent, Path(tmp) / "zarvo_math",
                            ignore=shutil.ignore_patterns("*.so*", "__pycache__"))
            env = {k: v for k, v in os.environ.items() if k not in ("LD_LIBRARY_PATH",)}
            env["PYTHONPATH"] = tmp
            run = subprocess.run([sys.executable, "-c", "import zarvo_math"], env=env, capture_output=True,
                                 text=True, cwd=tmp)
        self.assertNotEqual(run.returncode, 0)
        last = run.stderr.strip().splitlines()[-1]
        self.assertTrue(last.startswith("ImportError: zarvo_math: cannot load its element loops"), last)
        self.assertIn("pip install", last)


if __name__ == "__main__":
    unittest.main()
