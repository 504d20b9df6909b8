"""The build backend of the Python package (PEP 517 and PEP 660), in the tree so that pip needs nothing
from an index: ``pip install .`` and ``pip install -e .`` work offline in any venv, with pip's build
isolation, without setuptools or wheel.

The package is built by the project's CMake build (CMake and a C++20 compiler are needed) in the tree
named by ZARVO_BUILD_DIR, else in build-python/ at the top of the repository. The interpreter pip builds
for (the one running this file) is asked, outside pip's isolated environment, for numpy's headers: with
numpy the wheel carries the ufunc module, without it only the element loops for scalars and lists.

A wheel holds the package with the TR1 library beside it. An editable install holds a .pth file that
puts the build tree's package on the path; its module file is a link to python/zarvo_math/__init__.py,
so an edit there shows at once (a change to the C++ code needs `pip install -e .` again, or a build of
the tree).
"""

import base64
import hashlib
import importlib.machinery
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import zipfile
from pathlib import Path

TOP = Path(__file__).resolve().parents[2]
NAME = "zarvo_math"
DIST = "zarvo_math"  # the distribution zarvo-math, normalised for file names


def _version():
    text = (TOP / "include" / "zarvo" / "math" / "version.h").read_text()
    return ".".join(re.search(rf"^#define ZARVO_MATH_VERSION_{p} +([0-9]+)$", text, re.M).group(1)
                    for p in ("MAJOR", "MINOR", "PATCH"))


def _table(text, name):
    """The lines of the TOML table [name] of pyproject.toml, without the header."""
    match = re.search(rf"^\[{re.escape(name)}\]\n(.*?)(?=^\[|\Z)", text, re.M | re.S)
    return match.group(1) if match else ""


def _metadata():
    """METADATA from pyproject.toml's [project] table (its one-line string values and the extras, read
    without a TOML library, which Python before 3.11 lacks) and the version."""
    text = (TOP / "pyproject.toml").read_text()
    project = dict(re.findall(r'^([a-z-]+) = "([^"]*)"$', _table(text, "project"), re.M))
    lines = ["Metadata-Version: 2.1", f"Name: {project['name']}", f"Version: {_version()}",
             f"Summary: {project['description']}", "License: see LICENSE",
             f"Requires-Python: {project['requires-python']}"]
    for extra, needs in re.findall(r"^([a-z-]+) = \[(.*)\]$", _table(text, "project.optional-dependencies"), re.M):
        lines.append(f"Provides-Extra: {extra}")
        lines += [f'Requires-Dist: {need}; extra == "{extra}"' for need in re.findall(r'"([^"]+)"', needs)]
    return "\n".join(lines) + "\n"


def _tag():
    # The package carries compiled code for this interpreter and platform.
    interpreter = f"cp{sys.version_info[0]}{sys.version_info[1]}"
    abi = interpreter + sys.abiflags
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return f"{interpreter}-{abi}-{platform}"


def _numpy_include():
    """numpy's headers as the target interpreter sees them outside pip's isolated build environment
    (pip hides the interpreter's site-packages from the backend through these variables), or None."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("PYTHONPATH", "PYTHONNOUSERSITE", "PYTHONHOME", "PYTHONSAFEPATH")}
    run = subprocess.run([sys.executable, "-c", "import numpy; print(numpy.get_include())"], env=env,
                         capture_output=True, text=True, cwd="/")
    if run.returncode != 0:
        return None
    path = run.stdout.strip()
    return path if (Path(path) / "numpy" / "ufuncobject.h").exists() else None


def _build():
    """Configures and builds the package's targets; returns (package directory, has the ufuncs)."""
    chosen = os.environ.get("ZARVO_BUILD_DIR")
    tree = Path(chosen).resolve() if chosen else TOP / "build-python"
    numpy = _numpy_include()
    settings = [f"-DPython3_EXECUTABLE={sys.executable}", f"-DZARVO_NUMPY_INCLUDE={numpy or ''}",
                "-DZARVO_BUILD_PYTHON=ON"]
    if not (tree / "CMakeCache.txt").exists():
        settings += ["-DCMAKE_BUILD_TYPE=Release", "-DZARVO_BUILD_TESTS=OFF", "-DZARVO_BUILD_BENCHMARKS=OFF",
                     "-DZARVO_BUILD_CLI=OFF"]
    # cmake's output goes to stderr: pip shows it with -v, and stdout stays the frontend's.
    subprocess.run(["cmake", "-S", str(TOP), "-B", str(tree), *settings], check=True, stdout=sys.stderr)
    jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
    subprocess.run(["cmake", "--build", str(tree), "-j", jobs, "--target", "zarvo_math_python"], check=True,
                   stdout=sys.stderr)
    # The ufuncs need Python's headers too (Debian's python3-dev): the configuration says whether it
    # found them.
    ufuncs = (tree / "python" / "ufuncs.txt").read_text().strip() == "ON"
    if numpy and not ufuncs:
        print("zarvo_math: numpy is there but Python's headers are not: built for scalars and lists only",
              file=sys.stderr)
    return tree / "python" / NAME, ufuncs


