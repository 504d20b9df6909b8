#!/usr/bin/env python3
"""Mutation run over the method switches of src/bessel.

    python3 tools/mutate_bessel.py [--workers N] [--only FILE] [--list] [--out DIR]

Each mutant changes one threshold, tolerance or comparison of src/bessel/*.hpp:
  - a numeric literal on a line that compares (or in a named constant that a comparison uses) halved and
    doubled;
  - a comparison's boundary moved: < and <=, > and >= exchanged.
Comment text, #include lines and the coefficient tables (static constexpr arrays, debye_polynomials.hpp)
are left alone.

The run never touches the working tree's sources: each worker copies the tree (without build/ and .git)
to a scratch directory, configures it once, and for each mutant writes the mutated header there, rebuilds
only the Bessel test binaries, runs them (a mutant that fails to compile is "stillborn", one that hangs
past the time limit is killed by it) and restores the header. With ZARVO_ROW_ERRORS the tests log every
reference row's error, so a surviving or killed mutant is also compared point by point with the
unmutated build: the rows where its results differ, and how many of those it got more accurate.

Writes OUT/mutants.tsv (one line per mutant) and OUT/rows/ (each mutant's row log), and prints the
survivors.

    python3 tools/mutate_bessel.py --rejudge OUT/log.txt --bounds ROWLOG

judges the mutants of an earlier run (its printed log and OUT/rows) again against the bounds of another
tree: ROWLOG is that tree's unmutated row log (ZARVO_ROW_ERRORS). A survivor is then killed where one of
its rows exceeds the new bound of that row or had the wrong errno; the killed stay killed (tighter bounds
only). Rows the earlier run did not have (new reference rows) need the mutant to be run again.
"""

import argparse
import concurrent.futures
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
TARGETS = ["bessel_test", "bessel_phase_test", "bessel_ik_test", "bessel_fixed_test", "bessel_switches_test"]
BINARIES = ["tests/bessel/bessel_test", "tests/bessel/bessel_phase_test", "tests/bessel_ik/bessel_ik_test", "tests/bessel_fixed/bessel_fixed_test",
            "tests/bessel/bessel_switches_test"]
SKIP_FILES = {"debye_polynomials.hpp"}
TIMEOUT = 120

NUMBER = r"(?:0x[0-9a-fA-F.]+p[-+]?\d+|\d+\.\d*(?:e[-+]?\d+)?|\d+e[-+]?\d+|\d+)"
COMPARE = re.compile(r"(?<=\s)(<=|>=|<|>)(?=\s)")
# A literal that is an operand of a comparison: "OP 5", "OP T(0.5)", "OP -800", "OP 100 * av", "760) OP",
# "5 OP" (the literal on the left).
OPERAND_RIGHT = re.compile(r"(?:<=|>=|<|>)\s+(?:T\()?-?(?:\()?(" + NUMBER + r")(?![\w.])")
OPERAND_LEFT = re.compile(r"(?<![\w.\-] )(?<![\w.\-])(" + NUMBER + r")\)?\s+(?:<=|>=|<|>)\s")
# Named switches and the literals of threshold formulas that are not themselves comparisons.
NAMED = re.compile(r"^\s*inline constexpr \w+ (large_x_y_threshold|steed_fraction_x_limit|recurrence_order_limit|"
                   r"transition_width|ik_recurrence_limit|fixed_order_phase_split) = (" + NUMBER + r")")
FORMULA = [re.compile(p) for p in (r"return (33) \* \(v2", r"std::fmax\(T\((1e6)\), (1000) \* v\)",
                                   r"big = (33) \*", r"tolerance = (2) \*", r"budget = iteration_limit \* (100)",
                                   r"return (2400) \+")]
