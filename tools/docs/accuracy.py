#!/usr/bin/env python3
"""Writes docs/accuracy.md and docs/accuracy/<function>.png from the committed reference data.

    python3 tools/docs/accuracy.py [--build-dir build] [--jobs 6] [FUNCTION...]

For every export in src/tr1/exports.def it takes the datasets tests/data/<name>.tsv whose name is the
export's name, or the export's name followed by "_" and more (the longest export name that fits wins, so
comp_ellint_3_far.tsv belongs to comp_ellint_3, not to ellint_3), and whose columns fit the export's
parameters (as many columns; integer values in every column of a degree or order). tools/docs/
accuracy_eval.cpp, compiled here against the shared library of the build directory, evaluates every row
with the library, libstdc++'s std:: special functions and GSL and measures the errors in ulps exactly as
the tests do (tests/support/reference.cpp). Naming functions on the command line limits the run to
them; that partial document goes to the build directory unless --output names a file. A full run also
rewrites the summary table of README.md between the lines
    <!-- accuracy summary: written by tools/docs/accuracy.py -->
    <!-- end of accuracy summary -->
when README.md has them.

Needs: a configured build directory (cmake --preset default; the library is rebuilt here), g++ with
libstdc++, GSL (libgsl-dev), GoogleTest (libgtest-dev, for the shared reference reader), and
matplotlib for the system Python (apt-get install python3-matplotlib). When the running interpreter has
no matplotlib, the script runs itself again under /usr/bin/python3.
"""

import argparse
import concurrent.futures
import datetime
import math
import os
import re
import subprocess
import sys

try:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("accuracy.py: needs matplotlib (apt-get install python3-matplotlib)")

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
IMPLS = ("zarvo", "std", "gsl")
LABELS = {"zarvo": "zarvo", "std": "libstdc++", "gsl": "GSL"}
SKIP_TEXT = {
    "domain": "outside the peer's domain",
    "wide": "degree or order above 2^31 - 1",
    "slow": "Bessel order above 1e6 (the peer runs that many steps)",
    "int": "argument beyond int",
    "overflow": "GSL overflow status",
    "underflow": "GSL underflow status",
    "loss": "GSL loss-of-accuracy status",
    "maxiter": "GSL iteration limit",
    "range": "GSL range status",
    "round": "GSL rounding status",
    "tolerance": "GSL tolerance status",
    "status": "other GSL status",
    "throw": "exception",
    "none": "no counterpart",
    "args": "arguments not representable",
    "arity": "wrong number of arguments",
}
# Datasets whose name and columns fit an export but whose values are not the export's (an internal
# routine's scaled form, say), with the reason shown in the document.
NOT_OF_EXPORT = {}
# The argument on the plots' horizontal axis: the last parameter unless named here.
PLOT_AXIS = {"comp_ellint_3": "k"}


def read_exports():
    exports = []
    pattern = re.compile(r'^ZARVO_EXPORT\((\w+),\s*double\(([^)]*)\),\s*"([^"]*)"\)')
    with open(os.path.join(ROOT, "src", "tr1", "exports.def")) as f:
        for line in f:
            m = pattern.match(line.strip())
            if not m:
                continue
            types = [t.strip() for t in m.group(2).split(",") if t.strip()]
            names = [p.strip() for p in m.group(3).split(",") if p.strip()]
            if len(types) != len(names):
                sys.exit(f"accuracy.py: exports.def: {m.group(1)} has {len(types)} types and {len(names)} names")
            exports.append({"name": m.group(1), "types": types, "params": names})
    return exports


def read_header_and_rows(path):
    header, rows = None, []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if header is None:
                header = fields
            else:
                rows.append(fields)
    return header, rows


def is_degree_text(text):
    try:
        v = float.fromhex(text) if "0x" in text.lower() else float(text)
    except ValueError:
        return False
    return v >= 0 and v == math.floor(v) and v <= 4294967295


