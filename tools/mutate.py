#!/usr/bin/env python3
"""Mutation run over the thresholds, switches and comparisons of src/.

    python3 tools/mutate.py [--workers N] [--jobs J] [--only PATTERN] [--list] [--out DIR]

Each mutant changes one thing in one line of src/**/*.hpp or src/**/*.cpp:
  - a named switch, a scalar constexpr initialised by a numeric literal (hankel_x_min = 8,
    tiny_arctangent = 0x1p-27), halved and doubled;
  - a numeric literal that is an operand of a comparison ("x < 0.5", "T(1e6) <= n"), halved and doubled;
  - a comparison's boundary moved: < and <=, > and >= exchanged.
Comment text, string literals, #include lines, template heads, loop headers' start values, coefficient
tables (static constexpr arrays) and mathematical constants (constants.hpp, the split pieces of a
constant such as ln2_1 or z0_hi, the Lanczos coefficients) are left alone, and so are src/format (the
formatting of messages, tested by its own test) and the tables of debye_polynomials.hpp and
factorial_table.hpp.

The run never touches the working tree's sources: each worker copies the tree (without build/ and .git)
to a scratch directory, configures and builds it once, and reads from the compilers' dependency files
which test executables compile each source. For each mutant it writes the mutated line there, rebuilds
only those executables, runs them (a mutant that fails to compile is "stillborn", one that runs past the
time limit is killed by it) and restores the file. With ZARVO_ROW_ERRORS the tests log every reference
row's error, so each mutant is also compared point by point with the unmutated build: the rows where its
results differ, and how many of those it got more accurate. A survivor that differs on no row changes no
reference value (equivalent where the rows reach the switch); one that differs stayed within the bounds.

--full also rebuilds the shared library and runs the sweep over all exports for a mutant of a file the
library compiles (twice the build time): for a second pass over the survivors (--survivors OUT/log.txt).

    python3 tools/mutate.py --explain OUT

prints each survivor of that run with the reference rows whose results it changed: how many, and the one
nearest its bound with the unmutated error there (the two sides of the switch measured by one bound), or
that it changed none.

Writes OUT/log.txt as it goes, OUT/mutants.tsv at the end (one line per mutant) and OUT/rows/ (each
mutant's row log), and prints the kill rate by folder and the survivors.

    python3 tools/mutate.py --rejudge OUT/log.txt --bounds ROWLOG

judges the mutants of an earlier run (its printed log and OUT/rows) again against the bounds of another
tree: ROWLOG is that tree's unmutated row log (OUT/base_rows.tsv of a run there). A survivor is then
killed where one of its rows exceeds the new bound of that row or had the wrong errno; the killed stay
killed (tighter bounds only). Rows the earlier run did not have (new reference rows) need the mutant to
be run again.
"""

import argparse
import collections
import concurrent.futures
import os
import pathlib
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading

ROOT = pathlib.Path(__file__).resolve().parent.parent
SKIP_FILES = {"src/bessel/debye_polynomials.hpp", "src/core/factorial_table.hpp", "src/core/constants.hpp"}
SKIP_DIRS = {"src/format"}
# The folders in the order they are run (the rest follow in name order).
PRIORITY = ["src/elliptic", "src/polynomials", "src/beta", "src/core", "src/expint_zeta", "src/bessel"]
# Named constants that are values, not switches: pieces of a constant split for extra precision, the
# Lanczos approximation, flags and selectors.
CONSTANT_NAME = re.compile(r"^(?:\w+_(?:hi|lo|\d)|c\d|e|e40|e_minus_40|lanczos_\w+|want_\w|pad_\w+|arg_\w+|"
                           r"binary64_\w+|\w*pi\w*|ln_?two\w*|ln2\w*|root_\w+|one_\w+|euler_gamma)$")
TIMEOUT = 90

