"""The package as installed: by `cmake --install` into a prefix (then moved), and by
`pip install --no-build-isolation` of the repository, offline. Each installed copy is imported from
another directory with no zarvo variable in the environment and must find its own libraries.

CTest sets ZARVO_BUILD_DIR (the build tree) and ZARVO_PYTHON_DIR (the package's directory under the
prefix).
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[2]
BUILD_DIR = os.environ.get("ZARVO_BUILD_DIR")
PYTHON_DIR = os.environ.get("ZARVO_PYTHON_DIR")

PROBE = (
    "import zarvo_math as zm\n"
    "print(zm.library_path)\n"
    "print(zm.kernels_path)\n"
    "print(repr(zm.cyl_bessel_j(1.5, 2.0)), repr(zm.legendre(2, [0.5])))\n"
    "try:\n"
    "    import numpy as np\n"
    "    print(zm.cyl_bessel_j(1.5, np.array([[2.0]])).tolist())\n"
    "except ImportError:\n"
    "    print([[zm.cyl_bessel_j(1.5, 2.0)]])\n")


def clean_env(pythonpath):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("ZARVO_") and k not in ("PYTHONPATH", "LD_LIBRARY_PATH")}
    env["PYTHONPATH"] = str(pythonpath)
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    return env


@unittest.skipUnless(BUILD_DIR, "ZARVO_BUILD_DIR is not set")
class Installed(unittest.TestCase):
    def probe(self, pythonpath, cwd):
        run = subprocess.run([sys.executable, "-c", PROBE], env=clean_env(pythonpath), cwd=cwd,
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        library, kernels, values, array = run.stdout.splitlines()
        value = float(values.split()[0])
        self.assertEqual(values, f"{value!r} [-0.125]")
        self.assertEqual(array, f"[[{value!r}]]")
        closed_form = (math.sin(2.0) / 2 - math.cos(2.0)) / math.sqrt(math.pi)  # J_1.5(2)
        self.assertLessEqual(abs(value - closed_form), 1e-14 * closed_form)
        return Path(library), Path(kernels)

    def test_cmake_install_into_a_prefix_that_is_then_moved(self):
        self.assertTrue(PYTHON_DIR and not os.path.isabs(PYTHON_DIR), PYTHON_DIR)
        with tempfile.TemporaryDirectory() as tmp:
            prefix = Path(tmp) / "prefix"
            subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", str(prefix)], check=True,
                           capture_output=True)
            moved = Path(tmp) / "moved"
            prefix.rename(moved)
            package = moved / PYTHON_DIR / "zarvo_math"
            library, kernels = self.probe(moved / PYTHON_DIR, tmp)
            self.assertEqual(kernels, package / "libzarvo_math_kernels.so")
            # The TR1 library is the prefix's own, found by the path from the package to the libdir.
            self.assertTrue(str(library.resolve()).startswith(str(moved.resolve())), library)
            self.assertEqual(list(package.glob("libzarvo_math_tr1*")), [])

    def test_pip_install_of_the_repository(self):
        with tempfile.TemporaryDirectory() as tmp:
            # The files the package is built from, copied so that the build leaves the checkout alone.
            src = Path(tmp) / "src"
            for name in ["setup.py", "pyproject.toml", "LICENSE", "include/zarvo/math/version.h",
                         "src/tr1/exports.def", "src/tr1/descriptions.def", "python/zarvo_math/__init__.py"]:
                (src / name).parent.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(SOURCE_DIR / name, src / name)
            target = Path(tmp) / "site"
            env = dict(os.environ, ZARVO_BUILD_DIR=BUILD_DIR)
            run = subprocess.run([sys.executable, "-m", "pip", "install", "--no-build-isolation", "--no-index",
                                  "--no-deps", "--target", str(target), str(src)], env=env,
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            library, kernels = self.probe(target, tmp)
            package = target / "zarvo_math"
            self.assertEqual(library, package / "libzarvo_math_tr1-mt.so.0")
            self.assertEqual(kernels, package / "libzarvo_math_kernels.so")
            self.assertTrue((package / "descriptions.def").exists())


if __name__ == "__main__":
    unittest.main()
