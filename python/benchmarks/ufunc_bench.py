"""Timings of the ufuncs, printed (never run as a test):

    PYTHONPATH=build/python /usr/bin/python3 python/benchmarks/ufunc_bench.py [--threads 1,2,4,8,15]

- the cost of a scalar call, against np.exp on the same float;
- cyl_bessel_j(1.5, x) and expint(x) over 1e6 elements, against the same C calls in a C loop (compiled
  here against the library the package loaded), plain and reading errno after each call as the ufunc
  does, and against np.exp on the same array;
- 1e7 elements on 1, 2, 4, 8 and all cores (set_num_threads), bit-identical to one thread.
Each figure is the best of several runs.
"""

import argparse
import ctypes
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np

import zarvo_math as zm

C_LOOP = r"""
#include <stdint.h>
#include <time.h>
#include "zarvo/math/tr1.h"
/* Seconds for the best of `runs` passes of f over n elements. */
#define LOOP(name, call) \
  double loop_##name(const double* x, double* out, int64_t n, int runs) { \
    double best = 1e30; \
    for (int r = 0; r < runs; ++r) { \
      struct timespec a, b; clock_gettime(CLOCK_MONOTONIC, &a); \
      for (int64_t i = 0; i < n; ++i) out[i] = call; \
      clock_gettime(CLOCK_MONOTONIC, &b); \
      double t = (b.tv_sec - a.tv_sec) + 1e-9 * (b.tv_nsec - a.tv_nsec); \
      if (t < best) best = t; \
    } \
    return best; \
  }
LOOP(cyl_bessel_j, zarvo_cyl_bessel_j(1.5, x[i]))
LOOP(expint, zarvo_expint(x[i]))
/* The same with errno cleared before each call and read after it, as a caller checking errors does. */
#include <errno.h>
static int seen;
static inline double checked(double v) { seen |= errno; return v; }
LOOP(cyl_bessel_j_errno, (errno = 0, checked(zarvo_cyl_bessel_j(1.5, x[i]))))
LOOP(expint_errno, (errno = 0, checked(zarvo_expint(x[i]))))
"""


def best(f, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return min(times)


def c_loops():
    top = Path(__file__).resolve().parents[2]
    tmp = Path(tempfile.mkdtemp())
    (tmp / "loop.c").write_text(C_LOOP)
    library = Path(zm.library_path).resolve()
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-I", str(top / "include"), str(tmp / "loop.c"), "-o",
                    str(tmp / "loop.so"), str(library), f"-Wl,-rpath,{library.parent}"], check=True)
    return ctypes.CDLL(str(tmp / "loop.so"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--threads", default=f"1,2,4,8,{os.cpu_count()}")
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    np.seterr(all="ignore")

    x = 1.25
    calls = 200_000
    ours = best(lambda: [zm.cyl_bessel_j(1.5, x) for _ in range(calls)], options.runs) / calls
    exp = best(lambda: [np.exp(x) for _ in range(calls)], options.runs) / calls
    print(f"scalar call: cyl_bessel_j(1.5, {x}) {ours * 1e9:.0f} ns, np.exp({x}) {exp * 1e9:.0f} ns")

    loops = c_loops()
    n = 1_000_000
    data = np.linspace(0.1, 100, n)
    out = np.empty(n)
    for name, call in [("cyl_bessel_j", lambda: zm.cyl_bessel_j(1.5, data, out=out)),
                       ("expint", lambda: zm.expint(data, out=out))]:
        c = {}
        for variant in (name, name + "_errno"):
            loop = getattr(loops, "loop_" + variant)
            loop.restype = ctypes.c_double
            loop.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int64, ctypes.c_int]
            c[variant] = loop(data.ctypes.data, out.ctypes.data, n, options.runs)
        u = best(call, options.runs)
        e = best(lambda: np.exp(data, out=out), options.runs)
        plain, checked = c[name], c[name + "_errno"]
        print(f"1e6 elements, {name}: ufunc {u * 1e3:.2f} ms, C loop {plain * 1e3:.2f} ms ({u / plain:.3f}x), "
              f"C loop reading errno {checked * 1e3:.2f} ms ({u / checked:.3f}x), np.exp {e * 1e3:.2f} ms")

    n = 10_000_000
    rng = np.random.default_rng(1)
    cases = {"cyl_bessel_j": (rng.uniform(0, 30, n), rng.uniform(0, 100, n)),
             "expint": (rng.uniform(-50, 50, n),),
             "hermite": (rng.integers(0, 50, n), rng.uniform(-5, 5, n))}
    saved = zm.get_num_threads()
    for name, args in cases.items():
        f = getattr(zm, name)
        zm.set_num_threads(1)
        one = f(*args)
        base = None
        row = []
        for threads in [int(t) for t in options.threads.split(",")]:
            zm.set_num_threads(threads)
            t = best(lambda: f(*args), options.runs)
            same = f(*args).tobytes() == one.tobytes()
            base = base or t
            row.append(f"{threads}: {t:.3f} s ({base / t:.2f}x{'' if same else ', DIFFERENT'})")
        print(f"1e7 elements, {name}: " + ", ".join(row))
    zm.set_num_threads(saved)


if __name__ == "__main__":
    sys.exit(main())