NUMBER = r"(?:0x[0-9a-fA-F.]+p[-+]?\d+|\d+\.\d*(?:e[-+]?\d+)?|\d+e[-+]?\d+|\d+)"
COMPARE = re.compile(r"(?<=\s)(<=|>=|<|>)(?=\s)")
# A literal that is an operand of a comparison: "OP 5", "OP T(0.5)", "OP -800", "OP 100 * av", "760) OP",
# "5 OP" (the literal on the left).
OPERAND_RIGHT = re.compile(r"(?:<=|>=|<|>)\s+(?:T\()?-?(?:\()?(" + NUMBER + r")(?![\w.])")
OPERAND_LEFT = re.compile(r"(?<![\w.\-] )(?<![\w.\-])(" + NUMBER + r")\)?\s+(?:<=|>=|<|>)\s")
# A named switch: a scalar constexpr whose initialiser is a literal, "constexpr T x_min = 100;",
# "inline constexpr double hankel_x_max = 1000;", "constexpr T tiny = T(0x1p-511);".
NAMED = re.compile(r"^\s*(?:inline\s+|static\s+)*constexpr\s+[\w:]+\s+(\w+)\s*=\s*-?(?:\w+\()?(" + NUMBER +
                   r")\)?\s*;")
STRING = re.compile(r'"(?:[^"\\]|\\.)*"')


def code_part(line):
    """The line without its comment and with its string literals blanked (same length)."""
    blank = STRING.sub(lambda m: '"' + " " * (len(m.group(0)) - 2) + '"', line)
    i = blank.find("//")
    return blank if i < 0 else blank[:i]


def literal_spans(code):
    spans = {}
    for rx in (OPERAND_RIGHT, OPERAND_LEFT):
        for m in rx.finditer(code):
            spans[m.span(1)] = "operand"
    m = NAMED.match(code)
    if m and not CONSTANT_NAME.match(m.group(1)):
        spans[m.span(2)] = m.group(1)
    return sorted(spans.items())


def mutants_of(path):
    lines = path.read_text().splitlines(keepends=True)
    in_table = False
    for no, line in enumerate(lines, 1):
        code = code_part(line)
        stripped = code.strip()
        if not stripped or stripped.startswith("#"):
            continue
        if "constexpr" in code and re.search(r"\w\[\w*\]\s*=", code):
            in_table = not stripped.endswith(";")
            continue
        if in_table:
            in_table = not stripped.endswith(";")
            continue
        if "template <" in code or "static_assert" in code:
            continue
        found = []
        for (a, b), kind in literal_spans(code):
            lit = line[a:b]
            if re.fullmatch(r"0|0x0p\+0|0\.0*", lit) or (stripped.startswith("for (") and lit == "1"):
                continue  # loops start at 0 or 1: no switch
            # An integral named constant is halved in integers; an operand by 0.5 (1 / 2 would be 0).
            integral = kind != "operand" and re.fullmatch(r"\d+", lit) is not None
            name = "" if kind == "operand" else f"{kind} "
            for label, repl in (("halved", f"({lit} / 2)" if integral else f"({lit} * 0.5)"),
                                ("doubled", f"({lit} * 2)")):
                found.append((f"{name}{lit} {label}", line[:a] + repl + line[b:]))
        if not stripped.startswith("for ("):  # loop bounds are not switches
            for m in COMPARE.finditer(code):
                op = m.group(1)
                swap = {"<": "<=", "<=": "<", ">": ">=", ">=": ">"}[op]
                found.append((f"'{op}' -> '{swap}'", line[:m.start(1)] + swap + line[m.end(1):]))
        # The same change at two places of one line: numbered by its place ("#2").
        seen = collections.Counter()
        for what, new_line in found:
            seen[what] += 1
            yield no, what if seen[what] == 1 else f"{what} #{seen[what]}", new_line


def folder_rank(rel):
    folder = str(pathlib.PurePosixPath(rel).parent)
    return (PRIORITY.index(folder) if folder in PRIORITY else len(PRIORITY), folder)


