"""numpy arrays through the array kernels: broadcasting, shapes and strides, integer arrays for degrees
and orders, the report of failing elements, and the same results as the scalar calls bit for bit.

Each case also runs without the kernel library (ZARVO_MATH_KERNELS=none, in a subprocess), where the
loop is Python's: the two must agree.
"""

import math
import os
import subprocess
import sys
import unittest
import warnings

try:
    import numpy as np
except ImportError:
    np = None

import zarvo_math as zm


def scalar_grid(name, *arrays):
    """The function evaluated one scalar call at a time over the broadcast arguments."""
    views = np.broadcast_arrays(*[np.asarray(a) for a in arrays])
    f = getattr(zm, name)
    out = np.empty(views[0].shape)
    with zm.errstate(domain="ignore", range="ignore"):
        for index in np.ndindex(out.shape):
            out[index] = f(*[v[index].item() for v in views])
    return out


def same_bits(a, b):
    a, b = np.asarray(a, dtype=np.float64), np.asarray(b, dtype=np.float64)
    return a.shape == b.shape and a.view(np.uint64).tolist() == b.view(np.uint64).tolist()


@unittest.skipIf(np is None, "numpy is not installed")
class Arrays(unittest.TestCase):
    def test_broadcast_shapes_and_strides_give_the_scalar_results(self):
        rng = np.random.default_rng(20261225)
        x = rng.uniform(0.0, 40.0, size=(6, 5))
        orders = np.array([0.0, 0.5, 1.5, 7.25])
        cases = [
            ("cyl_bessel_j", (orders[:, None, None], x)),                 # (4, 1, 1) with (6, 5)
            ("cyl_bessel_j", (1.5, x.T)),                                 # transposed
            ("cyl_neumann", (orders[::-1, None], x[::2, 0])),             # negative and step strides
            ("cyl_bessel_k", (np.broadcast_to(2.5, (3, 4)), x[1:4, 1:5] + 0.1)),  # zero strides
            ("ellint_3", (0.3, np.linspace(-2, 0.9, 4)[:, None], x[0])),  # three arguments
            ("beta", (np.arange(1, 4)[:, None], np.arange(1, 5))),        # int arrays for doubles
            ("legendre", (np.arange(6, dtype=np.int8)[:, None], np.linspace(-1, 1, 7))),
            ("assoc_laguerre", (np.array([3], dtype=np.uint64), np.arange(4, dtype=np.int16)[:, None],
                                x[:1])),
            ("sph_legendre", (np.array([[5], [6]]), np.array([0, 1, 2, 3]), 0.7)),
            ("hermite", (np.array([True, False]), [0.5, -0.5])),         # bool degree, list argument
        ]
        for name, args in cases:
            with self.subTest(function=name, shapes=[np.shape(a) for a in args]):
                got = getattr(zm, name)(*args)
                self.assertIsInstance(got, np.ndarray)
                self.assertEqual(got.dtype, np.float64)
                self.assertEqual(got.shape, np.broadcast_shapes(*[np.shape(a) for a in args]))
                self.assertTrue(got.flags.c_contiguous)
                self.assertTrue(same_bits(got, scalar_grid(name, *args)))

    def test_dtypes_byte_order_and_degenerate_shapes(self):
        x = np.linspace(0.5, 3.0, 6)
        expected = zm.cyl_bessel_j(2.5, x)
        self.assertTrue(same_bits(zm.cyl_bessel_j(2.5, x.astype(">f8")), expected))
        self.assertTrue(same_bits(zm.cyl_bessel_j(np.float32(2.5), x.astype(np.float32)),
                                  zm.cyl_bessel_j(2.5, x.astype(np.float32).astype(np.float64))))
        self.assertTrue(same_bits(zm.cyl_bessel_j(2.5, np.array(x, dtype=object)), expected))
        self.assertEqual(zm.cyl_bessel_j(2.5, np.empty((0, 3))).shape, (0, 3))
        zero_d = zm.cyl_bessel_j(2.5, np.array(1.25))
        self.assertIsInstance(zero_d, np.float64)
        self.assertEqual(float(zero_d), zm.cyl_bessel_j(2.5, 1.25))
        big = np.zeros((1,) * 32)
        self.assertEqual(zm.laguerre(2, big).shape, big.shape)

    def test_argument_types_are_checked(self):
        cases = [
            (TypeError, "must be an array of integers", ("legendre", (np.array([1.0, 2.0]), 0.5))),
            (TypeError, "must be real, not a complex array", ("beta", (np.array([1 + 1j]), 1.0))),
            (TypeError, "must be real, not a complex array", ("beta", (np.complex128(1.0), np.ones(2)))),
            (TypeError, "must be real, not a complex array", ("beta", (np.array(1j), 1.0))),
            (TypeError, "real number, not complex64", ("beta", (np.complex64(1.0), 1.0))),
            (TypeError, "must be an array of real numbers", ("beta", (np.array(["1"]), np.ones(1)))),
            (ValueError, r"l\[1, 0\] = -1 is outside", ("legendre", (np.array([[0], [-1]]), np.ones(2)))),
            (ValueError, r"n\[2\] = 4294967296 is outside",
             ("hermite", (np.array([0, 1, 2 ** 32], dtype=np.uint64), 0.5))),
            (ValueError, "do not broadcast", ("beta", (np.ones(3), np.ones(4)))),
        ]
        for error, pattern, (name, args) in cases:
            with self.subTest(function=name, pattern=pattern), self.assertRaisesRegex(error, pattern):
                getattr(zm, name)(*args)
        # The largest unsigned degree passes unchanged (read as the int -1 by the library: degree 0).
        self.assertEqual(zm.legendre(np.array([zm.UNSIGNED_MAX], dtype=np.uint32), 0.3).tolist(), [1.0])

    def test_failures_name_the_first_element_and_warn_once_with_the_count(self):
        x = np.array([[0.5, 0.25], [2.0, -3.0], [0.0, 5.0]])
        with self.assertRaisesRegex(ValueError, r"^legendre: domain error \(EDOM\) at index \(1, 0\): "
                                                r"legendre\(2, 2\.0\) \(and 2 more of the 6 elements\)$"):
            zm.legendre(2, x)
        with warnings.catch_warnings(record=True) as caught, zm.errstate(domain="warn"):
            warnings.simplefilter("always")
            got = zm.legendre(2, x)
        self.assertEqual(np.isnan(got).tolist(), [[False, False], [True, True], [False, True]])
        self.assertEqual([(w.category, w.filename) for w in caught], [(RuntimeWarning, __file__)])
        self.assertIn("for 3 of the 6 elements, the first at index (1, 0)", str(caught[0].message))
        with warnings.catch_warnings(record=True) as caught, zm.errstate(domain="ignore"):
            warnings.simplefilter("always")
            self.assertTrue(same_bits(zm.legendre(2, x), got))
        self.assertEqual(caught, [])
        # ERANGE: an overflow and a subnormal result; 'raise' names the first.
        n, y = np.array([3, 1, 3]), np.array([1.0, 1e-310, -1e120])
        with zm.errstate(range="raise"), self.assertRaisesRegex(OverflowError, r"at index \(1,\): hermite\(1, "):
            zm.hermite(n, y)
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            self.assertEqual(zm.hermite(n, y).tolist(), [-4.0, 2e-310, -math.inf])
        self.assertEqual(len(caught), 1)
        self.assertIn("(ERANGE) for 2 of the 3 elements", str(caught[0].message))

    def test_arguments_the_library_throws_on_are_refused_like_scalars(self):
        cases = [("riemann_zeta", [-5000000001.0, -4294967297.0, -4294967296.5]),
                 ("cyl_bessel_k", [(math.inf, 1.0), (-math.inf, -1.0), (3e9, 5.0), (-2147483648.0, 5.0),
                                   (4294967296.5, 1.0)]),
                 ("cyl_bessel_i", [(4294967296.0, 1.0), (-1e10, 3.0), (math.inf, 1.0)])]
        for name, rows in cases:
            for row in rows:
                row = row if isinstance(row, tuple) else (row,)
                with self.subTest(function=name, row=row):
                    with self.assertRaises(OverflowError):  # the scalar call refuses it
                        getattr(zm, name)(*row)
                    args = [np.array([1.5, value]) for value in row]
                    with zm.errstate(domain="ignore", range="ignore"), \
                            self.assertRaisesRegex(OverflowError, r"not supported by the library at index \(1,\)"):
                        getattr(zm, name)(*args)
        # A NaN order of I and K is NaN without a report, as for a scalar.
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            self.assertTrue(np.isnan(zm.cyl_bessel_k(np.array([math.nan]), 1.0)).all())
            self.assertTrue(np.isnan(zm.cyl_bessel_i(np.array([math.nan]), 0.5)).all())

    def test_the_python_loop_agrees_with_the_kernels(self):
        # Without the kernel library the element loop is Python's: same values, same report.
        code = (
            "import numpy as np, warnings, zarvo_math as zm\n"
            "assert zm.kernels_path is None\n"
            "x = np.linspace(-1.5, 30, 12).reshape(3, 4)\n"
            "with zm.errstate(domain='ignore', range='ignore'):\n"
            "    r = [zm.cyl_bessel_j(2.5, x), zm.cyl_bessel_k(np.array([[1.0], [np.nan], [0.5]]), x),\n"
            "         zm.hermite(np.arange(3)[:, None], x * 1e150)]\n"
            "try:\n"
            "    zm.cyl_bessel_k(np.array([1.0, np.inf]), 1.0)\n"
            "except OverflowError as e:\n"
            "    r.append(str(e))\n"
            "try:\n"
            "    zm.legendre(2, x)\n"
            "except ValueError as e:\n"
            "    r.append(str(e))\n"
            "print(repr([v.view(np.uint64).tolist() if isinstance(v, np.ndarray) else v for v in r]))\n")
        runs = []
        for kernels in ("none", os.environ.get("ZARVO_MATH_KERNELS", "")):
            env = dict(os.environ, ZARVO_MATH_KERNELS=kernels)
            source = code if kernels == "none" else code.replace("assert zm.kernels_path is None",
                                                                  "assert zm.kernels_path is not None")
            run = subprocess.run([sys.executable, "-c", source], env=env, capture_output=True, text=True)
            self.assertEqual((run.returncode, run.stderr), (0, ""))
            runs.append(run.stdout)
        self.assertEqual(runs[0], runs[1])
        self.assertIn("at index (0, 0): legendre(2, -1.5)", runs[0])


if __name__ == "__main__":
    unittest.main()