def assign_datasets(exports):
    """Maps each export to its datasets; returns (assigned, unused) with the reason for each unused set."""
    data_dir = os.path.join(ROOT, "tests", "data")
    names = sorted(f[:-4] for f in os.listdir(data_dir) if f.endswith(".tsv"))
    by_name = {e["name"]: e for e in exports}
    assigned = {e["name"]: [] for e in exports}
    unused = []
    for ds in names:
        owners = [e for e in by_name if ds == e or ds.startswith(e + "_")]
        if ds in NOT_OF_EXPORT:
            unused.append((ds, NOT_OF_EXPORT[ds]))
            continue
        if not owners:
            unused.append((ds, "no export of this name"))
            continue
        export = by_name[max(owners, key=len)]
        header, rows = read_header_and_rows(os.path.join(data_dir, ds + ".tsv"))
        if header is None or len(header) < 4 or header[-3] != "value":
            unused.append((ds, "no header"))
            continue
        columns = header[:-3]
        if len(columns) != len(export["types"]):
            unused.append((ds, f"columns ({', '.join(columns)}) do not fit {export['name']}({', '.join(export['params'])})"))
            continue
        bad = [c for i, (c, t) in enumerate(zip(columns, export["types"]))
               if t.startswith("unsigned") and not all(is_degree_text(r[i]) for r in rows)]
        if bad:
            unused.append((ds, f"column {bad[0]} holds values that are not degrees"))
            continue
        assigned[export["name"]].append({"name": ds, "columns": columns})
    return assigned, unused


def build_evaluator(build_dir):
    subprocess.run(["cmake", "--build", build_dir, "--target", "zarvo_math_tr1"], check=True,
                   stdout=subprocess.DEVNULL)
    lib_dir = os.path.join(build_dir, "src", "tr1")
    out = os.path.join(build_dir, "accuracy_eval")
    cmd = ["g++", "-std=c++20", "-O2", "-ffp-contract=off", "-Wall", "-Wextra",
           "-I", os.path.join(ROOT, "include"), "-I", os.path.join(ROOT, "src", "tr1"),
           "-I", os.path.join(ROOT, "tests", "support"),
           f'-DZARVO_TEST_DATA_DIR="{os.path.join(ROOT, "tests", "data")}"',
           os.path.join(ROOT, "tools", "docs", "accuracy_eval.cpp"),
           os.path.join(ROOT, "tests", "support", "reference.cpp"),
           "-o", out, "-L", lib_dir, "-lzarvo_math_tr1-mt", "-Wl,-rpath," + lib_dir,
           "-lgtest", "-lgsl", "-lgslcblas", "-lm", "-pthread"]
    subprocess.run(cmd, check=True)
    return out


def parse_error(text):
    if text.startswith("skip:"):
        return text[5:]
    return float(text)