def all_mutants(only):
    out = []
    for path in sorted((ROOT / "src").rglob("*")):
        rel = path.relative_to(ROOT).as_posix()
        if path.suffix not in (".hpp", ".cpp") or rel in SKIP_FILES or str(pathlib.PurePosixPath(rel).parent) in SKIP_DIRS:
            continue
        if only and not re.search(only, rel):
            continue
        for no, what, new_line in mutants_of(path):
            out.append((rel, no, what, new_line))
    out.sort(key=lambda m: (folder_rank(m[0]), m[0], m[1]))
    return out


def sync(work):
    """Copies the tree to work, writing only the files whose content differs (with a new time stamp): a
    scratch tree kept from an earlier run (--scratch), even one left with a mutant, then rebuilds only what
    changed."""
    for path in ROOT.rglob("*"):
        rel = path.relative_to(ROOT)
        if rel.parts[0].startswith("build") or rel.parts[0] == ".git" or not path.is_file():
            continue
        dest = work / rel
        data = path.read_bytes()
        if not dest.is_file() or dest.read_bytes() != data:
            dest.parent.mkdir(parents=True, exist_ok=True)
            dest.write_bytes(data)
            shutil.copymode(path, dest)


def prepare(work, jobs):
    sync(work)
    if not (work / "build" / "CMakeCache.txt").exists():
        subprocess.run(["cmake", "--preset", "default", "-DZARVO_BUILD_TESTS=ON"], cwd=work, check=True,
                       capture_output=True)
    subprocess.run(["nice", "cmake", "--build", "build", f"-j{jobs}"], cwd=work, check=True, capture_output=True)


def dependents(work):
    """For each source under src/ (relative path), the test executables and the shared library that
    compile it, from the compilers' dependency files (*.o.d)."""
    deps = collections.defaultdict(set)
    build = work / "build"
    src = str((work / "src").resolve()) + "/"
    for d in build.rglob("*.o.d"):
        rel = d.relative_to(build).parts
        if "install" in rel or rel[0] not in ("tests", "src") or "CMakeFiles" not in rel:
            continue
        i = rel.index("CMakeFiles")
        target = rel[i + 1][: -len(".dir")]
        binary = "/".join(rel[:i] + (target,))
        if target != "zarvo_math_tr1" and not (build / binary).is_file():
            continue
        for dep in re.findall(r"(/\S+)", d.read_text().replace("\\\n", " ")):
            dep = os.path.normpath(dep)
            if dep.startswith(src):
                deps["src/" + dep[len(src):]].add((target, binary))
    return deps


# Tests that compile every export but check no values: the allocation count and the thread runs.
NOT_RUN = {"allocation_test", "threads_first_exception_test", "threads_exports_test"}


def plan(deps, rel, full):
    """The targets to build and the binaries to run for a mutant of rel; with full also the shared library
    and the sweep over all exports where the library compiles rel."""
    targets = sorted(t for t in deps.get(rel, ()) if t[0] not in NOT_RUN)
    names = [t for t, _ in targets if full or t != "zarvo_math_tr1"]
    binaries = [b for t, b in targets if t != "zarvo_math_tr1"]
    if full and "zarvo_math_tr1" in names:
        names.append("sweep_test")
        binaries.append("tests/sweep/sweep_test")
    return names, binaries


def build(work, targets, jobs):
    if not targets:
        return True
    r = subprocess.run(["nice", "cmake", "--build", "build", f"-j{jobs}", "--target", *targets], cwd=work,
                       capture_output=True, text=True)
    return r.returncode == 0


