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
out). Standard library only (any python3).
"""

import argparse
import datetime
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
IMPLS = ("zarvo", "std", "gsl")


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
    w("The points lie inside every peer's domain; see each file of `bench/` for the set.")
    w("")
    w("| function | region | points | zarvo ns/call | libstdc++ ns/call | GSL ns/call | zarvo / faster peer |")
    w("|---|---|---:|---:|---:|---:|---:|")
    ratios = []
    for key in keys:
        row = table[key]
        peers = [row[i][0] for i in IMPLS[1:] if i in row]
        ours = row.get("zarvo", (None, None))[0]
        ratio = ours / min(peers) if ours is not None and peers else None
        if ratio is not None and key[1] == "all points":
            ratios.append((ratio, key[0]))
        points = next(row[i][1] for i in IMPLS if i in row)
        w(f"| {key[0]} | {key[1]} | {points} | " + " | ".join(fmt_ns(row[i][0]) if i in row else "-" for i in IMPLS)
          + f" | {'%.2f' % ratio if ratio is not None else '-'} |")
    w("")
    if ratios:
        faster = sum(1 for r, _ in ratios if r < 1)
        w(f"Over all points of each function, zarvo is faster than both peers for {faster} of {len(ratios)} functions.")
        slower = sorted((r, f) for r, f in ratios if r >= 1)
        if slower:
            w("Slower than the faster peer: " + ", ".join(f"{f} ({'%.2f' % r})" for r, f in slower) + ".")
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