# Further moves of single switches, beyond halving and doubling: (file, text, replacement).
EXTRA = [("cyl_bessel_jy.hpp", "direct_order_ratio = 100", "direct_order_ratio = 110"),
         ("hankel_expansion.hpp", "std::fabs(m) < T(0.5)", "std::fabs(m) < T(0.25)"),
         ("jy_huge_order.hpp", "transition_width = 20", "transition_width = 8"),
         ("jy_huge_order.hpp", "transition_width = 20", "transition_width = 200")]
STRING = re.compile(r'"(?:[^"\\]|\\.)*"')


def code_part(line):
    """The line without its comment and with its string literals blanked (same length)."""
    blank = STRING.sub(lambda m: '"' + " " * (len(m.group(0)) - 2) + '"', line)
    i = blank.find("//")
    return blank if i < 0 else blank[:i]


def literal_spans(code):
    spans = set()
    for rx in (OPERAND_RIGHT, OPERAND_LEFT):
        for m in rx.finditer(code):
            spans.add(m.span(1))
    m = NAMED.match(code)
    if m:
        spans.add(m.span(2))
    for rx in FORMULA:
        for m in rx.finditer(code):
            for g in range(1, (m.lastindex or 0) + 1):
                spans.add(m.span(g))
    return sorted(spans)


def mutants_of(path):
    lines = path.read_text().splitlines(keepends=True)
    in_table = False
    for no, line in enumerate(lines, 1):
        code = code_part(line)
        stripped = code.strip()
        if not stripped or stripped.startswith("#"):
            continue
        if "static constexpr" in code and "[]" in code:
            in_table = not stripped.endswith(";")
            continue
        if in_table:
            in_table = not stripped.endswith(";")
            continue
        if "template <" in code or "static_assert" in code:
            continue
        for a, b in literal_spans(code):
            lit = line[a:b]
            if re.fullmatch(r"0|0x0p\+0|0\.0*", lit) or (stripped.startswith("for (") and lit == "1"):
                continue  # loops start at 0 or 1: no switch
            integral = re.fullmatch(r"\d+", lit) is not None
            for label, repl in (("halved", f"({lit} / 2)" if integral else f"({lit} * 0.5)"),
                                ("doubled", f"({lit} * 2)")):
                yield no, f"{lit} {label}", line[:a] + repl + line[b:]
        if stripped.startswith("for ("):
            continue  # loop bounds are not switches
        for m in COMPARE.finditer(code):
            op = m.group(1)
            swap = {"<": "<=", "<=": "<", ">": ">=", ">=": ">"}[op]
            yield no, f"'{op}' -> '{swap}'", line[:m.start(1)] + swap + line[m.end(1):]


def all_mutants(only):
    out = []
    for path in sorted((ROOT / "src" / "bessel").glob("*.hpp")):
        if path.name in SKIP_FILES or (only and path.name not in only.split(",")):
            continue
        for no, what, new_line in mutants_of(path):
            out.append((path.name, no, what, new_line))
        for name, text, repl in EXTRA:
            if name != path.name:
                continue
            for no, line in enumerate(path.read_text().splitlines(keepends=True), 1):
                if text in line:
                    out.append((name, no, f"'{text}' -> '{repl}'", line.replace(text, repl)))
    return out


def prepare(work):
    shutil.copytree(ROOT, work, ignore=shutil.ignore_patterns("build", ".git"), dirs_exist_ok=True)
    subprocess.run(["cmake", "--preset", "default", "-DZARVO_BUILD_TESTS=ON"], cwd=work, check=True, capture_output=True)
    build(work)


def build(work):
    r = subprocess.run(["nice", "cmake", "--build", "build", "-j2", "--target", *TARGETS], cwd=work,
                       capture_output=True, text=True)
    return r.returncode == 0


def run_tests(work, log):
    if log.exists():
        log.unlink()
    env = dict(os.environ, ZARVO_ROW_ERRORS=str(log))
    failed = []
    for b in BINARIES:
        try:
            r = subprocess.run([str(work / "build" / b), "--gtest_brief=1"], cwd=work, env=env,
                               capture_output=True, text=True, timeout=TIMEOUT)
            if r.returncode != 0:
                names = re.findall(r"^\[  FAILED  \] (\S+)", r.stdout, re.M)
                failed += sorted(set(n for n in names if "." in n)) or [b.split("/")[-1]]
        except subprocess.TimeoutExpired:
            failed.append(b.split("/")[-1] + ":timeout")
    return failed


