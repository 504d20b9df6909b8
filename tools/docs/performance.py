#!/usr/bin/env python3
"""Writes docs/performance.md from the benchmark binary.

    python3 tools/docs/performance.py [--build-dir build] [--repetitions 5] [--min-time 0.5]

Builds and runs build/bench/zarvo_bench with --benchmark_format=json and repetitions, and tabulates the
median time per call of each benchmark, zarvo against libstdc++'s std:: special functions and GSL on
the same points. A benchmark is named "<function>/<implementation>", "<function>_<region>/<implementation>"
or "<function>/<region>/<implementation>", <function> being an export of src/tr1/exports.def (the longest
that fits); each iteration evaluates the benchmark's whole point set, and its items-per-second counts the
calls, so the time per call is the mean over those points. It then times one call of each export that
takes a degree at degrees 2^31 - 1 and 2^32 - 1 (tools/docs/degree_time.cpp; --no-degrees leaves that
out). The ratios of every region are drawn in docs/performance/ratios.png (matplotlib; when the running
interpreter has none, the script runs itself again under /usr/bin/python3).
"""

import argparse
import datetime
import json
import math
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pyplot  # noqa: E402

plt = pyplot.load("performance.py")

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
IMPLS = ("zarvo", "std", "gsl")

# Why zarvo is slower than the faster peer in a region: "method" where the algorithm itself costs more
# than the peer's, "implementation" where the method is the same kind and the cost is in how it is carried
# out. Written from profiles (perf) on the benchmark's points; a slower region without an entry is listed
# as not analysed.
CAUSES = {
    ("beta", "all points"): "implementation: the two pow calls of the method take about 21 ns of the 38 and the three Lanczos "
        "sums about 10 (their numerators and denominators now the two lanes of one register); each piece "
        "is a dependent chain and they barely overlap",
    ("comp_ellint_1", "nan"): "method: a NaN modulus reaches the duplication loop, whose first test recognises it "
        "and reports it as an exhausted budget (EDOM, as documented); the peers return at once",
    ("ellint_1", "nan"): "method: a NaN amplitude is reported as a domain error (EDOM, as documented) through "
        "the error policy; the peers return at once",
    ("ellint_3", "nan"): "method: a NaN characteristic is reported as a domain error (EDOM, as documented) "
        "through the error policy; the peers return at once",
    ("cyl_bessel_i", "all points"): "method: most of these points have x <= 2, where I comes from Temme's series "
        "for K, the recurrence and the I ratio through the Wronskian (see temme)",
    ("cyl_bessel_i", "temme"): "method: Temme's series for K_u, K_{u+1} (two gamma terms, sin, exp, log, sinh, "
        "cosh), the forward recurrence and the I ratio, joined by the Wronskian, where libstdc++ takes about "
        "20 ns a call",
    ("cyl_bessel_i", "steed"): "method: Steed's fraction for K and the I ratio's fraction (about x steps) are "
        "chains of dependent divisions; their steps now run side by side, and what remains is the latency "
        "of the I ratio's chain",
    ("cyl_bessel_i", "large_order"): "method: the forward recurrence of K runs about v steps, one division on "
        "its dependent chain each, so the time grows with the order while GSL's stays near 170 ns",
    ("cyl_bessel_i", "large_x"): "method: below the asymptotic series' threshold the I ratio's fraction runs "
        "about x steps (300 to 700 here), a dependent chain, while GSL takes under 100 ns",
    ("cyl_bessel_k", "all points"): "implementation: the same methods as GSL (Temme's series, Steed's fraction, "
        "the forward recurrence); in a profile on these points K_u, K_{u+1} (Temme's series, Steed's fraction) "
        "take about half the time and the recurrence, whose division sits on its dependent chain in the order "
        "the method fixes, about a third",
    ("cyl_bessel_k", "temme"): "implementation: Temme's series as in GSL, with the gamma terms from "
        "Gamma(1 +- u) - 1 and the recurrence's division on its dependent chain",
    ("cyl_bessel_k", "steed"): "implementation: Steed's fraction as in GSL, three divisions a step, and the "
        "recurrence's division on its dependent chain",
    ("cyl_bessel_k", "int"): "implementation: the recurrence from K0 and K1 with its division on the dependent "
        "chain",
    ("cyl_bessel_k", "large_order"): "method: the forward recurrence runs about v steps, one division on its "
        "dependent chain each",
    ("cyl_bessel_j", "int_small_x"): "method: for x <= n Steed's first fraction at n, the backward recurrence (about 3.2 ns a step) "
        "and the normalisation by J0 or J1, where libstdc++ takes about 20 ns a call",
    ("cyl_bessel_j", "real_small_x"): "method: every point takes the power series: pow (about 30 %), Gamma (about 28 %, the latency of "
        "its Lanczos sum) and the series itself, whose ratios are formed beside the two calls",
    ("cyl_bessel_j", "real_far"): "method: for x above 10^4 and 1.5 v, the large-argument forms at orders u and "
        "u + 1 and the forward recurrence of about v steps (up to 5000 here), which is stable there; the "
        "time grows with the order",
    ("cyl_neumann", "real_far"): "method: as for cyl_bessel_j real_far, the forward recurrence of about v steps from the "
        "large-argument forms at u and u + 1, each step at about 4.5 ns, the latency of its multiply, "
        "divide and subtract; Y costs more than J here because J alone takes the large-argument form at v "
        "itself beyond max(1e6, 1000 v), while Y recurs up to 33 v^2 (17.6 % of these points recur for Y, "
        "9.9 % for J)",
    ("cyl_bessel_j", "real_large_x"): "method: between the end of Hankel's expansion (x = 1000) and the "
        "large-argument limit (about 33 v^2), Steed's method, whose first fraction runs about x steps",
    ("sph_bessel", "far_n"): "method: j_n from J_{n+1/2}, for x far above n by the forward recurrence of n "
        "steps from the large-argument forms (see cyl_bessel_j real_far)",
    ("sph_neumann", "far_n"): "method: y_n from Y_{n+1/2}, by the forward recurrence of n steps from the large-argument forms "
        "at orders 1/2 and 3/2 (up to 5000 steps here, each at about 4.5 ns, the latency of its multiply, "
        "divide and subtract; the rounding carried from x = 1000), while GSL's yl takes about 250 ns",
    ("sph_bessel", "large_n"): "method: j_n from the general J engine at order n + 1/2 (Steed's fractions, "
        "about max(n, x) steps, or Hankel's expansion) rather than a method for the spherical functions "
        "themselves",
    ("sph_neumann", "large_n"): "method: y_n from Y_{n+1/2} by the general engine, whose forward recurrence runs "
        "n steps after Temme's series or Steed's fractions, where an upward recurrence of y_n alone would do",
    ("sph_neumann", "small_n"): "method: y_n through the general Y engine at order n + 1/2 rather than the "
        "closed forms in sin and cos",
    ("cyl_bessel_j", "real_below_x"): "method: for x > 8 and x > 1.01 v, the start values at u and u + 1 from Hankel's expansion (x < 1000) or the large-argument forms and the forward recurrence of about v steps (20 to 2000 here), chosen over Steed's method for accuracy: Steed's first fraction runs about x steps and lost up to 8.8e3 envelope ulps here, GSL up to 4e5; from x = 1000 on the recurrence carries its rounding along (hi + lo), about 5 % more time there, for at most 4.3 envelope ulps",
    ("cyl_neumann", "real_below_x"): "method: as for cyl_bessel_j real_below_x, the forward recurrence of about v steps from u and u + 1",
    ("laguerre", "all points"): "method: from degree 16 with |x| < 100 the compensated difference form, for accuracy at small x "
        "(both peers lose up to 2e6 ulps there): 7 of its 12 operations a step are on the dependent "
        "chain, so fewer consecutive calls overlap than with the peers' three-term step; below degree 16 "
        "zarvo is faster than both",
    ("assoc_laguerre", "all points"): "method: as for laguerre, the compensated difference form from degree 16 with |x| < 100",
    ("assoc_legendre", "all points"): "method: for 1/2 < |x| < 1 the recurrence on the differences of successive terms with compensated "
        "sums, for accuracy near +-1, at about 4.7 ns a step where the plain step costs 3.5 ns, as "
        "libstdc++'s does; beside it a fixed cost per call (the power for odd m, the correction of 1 - "
        "x^2)",
    ("cyl_neumann", "real_small_x"): "method: for x <= 2 Y comes from Temme's series at the fractional order and the forward recurrence; not profiled further",
}


