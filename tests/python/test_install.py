"""The package as installed: by `cmake --install` into a prefix (then moved), where the interpreter
looks for it; by `pip install .` and `pip install -e .` offline in plain venvs with pip's build isolation,
one without numpy (scalars and lists) and one that sees Debian's numpy (the ufuncs). Each installed copy
is imported from another directory with no zarvo variable in the environment and must find its own
library.

CTest sets ZARVO_SOURCE_DIR, ZARVO_BUILD_DIR (the build tree) and ZARVO_PYTHON_DIR (the package's
directory under the prefix).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("ZARVO_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD_DIR = os.environ.get("ZARVO_BUILD_DIR")
PYTHON_DIR = os.environ.get("ZARVO_PYTHON_DIR")

# Prints where the library came from, whether the ufuncs are there, a scalar, a list and (with numpy) an
# array; J_1.5(2) and P_2(0.5) are the values the C calls give.
PROBE = (
    "import zarvo_math as zm\n"
    "print(zm.library_path)\n"
    "print(isinstance(zm.cyl_bessel_j, __import__('numpy').ufunc) if zm._ufuncs else 'no ufuncs')\n"
    "print(repr(float(zm.cyl_bessel_j(1.5, 2.0))), zm.legendre(2, [0.5]), zm.__version__)\n")
J = "0.49129377868716223"


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("ZARVO_", "PIP_")) and k not in ("PYTHONPATH", "LD_LIBRARY_PATH", "LD_PRELOAD")}
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    env.update(extra)
    return env


def copy_source(target):
    """The files the package is built from, without the build trees, so that the build leaves the
    checkout alone."""
    ignore = shutil.ignore_patterns("build", "build-*", ".git", "__pycache__", "tests", "bench", "docs", "tools")
    shutil.copytree(SOURCE_DIR, target, ignore=ignore, symlinks=True)


@unittest.skipUnless(BUILD_DIR, "ZARVO_BUILD_DIR is not set")
class Installed(unittest.TestCase):
    def probe(self, python, cwd, **env):
        run = subprocess.run([str(python), "-c", PROBE], env=clean_env(**env), cwd=cwd, capture_output=True,
                             text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        library, ufuncs, values = run.stdout.splitlines()
        self.assertEqual(values.split()[:2], [J, "[-0.125]"])
        return Path(library), ufuncs

    def test_cmake_install_into_a_prefix_that_is_then_moved(self):
        self.assertTrue(PYTHON_DIR and not os.path.isabs(PYTHON_DIR), PYTHON_DIR)
        with tempfile.TemporaryDirectory() as tmp:
            prefix = Path(tmp) / "prefix"
            subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", str(prefix)], check=True,
                           capture_output=True)
            moved = Path(tmp) / "moved"
            prefix.rename(moved)
            package = moved / PYTHON_DIR / "zarvo_math"
            library, ufuncs = self.probe(sys.executable, tmp, PYTHONPATH=str(moved / PYTHON_DIR))
            self.assertEqual(ufuncs, "True")
            # The TR1 library is the prefix's own, found by the path from the package to the libdir.
            self.assertTrue(str(library.resolve()).startswith(str(moved.resolve())), library)
            self.assertEqual(list(package.glob("libzarvo_math_tr1*")), [])

    def test_the_install_directory_is_on_the_interpreter_s_path(self):
        # Configured for /usr and /usr/local, the package goes where this interpreter looks (Debian's
        # python3: lib/python3/dist-packages and lib/python3.X/dist-packages).
        with tempfile.TemporaryDirectory() as tmp:
            for prefix in ("/usr", "/usr/local"):
                tree = Path(tmp) / prefix.strip("/").replace("/", "-")
                subprocess.run(["cmake", "-S", str(SOURCE_DIR), "-B", str(tree), f"-DCMAKE_INSTALL_PREFIX={prefix}",
                                f"-DPython3_EXECUTABLE={sys.executable}", "-DZARVO_BUILD_TESTS=OFF",
                                "-DZARVO_BUILD_BENCHMARKS=OFF", "-DZARVO_BUILD_CLI=OFF"],
                               check=True, capture_output=True)
                cache = (tree / "CMakeCache.txt").read_text()
                directory = next(line.split("=", 1)[1] for line in cache.splitlines()
                                 if line.startswith("ZARVO_PYTHON_DIR:"))
                with self.subTest(prefix=prefix, directory=directory):
                    if not any(Path(p).resolve() == Path(prefix, directory).resolve() for p in sys.path if p):
                        if prefix == "/usr" and not Path("/usr/lib/python3/dist-packages").is_dir():
                            self.skipTest("not a Debian-style interpreter")
                        self.fail(f"{prefix}/{directory} is not on {sys.executable}'s path {sys.path}")

    def test_pip_install_in_plain_venvs(self):
        with tempfile.TemporaryDirectory() as tmp:
            tmp = Path(tmp)
            copy_source(tmp / "src")
            # One build tree for all three installs: the library is compiled once.
            tree = tmp / "tree"
            for name, options, editable, ufuncs in [("plain", [], False, "no ufuncs"),
                                                    ("numpy", ["--system-site-packages"], False, "True"),
                                                    ("editable", ["--system-site-packages"], True, "True")]:
                with self.subTest(venv=name):
                    venv = tmp / name
                    subprocess.run([sys.executable, "-m", "venv", *options, str(venv)], check=True)
                    python = venv / "bin" / "python"
                    # Nothing to download and no wheel package: the in-tree backend needs neither.
                    has_wheel = subprocess.run([str(python), "-c", "import wheel"], capture_output=True).returncode == 0
                    if name == "plain":
                        self.assertFalse(has_wheel)
                    run = subprocess.run([str(python), "-m", "pip", "install", "--no-index", "--no-deps",
                                          "--disable-pip-version-check",
                                          *(["-e"] if editable else []), str(tmp / "src")],
                                         env=clean_env(ZARVO_BUILD_DIR=str(tree)), capture_output=True, text=True,
                                         cwd=tmp)
                    self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                    library, got = self.probe(python, tmp)
                    self.assertEqual(got, ufuncs)
                    if editable:
                        # The build tree's package, whose module is the checkout's file.
                        self.assertEqual(library.parent, tree / "python" / "zarvo_math")
                        self.assertEqual((library.parent / "__init__.py").resolve(),
                                         (tmp / "src" / "python" / "zarvo_math" / "__init__.py").resolve())
                    else:
                        package = next((venv / "lib").glob("python3*/site-packages/zarvo_math"))
                        self.assertEqual(library, package / "libzarvo_math_tr1-mt.so.0")
                        self.assertEqual(bool(list(package.glob("_ufuncs*"))), ufuncs == "True")


if __name__ == "__main__":
    unittest.main()