def read_bounds(log):
    bounds = {}
    for line in pathlib.Path(log).read_text().splitlines():
        f = line.split("\t")
        bounds[(f[0], int(f[1]))] = float(f[3])
    return bounds


def rows_file(rows_dir, name, no, what):
    """The file of a mutant's row log: the mutation spelled with letters (< lt, > gt, = e)."""
    what = what.replace("<", "lt").replace(">", "gt").replace("=", "e")
    return rows_dir / f"{name}_{no}_{re.sub(r'[^A-Za-z0-9]+', '_', what)}.tsv"


def rejudge(printed, bounds_log):
    bounds = read_bounds(bounds_log)
    rows_dir = pathlib.Path(printed).parent / "rows"
    pat = re.compile(r"^(\S+?):(\d+) (.*): (killed|survived|stillborn) ?(.*?) \(differ (\S+)\)$")
    counts = {"killed": 0, "survived": 0, "stillborn": 0}
    for line in pathlib.Path(printed).read_text().splitlines():
        m = pat.match(line)
        if not m:
            continue
        name, no, what, status = m.group(1), m.group(2), m.group(3), m.group(4)
        beyond = []
        rows = rows_file(rows_dir, name, no, what)
        if not rows.exists():  # logs of runs that spelled the mutation with its symbols blanked
            rows = rows_dir / f"{name}_{no}_{re.sub(r'[^A-Za-z0-9]+', '_', what)}.tsv"
        if status == "survived" and rows.exists():
            for r in rows.read_text().splitlines():
                f = r.split("\t")
                b = bounds.get((f[0], int(f[1])))
                if b is not None and (float(f[2]) > b or f[4] == "0"):
                    beyond.append(f"{f[0]}:{f[1]} {float(f[2]):.4g} > {b:.4g}")
        if beyond:
            status = "killed"
        counts[status] += 1
        note = f"now beyond: {len(beyond)} rows, e.g. {beyond[0]}" if beyond else m.group(5)
        print(f"{name}:{no} {what}: {status} {note} (differ {m.group(6)})")
    print(f"{sum(counts.values())} mutants: {counts}")


def read_errors(log):
    errs = {}
    if log.exists():
        for line in log.read_text().splitlines():
            ds, no, e = line.split("\t")[:3]
            errs[(ds, int(no))] = float(e)
    return errs


def compare(base, mut):
    differ = better = 0
    for key, e in mut.items():
        b = base.get(key)
        if b is None or b == e:
            continue
        differ += 1
        if e < b:
            better += 1
    return differ, better


