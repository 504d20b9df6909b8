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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pyplot  # noqa: E402

plt = pyplot.load("accuracy.py")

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
# The parameter whose ranges get a panel each, for functions of several parameters: the first one off
# the horizontal axis unless named here.
PLOT_BAND = {"ellint_3": "nu"}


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
    """(error as the tests measure it, error in ulps of the value, NaN result) of an evaluator field, or
    the skip reason (a str) for all three."""
    if text.startswith("skip:"):
        return text[5:], text[5:], False
    scaled, _, plain = text.partition(";")
    nan = scaled == "nan"
    value = math.inf if nan else float(scaled)
    return value, (math.inf if plain == "nan" else float(plain)) if plain else value, nan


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
        parsed = dict(zip(IMPLS, (parse_error(x) for x in fields[3 + arity:])))
        rows.append({
            "dataset": fields[0],
            "line": int(fields[1]),
            "args": [float(x) for x in fields[2:2 + arity]],
            "reference": float(fields[2 + arity]),
            "errors": {i: p[0] for i, p in parsed.items()},
            "plain": {i: p[1] for i, p in parsed.items()},
            "nan": {i: p[2] for i, p in parsed.items()},
            "scaled": any(";" in x for x in fields[3 + arity:]),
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


def statistics(rows, impl, name, key="errors"):
    measured = [r for r in rows if not isinstance(r[key][impl], str)]
    skips = {}
    for r in rows:
        e = r["errors"][impl]
        if isinstance(e, str):
            skips[e] = skips.get(e, 0) + 1
    values = sorted(r[key][impl] for r in measured)
    worst = max(measured, key=lambda r: r[key][impl], default=None)
    return {
        "nans": sum(1 for r in measured if r["nan"][impl]),
        "infs": sum(1 for r in measured if math.isinf(r[key][impl])),
        "n": len(values),
        "skipped": len(rows) - len(values),
        "skips": skips,
        "median": percentile(values, 0.5),
        "p99": percentile(values, 0.99),
        "max": worst[key][impl] if worst else None,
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


def axis_kind(xs):
    """How to draw the horizontal axis: "linear" where the domain is small (every |x| at most 10, or the
    nonzero |x| spanning at most three decades), else "log": log10 |x|, with the sign of x shown apart
    (open markers for x < 0) and x = 0 drawn at the left edge."""
    nonzero = [abs(x) for x in xs if x != 0]
    if not nonzero:
        return "linear"
    top = max(nonzero)
    if top <= 10 or top / min(nonzero) <= 1e3:
        return "linear"
    return "log"


def bands(values, most=4):
    """Splits the values of the banded parameter into at most `most` ranges of about as many points:
    one per value where there are that few distinct values, else between quantiles. Returns a list of
    (label text, predicate)."""
    distinct = sorted(set(values))
    if len(distinct) <= most:
        return [(fmt_arg(v), (lambda v: lambda p: p == v)(v)) for v in distinct]
    ordered = sorted(values)
    edges = []
    for k in range(1, most):
        e = ordered[(k * len(ordered)) // most]
        if (not edges or e > edges[-1]) and e > ordered[0]:
            edges.append(e)
    result = []
    lows = [None] + edges
    highs = edges + [None]
    for lo, hi in zip(lows, highs):
        inside = [v for v in values if (lo is None or v >= lo) and (hi is None or v < hi)]
        if not inside:
            continue
        text = f"[{fmt_arg(min(inside))}, {fmt_arg(max(inside))}]"
        result.append((text, (lambda lo, hi: lambda p: (lo is None or p >= lo) and (hi is None or p < hi))(lo, hi)))
    return result


STYLES = {"zarvo": ("o", "tab:blue", 3.2, 3), "std": ("^", "tab:orange", 4.0, 2), "gsl": ("s", "tab:green", 3.4, 2)}
# Peers first, zarvo last: our markers are drawn on top.
DRAW_ORDER = ("std", "gsl", "zarvo")


# Every plot draws errors from 1e-3 ulps (an error of 0 is drawn there) to the band at 1e16 ulps: a
# relative error of 1 is 2^52 ulps, so beyond 1e16 no digit is right, and the results of the wrong class
# (NaN, or infinite where the reference is finite) are drawn in the same band. The band sits at the same
# height in every plot.
FLOOR = 1e-3
CEILING = 1e16


def plot(export, rows, path):
    params = export["params"]
    axis_name = PLOT_AXIS.get(export["name"], params[-1])
    axis = params.index(axis_name)
    others = [i for i in range(len(params)) if i != axis]
    band_index = params.index(PLOT_BAND[export["name"]]) if export["name"] in PLOT_BAND else (others[0] if others else None)
    floor, ceiling = FLOOR, CEILING
    xs_all = [r["args"][axis] for r in rows]
    finite_xs = [x for x in xs_all if math.isfinite(x)]
    kind = axis_kind(finite_xs)
    negative = kind == "log" and any(x < 0 for x in xs_all)
    has_inf = any(math.isinf(x) for x in xs_all)
    if kind == "log":
        # log10 |x| on one continuous axis (equal distances are equal ratios everywhere); x = 0 is drawn
        # one decade left of the lowest |x|, an infinite x one decade right of the highest.
        logs = [math.log10(abs(x)) for x in finite_xs if x != 0]
        low, high = math.floor(min(logs)), math.ceil(max(logs))
        zero_at, inf_at = low - 1.0, high + 1.0
        lo_edge, hi_edge = zero_at - 0.5, (inf_at if has_inf else high) + 0.5

        def position(x):
            if math.isinf(x):
                return inf_at
            return zero_at if x == 0 else math.log10(abs(x))
    else:
        lo_x = min(finite_xs) if finite_xs else 0.0
        hi_x = max(finite_xs) if finite_xs else 1.0
        span = (hi_x - lo_x) or 1.0
        neg_inf_at, inf_at = lo_x - 0.08 * span, hi_x + 0.08 * span

        def position(x):
            if math.isinf(x):
                return inf_at if x > 0 else neg_inf_at
            return x

    if band_index is None:
        panels = [("", lambda r: True)]
    else:
        band_values = [r["args"][band_index] for r in rows]
        panels = [(f"{params[band_index]} in {text}" if text.startswith("[") else f"{params[band_index]} = {text}",
                   (lambda pred: lambda r: pred(r["args"][band_index]))(pred))
                  for text, pred in bands(band_values)]
    columns = 1 if len(panels) == 1 else 2
    lines = math.ceil(len(panels) / columns)
    fig, axes = plt.subplots(lines, columns, figsize=(8 if columns == 1 else 11, 1.3 + 3.4 * lines), dpi=100,
                             sharey=True, sharex=True, squeeze=False)
    handles = {}
    for k, (title, member) in enumerate(panels):
        ax = axes[k // columns][k % columns]
        chosen = [r for r in rows if member(r)]
        for impl in DRAW_ORDER:
            marker, color, size, z = STYLES[impl]
            for sign_open in (False, True):
                xs, ys, xi = [], [], []
                for r in chosen:
                    e = r["errors"][impl]
                    x = r["args"][axis]
                    if isinstance(e, str) or (negative and (x < 0) != sign_open):
                        continue
                    if e >= ceiling:
                        xi.append(position(x))
                    else:
                        xs.append(position(x))
                        ys.append(max(e, floor))
                face = "none" if sign_open else color
                h, = ax.plot(xs, ys, marker, color=color, markerfacecolor=face, markersize=size, alpha=0.6,
                             linestyle="none", zorder=z)
                if not sign_open:
                    handles.setdefault(impl, h)
                if xi:
                    ax.plot(xi, [ceiling] * len(xi), "x", color=color, markersize=6, linestyle="none", zorder=z)
        ax.set_yscale("log")
        ax.set_ylim(floor / 2, ceiling * 5)
        ax.axhline(ceiling, color="grey", linewidth=0.5, linestyle=":")
        ax.grid(True, which="major", linewidth=0.3)
        if title:
            ax.set_title(f"{title} ({len(chosen)} points)", fontsize=9)
        if kind == "log":
            ax.set_xlim(lo_edge, hi_edge)
        ax.text(0.005, ceiling, " no correct digit or wrong class", transform=ax.get_yaxis_transform(), fontsize=7,
                va="bottom", color="grey")
    for k in range(len(panels), lines * columns):
        axes[k // columns][k % columns].set_visible(False)
    if kind == "log":
        step = nice_step((high - low) / 8)
        gap = (hi_edge - lo_edge) / 14  # the least distance between two labels
        ends = [zero_at] + ([inf_at] if has_inf else [])
        ticks, labels = [zero_at], ["0"]
        for d in range(low, high + 1):
            if d % step == 0 and all(abs(d - e) >= gap for e in ends):
                ticks.append(d)
                labels.append(f"1e{d}")
        if has_inf:
            ticks.append(inf_at)
            labels.append("inf")
        for row in axes:
            for ax in row:
                ax.set_xticks(ticks)
                ax.set_xticklabels(labels, fontsize=7)
        xlabel = (f"|{axis_name}|, log scale; 0 at the left edge" + ("; inf at the right edge" if has_inf else "")
                  + (f"; open markers: {axis_name} < 0" if negative else ""))
    else:
        if has_inf:
            for row in axes:
                for ax in row:
                    ticks = [t for t in ax.get_xticks() if lo_x <= t <= hi_x]
                    extra = [(neg_inf_at, "-inf")] if any(x == -math.inf for x in xs_all) else []
                    extra += [(inf_at, "inf")] if any(x == math.inf for x in xs_all) else []
                    ax.set_xticks(ticks + [t for t, _ in extra])
                    ax.set_xticklabels(["%g" % t for t in ticks] + [l for _, l in extra], fontsize=7)
        xlabel = axis_name + ("; infinite values at the edges" if has_inf else "")
    fig.supxlabel(xlabel, fontsize=8)
    for k in range(len(panels)):
        ax = axes[k // columns][k % columns]
        if k + columns >= len(panels):
            ax.xaxis.set_tick_params(labelbottom=True)
        if k % columns == 0:
            ax.set_ylabel("error in ulps as the tests measure it\n(0 drawn at 1e-3)", fontsize=8)
    # The same counts as the function's table: every point an implementation took is drawn.
    counts = {impl: sum(1 for r in rows if not isinstance(r["errors"][impl], str)) for impl in IMPLS}
    legend_handles = [handles[i] for i in IMPLS if i in handles]
    legend_labels = [f"{LABELS[i]} ({counts[i]} points)" for i in IMPLS if i in handles]
    fig.suptitle(f"{export['name']}({', '.join(params)}): error against {axis_name}"
                 + (f", a panel per range of {params[band_index]}" if len(panels) > 1 else ""), fontsize=11)
    # The legend sits between the title and the panels, off the data.
    fig.legend(legend_handles, legend_labels, loc="upper center", ncol=3, fontsize=8, frameon=False,
               bbox_to_anchor=(0.5, 1 - 0.38 / fig.get_figheight()))
    fig.tight_layout(rect=(0, 0, 1, 1 - 0.6 / fig.get_figheight()))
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


def common_statistics(rows, name):
    """Statistics of each implementation on the points that every implementation evaluated."""
    common = [r for r in rows if not any(isinstance(r["errors"][i], str) for i in IMPLS)]
    return len(common), {i: statistics(common, i, name) for i in IMPLS}


def summary_table(results, link):
    """The summary table's lines; link is the prefix of the anchors ("#", or "docs/accuracy.md#")."""
    lines = ["| function | points | zarvo, all points | points all took | zarvo | libstdc++ | GSL |",
             "|---|---:|---|---:|---|---|---|"]

    def cell(st):
        return f"{fmt(st['median'])} / {fmt(st['p99'])} / {fmt(st['max'])}" if st["n"] else "-"

    for r in results:
        n, common = r["common"]
        lines.append(f"| [{r['name']}]({link}{r['name']}) | {r['points']} | {cell(r['stats']['zarvo'])} | {n} | "
                     + " | ".join(cell(common[i]) for i in IMPLS) + " |")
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



def stats_table(w, stats, with_skips):
    """One row per library: points, median, 99th percentile, maximum and its argument (and what it skipped)."""
    w("| | points | median | 99th pct | max | worst at |" + (" skipped |" if with_skips else ""))
    w("|---|---:|---:|---:|---:|---|" + ("---|" if with_skips else ""))
    for impl in IMPLS:
        st = stats[impl]
        w(f"| {LABELS[impl]} | {st['n']} | {fmt(st['median'])} | {fmt(st['p99'])} | {fmt(st['max'])} | "
          f"`{st['worst']}` |" + (f" {skip_text(st['skips'])} |" if with_skips else ""))
    w("")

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
    w("Where a dataset gives a scale, it is the local envelope of an oscillating function (sqrt(J^2 + Y^2)")
    w("for J and Y, times sqrt(pi/(2x)) for the spherical functions) at points below half of it, or the")
    w("magnitude of the terms that cancel in a recurrence: next to a zero the value's own ulp says nothing")
    w("of the work, and the tests bound the error in ulps of that scale. The tables and plots give the")
    w("errors so measured; a function with such points also gets a table of its errors in ulps of the value")
    w("itself (\"plain ulps\"), which are large next to every zero whatever the implementation.")
    w("")
    w("Each function's plot shows the error at every point an implementation took (the legend's counts are")
    w("the table's), zarvo's markers drawn over the peers'. The horizontal axis is linear where the")
    w("arguments span a small range, else log10 |x| on one continuous scale with the sign apart (open")
    w("markers for negative arguments, 0 at the left edge, an infinite argument at the right edge). The")
    w("vertical axis is the same in every plot, from 1e-3 ulps (an error of 0 is drawn there) to the dotted")
    w("line at 1e16 ulps: a relative error of 1 is 2^52 ulps, so an error on that line (a cross) has no")
    w("correct digit or is of the wrong class. A function of several parameters gets a panel per range of")
    w("the parameter named in the panel's title, each range holding about a quarter of the points.")
    w("")
    w("An \"inf\" percentile or maximum is a result of the wrong class. Below each function's table, the")
    w("points of the wrong class are counted per implementation, with how many of them are NaN results:")
    w("a peer's \"inf\" often comes from points where it returned NaN (without an error status) for a")
    w("finite value.")
    w("")
    w("## Summary")
    w("")
    w("Errors in ulps: median / 99th percentile / maximum. The last three columns compare the three on the")
    w("points that all of them evaluated (none skipped), so that each column measures the same work; the")
    w("third gives zarvo's figures on all the function's points. Each function's own table below gives")
    w("every implementation on all the points it took, with what it skipped.")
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
        stats_table(w, r["stats"], with_skips=True)
        wrong = [(LABELS[i], r["stats"][i]["infs"], r["stats"][i]["nans"]) for i in IMPLS if r["stats"][i]["infs"]]
        if wrong:
            w("Points of the wrong class: " + "; ".join(
                f"{label} {n} ({'all' if k == n else k} of them NaN)" if k else f"{label} {n} (none of them NaN)"
                for label, n, k in wrong) + ".")
            w("")
        if r["plain"]:
            w(f"In plain ulps (of the value itself) on the {r['plain_points']} points that have a scale:")
            w("")
            stats_table(w, r["plain"], with_skips=False)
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
        scaled_rows = [row for row in all_rows if row["scaled"]]
        result["plain_points"] = len(scaled_rows)
        result["plain"] = ({i: statistics(scaled_rows, i, e["name"], "plain") for i in IMPLS}
                           if scaled_rows else None)
        result["common"] = common_statistics(all_rows, e["name"])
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
