"""The ufuncs over arrays: broadcasting, shapes and strides, misaligned views, out=, where=, dtype= and
float32, integer arrays for degrees, the containers that dispatch through __array_ufunc__ (masked arrays,
pandas, xarray, dask), threads, and Ctrl-C. Every result is compared bit for bit with the C function
called directly.
"""

import math
import os
import signal
import subprocess
import sys
import threading
import time
import unittest
import warnings

import zarvo_math as zm

try:
    import numpy as np
except ImportError:
    np = None

from test_zarvo_math import UFUNCS, c_call


def reference(name, *arrays):
    """The C function called once per element of the broadcast arguments: a float64 array."""
    views = np.broadcast_arrays(*[np.asarray(a) for a in arrays])
    out = np.empty(views[0].shape)
    for index in np.ndindex(out.shape):
        out[index] = c_call(name, *[v[index].item() for v in views])[0]
    return out


def same_bits(a, b):
    a, b = np.asarray(a), np.asarray(b)
    return a.shape == b.shape and a.dtype == b.dtype and a.tobytes() == b.tobytes()


def optional(module):
    try:
        return __import__(module)
    except ImportError:
        return None


@unittest.skipUnless(UFUNCS, "the ufuncs are not built (numpy missing)")
class Arrays(unittest.TestCase):
    def setUp(self):
        self.addCleanup(zm.set_num_threads, zm.get_num_threads())
        self.addCleanup(np.seterr, **np.seterr(all="ignore"))

    def test_broadcast_shapes_and_strides_give_the_c_results(self):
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
            ("assoc_laguerre", (np.array([3], dtype=np.uint64), np.arange(4, dtype=np.int16)[:, None], x[:1])),
            ("sph_legendre", (np.array([[5], [6]]), np.array([0, 1, 2, 3], dtype=np.uint32), 0.7)),
            ("hermite", (np.array([True, False]), [0.5, -0.5])),          # bool degree, list argument
            ("expint", (np.asfortranarray(x - 20),)),
        ]
        for name, args in cases:
            with self.subTest(function=name, shapes=[np.shape(a) for a in args]):
                got = getattr(zm, name)(*args)
                self.assertEqual(got.dtype, np.float64)
                self.assertTrue(same_bits(got, reference(name, *args)))
        self.assertEqual(zm.expint(np.empty((0, 3))).shape, (0, 3))
        self.assertIsInstance(zm.expint(np.array(1.0)), np.float64)  # a 0-d array gives a scalar, as numpy's

    def test_misaligned_views(self):
        # Views one byte off the alignment of their type, for the arguments and the output: read and
        # written without typed loads (the sanitizer build would report one).
        n = 37
        x = np.linspace(-1, 1, n)
        raw = bytearray(8 * n + 1)
        shifted = np.frombuffer(raw, dtype=np.float64, count=n, offset=1)
        shifted[:] = x
        degrees = np.frombuffer(bytearray(8 * n + 1), dtype=np.int64, count=n, offset=1)
        degrees[:] = np.arange(n)
        out = np.frombuffer(bytearray(8 * n + 1), dtype=np.float64, count=n, offset=1)
        self.assertFalse(shifted.flags.aligned or degrees.flags.aligned or out.flags.aligned)
        zm.legendre(degrees, shifted, out=out)
        self.assertTrue(same_bits(out, reference("legendre", np.arange(n), x)))
        single = np.frombuffer(bytearray(4 * n + 1), dtype=np.float32, count=n, offset=1)
        single[:] = x
        self.assertTrue(same_bits(zm.expint(single), reference("expint", single).astype(np.float32)))

    def test_out_where_dtype_and_float32(self):
        x = np.linspace(0.5, 8, 6)
        out = np.full(6, -7.0)
        mask = np.array([True, False] * 3)
        self.assertIs(zm.cyl_bessel_j(1.5, x, out=out, where=mask), out)
        expected = reference("cyl_bessel_j", 1.5, x)
        self.assertTrue(same_bits(out[mask], expected[mask]))
        self.assertEqual(out[~mask].tolist(), [-7.0] * 3)
        # float32 arguments give float32: computed in double, rounded once.
        single = x.astype(np.float32)
        got = zm.cyl_bessel_j(np.float32(1.5), single)
        self.assertEqual(got.dtype, np.float32)
        self.assertTrue(same_bits(got, reference("cyl_bessel_j", 1.5, single).astype(np.float32)))
        self.assertEqual(zm.legendre(3, single).dtype, np.float32)
        self.assertEqual(zm.cyl_bessel_j(1.5, x, dtype=np.float32).dtype, np.float32)
        self.assertEqual(zm.cyl_bessel_j(1.5, single, dtype=np.float64).dtype, np.float64)
        with self.assertRaises(TypeError):  # float64 into a float32 output is not a safe cast
            zm.cyl_bessel_j(1.5, x, out=np.empty(6, np.float32), casting="safe")
        # A value beyond float's range overflows on the rounding; one below its normal range underflows.
        with np.errstate(over="raise", under="ignore"), self.assertRaisesRegex(FloatingPointError, "overflow"):
            zm.expint(np.float32(100.0))  # Ei(100) = 2.7e41
        with np.errstate(under="raise"), self.assertRaisesRegex(FloatingPointError, "underflow"):
            zm.hermite(1, np.float32(1e-39))  # 2e-39 is normal in double, subnormal in float
        self.assertEqual(zm.legendre(np.array([[1], [2]]), x, order="F").flags.f_contiguous, True)

    def test_degrees_refuse_floats_and_values_out_of_range(self):
        for dtype in (np.int8, np.uint8, np.int16, np.uint16, np.int32, np.uint32, np.int64, np.uint64):
            with self.subTest(dtype=dtype):
                self.assertTrue(same_bits(zm.hermite(np.arange(5, dtype=dtype), 0.5),
                                          reference("hermite", np.arange(5), 0.5)))
        for bad in (np.array([1.0, 2.0]), np.array([1, 2], dtype=np.float32)):
            with self.subTest(dtype=bad.dtype), self.assertRaises(TypeError):
                zm.hermite(bad, 0.5)
        for degrees, named in [(np.array([3, -2, -5]), "-2"), (np.array([3, 2 ** 32, 2 ** 40], dtype=np.uint64), "4294967296")]:
            with self.subTest(degrees=degrees), self.assertRaisesRegex(
                    ValueError, rf"^hermite\({named}, 0\.5\): n = {named} is outside 0\.\.4294967295$"):
                zm.hermite(degrees, 0.5)

    def test_containers_keep_their_type_and_labels(self):
        x = np.linspace(0.1, 4, 4)
        expected = reference("cyl_bessel_j", 2.5, x)
        masked = np.ma.masked_array(x, mask=[False, True, False, False])
        got = zm.cyl_bessel_j(2.5, masked)
        self.assertIsInstance(got, np.ma.MaskedArray)
        self.assertEqual(got.mask.tolist(), [False, True, False, False])
        self.assertTrue(same_bits(got.data[[0, 2, 3]], expected[[0, 2, 3]]))
        pandas = optional("pandas")
        if pandas is not None:
            series = pandas.Series(x, index=list("abcd"))
            got = zm.cyl_bessel_j(2.5, series)
            self.assertIsInstance(got, pandas.Series)
            self.assertEqual(list(got.index), list("abcd"))
            self.assertTrue(same_bits(got.to_numpy(), expected))
            frame = zm.beta(pandas.DataFrame({"a": x, "b": x + 1}), 2.0)
            self.assertEqual(list(frame.columns), ["a", "b"])
            self.assertTrue(same_bits(frame["b"].to_numpy(), reference("beta", x + 1, 2.0)))
        xarray = optional("xarray")
        if xarray is not None:
            data = xarray.DataArray(x, coords={"t": [10, 20, 30, 40]}, dims="t")
            got = zm.cyl_bessel_j(2.5, data)
            self.assertIsInstance(got, xarray.DataArray)
            self.assertEqual(got["t"].values.tolist(), [10, 20, 30, 40])
            self.assertTrue(same_bits(got.values, expected))
        dask = optional("dask.array")
        if dask is not None:
            import dask.array as da
            lazy = zm.cyl_bessel_j(2.5, da.from_array(x, chunks=2))
            self.assertIsInstance(lazy, da.Array)  # not computed at call time
            self.assertTrue(same_bits(lazy.compute(scheduler="sync"), expected))
        if pandas is None or xarray is None or dask is None:
            self.skipTest("pandas, xarray or dask is missing: only the containers present were tried")

    def test_threads_give_the_results_warnings_and_failure_of_one_thread(self):
        rng = np.random.default_rng(7)
        n = 5 * 16384 + 11
        x = rng.uniform(-5, 60, n)
        nu = rng.uniform(0, 30, n)
        cases = [("cyl_bessel_j", (nu, x)), ("expint", (x,)),
                 ("hermite", (np.arange(n) % 40, np.where(np.arange(n) % 997 == 0, -1e300, x))),
                 ("cyl_neumann", (nu[:, None][:3], x[None, :]))]  # a broadcast (3, n)
        for name, args in cases:
            results = {}
            for threads in (1, 2, 4, 7):
                zm.set_num_threads(threads)
                with warnings.catch_warnings(record=True) as caught, np.errstate(all="warn"):
                    warnings.simplefilter("always")
                    value = getattr(zm, name)(*args)
                results[threads] = (value.tobytes(), tuple(sorted(str(w.message) for w in caught)))
            with self.subTest(function=name):
                self.assertEqual(results[1][0], results[4][0])
                self.assertEqual(set(results.values()), {results[1]})
                self.assertTrue(any("encountered" in m for m in results[1][1]) or name == "expint")
        # The element named is the first that fails, whichever thread meets it first.
        order = np.full(n, 2.5)
        order[[3 * 16384 + 5, n - 1]] = math.inf
        order[2 * 16384 + 9] = -1e10
        degrees = np.full(n, 3)
        degrees[[16384 + 1, n - 2]] = -4
        for threads in (1, 4):
            zm.set_num_threads(threads)
            with self.subTest(threads=threads):
                with self.assertRaisesRegex(OverflowError, r"^cyl_bessel_k\(-10000000000\.0, 1\.0\)"):
                    zm.cyl_bessel_k(order, 1.0)
                with self.assertRaisesRegex(ValueError, r"^hermite\(-4, 0\.5\)"):
                    zm.hermite(degrees, 0.5)
        for bad in (0, -1, 1025):
            with self.subTest(n=bad), self.assertRaises(ValueError):
                zm.set_num_threads(bad)

    def test_the_environment_sets_the_threads(self):
        code = "import zarvo_math as zm; print(zm.get_num_threads())"
        for value, expected in [("3", "3\n"), (None, "1\n")]:
            env = {k: v for k, v in os.environ.items() if k != "ZARVO_NUM_THREADS"}
            if value:
                env["ZARVO_NUM_THREADS"] = value
            run = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True)
            self.assertEqual((run.returncode, run.stdout), (0, expected), run.stderr)
        run = subprocess.run([sys.executable, "-c", code], env=dict(os.environ, ZARVO_NUM_THREADS="many"),
                             capture_output=True, text=True)
        self.assertIn("ZARVO_NUM_THREADS=many", run.stderr)

    def test_ctrl_c_stops_a_long_call(self):
        # 20000 Legendre polynomials of degree 10^6, about 90 s in one thread: an interrupt sent after
        # 0.3 s must end the call with KeyboardInterrupt (this test would otherwise run into its
        # timeout). The time it took is printed.
        x = np.full(20000, 0.5)
        for threads in (1, 4):
            zm.set_num_threads(threads)
            with self.subTest(threads=threads):
                sent = []

                def interrupt():
                    sent.append(time.perf_counter())
                    os.kill(os.getpid(), signal.SIGINT)

                timer = threading.Timer(0.3, interrupt)
                timer.start()
                try:
                    with self.assertRaises(KeyboardInterrupt):
                        zm.legendre(1_000_000, x)
                finally:
                    timer.cancel()
                print(f"\nthreads={threads}: KeyboardInterrupt {1e3 * (time.perf_counter() - sent[0]):.1f} ms "
                      "after SIGINT", file=sys.stderr)
                # The next call runs normally.
                self.assertEqual(float(zm.legendre(2, 0.5)), -0.125)


if __name__ == "__main__":
    unittest.main()