def read_exports():
    pattern = re.compile(r"^ZARVO_EXPORT\((\w+),")
    with open(os.path.join(ROOT, "src", "tr1", "exports.def")) as f:
        return [m.group(1) for m in (pattern.match(line.strip()) for line in f) if m]


def split_name(name, exports):
    """(function, region, implementation) of a benchmark name, or None when it names no export."""
    parts = name.split("/")
    if len(parts) < 2:
        return None
    impl, head = parts[-1], parts[:-1]
    first = head[0]
    owners = [e for e in exports if first == e or first.startswith(e + "_")]
    if not owners:
        return None
    function = max(owners, key=len)
    regions = [first[len(function) + 1:]] if first != function else []
    regions += head[1:]
    return function, "/".join(r for r in regions if r) or "all points", impl


def run_benchmarks(build_dir, repetitions, min_time, bench_filter):
    if cache_value(build_dir, "ZARVO_BUILD_BENCHMARKS") not in ("ON", "TRUE", "1", "YES"):
        sys.exit(f"performance.py: {build_dir} is configured without the benchmarks; run cmake --preset test")
    subprocess.run(["cmake", "--build", build_dir, "--target", "zarvo_bench"], check=True, stdout=subprocess.DEVNULL)
    binary = os.path.join(build_dir, "bench", "zarvo_bench")
    cmd = [binary, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}",
           "--benchmark_report_aggregates_only=true", f"--benchmark_min_time={min_time}"]
    if bench_filter:
        cmd.append(f"--benchmark_filter={bench_filter}")
    result = subprocess.run(cmd, check=True, capture_output=True, text=True)
    return json.loads(result.stdout)


