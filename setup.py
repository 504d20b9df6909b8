"""Builds the Python package zarvo_math with the two shared libraries it loads inside it.

    pip install --no-build-isolation .

The libraries come from the CMake build tree named by ZARVO_BUILD_DIR, or from build/ when it is
configured (the README's build), brought up to date for the two targets; otherwise a tree of the
library alone is configured and built in build-python/. CMake and a C++20 compiler are needed; nothing
is downloaded.
"""

import os
import re
import shutil
import subprocess
from pathlib import Path

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution

TOP = Path(__file__).resolve().parent
LIBRARIES = ("src/tr1/libzarvo_math_tr1-mt.so.0", "python/libzarvo_math_kernels.so")
INTERFACE = ("src/tr1/exports.def", "src/tr1/descriptions.def")


def version():
    text = (TOP / "include" / "zarvo" / "math" / "version.h").read_text()
    parts = [re.search(rf"^#define ZARVO_MATH_VERSION_{p} +([0-9]+)$", text, re.M).group(1)
             for p in ("MAJOR", "MINOR", "PATCH")]
    return ".".join(parts)


def cmake_build():
    """The build directory holding both libraries, built up to date."""
    chosen = os.environ.get("ZARVO_BUILD_DIR")
    tree = Path(chosen).resolve() if chosen else TOP / "build"
    if not (tree / "CMakeCache.txt").exists():
        if chosen:
            raise SystemExit(f"ZARVO_BUILD_DIR={chosen} is not a configured CMake build tree")
        tree = TOP / "build-python"
        subprocess.check_call(["cmake", "-S", str(TOP), "-B", str(tree), "-DCMAKE_BUILD_TYPE=Release",
                               "-DZARVO_BUILD_TESTS=OFF", "-DZARVO_BUILD_BENCHMARKS=OFF",
                               "-DZARVO_BUILD_CLI=OFF", "-DZARVO_BUILD_PYTHON=ON"])
    jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
    subprocess.check_call(["cmake", "--build", str(tree), "-j", jobs, "--target", "zarvo_math_tr1",
                           "zarvo_math_kernels"])
    return tree


class build_with_libraries(build_py):
    def run(self):
        super().run()
        tree = cmake_build()
        package = Path(self.build_lib) / "zarvo_math"
        for name in LIBRARIES:
            # The real file under the SONAME: the kernel library finds it beside itself ($ORIGIN).
            shutil.copyfile((tree / name).resolve(), package / Path(name).name)
        for name in INTERFACE:
            shutil.copyfile(TOP / name, package / Path(name).name)


class BinaryDistribution(Distribution):
    def has_ext_modules(self):  # the package carries shared libraries: a platform wheel
        return True


setup(
    name="zarvo-math",
    version=version(),
    description="Special mathematical functions of C++ TR1 in double precision, for Python",
    long_description=__doc__,
    license="see LICENSE",
    python_requires=">=3.8",
    packages=["zarvo_math"],
    package_dir={"": "python"},
    extras_require={"arrays": ["numpy"]},
    cmdclass={"build_py": build_with_libraries},
    distclass=BinaryDistribution,
    zip_safe=False,
    # setuptools' own work files go to build-python/, away from the CMake tree in build/.
    options={"build": {"build_base": "build-python/setuptools"}},
)
