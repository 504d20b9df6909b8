"""The Python module against the shared library: argument order and types, the interface texts, the
errno convention and its context-local error state, the argument checks that keep C++ exceptions out
of Python, element-wise calls over iterables, and loading.

Run with the package on PYTHONPATH (CTest sets it, and ZARVO_MATH_LIBRARY to the built library). A case
of a function that the loaded library does not export is skipped, and unittest -v prints the skip.
"""

import asyncio
import inspect
import itertools
import math
import threading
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


def descriptions():
    """{name: (computes, domain)} from src/tr1/descriptions.def."""
    text = (SOURCE_DIR / "src" / "tr1" / "descriptions.def").read_text()
    return {m[0]: (m[1], m[2])
            for m in re.findall(r'^ZARVO_DESCRIPTION\((\w+), "([^"]*)", "([^"]*)"\)', text, re.M)}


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

    def test_one_description_per_export_reaches_the_docstring_and_the_cli(self):
        texts = descriptions()
        self.assertEqual([name for name, _ in exports()], list(texts))
        for name, (computes, domain) in texts.items():
            with self.subTest(name=name):
                doc = getattr(zm, name).__doc__
                self.assertTrue(doc.lower().startswith(computes.lower()), doc)
                self.assertIn(f"Domain: {domain}", doc)
        cli = os.environ.get("ZARVO_CLI")
        if not cli:
            self.skipTest("the CLI is not built (ZARVO_CLI unset)")
        listing = subprocess.run([cli, "--list"], capture_output=True, text=True, check=True).stdout
        for name, (computes, domain) in texts.items():
            with self.subTest(cli=name):
                self.assertRegex(listing, rf"\n{name}\([^)]*\)\n    {re.escape(computes)}\n    domain: "
                                          rf"{re.escape(domain)}\n")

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


# One call per kind that sets it: (kind, function, arguments, the library's value check).
EDOM_CALL = ("legendre", (2, 1.5), math.isnan)
ERANGE_CALL = ("hermite", (3, -1e120), lambda v: v == -math.inf)