def run_tests(work, binaries, log):
    """Runs the binaries; returns the failed tests. log receives every reference row's error, the dataset
    named by the binary and, where one binary checks a dataset twice (two functions), its occurrence:
    "core_gamma_test/factorial#2"."""
    if log.exists():
        log.unlink()
    part = log.with_suffix(".part")
    # The sweep's time bounds are for an idle machine; a shared one running builds beside it is slower.
    env = dict(os.environ, ZARVO_ROW_ERRORS=str(part), ZARVO_SWEEP_TIME_SCALE="20")
    failed = []
    with open(log, "w") as merged:
        for b in binaries:
            if part.exists():
                part.unlink()
            name = b.split("/")[-1]
            try:
                r = subprocess.run([str(work / "build" / b), "--gtest_brief=1"], cwd=work, env=env,
                                   capture_output=True, text=True, timeout=TIMEOUT)
                if r.returncode != 0:
                    names = re.findall(r"^\[  FAILED  \] (\S+)", r.stdout, re.M)
                    failed += sorted(set(n for n in names if "." in n)) or [name]
            except subprocess.TimeoutExpired:
                failed.append(name + ":timeout")
            seen = collections.Counter()
            for line in part.read_text().splitlines() if part.exists() else []:
                f = line.split("\t")
                seen[(f[0], f[1])] += 1
                k = seen[(f[0], f[1])]
                f[0] = f"{name}/{f[0]}" + (f"#{k}" if k > 1 else "")
                merged.write("\t".join(f) + "\n")
    return failed


def read_bounds(log):
    bounds = {}
    for line in pathlib.Path(log).read_text().splitlines():
        f = line.split("\t")
        bounds[(f[0], int(f[1]))] = float(f[3])
    return bounds


def rows_file(rows_dir, rel, no, what):
    """The file of a mutant's row log: the mutation spelled with letters (< lt, > gt, = e)."""
    what = what.replace("<", "lt").replace(">", "gt").replace("=", "e")
    return rows_dir / f"{rel.replace('/', '_')}_{no}_{re.sub(r'[^A-Za-z0-9]+', '_', what)}.tsv"


LOG_LINE = re.compile(r"^(\S+?):(\d+) (.*): (killed|survived|stillborn) ?(.*?) \(differ (\S+)\)$")


def rejudge(printed, bounds_log):
    bounds = read_bounds(bounds_log)
    rows_dir = pathlib.Path(printed).parent / "rows"
    counts = collections.Counter()
    for line in pathlib.Path(printed).read_text().splitlines():
        m = LOG_LINE.match(line)
        if not m:
            continue
        rel, no, what, status = m.group(1), m.group(2), m.group(3), m.group(4)
        beyond = []
        rows = rows_file(rows_dir, rel, no, what)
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
        print(f"{rel}:{no} {what}: {status} {note} (differ {m.group(6)})")
    print(f"{sum(counts.values())} mutants: {dict(counts)}")


def explain(out):
    """Each survivor of the run in out with the rows its results changed: their count, and the one
    nearest its bound, with the unmutated error there (both sides of the switch within that bound), or
    that no reference row changed (an equivalent mutant, or a switch no row reaches)."""
    out = pathlib.Path(out)
    base = {}
    for line in (out / "base_rows.tsv").read_text().splitlines():
        f = line.split("\t")
        base[(f[0], int(f[1]))] = (float(f[2]), f[4])
    for line in (out / "log.txt").read_text().splitlines():
        m = LOG_LINE.match(line)
        if not m or m.group(4) != "survived":
            continue
        rel, no, what = m.group(1), int(m.group(2)), m.group(3)
        rows = rows_file(out / "rows", rel, no, what)
        changed, worst = 0, None
        for r in rows.read_text().splitlines() if rows.exists() else []:
            f = r.split("\t")
            b = base.get((f[0], int(f[1])))
            e, bound = float(f[2]), float(f[3])
            if b is None or b == (e, f[4]):
                continue
            changed += 1
            if worst is None or e / bound > worst[0] / worst[1]:
                worst = (e, bound, b[0], f"{f[0]}:{f[1]}")
        text = (f"{changed} rows changed, nearest its bound {worst[3]}: {worst[0]:.3g} ulp (bound {worst[1]:g}, "
                f"unmutated {worst[2]:.3g})" if worst else "no reference row changed")
        print(f"{rel}:{no} {what}: {text}")