def _package_files(package, ufuncs):
    """(name in the wheel, file) for each file of the package."""
    files = [(f"{NAME}/__init__.py", TOP / "python" / NAME / "__init__.py")]
    for name in ("_version.py", "exports.def", "descriptions.def", "libzarvo_math_kernels.so"):
        files.append((f"{NAME}/{name}", package / name))
    # The TR1 library under its SONAME, the real file: both shared objects find it beside them.
    files.append((f"{NAME}/libzarvo_math_tr1-mt.so.0", (package / "libzarvo_math_tr1-mt.so.0").resolve()))
    if ufuncs:
        name = "_ufuncs" + importlib.machinery.EXTENSION_SUFFIXES[0]
        files.append((f"{NAME}/{name}", package / name))
    return files


def _write_wheel(wheel_directory, contents):
    """contents: (name in the wheel, bytes or a file path); the dist-info is added."""
    version = _version()
    info = f"{DIST}-{version}.dist-info"
    contents = list(contents) + [
        (f"{info}/METADATA", _metadata().encode()),
        (f"{info}/WHEEL", f"Wheel-Version: 1.0\nGenerator: zarvo_build\nRoot-Is-Purelib: false\nTag: {_tag()}\n"
         .encode()),
        (f"{info}/LICENSE", TOP / "LICENSE"),
    ]
    wheel = f"{DIST}-{version}-{_tag()}.whl"
    record = []
    with zipfile.ZipFile(Path(wheel_directory) / wheel, "w", zipfile.ZIP_DEFLATED) as z:
        for name, item in contents:
            data = item if isinstance(item, bytes) else Path(item).read_bytes()
            mode = 0o755 if not isinstance(item, bytes) and os.access(item, os.X_OK) else 0o644
            entry = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            entry.external_attr = (0o100000 | mode) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(entry, data)
            digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
            record.append(f"{name},sha256={digest},{len(data)}")
        record.append(f"{info}/RECORD,,")
        z.writestr(f"{info}/RECORD", "\n".join(record) + "\n")
    return wheel


def _write_metadata(metadata_directory):
    info = Path(metadata_directory) / f"{DIST}-{_version()}.dist-info"
    info.mkdir(parents=True, exist_ok=True)
    (info / "METADATA").write_text(_metadata())
    (info / "WHEEL").write_text(f"Wheel-Version: 1.0\nGenerator: zarvo_build\nRoot-Is-Purelib: false\n"
                                f"Tag: {_tag()}\n")
    return info.name


# ---------------------------------------------------------------------------------------------------
# The hooks

def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_editable(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    return _write_metadata(metadata_directory)


def prepare_metadata_for_build_editable(metadata_directory, config_settings=None):
    return _write_metadata(metadata_directory)


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    package, ufuncs = _build()
    return _write_wheel(wheel_directory, _package_files(package, ufuncs))


def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    package, _ = _build()
    return _write_wheel(wheel_directory, [(f"{DIST}.pth", f"{package.parent}\n".encode())])


__all__ = ["get_requires_for_build_wheel", "get_requires_for_build_editable", "prepare_metadata_for_build_wheel",
           "prepare_metadata_for_build_editable", "build_wheel", "build_editable"]

if shutil.which("cmake") is None:  # said at once, not as a traceback from deep in the build
    raise RuntimeError("zarvo_math's build needs CMake (3.25 or newer) and a C++20 compiler on PATH")
