"""The Python module against the shared library: argument order and types, the errno convention, the
argument checks that keep C++ exceptions out of Python, and element-wise calls.

Run with the package on PYTHONPATH (CTest sets it, and ZARVO_MATH_LIBRARY to the built library). A case
of a function that the loaded library does not export is skipped, and unittest -v prints the skip.
"""

import inspect
import math
import os
import re
import subprocess
import sys
import unittest
import warnings
from fractions import Fraction
from pathlib import Path

import zarvo_math as zm

SOURCE_DIR = Path(__file__).resolve().parents[2]
TWENTY_ONE = {
    "assoc_laguerre", "assoc_legendre", "beta", "comp_ellint_1", "comp_ellint_2", "comp_ellint_3",
    "cyl_bessel_i", "cyl_bessel_j", "cyl_bessel_k", "cyl_neumann", "ellint_1", "ellint_2", "ellint_3",
    "expint", "hermite", "laguerre", "legendre", "riemann_zeta", "sph_bessel", "sph_legendre",
    "sph_neumann",
}


def exports():
    """(name, [(parameter, type)]) for each line of src/tr1/exports.def."""
    text = (SOURCE_DIR / "src" / "tr1" / "exports.def").read_text()
    found = []
    for m in re.finditer(r'^ZARVO_EXPORT\((\w+), double\(([^)]*)\), "([^"]*)"\)', text, re.M):
        types = [t.strip() for t in m.group(2).split(",")]
        names = [p.strip() for p in m.group(3).split(",")]
        found.append((m.group(1), list(zip(names, types))))
    return found


def require(test, name):
    if name not in zm.available:
        test.skipTest(f"{zm.library_path} has no zarvo_{name}")


s2pi = math.sqrt(2 / math.pi)
# (function, arguments, closed form). The arguments are chosen so that a swapped pair of parameters
# gives another value.
VALUES = [
    ("assoc_laguerre", (1, 3, 0.5), 3.5),  # L_1^m(x) = m + 1 - x
    ("assoc_legendre", (2, 1, 0.5), 1.5 * math.sqrt(0.75)),  # 3 x sqrt(1 - x^2), no (-1)^m
    ("beta", (2, 3), 1 / 12),
    ("comp_ellint_1", (0,), math.pi / 2),
    ("comp_ellint_2", (0,), math.pi / 2),
    ("comp_ellint_3", (0, 0.5), math.pi / (2 * math.sqrt(0.5))),
    ("cyl_bessel_i", (0.5, 1), s2pi * math.sinh(1)),
    ("cyl_bessel_j", (0.5, 2), s2pi / math.sqrt(2) * math.sin(2)),
    ("cyl_bessel_k", (0.5, 2), math.sqrt(math.pi / 4) * math.exp(-2)),
    ("cyl_neumann", (0.5, 2), -s2pi / math.sqrt(2) * math.cos(2)),
    ("ellint_1", (0, 0.7), 0.7),
    ("ellint_2", (0, 0.7), 0.7),
    ("ellint_3", (0, 0.5, 0.7), math.atan(math.sqrt(0.5) * math.tan(0.7)) / math.sqrt(0.5)),
    ("expint", (1,), 1.8951178163559368),
    ("hermite", (3, 0.5), -5.0),  # 8 x^3 - 12 x
    ("laguerre", (3, 1), -2 / 3),  # (-x^3 + 9 x^2 - 18 x + 6) / 6
    ("legendre", (2, 0.5), -0.125),
    ("riemann_zeta", (2,), math.pi ** 2 / 6),
    ("sph_bessel", (1, 2), math.sin(2) / 4 - math.cos(2) / 2),
    ("sph_legendre", (1, 0, 0.5), math.sqrt(3 / (4 * math.pi)) * math.cos(0.5)),
    ("sph_neumann", (1, 2), -math.cos(2) / 4 - math.sin(2) / 2),
]


class Interface(unittest.TestCase):
    def test_every_export_has_its_function(self):
        listed = exports()
        self.assertGreaterEqual(len(listed), 15)
        for name, params in listed:
            with self.subTest(name=name):
                f = getattr(zm, name)
                self.assertEqual(list(inspect.signature(f).parameters), [p for p, _ in params])
                self.assertIn(name, zm.available)
                # A float for an unsigned parameter is refused.
                for i, (p, t) in enumerate(params):
                    if t == "unsigned":
                        args = [2 if tt == "unsigned" else 0.25 for _, tt in params]
                        args[i] = 1.5
                        with self.assertRaises(TypeError, msg=p):
                            f(*args)
        self.assertEqual({n for n in TWENTY_ONE if callable(getattr(zm, n, None))}, TWENTY_ONE)

    def test_values(self):
        for name, args, expected in VALUES:
            with self.subTest(function=name, args=args):
                require(self, name)
                with warnings.catch_warnings():
                    warnings.simplefilter("error")
                    got = getattr(zm, name)(*args)
                self.assertIsInstance(got, float)
                # The closed forms carry a few roundings of their own; a binding fault (parameters swapped or
                # mistyped) is off by far more.
                self.assertLessEqual(abs(got - expected), 1e-14 * abs(expected), f"{got!r} != {expected!r}")

    def test_keywords_and_number_types(self):
        self.assertEqual(zm.laguerre(x=0.5, n=2), 0.125)
        self.assertEqual(zm.laguerre(2, Fraction(1, 2)), 0.125)
        self.assertEqual(zm.hermite(True, 2), 4.0)
        with self.assertRaises(TypeError):
            zm.laguerre(2)
        with self.assertRaises(TypeError):
            zm.laguerre(2, "0.5")
        with self.assertRaises(TypeError):
            zm.laguerre("2", 0.5)
        with self.assertRaises(TypeError):
            zm.laguerre(2, 0.5, 1)

    def test_unsigned_range(self):
        # 4294967295 reaches the library unchanged: read as the int -1, a degree that means degree 0.
        self.assertEqual(zm.legendre(zm.UNSIGNED_MAX, 0.3), 1.0)
        for bad in (-1, zm.UNSIGNED_MAX + 1, 2 ** 64):
            with self.subTest(n=bad), self.assertRaisesRegex(ValueError, "outside 0..4294967295"):
                zm.legendre(bad, 0.5)