def read_errors(log):
    errs = {}
    if log.exists():
        for line in log.read_text().splitlines():
            f = line.split("\t")
            if len(f) < 5:
                continue  # the last line of a binary ended by the time limit
            errs[(f[0], int(f[1]))] = (float(f[2]), f[4])
    return errs


def compare(base, mut):
    differ = better = 0
    for key, e in mut.items():
        b = base.get(key)
        if b is None or b == e:
            continue
        differ += 1
        if e[0] < b[0]:
            better += 1
    return differ, better


def worker(work, jobs, full, todo, deps, base, rows_dir, results, log_file, lock):
    while True:
        try:
            rel, no, what, new_line = todo.get_nowait()
        except queue.Empty:
            return
        source = work / rel
        original = source.read_text()
        lines = original.splitlines(keepends=True)
        lines[no - 1] = new_line
        source.write_text("".join(lines))
        targets, binaries = plan(deps, rel, full)
        try:
            if not build(work, targets, jobs):
                result = (rel, no, what, "stillborn", "", "-", 0)
            else:
                log = work / "row_errors.tsv"
                failed = run_tests(work, binaries, log)
                differ, better = compare(base, read_errors(log))
                if rows_dir and log.exists():
                    shutil.copy(log, rows_file(rows_dir, rel, no, what))
                result = (rel, no, what, "killed" if failed else "survived", " ".join(failed[:4]), differ, better)
        finally:
            # Restored with a new time stamp: the next build of any target that compiles it rebuilds the
            # objects made from the mutant.
            source.write_text(original)
        with lock:
            results.append(result)
            text = f"{rel}:{no} {what}: {result[3]} {result[4]} (differ {result[5]})"
            print(text, flush=True)
            log_file.write(text + "\n")
            log_file.flush()