class ErrorState(unittest.TestCase):
    def call(self, case):
        name, args, check = case
        return getattr(zm, name)(*args), check

    def test_each_action_of_each_kind(self):
        for kind, case, error in [("domain", EDOM_CALL, ValueError), ("range", ERANGE_CALL, OverflowError)]:
            with self.subTest(kind=kind, action="raise"), zm.errstate(**{kind: "raise"}):
                with self.assertRaisesRegex(error, re.escape(case[0]) + r"\(.*(EDOM|ERANGE)"):
                    self.call(case)
            for action, warned in [("warn", 1), ("ignore", 0)]:
                with self.subTest(kind=kind, action=action), zm.errstate(**{kind: action}):
                    with warnings.catch_warnings(record=True) as caught:
                        warnings.simplefilter("always")
                        value, check = self.call(case)
                    self.assertTrue(check(value), value)
                    self.assertEqual([(w.category, w.filename) for w in caught],
                                     [(RuntimeWarning, __file__)] * warned)

    def test_nesting_restores_and_a_kind_not_given_is_kept(self):
        self.assertEqual(zm.geterrstate(), {"domain": "raise", "range": "warn"})  # today's behaviour
        with zm.errstate(domain="ignore", range="raise"):
            with zm.errstate(range="ignore") as inner:
                self.assertEqual(zm.geterrstate(), {"domain": "ignore", "range": "ignore"})
                with inner:  # the same object entered again
                    pass
                self.assertEqual(zm.geterrstate(), {"domain": "ignore", "range": "ignore"})
            self.assertEqual(zm.geterrstate(), {"domain": "ignore", "range": "raise"})
            try:
                with zm.errstate(domain="raise"):
                    zm.legendre(2, 1.5)
            except ValueError:
                pass
            self.assertTrue(math.isnan(zm.legendre(2, 1.5)))
        self.assertEqual(zm.geterrstate(), {"domain": "raise", "range": "warn"})
        for bad in [dict(domain="error"), dict(range=True), dict(range="Raise")]:
            with self.subTest(bad=bad), self.assertRaises(ValueError):
                zm.errstate(**bad)
        with self.assertRaises(TypeError):
            zm.errstate("ignore")

    def test_sixteen_threads_each_with_its_own_state(self):
        # Every thread sets its own pair of actions and makes calls that set EDOM and ERANGE with
        # arguments of its own; the warnings of all threads land in one record, where each must be
        # found exactly as often as its thread's actions say. Threads with the same pair enter the
        # same errstate object.
        combos = list(itertools.product(["raise", "warn", "ignore"], repeat=2))
        shared = {c: zm.errstate(domain=c[0], range=c[1]) for c in combos}
        threads, rounds, failures = 16, 100, []
        barrier = threading.Barrier(threads)

        def worker(i):
            domain, range_ = combos[i % len(combos)]
            x = 2.0 + i / 64  # EDOM for legendre, and names the thread in the message
            y = -1e120 * (i + 1)
            try:
                barrier.wait()
                # A new thread starts from the default, whatever the main thread has set.
                if zm.geterrstate() != {"domain": "raise", "range": "warn"}:
                    failures.append((i, "start", zm.geterrstate()))
                for r in range(rounds):
                    with shared[domain, range_]:
                        for name, args, action, error in [("legendre", (2, x), domain, ValueError),
                                                          ("hermite", (3, y), range_, OverflowError)]:
                            try:
                                getattr(zm, name)(*args)
                                raised = None
                            except (ValueError, OverflowError) as e:
                                raised = type(e)
                            if raised is not (error if action == "raise" else None):
                                failures.append((i, r, name, action, raised))
                    if zm.geterrstate() != {"domain": "raise", "range": "warn"}:
                        failures.append((i, r, "after", zm.geterrstate()))
            except Exception as e:  # noqa: BLE001 - reported below with the thread's number
                failures.append((i, repr(e)))

        with warnings.catch_warnings(record=True) as caught, zm.errstate(domain="ignore"):
            warnings.simplefilter("always")
            pool = [threading.Thread(target=worker, args=(i,)) for i in range(threads)]
            for t in pool:
                t.start()
            for t in pool:
                t.join()
        self.assertEqual(failures, [])
        messages = [str(w.message) for w in caught]
        for i in range(threads):
            domain, range_ = combos[i % len(combos)]
            with self.subTest(thread=i, domain=domain, range=range_):
                x, y = 2.0 + i / 64, -1e120 * (i + 1)
                self.assertEqual(sum(m.startswith(f"legendre(2, {x!r})") for m in messages),
                                 rounds if domain == "warn" else 0)
                self.assertEqual(sum(m.startswith(f"hermite(3, {y!r})") for m in messages),
                                 rounds if range_ == "warn" else 0)

    def test_asyncio_tasks_each_with_its_own_state(self):
        async def task(action, seen):
            with zm.errstate(domain=action):
                for _ in range(5):
                    await asyncio.sleep(0)  # let the other task run inside its own block
                    try:
                        seen.append(zm.legendre(2, 1.5))
                    except ValueError:
                        seen.append("raised")

        async def main():
            raising, ignoring = [], []
            await asyncio.gather(task("raise", raising), task("ignore", ignoring))
            return raising, ignoring

        raising, ignoring = asyncio.run(main())
        self.assertEqual(raising, ["raised"] * 5)
        self.assertEqual(len(ignoring), 5)
        self.assertTrue(all(math.isnan(v) for v in ignoring))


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

    def test_the_first_failing_element_is_named_and_warn_counts(self):
        with self.assertRaisesRegex(ValueError, r"^legendre: domain error \(EDOM\) at index 1: "
                                                r"legendre\(2, 2\.0\) \(and 1 more of the 4 elements\)$"):
            zm.legendre(2, [0.5, 2.0, 0.25, -3.0])
        with warnings.catch_warnings(record=True) as caught, zm.errstate(domain="warn", range="warn"):
            warnings.simplefilter("always")
            got = zm.hermite([3, 3, 3, 1], [1.0, -1e120, 1e120, 1e-310])
        self.assertEqual(got[:3], [-4.0, -math.inf, math.inf])
        self.assertEqual(got[3], 2e-310)
        self.assertEqual(len(caught), 1)
        self.assertEqual(caught[0].filename, __file__)
        self.assertEqual(str(caught[0].message), "hermite: result out of range (ERANGE) for 3 of the 4 elements, "
                                                 "the first at index 1: hermite(3, -1e+120)")
        # The element of a raising kind that comes first is named, whichever kind it is.
        with zm.errstate(range="raise"), self.assertRaisesRegex(OverflowError, "at index 0: hermite"):
            zm.hermite([3, 2], [-1e120, 0.5])
        with zm.errstate(range="raise"), self.assertRaisesRegex(ValueError, "at index 1: legendre"):
            zm.legendre(2, [0.5, 7.0])
        # Arguments the library would throw on are refused, naming the element, whatever the state.
        with zm.errstate(domain="ignore", range="ignore"):
            with self.assertRaisesRegex(OverflowError, r"not supported by the library at index 2: "
                                                       r"cyl_bessel_k\(inf, 1\.0\)"):
                zm.cyl_bessel_k([1.0, math.nan, math.inf], 1.0)

    def test_endless_and_overlong_iterables_are_refused(self):
        saved = zm.ITERABLE_LIMIT
        zm.ITERABLE_LIMIT = 1000
        try:
            with self.assertRaisesRegex(ValueError, "more than 1000 elements"):
                zm.laguerre(2, itertools.count())
            with self.assertRaisesRegex(ValueError, "more than 1000 elements"):
                zm.laguerre(2, range(10 ** 18))  # sized: refused before it is read
            self.assertEqual(len(zm.laguerre(2, (0.5 for _ in range(1000)))), 1000)
        finally:
            zm.ITERABLE_LIMIT = saved

    def test_complex_arguments_are_refused(self):
        for args in [(1 + 2j, 1.0), (1 + 0j, 1.0), ([1.0, 1j], 1.0)]:
            with self.subTest(args=args), self.assertRaisesRegex(TypeError, "real number, not complex"):
                zm.beta(*args)

    def test_an_overlong_integer_is_not_printed_in_full(self):
        for value in [10 ** 5000, -(10 ** 400)]:  # str() of the first fails in Python >= 3.11
            with self.subTest(bits=value.bit_length()):
                with self.assertRaises(ValueError) as raised:
                    zm.legendre(value, 0.5)
                message = str(raised.exception)
                self.assertLess(len(message), 120, message)
                self.assertIn("an integer of about", message)
                with self.assertRaises(ValueError):
                    zm.legendre([1, value], 0.5)


