"""A chunked dask array computed on a dask.distributed LocalCluster of two worker processes equals the
direct call bit for bit: the ufuncs travel to the workers by name and run there on each chunk. The
figures of the run (elements, chunks, seconds) are printed.
"""

import sys
import time
import unittest

try:
    import numpy as np
    import dask.array as da
    from dask.distributed import Client, LocalCluster
except ImportError:
    da = None

import zarvo_math as zm

from test_zarvo_math import UFUNCS


@unittest.skipUnless(UFUNCS and da is not None, "numpy, the ufuncs, dask or dask.distributed is missing")
class Distributed(unittest.TestCase):
    def test_two_worker_processes_give_the_direct_results(self):
        rng = np.random.default_rng(2027)
        n, chunk = 2_000_000, 250_000
        nu = rng.uniform(0, 50, n)
        x = rng.uniform(0, 200, n)
        degrees = rng.integers(0, 60, n)
        calls = {"cyl_bessel_j": lambda: zm.cyl_bessel_j(nu, x), "hermite": lambda: zm.hermite(degrees, x / 10),
                 "beta": lambda: zm.beta(x[:, None][:8], nu[None, :1000])}
        direct, direct_time = {}, {}
        with np.errstate(all="ignore"):
            for name, call in calls.items():
                start = time.perf_counter()
                direct[name] = call()
                direct_time[name] = time.perf_counter() - start
        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                          silence_logs=40) as cluster, Client(cluster) as client:
            self.assertEqual(len(client.scheduler_info()["workers"]), 2)
            lazy = {"cyl_bessel_j": zm.cyl_bessel_j(da.from_array(nu, chunks=chunk), da.from_array(x, chunks=chunk)),
                    "hermite": zm.hermite(da.from_array(degrees, chunks=chunk), da.from_array(x, chunks=chunk) / 10),
                    "beta": zm.beta(da.from_array(x[:, None][:8], chunks=(4, 1)), da.from_array(nu[None, :1000], chunks=(1, 250)))}
            for name, array in lazy.items():
                with self.subTest(function=name):
                    self.assertIsInstance(array, da.Array)
                    start = time.perf_counter()
                    got = client.compute(array).result()
                    took = time.perf_counter() - start
                    self.assertEqual(got.dtype, direct[name].dtype)
                    self.assertEqual(got.tobytes(), direct[name].tobytes())
                    print(f"\n{name}: {got.size} elements in {array.npartitions} chunks on 2 worker processes: "
                          f"{took:.3f} s (the direct call: {direct_time[name]:.3f} s)", file=sys.stderr)
            # The package loads in each worker process.
            ran = client.run(lambda: zm.library_path)
            self.assertEqual(len(ran), 2)


if __name__ == "__main__":
    unittest.main()