def cache_value(build_dir, name):
    """The value of a variable in the build directory's CMakeCache.txt, or None."""
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith(name + ":"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return None


def build_type(build_dir):
    value = cache_value(build_dir, "CMAKE_BUILD_TYPE")
    return "unknown" if value is None else value or "default"


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown CPU"


def time_degrees(build_dir, degrees):
    """Times one call of each export that takes a degree at each of the degrees: {export: {degree: (s, value)}}."""
    lib_dir = os.path.join(build_dir, "src", "tr1")
    binary = os.path.join(build_dir, "degree_time")
    subprocess.run(["g++", "-std=c++20", "-O2", "-ffp-contract=off", "-Wall", "-Wextra",
                    "-I", os.path.join(ROOT, "include"), "-I", os.path.join(ROOT, "src", "tr1"),
                    os.path.join(ROOT, "tools", "docs", "degree_time.cpp"), "-o", binary,
                    "-L", lib_dir, "-lzarvo_math_tr1-mt", "-Wl,-rpath," + lib_dir], check=True)
    times = {}
    for degree in degrees:
        out = subprocess.run([binary, str(degree)], check=True, capture_output=True, text=True).stdout
        for line in out.splitlines():
            name, seconds, value = line.split("\t")
            times.setdefault(name, {})[degree] = (float(seconds), value)
    return times


def plot_ratios(ratios, path):
    """A horizontal bar per region: zarvo's time over the faster peer's, on a log scale around 1."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    labels = [f"{f} / {g}" for f, g, _ in ratios]
    values = [r for _, _, r in ratios]
    fig, ax = plt.subplots(figsize=(8, 0.22 * len(values) + 1.2))
    y = list(range(len(values)))[::-1]
    colors = ["#c0392b" if v > 1 else "#2e86c1" for v in values]
    ax.barh(y, [math.log10(v) for v in values], color=colors, height=0.7)
    ax.set_yticks(y)
    ax.set_yticklabels(labels, fontsize=7)
    lo = min(-1.0, math.floor(min(math.log10(v) for v in values)))
    hi = max(1.0, math.ceil(max(math.log10(v) for v in values)))
    marks = [m * 10.0 ** e for e in range(int(lo), int(hi) + 1) for m in (1, 2, 5)]
    marks = [m for m in marks if lo <= math.log10(m) <= hi]
    ax.set_xticks([math.log10(m) for m in marks])
    ax.set_xticklabels(["%g" % m for m in marks], fontsize=7)
    for yy, v in zip(y, values):
        lv = math.log10(v)
        ax.text(lv + (0.03 if v > 1 else -0.03), yy, "%.2f" % v, va="center", ha="left" if v > 1 else "right",
                fontsize=6)
    ax.set_xlim(lo, hi)
    ax.axvline(0, color="black", linewidth=0.8)
    ax.set_ylim(-0.7, len(values) - 0.3)
    ax.set_xlabel("zarvo time / faster peer's time (log scale; left of 1: zarvo faster)", fontsize=8)
    ax.grid(axis="x", linewidth=0.3)
    fig.tight_layout()
    fig.savefig(path, dpi=110)
    plt.close(fig)


def fmt_ns(v):
    if v is None:
        return "-"
    if v < 10:
        return "%.2f" % v
    if v < 1000:
        return "%.1f" % v
    return "%.0f" % v


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build"))
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--min-time", default="0.5", help="seconds per repetition (--benchmark_min_time)")
    parser.add_argument("--filter", default="", help="--benchmark_filter, for a partial run")
    parser.add_argument("--output", help="default docs/performance.md, or build-dir/performance.md with --filter")
    parser.add_argument("--no-degrees", action="store_true",
                        help="leave out the timing of one call at degrees 2^31 - 1 and 2^32 - 1 (about 2 minutes)")
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build_dir)
    if not args.output:
        args.output = (os.path.join(build_dir, "performance.md") if args.filter
                       else os.path.join(ROOT, "docs", "performance.md"))

    exports = read_exports()
    data = run_benchmarks(build_dir, args.repetitions, args.min_time, args.filter)
    degrees = (2147483647, 4294967295)
    degree_times = {} if args.no_degrees or args.filter else time_degrees(build_dir, degrees)

    table = {}  # (function, region) -> impl -> (ns per call, points, cv)
    cvs = {}
    unknown = []
    # The median aggregate of each benchmark; with a single repetition there are none, and the one run
    # stands for itself.
    have_aggregates = any(b.get("run_type") == "aggregate" for b in data["benchmarks"])
    for b in data["benchmarks"]:
        parsed = split_name(b.get("run_name", b["name"]), exports)
        if parsed is None:
            unknown.append(b.get("run_name", b["name"]))
            continue
        function, region, impl = parsed
        if have_aggregates:
            if b.get("run_type") != "aggregate":
                continue
            if b["aggregate_name"] == "cv":
                cvs[(function, region, impl)] = b["real_time"]
                continue
            if b["aggregate_name"] != "median":
                continue
        items = b.get("items_per_second")
        if not items:
            unknown.append(b["run_name"])
            continue
        ns = 1e9 / items
        points = round(items * b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]])
        table.setdefault((function, region), {})[impl] = (ns, points)

    order = {e: i for i, e in enumerate(exports)}
    keys = sorted(table, key=lambda k: (order[k[0]], k[1] != "all points", k[1]))
    ctx = data.get("context", {})
    def git(*a):
        return subprocess.run(["git", "-C", ROOT, *a], capture_output=True, text=True).stdout.strip()
    commit = git("log", "-1", "--format=%h", "--", "src", "include") or "unknown"
    if git("status", "--porcelain", "--", "src", "include"):
        commit += " with local changes"
    out = []
    w = out.append
    w("# Performance")
    w("")
    w("Generated by")
    w("")
    w("```sh")
    w("cmake --preset test && cmake --build build -j6")
    w(f"python3 tools/docs/performance.py --repetitions {args.repetitions} --min-time {args.min_time}"
      + (" --no-degrees" if args.no_degrees else ""))
    w("```")
    w("")
    w(f"which runs `build/bench/zarvo_bench --benchmark_format=json --benchmark_repetitions={args.repetitions}"
      f" --benchmark_min_time={args.min_time}` (Google Benchmark; the benchmarks are in `bench/`). Library sources")
    w(f"(`src/`, `include/`) of commit `{commit}`, {build_type(build_dir)} build, on {datetime.date.today().isoformat()}: {cpu_model()},"
      f" {ctx.get('num_cpus', '?')} CPUs at {ctx.get('mhz_per_cpu', '?')} MHz"
      + (", CPU frequency scaling on" if ctx.get("cpu_scaling_enabled") else "") + ".")
    w("")
    w("Each benchmark evaluates a fixed set of points per iteration, the same points for zarvo, libstdc++'s")
    w("`std::` special functions and GSL; the time is the median over the repetitions of the mean time per")
    w("call over the set, in nanoseconds. The ratio is zarvo's time over the faster peer's: below 1, zarvo")
    w("is faster. A region other than \"all points\" is a benchmark of its own (\"nan\": a NaN argument).")
    w("A region's set is a few hand-picked points and a few hundred drawn from a fixed seed across the")
    w("region's box of arguments (`sample` in `bench/bench.hpp`), so that a timing is a mean over the region")
    w("rather than over a handful of points. The points lie inside every peer's domain; see each file of")
    w("`bench/` for the boxes.")
    w("")
    w("| function | region | points | zarvo ns/call | libstdc++ ns/call | GSL ns/call | zarvo / faster peer |")
    w("|---|---|---:|---:|---:|---:|---:|")
    ratios = []  # (function, region, ratio) of every region with a peer
    for key in keys:
        row = table[key]
        peers = [row[i][0] for i in IMPLS[1:] if i in row]
        ours = row.get("zarvo", (None, None))[0]
        ratio = ours / min(peers) if ours is not None and peers else None
        if ratio is not None:
            ratios.append((key[0], key[1], ratio))
        points = next(row[i][1] for i in IMPLS if i in row)
        shown = "%.2f" % ratio if ratio is not None else "-"
        if ratio is not None and ratio > 1:
            shown = f"**{shown}**"
        w(f"| {key[0]} | {key[1]} | {points} | " + " | ".join(fmt_ns(row[i][0]) if i in row else "-" for i in IMPLS)
          + f" | {shown} |")
    w("")
    if ratios:
        regular = [r for f, g, r in ratios if g != "nan"]
        faster = sum(1 for r in regular if r < 1)
        gmean = math.exp(sum(math.log(r) for r in regular) / len(regular))
        w(f"Over the {len(regular)} regions with a peer (the NaN timings left aside), zarvo is faster than the "
          f"faster peer in {faster} and slower in {len(regular) - faster}; the geometric mean of the ratios is "
          f"{gmean:.2f}. A function's regions are sets of their own, not shares of one mixture, so no single "
          "figure per function stands for all its arguments: choose by the region of your arguments.")
        w("")
        per_function = {}
        for f, g, r in ratios:
            if g != "nan":
                per_function.setdefault(f, []).append(r)
        means = {f: math.exp(sum(map(math.log, rs)) / len(rs)) for f, rs in per_function.items()}
        overall = math.exp(sum(map(math.log, means.values())) / len(means))
        w(f"Weighting each function once instead (the geometric mean of its regions' ratios, then the geometric "
          f"mean over the {len(means)} functions), the figure is {overall:.3f}; per function: "
          + ", ".join(f"{f} {m:.2f}" for f, m in sorted(means.items())) + ".")
        w("")
        plot_ratios(ratios, os.path.join(os.path.dirname(args.output), "performance", "ratios.png"))
        w("![zarvo's time over the faster peer's, per region (log scale)](performance/ratios.png)")
        w("")
        slower = sorted(((r, f, g) for f, g, r in ratios if r > 1), reverse=True)
        if slower:
            w("## Where zarvo is slower")
            w("")
            w("Every region where zarvo takes longer than the faster peer, slowest first, with the cause: the")
            w("method (the algorithm costs more than the peer's) or the implementation (the same kind of method,")
            w("carried out at a higher cost).")
            w("")
            w("| function | region | zarvo / faster peer | cause |")
            w("|---|---|---:|---|")
            for r, f, g in slower:
                w(f"| {f} | {g} | {r:.2f} | {CAUSES.get((f, g), 'not analysed')} |")
            w("")
    noisy = sorted(f"{k[0]}/{k[1]}/{k[2]} ({100 * v:.0f} %)" for k, v in cvs.items() if v > 0.05)
    if noisy:
        w("Spread between repetitions above 5 % (coefficient of variation): " + ", ".join(noisy) + ".")
        w("")
    if degree_times:
        w("## Cost of the degree")
        w("")
        w("The polynomials and the Legendre functions run a recurrence over the degree, so a call costs time")
        w("linear in it. One call of each export that takes a degree, at the two largest degrees of interest")
        w("(any order 1, every real argument 0.5), timed by `tools/docs/degree_time.cpp` after the benchmarks:")
        w("")
        w("| function | degree 2^31 - 1 | degree 2^32 - 1 | value at 2^32 - 1 | ns per unit of degree |")
        w("|---|---:|---:|---:|---:|")
        for name in sorted(degree_times, key=lambda n: order.get(n, 0)):
            t = degree_times[name]
            lo, hi = t.get(degrees[0]), t.get(degrees[1])
            per = max(lo[0] / degrees[0], hi[0] / degrees[1]) * 1e9 if lo and hi else None
            w(f"| {name} | {'%.2f s' % lo[0] if lo else '-'} | {'%.2f s' % hi[0] if hi else '-'} | "
              f"{hi[1] if hi else '-'} | {'%.1f' % per if per is not None else '-'} |")
        w("")
        w("The Legendre functions hand a degree above 2^31 - 1 over to `int`, so 2^32 - 1 arrives as -1, the")
        w("value is that of degree 0 (P_-1 = P_0) and the call returns at once; the others run the whole")
        w("recurrence.")
        w("")
    if unknown:
        w("Benchmarks not tabulated (no export of that name, or no item count): "
          + ", ".join(sorted(set(unknown))) + ".")
        w("")
    os.makedirs(os.path.dirname(args.output), exist_ok=True)
    with open(args.output, "w") as f:
        f.write("\n".join(out))
    print("wrote", os.path.relpath(args.output, ROOT))


if __name__ == "__main__":
    main()