class ErrorConvention(unittest.TestCase):
    def test_edom_raises_value_error(self):
        for name, args in [("legendre", (2, 1.5)), ("beta", (0, 1)), ("riemann_zeta", (1,)),
                           ("comp_ellint_1", (1.5,)), ("ellint_1", (0.5, math.nan)),
                           ("cyl_bessel_j", (0.5, -1)), ("sph_neumann", (1, -1))]:
            with self.subTest(function=name, args=args):
                require(self, name)
                with self.assertRaisesRegex(ValueError, re.escape(name) + r"\(.*EDOM"):
                    getattr(zm, name)(*args)

    def test_erange_warns_and_returns_the_value(self):
        for name, args, check in [("hermite", (3, -1e120), lambda v: v == -math.inf),
                                  ("expint", (0,), lambda v: v == -math.inf),
                                  ("hermite", (1, 1e-310), lambda v: v == 2 * 1e-310)]:
            with self.subTest(function=name, args=args):
                with warnings.catch_warnings(record=True) as caught:
                    warnings.simplefilter("always")
                    value = getattr(zm, name)(*args)
                self.assertTrue(check(value), value)
                self.assertEqual(len(caught), 1)
                self.assertIs(caught[0].category, RuntimeWarning)
                self.assertIn("ERANGE", str(caught[0].message))
                self.assertEqual(caught[0].filename, __file__)  # points at the caller
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            self.assertEqual(zm.hermite(3, [-1e120, 1.0]), [-math.inf, -4.0])
        self.assertEqual([(w.category, w.filename) for w in caught], [(RuntimeWarning, __file__)])
        with warnings.catch_warnings():
            warnings.simplefilter("error", RuntimeWarning)
            with self.assertRaises(RuntimeWarning):
                zm.hermite(3, -1e120)

    def test_nan_passes_without_report(self):
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            self.assertTrue(math.isnan(zm.laguerre(3, math.nan)))
            self.assertEqual(zm.laguerre(0, math.nan), 1.0)

    def test_exceptions_are_refused_before_the_call(self):
        # Each of these would throw a C++ exception inside the library, which cannot cross into Python.
        cases = [("riemann_zeta", (-5000000001.0,)), ("riemann_zeta", (-4294967297,)),
                 ("riemann_zeta", (-4294967296.5,)),
                 ("cyl_bessel_k", (math.inf, 1)), ("cyl_bessel_k", (-math.inf, -1)),
                 ("cyl_bessel_k", (3e9, 5)), ("cyl_bessel_k", (-2147483648, 5)),
                 ("cyl_bessel_k", (4294967296.5, 1)),
                 ("cyl_bessel_i", (4294967296.0, 1)), ("cyl_bessel_i", (-1e10, 3)),
                 ("cyl_bessel_i", (math.inf, 1))]
        for name, args in cases:
            with self.subTest(function=name, args=args), self.assertRaises(OverflowError):
                getattr(zm, name)(*args)
        # Their neighbours are the library's to evaluate.
        self.assertEqual(zm.riemann_zeta(-4294967296), 0.0)  # a trivial zero
        self.assertEqual(zm.riemann_zeta(-math.inf), 0.0)
        self.assertTrue(math.isnan(zm.cyl_bessel_i(math.nan, 1)))
        self.assertTrue(math.isnan(zm.cyl_bessel_k(math.nan, 1)))
        for name, args in [("cyl_bessel_k", (3, 1)), ("cyl_bessel_k", (-2.5, 1)),
                           ("cyl_bessel_i", (-2.5, 1))]:
            with self.subTest(function=name, args=args):
                require(self, name)
                self.assertTrue(math.isfinite(getattr(zm, name)(*args)))


class ElementWise(unittest.TestCase):
    def test_iterables(self):
        self.assertEqual(zm.laguerre(2, [0.5, 1.0]), [0.125, -0.5])
        self.assertEqual(zm.legendre(range(3), 0.5), [1.0, 0.5, -0.125])
        self.assertEqual(zm.legendre(2, (x / 2 for x in range(3))), [-0.5, -0.125, 1.0])
        self.assertEqual(zm.beta([1, 2], [1, 1]), [1.0, 0.5])
        self.assertEqual(zm.laguerre(2, []), [])
        with self.assertRaisesRegex(ValueError, "differ in length"):
            zm.beta([1, 2], [1, 2, 3])
        with self.assertRaises(ValueError):  # the failing element raises for the whole call
            zm.legendre(2, [0.5, 2.0])
        with self.assertRaises(TypeError):
            zm.laguerre([1, 2.5], 0.5)


class Loading(unittest.TestCase):
    def test_explicit_library_path_is_the_only_choice(self):
        env = dict(os.environ, ZARVO_MATH_LIBRARY="/nonexistent/libzarvo_math_tr1-mt.so")
        run = subprocess.run([sys.executable, "-c", "import zarvo_math"], env=env, capture_output=True,
                             text=True)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("ImportError: zarvo_math: cannot load the shared library from ZARVO_MATH_LIBRARY",
                      run.stderr)
        self.assertIn("/nonexistent/libzarvo_math_tr1-mt.so", run.stderr)


if __name__ == "__main__":
    unittest.main()