def evaluate(evaluator, export, datasets, timeout):
    cmd = [evaluator, export["name"]] + [d["name"] for d in datasets]
    try:
        result = subprocess.run(cmd, check=True, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        sys.exit(f"accuracy.py: {' '.join(cmd[1:])} took more than {timeout} s (a peer looping on a point?)")
    arity = len(export["types"])
    rows = []
    for line in result.stdout.splitlines():
        fields = line.split("\t")
        if len(fields) != 2 + arity + 1 + len(IMPLS):
            continue  # a diagnostic line of the reference reader
        rows.append({
            "dataset": fields[0],
            "line": int(fields[1]),
            "args": [float(x) for x in fields[2:2 + arity]],
            "reference": float(fields[2 + arity]),
            "errors": dict(zip(IMPLS, (parse_error(x) for x in fields[3 + arity:]))),
        })
    return rows


# ---- statistics ---------------------------------------------------------------------------------------------

def describe_call(name, args):
    """As the tests print a call: integers as integers, other values to 17 digits."""
    parts = []
    for a in args:
        if math.isfinite(a) and a == math.floor(a) and abs(a) < 1e17:
            parts.append("%.0f" % a)
        else:
            parts.append("%.17g" % a)
    return f"{name}({', '.join(parts)})"


def percentile(sorted_values, p):
    """Nearest rank: the smallest value with at least a fraction p of the values at or below it."""
    if not sorted_values:
        return None
    k = max(0, math.ceil(p * len(sorted_values)) - 1)
    return sorted_values[k]


def statistics(rows, impl, name):
    measured = [r for r in rows if not isinstance(r["errors"][impl], str)]
    skips = {}
    for r in rows:
        e = r["errors"][impl]
        if isinstance(e, str):
            skips[e] = skips.get(e, 0) + 1
    values = sorted(r["errors"][impl] for r in measured)
    worst = max(measured, key=lambda r: r["errors"][impl], default=None)
    return {
        "n": len(values),
        "skipped": len(rows) - len(values),
        "skips": skips,
        "median": percentile(values, 0.5),
        "p99": percentile(values, 0.99),
        "max": worst["errors"][impl] if worst else None,
        "worst": describe_call(name, worst["args"]) if worst else "",
    }


def fmt(v):
    if v is None:
        return "-"
    if math.isinf(v):
        return "inf"
    if v == 0:
        return "0"
    if v < 0.01:
        return "<0.01"
    if v < 100:
        return "%.3g" % v
    if v < 1e5:
        return "%.0f" % v
    return "%.2e" % v


def fmt_arg(v):
    if math.isnan(v):
        return "nan"
    if math.isinf(v):
        return "inf" if v > 0 else "-inf"
    if v == math.floor(v) and abs(v) < 1e17:
        return "%.0f" % v
    return "%.6g" % v


def domain_text(columns, rows):
    parts = []
    for i, c in enumerate(columns):
        values = [r["args"][i] for r in rows]
        finite = [v for v in values if math.isfinite(v)]
        text = f"{c} in [{fmt_arg(min(finite))}, {fmt_arg(max(finite))}]" if finite else f"{c}: no finite value"
        extra = []
        if any(v == math.inf for v in values):
            extra.append("inf")
        if any(v == -math.inf for v in values):
            extra.append("-inf")
        if any(math.isnan(v) for v in values):
            extra.append("nan")
        if extra:
            text += " and " + ", ".join(extra)
        parts.append(text)
    return "; ".join(parts)


def behind(rows, count=5):
    """The points where zarvo's error is above 1 ulp and above twice the better peer's (a peer's error
    below half an ulp counted as half an ulp): the count with the largest ratio, and how many there are."""
    found = []
    for r in rows:
        ours = r["errors"]["zarvo"]
        if isinstance(ours, str) or not ours > 1:
            continue
        peers = [r["errors"][i] for i in IMPLS[1:] if not isinstance(r["errors"][i], str)]
        if not peers:
            continue
        best = max(min(peers), 0.5)
        if ours > 2 * best:
            found.append((ours / best, r))
    found.sort(key=lambda f: -f[0])
    return [r for _, r in found[:count]], len(found)


# ---- plots --------------------------------------------------------------------------------------------------

def nice_step(rough):
    """The smallest of 1, 2, 5, 10, 20, 50, ... decades at least rough."""
    step = 1
    while step < rough:
        step = step * 5 // 2 if str(step).startswith("2") else step * 2
    return step


def axis_transform(xs):
    """A horizontal coordinate for arguments that may span hundreds of decades. Arguments more than
    three decades beyond the 99th percentile of |x| are drawn at the edge of the axis. With t a tenth of
    the lower quartile of the nonzero |x|, the rest is linear when it reaches at most 1000 t, else
    log10(x) for positive arguments and sign(x) log10(1 + |x|/t) otherwise.
    Returns the function, a note for the axis label and the ticks (positions, labels) or None."""
    nonzero = sorted(abs(x) for x in xs if x != 0)
    if not nonzero:
        return (lambda x: x), "", None
    limit = 1e3 * percentile(nonzero, 0.99)
    kept = [x for x in xs if abs(x) <= limit]
    clipped = len(kept) < len(xs)
    note = "; points beyond drawn at the edges" if clipped else ""
    lo, hi = min(kept), max(kept)

    def clip(f):
        return lambda x: f(min(max(x, lo), hi))

    t = percentile(nonzero, 0.25) / 10
    top = max(abs(x) for x in kept)
    if top / t <= 1e3:
        return clip(lambda x: x), note, None
    if lo > 0:
        kmin, kmax = math.floor(math.log10(lo)), math.ceil(math.log10(hi))
        step = nice_step((kmax - kmin) / 10)
        ks = range(step * math.ceil(kmin / step), kmax + 1, step)
        return clip(math.log10), " (log scale" + note + ")", ([float(k) for k in ks], [f"1e{k}" for k in ks])

    def f(x):
        return math.copysign(math.log10(abs(x) + t) - math.log10(t), x)

    kmin, kmax = math.ceil(math.log10(t)) + 1, math.ceil(math.log10(top))
    step = nice_step((kmax - kmin) / 5)
    ks = range(step * math.ceil(kmin / step), kmax + 1, step)
    positions, labels = [0.0], ["0"]
    for k in ks:
        if 10.0 ** k <= -lo:
            positions.insert(0, -f(10.0 ** k))
            labels.insert(0, f"-1e{k}")
        if 10.0 ** k <= hi:
            positions.append(f(10.0 ** k))
            labels.append(f"1e{k}")
    return clip(f), f" (sign(x) log10(1 + |x|/{t:.3g}) scale{note})", (positions, labels)


def plot(export, rows, path):
    params = export["params"]
    axis_name = PLOT_AXIS.get(export["name"], params[-1])
    axis = params.index(axis_name)
    finite_errors = [r["errors"][i] for r in rows for i in IMPLS
                     if not isinstance(r["errors"][i], str) and math.isfinite(r["errors"][i])]
    floor = 1e-3
    # A relative error of 1 is 2^52 ulps: beyond 1e16 no digit is right, drawn in one band with the
    # results of the wrong class.
    top = max([1.0] + finite_errors)
    ceiling = min(1e16, 10.0 ** (math.ceil(math.log10(top)) + 1))
    xs_all = [r["args"][axis] for r in rows if math.isfinite(r["args"][axis])]
    transform, axis_note, ticks = axis_transform(xs_all)
    fig, ax = plt.subplots(figsize=(8, 4.5), dpi=100)
    styles = {"zarvo": ("o", "tab:blue", 3.0), "std": ("^", "tab:orange", 3.5), "gsl": ("s", "tab:green", 3.0)}
    for impl in IMPLS:
        xs, ys, xi = [], [], []
        for r in rows:
            e = r["errors"][impl]
            x = r["args"][axis]
            if isinstance(e, str) or not math.isfinite(x):
                continue
            if e >= ceiling:
                xi.append(transform(x))
            else:
                xs.append(transform(x))
                ys.append(max(e, floor))
        marker, color, size = styles[impl]
        ax.plot(xs, ys, marker, color=color, markersize=size, alpha=0.55, linestyle="none",
                label=f"{LABELS[impl]} ({len(xs) + len(xi)} points)")
        if xi:
            ax.plot(xi, [ceiling] * len(xi), "x", color=color, markersize=6, linestyle="none")
    ax.set_yscale("log")
    ax.set_ylim(floor / 2, ceiling * 5)
    if ticks:
        ax.set_xticks(ticks[0])
        ax.set_xticklabels(ticks[1], fontsize=7)
    ax.axhline(ceiling, color="grey", linewidth=0.5, linestyle=":")
    band = "no correct digit or wrong class" if ceiling >= 1e16 else "wrong class (inf/NaN)"
    ax.text(0.005, ceiling, f" {band}", transform=ax.get_yaxis_transform(), fontsize=7, va="bottom",
            color="grey")
    ax.set_xlabel(axis_name + axis_note)
    ax.set_ylabel("error in ulps (0 drawn at 1e-3)")
    ax.set_title(f"{export['name']}({', '.join(params)}): error against {axis_name}")
    ax.grid(True, which="major", linewidth=0.3)
    ax.legend(fontsize=8, loc="lower right", framealpha=0.8)
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


# ---- document -----------------------------------------------------------------------------------------------

def tool_versions():
    def run(cmd):
        try:
            return subprocess.run(cmd, capture_output=True, text=True, check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            return "unknown"
    gcc = run(["g++", "-dumpfullversion"])
    gsl = run(["gsl-config", "--version"])
    commit = run(["git", "-C", ROOT, "log", "-1", "--format=%h", "--", "src", "include"])
    if run(["git", "-C", ROOT, "status", "--porcelain", "--", "src", "include"]):
        commit += " with local changes"
    return gcc, gsl, commit


def skip_text(skips):
    if not skips:
        return "none"
    return ", ".join(f"{n} {SKIP_TEXT.get(k, k)}" for k, n in sorted(skips.items(), key=lambda kv: -kv[1]))


def summary_table(results, link):
    """The summary table's lines; link is the prefix of the anchors ("#", or "docs/accuracy.md#")."""
    lines = ["| function | points | zarvo | libstdc++ | skipped | GSL | skipped |",
             "|---|---:|---|---|---:|---|---:|"]
    for r in results:
        s = r["stats"]
        cells = []
        for impl in IMPLS:
            st = s[impl]
            cells.append(f"{fmt(st['median'])} / {fmt(st['p99'])} / {fmt(st['max'])}" if st["n"] else "-")
        lines.append(f"| [{r['name']}]({link}{r['name']}) | {r['points']} | {cells[0]} | {cells[1]} | "
                     f"{s['std']['skipped']} | {cells[2]} | {s['gsl']['skipped']} |")
    return lines


README_BEGIN = "<!-- accuracy summary: written by tools/docs/accuracy.py -->"
README_END = "<!-- end of accuracy summary -->"


def update_readme(results):
    """Replaces the summary table between the two markers of README.md, when it has them."""
    path = os.path.join(ROOT, "README.md")
    try:
        with open(path) as f:
            text = f.read()
    except OSError:
        return False
    begin, end = text.find(README_BEGIN), text.find(README_END)
    if begin < 0 or end < begin:
        return False
    table = "\n".join(summary_table(results, "docs/accuracy.md#"))
    text = text[:begin + len(README_BEGIN)] + "\n" + table + "\n" + text[end:]
    with open(path, "w") as f:
        f.write(text)
    return True


def write_markdown(results, unused, path, partial):
    gcc, gsl, commit = tool_versions()
    out = []
    w = out.append
    w("# Accuracy")
    w("")
    w("Generated by `python3 tools/docs/accuracy.py` (see [README](README.md) for what it needs) from the")
    w(f"reference data in `tests/data/`: library sources (`src/`, `include/`) of commit `{commit}`,")
    w(f"libstdc++ of GCC {gcc}, GSL {gsl}, on {datetime.date.today().isoformat()}. Do not edit: run the generator again.")
    w("")
    w("Every point of a function's reference datasets (mpmath at 50 digits) is evaluated with zarvo,")
    w("with libstdc++'s `std::` special functions and with GSL's `gsl_sf_*_e` functions. The error of a")
    w("result is `|computed - reference| / ulp(max(|reference|, scale))` with `ulp(y) = 2^(max(exponent(y), -1022) - 52)`,")
    w("exactly as the tests measure it. The scale is given in a few datasets where relative error is")
    w("ill-posed (close to a root, or where the terms of a recurrence cancel; each dataset's head says which).")
    w("A result of the wrong class (NaN, or infinite where the reference is finite, or the reverse) is an")
    w("infinite error. Percentiles are nearest-rank. Points with a NaN argument or a NaN reference (domain")
    w("errors) check the error convention, not accuracy, and are left out of the figures.")
    w("")
    w("A point is skipped for a peer (and counted) when the peer cannot take it: `std::` throws")
    w("`std::domain_error`, GSL returns an error status (domain, overflow, underflow, loss of accuracy), a")
    w("degree does not fit GSL's `int`, or a degree or order is above 2^31 - 1 (zarvo hands such values")
    w("over to `int`, so the peers' values of the mathematical function are not comparable there). The peers'")
    w("conventions are brought to zarvo's before comparing: GSL's `P_l^m` carries the Condon-Shortley")
    w("factor `(-1)^m` (removed); for odd m, `std::sph_legendre` and GSL's `sphPlm` are even in theta and")
    w("carry `(-1)^m`, while `zarvo_sph_legendre` follows the sign of `sin(theta)` (multiplied by")
    w("`-sign(sin theta)`); GSL's `sphPlm` takes `cos(theta)`, rounded to double; GSL writes the third")
    w("elliptic integral with `1 + n sin^2 t` (given `n = -nu`); Bessel functions of integer order use")
    w("GSL's integer-order forms.")
    w("")
    w("## Summary")
    w("")
    w("Errors in ulps: median / 99th percentile / maximum; `skipped` counts the points a peer could not take.")
    w("")
    out += summary_table(results, "#")
    w("")
    if not partial:
        missing = [r["name"] for r in results if not r["datasets"]]
        if missing:
            w("Exports without reference data: " + ", ".join(missing) + ".")
            w("")
    for r in results:
        w(f"## {r['name']}")
        w("")
        if not r["datasets"]:
            w("No reference dataset.")
            w("")
            continue
        w(f"`zarvo_{r['name']}({', '.join(r['params'])})`: {r['points']} points from "
          + ", ".join(f"`{d['name']}.tsv`" for d in r["datasets"])
          + (f"; {r['nan_rows']} more with a NaN argument or reference left out" if r["nan_rows"] else "") + ".")
        w("")
        w(f"Domain tested: {r['domain']}.")
        w("")
        w("| | points | median | 99th pct | max | worst at | skipped |")
        w("|---|---:|---:|---:|---:|---|---|")
        for impl in IMPLS:
            st = r["stats"][impl]
            w(f"| {LABELS[impl]} | {st['n']} | {fmt(st['median'])} | {fmt(st['p99'])} | {fmt(st['max'])} | "
              f"`{st['worst']}` | {skip_text(st['skips'])} |")
        w("")
        if len(r["datasets"]) > 1:
            w("By dataset (maximum error; points in parentheses):")
            w("")
            w("| dataset | domain | zarvo | libstdc++ | GSL |")
            w("|---|---|---:|---:|---:|")
            for d in r["datasets"]:
                cells = [f"{fmt(d['stats'][i]['max'])} ({d['stats'][i]['n']})" for i in IMPLS]
                w(f"| `{d['name']}` | {d['domain']} | {cells[0]} | {cells[1]} | {cells[2]} |")
            w("")
        columns = {tuple(d["columns"]) for d in r["datasets"]}
        if columns != {tuple(r["params"])}:
            w("Dataset columns: " + "; ".join(f"`{d['name']}` ({', '.join(d['columns'])})" for d in r["datasets"])
              + f", taken in the order of the parameters ({', '.join(r['params'])}).")
            w("")
        if r["behind"]:
            w(f"Where a peer is more accurate: {r['behind_count']} points where zarvo is above 1 ulp and above twice "
              f"the better peer (a peer below half an ulp counted as half an ulp); the {len(r['behind'])} largest ratios:")
            w("")
            w("| at | zarvo | libstdc++ | GSL |")
            w("|---|---:|---:|---:|")
            for row in r["behind"]:
                w(f"| `{describe_call(r['name'], row['args'])}` | "
                  + " | ".join(fmt(row["errors"][i]) if not isinstance(row["errors"][i], str) else "skipped"
                               for i in IMPLS) + " |")
            w("")
        w(f"![{r['name']}](accuracy/{r['name']}.png)")
        w("")
    if unused and not partial:
        w("## Datasets not used")
        w("")
        w("Internal routines' data, or sets whose columns do not fit an export:")
        w("")
        for ds, why in unused:
            w(f"- `{ds}.tsv`: {why}")
        w("")
    with open(path, "w") as f:
        f.write("\n".join(out))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build"))
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--timeout", type=float, default=900, help="seconds allowed per dataset")
    parser.add_argument("--output", help="default docs/accuracy.md, or build-dir/accuracy.md for a partial run")
    parser.add_argument("functions", nargs="*")
    args = parser.parse_args()

    if not args.output:
        args.output = (os.path.join(args.build_dir, "accuracy.md") if args.functions
                       else os.path.join(ROOT, "docs", "accuracy.md"))
    exports = read_exports()
    if args.functions:
        unknown = set(args.functions) - {e["name"] for e in exports}
        if unknown:
            sys.exit("accuracy.py: not an export: " + ", ".join(sorted(unknown)))
        exports_run = [e for e in exports if e["name"] in args.functions]
    else:
        exports_run = exports
    assigned, unused = assign_datasets(exports)
    evaluator = build_evaluator(os.path.abspath(args.build_dir))

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = {}
        for e in exports_run:
            for d in assigned[e["name"]]:
                futures[(e["name"], d["name"])] = pool.submit(evaluate, evaluator, e, [d], args.timeout)
        evaluated = {key: f.result() for key, f in futures.items()}

    plot_dir = os.path.join(os.path.dirname(args.output), "accuracy")
    os.makedirs(plot_dir, exist_ok=True)
    results = []
    for e in exports_run:
        all_rows, datasets = [], []
        nan_rows = 0
        for d in assigned[e["name"]]:
            rows = evaluated[(e["name"], d["name"])]
            kept = [r for r in rows if not math.isnan(r["reference"]) and not any(map(math.isnan, r["args"]))]
            nan_rows += len(rows) - len(kept)
            datasets.append({"name": d["name"], "columns": d["columns"],
                             "domain": domain_text(d["columns"], kept),
                             "stats": {i: statistics(kept, i, e["name"]) for i in IMPLS}})
            all_rows += kept
            median = datasets[-1]["stats"]["zarvo"]["median"]
            if median is not None and median > 1000:
                print(f"accuracy.py: warning: zarvo's median error on {d['name']}.tsv is {fmt(median)} ulps; "
                      f"are its values those of {e['name']}? (add it to NOT_OF_EXPORT if not)")
        result = {"name": e["name"], "params": e["params"], "datasets": datasets, "points": len(all_rows),
                  "nan_rows": nan_rows, "domain": domain_text(e["params"], all_rows) if all_rows else "",
                  "stats": {i: statistics(all_rows, i, e["name"]) for i in IMPLS}}
        result["behind"], result["behind_count"] = behind(all_rows)
        results.append(result)
        if all_rows:
            plot(e, all_rows, os.path.join(plot_dir, e["name"] + ".png"))
        st = result["stats"]
        print(f"{e['name']}: {len(all_rows)} points; max zarvo {fmt(st['zarvo']['max'])}, "
              f"std {fmt(st['std']['max'])} ({st['std']['skipped']} skipped), "
              f"gsl {fmt(st['gsl']['max'])} ({st['gsl']['skipped']} skipped)")
    write_markdown(results, unused, args.output, bool(args.functions))
    if not args.functions and update_readme(results):
        print("updated the summary table of README.md")
    print("wrote", os.path.relpath(args.output, ROOT), "and", os.path.relpath(plot_dir, ROOT) + "/*.png")


if __name__ == "__main__":
    main()
