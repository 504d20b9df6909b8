#!/usr/bin/env python3
"""Writes the reference-data files tests/data/<dataset>.tsv from the family modules of this directory.

    python3 tools/refgen/run.py              every family
    python3 tools/refgen/run.py polynomials  only the named families (module names)

Needs mpmath; run by hand when a point set changes, and commit the data. Tests and CI only read the files.
"""

import importlib
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
DATA = HERE.parent.parent / "tests" / "data"


def main(argv):
    sys.path.insert(0, str(HERE))
    families = argv or sorted(p.stem for p in HERE.glob("*.py") if p.stem not in ("common", "run"))
    DATA.mkdir(parents=True, exist_ok=True)
    for family in families:
        module = importlib.import_module(family)
        for ds in module.datasets():
            path = DATA / f"{ds.name}.tsv"
            path.write_text(ds.text(f"tools/refgen/run.py {family}"))
            print(f"{path.relative_to(HERE.parent.parent)}: {len(ds.rows)} rows")


if __name__ == "__main__":
    main(sys.argv[1:])
