#!/usr/bin/env python3
"""Checks every floating-point constant of src/core/constants.hpp against mpmath.

Each constant must be the correctly rounded binary64 value of the expression below, or, for a name
ending in _ulp_low, the binary64 value just below that; the script prints one line per mismatch (and per
constant it has no expression for) and exits 1 if there was any.
Run with an interpreter that has mpmath: /usr/bin/python3 tools/check_constants.py
"""
import math
import pathlib
import re
import sys

import mpmath as mp

mp.mp.prec = 256

REFERENCE = {
    "pi": lambda: mp.pi,
    "half_pi": lambda: mp.pi / 2,
    "quarter_pi": lambda: mp.pi / 4,
    "three_quarter_pi": lambda: 3 * mp.pi / 4,
    "two_pi": lambda: 2 * mp.pi,
    "pi_low": lambda: mp.pi - mp.mpf(3.141592653589793),
    "two_pi_low": lambda: 2 * mp.pi - mp.mpf(6.283185307179586),
    "four_pi": lambda: 4 * mp.pi,
    "one_over_pi": lambda: 1 / mp.pi,
    "two_over_pi": lambda: 2 / mp.pi,
    "root_two_over_pi": lambda: mp.sqrt(2 / mp.pi),
    "log_two_pi": lambda: mp.log(2 * mp.pi),
    "half_log_two_pi": lambda: mp.log(2 * mp.pi) / 2,
    "e": lambda: mp.e,
    "ln_two": lambda: mp.log(2),
    "one_over_ln_two": lambda: 1 / mp.log(2),
    "euler_gamma": lambda: mp.euler,
    "root_two": lambda: mp.sqrt(2),
    "one_over_root_two": lambda: 1 / mp.sqrt(2),
    "root_three": lambda: mp.sqrt(3),
    "cbrt_two": lambda: mp.cbrt(2),
    "airy_ai_zero": lambda: 1 / (mp.power(3, mp.mpf(2) / 3) * mp.gamma(mp.mpf(2) / 3)),
    # Kept 1 ulp low where results depend on them.
    "root_half_pi_ulp_low": lambda: mp.sqrt(mp.pi / 2),
    "root_two_pi_ulp_low": lambda: mp.sqrt(2 * mp.pi),
    "log_half_pi_ulp_low": lambda: mp.log(mp.pi / 2),
    "log_two_pi_ulp_low": lambda: mp.log(2 * mp.pi),
    "half_log_two_pi_ulp_low": lambda: mp.log(2 * mp.pi) / 2,
    # Range of exp.
    "log_max_value": lambda: mp.log(mp.mpf(sys.float_info.max)),
    "log_min_value": lambda: mp.log(mp.mpf(2) ** -1022),
    "log_half_min_subnormal": lambda: mp.log(mp.mpf(2) ** -1075),
    # Thresholds: exact by definition.
    "exp_limit": lambda: mp.mpf(709),
    "exp_normal_limit": lambda: mp.mpf(708),
}

DECLARATION = re.compile(r"inline constexpr double (\w+) = ([^;]+);")


def main() -> int:
    header = pathlib.Path(__file__).resolve().parent.parent / "src" / "core" / "constants.hpp"
    text = header.read_text()
    found = DECLARATION.findall(text)
    bad = 0
    for name, literal in found:
        written = float(literal.strip())
        if name not in REFERENCE:
            print(f"{name}: no reference expression")
            bad += 1
            continue
        exact = REFERENCE[name]()
        rounded = float(exact)  # mpmath rounds to nearest
        if name.endswith("_ulp_low"):
            rounded = math.nextafter(rounded, -math.inf)
        if written != rounded:
            print(f"{name}: written {written!r}, expected {rounded!r} (exact {mp.nstr(exact, 25)})")
            bad += 1
    for name in sorted(set(REFERENCE) - {n for n, _ in found}):
        print(f"{name}: expected in {header.name} but not declared")
        bad += 1
    print(f"{len(found)} constants checked, {bad} mismatches")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