def worker(args):
    work, jobs, base, rows_dir = args
    results = []
    for name, no, what, new_line in jobs:
        header = work / "src" / "bessel" / name
        original = header.read_text()
        lines = original.splitlines(keepends=True)
        lines[no - 1] = new_line
        header.write_text("".join(lines))
        try:
            if not build(work):
                results.append((name, no, what, "stillborn", "", 0, 0))
                continue
            log = work / "row_errors.tsv"
            failed = run_tests(work, log)
            differ, better = compare(base, read_errors(log))
            if rows_dir and log.exists():
                shutil.copy(log, rows_file(rows_dir, name, no, what))
            results.append((name, no, what, "killed" if failed else "survived", " ".join(failed[:4]), differ,
                            better))
        finally:
            header.write_text(original)
        print(f"{name}:{no} {what}: {results[-1][3]} {results[-1][4]} (differ {differ if results[-1][3] != 'stillborn' else '-'})",
              flush=True)
    build(work)
    return results


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--workers", type=int, default=2)
    ap.add_argument("--only", help="headers of src/bessel, comma-separated")
    ap.add_argument("--line", type=int, help="only the mutants of this line (with --only)")
    ap.add_argument("--survivors", help="only the mutants that survived in this mutants.tsv")
    ap.add_argument("--resume", help="the printed log of an earlier run: its killed mutants are taken as they are")
    ap.add_argument("--list", action="store_true", help="list the mutants and stop")
    ap.add_argument("--rejudge", help="the printed log of an earlier run, judged again against --bounds")
    ap.add_argument("--bounds", help="an unmutated row log (ZARVO_ROW_ERRORS) whose bounds --rejudge uses")
    ap.add_argument("--out", default=str(ROOT / "build" / "mutants"))
    a = ap.parse_args()
    if a.rejudge:
        rejudge(a.rejudge, a.bounds)
        return
    mutants = all_mutants(a.only)
    if a.line:
        mutants = [m for m in mutants if m[1] == a.line]
    if a.survivors:
        keep = set()
        for line in pathlib.Path(a.survivors).read_text().splitlines()[1:]:
            f = line.split("\t")
            if f[3] == "survived":
                keep.add((f[0], int(f[1]), f[2]))
        mutants = [m for m in mutants if (m[0], m[1], m[2]) in keep or any(m[2] == f"'{t}' -> '{r}'" for _, t, r in EXTRA)]
    done = []
    if a.resume:
        pat = re.compile(r"^(\S+?):(\d+) (.*): (killed|stillborn) ?(.*?) \(differ (\S+)\)$")
        taken = {}
        for line in pathlib.Path(a.resume).read_text().splitlines():
            m = pat.match(line)
            if m:
                taken[(m.group(1), int(m.group(2)), m.group(3))] = m
        for m in mutants:
            t = taken.get((m[0], m[1], m[2]))
            if t:
                differ = int(t.group(6)) if t.group(6).isdigit() else 0
                done.append((m[0], m[1], m[2], t.group(4), t.group(5).strip(), differ, -1))
        keys = {(d[0], d[1], d[2]) for d in done}
        mutants = [m for m in mutants if (m[0], m[1], m[2]) not in keys]
    if a.list:
        for name, no, what, new_line in mutants:
            print(f"{name}:{no}\t{what}\t{new_line.strip()}")
        print(f"{len(mutants)} mutants")
        return
    out = pathlib.Path(a.out)
    out.mkdir(parents=True, exist_ok=True)
    rows_dir = out / "rows"  # each mutant's row errors, to judge it again against other bounds (--rejudge)
    rows_dir.mkdir(exist_ok=True)
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="mutate_bessel_"))
    works = [scratch / f"w{i}" for i in range(a.workers)]
    with concurrent.futures.ThreadPoolExecutor(a.workers) as ex:
        list(ex.map(prepare, works))
    base_log = works[0] / "row_errors.tsv"
    base_failed = run_tests(works[0], base_log)
    if base_failed:
        sys.exit(f"the unmutated tree fails: {base_failed}")
    base = read_errors(base_log)
    chunks = [mutants[i::a.workers] for i in range(a.workers)]
    with concurrent.futures.ThreadPoolExecutor(a.workers) as ex:
        results = [r for part in ex.map(worker, [(w, c, base, rows_dir) for w, c in zip(works, chunks)]) for r in part]
    results += done
    results.sort(key=lambda r: (r[0], r[1], r[2]))
    with open(out / "mutants.tsv", "w") as f:
        f.write("file\tline\tmutation\tstatus\tfailed tests\trows differing\trows more accurate (-1: taken from --resume)\n")
        for r in results:
            f.write("\t".join(str(c) for c in r) + "\n")
    counts = {s: sum(1 for r in results if r[3] == s) for s in ("killed", "survived", "stillborn")}
    print(f"{len(results)} mutants: {counts}")
    for r in results:
        if r[3] == "survived":
            print(f"  survived {r[0]}:{r[1]} {r[2]} (rows differing {r[5]}, more accurate {r[6]})")
    shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
