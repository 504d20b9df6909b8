// Shared helpers of the benchmarks: every function is timed on a fixed set of points, once per
// implementation, under the names "<function>/zarvo", "<function>/std" and "<function>/gsl".
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#ifdef ZARVO_BENCH_HAVE_GSL
#include <gsl/gsl_errno.h>
#endif

namespace zarvo::bench {

// Up to three arguments per point; integer parameters are stored as doubles and converted by the caller.
using point = std::array<double, 3>;

// Records that a zarvo export has a benchmark, so that main can check the export list is covered.
void note_covered(const std::string& function);

// Registers "<function>/<implementation>", evaluating f on every point per iteration.
template <class F>
void add(const std::string& function, const char* implementation, const std::vector<point>& points, F f) {
  if (std::string(implementation) == "zarvo") note_covered(function);
  benchmark::RegisterBenchmark((function + "/" + implementation).c_str(),
                               [points, f](benchmark::State& state) {
                                 for (auto _ : state)
                                   for (const point& p : points) benchmark::DoNotOptimize(f(p));
                                 state.SetItemsProcessed(state.iterations() * std::int64_t(points.size()));
                               });
}

// Each family file registers its benchmarks from a static initialiser:
//   namespace { const bool registered = [] { add(...); ...; return true; }(); }

}  // namespace zarvo::bench