class WithoutNumpy(unittest.TestCase):
    def test_everything_but_arrays_works(self):
        code = (
            "import sys; sys.modules['numpy'] = None\n"  # makes `import numpy` fail
            "import math, zarvo_math as zm\n"
            "assert zm.laguerre(2, 0.5) == 0.125\n"
            "assert zm.legendre(range(3), 0.5) == [1.0, 0.5, -0.125]\n"
            "with zm.errstate(domain='ignore'):\n"
            "    assert math.isnan(zm.legendre(2, [2.0])[0])\n"
            "print('ok')\n")
        run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, "ok\n", ""))


class Loading(unittest.TestCase):
    def test_explicit_library_path_is_the_only_choice(self):
        env = dict(os.environ, ZARVO_MATH_LIBRARY="/nonexistent/libzarvo_math_tr1-mt.so")
        run = subprocess.run([sys.executable, "-c", "import zarvo_math"], env=env, capture_output=True,
                             text=True)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("ImportError: zarvo_math: cannot load the shared library", run.stderr)
        self.assertIn("ZARVO_MATH_LIBRARY names a file that cannot be loaded", run.stderr)
        self.assertIn("/nonexistent/libzarvo_math_tr1-mt.so", run.stderr)

    def test_a_copied_package_without_a_library_says_what_to_do(self):
        import shutil
        import tempfile
        with tempfile.TemporaryDirectory() as tmp:
            shutil.copytree(Path(zm.__file__).parent, Path(tmp) / "zarvo_math",
                            ignore=shutil.ignore_patterns("*.so*", "__pycache__"))
            env = {k: v for k, v in os.environ.items()
                   if k not in ("ZARVO_MATH_LIBRARY", "ZARVO_MATH_KERNELS", "LD_LIBRARY_PATH")}
            env["PYTHONPATH"] = tmp
            run = subprocess.run([sys.executable, "-c", "import zarvo_math"], env=env, capture_output=True,
                                 text=True, cwd=tmp)
        if run.returncode == 0:
            self.skipTest("a libzarvo_math_tr1-mt.so.0 is installed on the system library path")
        last = run.stderr.strip().splitlines()
        self.assertIn("cannot load the shared library libzarvo_math_tr1-mt", run.stderr)
        self.assertIn("libzarvo_math_tr1-mt.so.0 (the dynamic linker's search path)", run.stderr)
        self.assertIn("pip install", last[-1])
        self.assertNotIn("help(", run.stderr)


if __name__ == "__main__":
    unittest.main()
