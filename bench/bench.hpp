// Shared helpers of the benchmarks: every function is timed on a fixed set of points, once per
// implementation, under the names "<function>/zarvo", "<function>/std" and "<function>/gsl".
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#ifdef ZARVO_BENCH_HAVE_GSL
#include <gsl/gsl_errno.h>
#endif

namespace zarvo::bench {

// Up to three arguments per point; integer parameters are stored as doubles and converted by the caller.
using point = std::array<double, 3>;

// One coordinate of a sampled point set: uniform on [lo, hi], log-uniform on [lo, hi] (lo and hi of one
// sign, neither zero) or an integer drawn uniformly from lo..hi.
struct axis {
  enum kind { uniform, log_uniform, integer };
  double lo = 0;
  double hi = 0;
  kind k = uniform;
};
inline axis lin(double lo, double hi) { return {lo, hi, axis::uniform}; }
inline axis logu(double lo, double hi) { return {lo, hi, axis::log_uniform}; }
inline axis ints(double lo, double hi) { return {lo, hi, axis::integer}; }

// n points drawn from the box of the axes (unused ones stay 0), from a fixed seed: the same points on
// every run and machine (splitmix64, 53-bit fractions), so a region's timing is a mean over a few hundred
// points spread across it rather than over a handful.
inline std::vector<point> sample(std::size_t n, std::uint64_t seed, std::initializer_list<axis> axes) {
  std::uint64_t state = seed * 0x9e3779b97f4a7c15ull + 0x632be59bd9b4e019ull;
  const auto next = [&state] {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return double((z ^ (z >> 31)) >> 11) * 0x1p-53;
  };
  std::vector<point> points(n, point{0, 0, 0});
  for (point& p : points) {
    std::size_t i = 0;
    for (const axis& a : axes) {
      const double t = next();
      switch (a.k) {
        case axis::uniform: p[i] = a.lo + (a.hi - a.lo) * t; break;
        case axis::log_uniform: p[i] = a.lo * std::exp(std::log(a.hi / a.lo) * t); break;
        case axis::integer: p[i] = std::floor(a.lo + (a.hi - a.lo + 1) * t); break;
      }
      ++i;
    }
  }
  return points;
}

// The points of several sets, one after the other.
inline std::vector<point> join(std::initializer_list<std::vector<point>> sets) {
  std::vector<point> all;
  for (const auto& s : sets) all.insert(all.end(), s.begin(), s.end());
  return all;
}

// Points per sampled region.
inline constexpr std::size_t region_points = 256;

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