def summary(results):
    by_folder = collections.defaultdict(collections.Counter)
    for r in results:
        by_folder[str(pathlib.PurePosixPath(r[0]).parent)][r[3]] += 1
    lines = ["folder\tmutants\tkilled\tsurvived\tstillborn\tkill rate of the compiled"]
    total = collections.Counter()
    for folder in sorted(by_folder, key=lambda f: folder_rank(f + "/x")):
        c = by_folder[folder]
        total.update(c)
        live = c["killed"] + c["survived"]
        lines.append(f"{folder}\t{sum(c.values())}\t{c['killed']}\t{c['survived']}\t{c['stillborn']}\t"
                     f"{100 * c['killed'] / live:.1f} %" if live else f"{folder}\t{sum(c.values())}\t0\t0\t{c['stillborn']}\t-")
    live = total["killed"] + total["survived"]
    if live:
        lines.append(f"all\t{sum(total.values())}\t{total['killed']}\t{total['survived']}\t{total['stillborn']}\t"
                     f"{100 * total['killed'] / live:.1f} %")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--workers", type=int, default=4)
    ap.add_argument("--jobs", type=int, default=1, help="build jobs of each worker")
    ap.add_argument("--full", action="store_true",
                    help="also rebuild the shared library and run the sweep over all exports (slower)")
    ap.add_argument("--only", help="a regular expression on the source path (src/elliptic/, beta.hpp)")
    ap.add_argument("--line", type=int, help="only the mutants of this line (with --only)")
    ap.add_argument("--survivors", help="only the mutants that survived in this mutants.tsv or log")
    ap.add_argument("--resume", help="the printed log of an earlier run: its mutants are taken as they are")
    ap.add_argument("--list", action="store_true", help="list the mutants and stop")
    ap.add_argument("--rejudge", help="the printed log of an earlier run, judged again against --bounds")
    ap.add_argument("--bounds", help="an unmutated row log (ZARVO_ROW_ERRORS) whose bounds --rejudge uses")
    ap.add_argument("--explain", metavar="OUT", help="the survivors of the run in OUT with the rows they changed")
    ap.add_argument("--out", default=str(ROOT / "build" / "mutants"))
    ap.add_argument("--scratch", help="a directory for the workers' trees, kept after the run (default: a new "
                    "temporary directory, removed at the end)")
    a = ap.parse_args()
    if a.rejudge:
        rejudge(a.rejudge, a.bounds)
        return
    if a.explain:
        explain(a.explain)
        return
    mutants = all_mutants(a.only)
    if a.line:
        mutants = [m for m in mutants if m[1] == a.line]
    if a.survivors:
        keep = set()
        for line in pathlib.Path(a.survivors).read_text().splitlines():
            m = LOG_LINE.match(line)
            f = line.split("\t")
            if m and m.group(4) == "survived":
                keep.add((m.group(1), int(m.group(2)), m.group(3)))
            elif len(f) > 3 and f[3] == "survived":
                keep.add((f[0], int(f[1]), f[2]))
        mutants = [m for m in mutants if (m[0], m[1], m[2]) in keep]
    done = []
    if a.resume:
        taken = {}
        for line in pathlib.Path(a.resume).read_text().splitlines():
            m = LOG_LINE.match(line)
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
        for rel, no, what, new_line in mutants:
            print(f"{rel}:{no}\t{what}\t{new_line.strip()}")
        counts = collections.Counter(str(pathlib.PurePosixPath(m[0]).parent) for m in mutants)
        print(f"{len(mutants)} mutants: {dict(counts)}")
        return
    out = pathlib.Path(a.out)
    out.mkdir(parents=True, exist_ok=True)
    rows_dir = out / "rows"  # each mutant's row errors, to judge it again against other bounds (--rejudge)
    rows_dir.mkdir(exist_ok=True)
    scratch = pathlib.Path(a.scratch or tempfile.mkdtemp(prefix="zarvo_mutate_"))
    works = [scratch / f"w{i}" for i in range(a.workers)]
    with concurrent.futures.ThreadPoolExecutor(a.workers) as ex:
        list(ex.map(lambda w: prepare(w, a.jobs), works))
    deps = dependents(works[0])
    every = sorted({b for rel in deps for b in plan(deps, rel, a.full)[1]})
    base_log = works[0] / "row_errors.tsv"
    base_failed = run_tests(works[0], every, base_log)
    if base_failed:
        sys.exit(f"the unmutated tree fails: {base_failed}")
    shutil.copy(base_log, out / "base_rows.tsv")
    base = read_errors(base_log)
    todo = queue.Queue()
    for m in mutants:
        todo.put(m)
    results = list(done)
    lock = threading.Lock()
    with open(out / "log.txt", "a") as log_file, concurrent.futures.ThreadPoolExecutor(a.workers) as ex:
        futures = [ex.submit(worker, w, a.jobs, a.full, todo, deps, base, rows_dir, results, log_file, lock)
                   for w in works]
        for f in futures:
            f.result()
    results.sort(key=lambda r: (folder_rank(r[0]), r[0], r[1], r[2]))
    with open(out / "mutants.tsv", "w") as f:
        f.write("file\tline\tmutation\tstatus\tfailed tests\trows differing\trows more accurate (-1: taken from --resume)\n")
        for r in results:
            f.write("\t".join(str(c) for c in r) + "\n")
    text = summary(results)
    (out / "summary.tsv").write_text(text + "\n")
    print(text)
    for r in results:
        if r[3] == "survived":
            print(f"  survived {r[0]}:{r[1]} {r[2]} (rows differing {r[5]}, more accurate {r[6]})")
    if not a.scratch:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
