// Benchmark driver: the family files register their benchmarks at start-up; main checks that every
// export of the library has one and runs Google Benchmark. Compare the items-per-second of "<f>/zarvo"
// with "<f>/std" and "<f>/gsl".
#include <cstdio>
#include <set>
#include <string>

#include "bench.hpp"
#include "zarvo/math/tr1.h"

namespace zarvo::bench {
namespace {
std::set<std::string>& covered() {
  static std::set<std::string> names;
  return names;
}
}  // namespace
void note_covered(const std::string& function) { covered().insert(function); }
}  // namespace zarvo::bench

int main(int argc, char** argv) {
#ifdef ZARVO_BENCH_HAVE_GSL
  gsl_set_error_handler_off();
#endif
  int missing = 0;
#define ZARVO_EXPORT(name, signature, params)                                            \
  if (!zarvo::bench::covered().count(#name)) {                                          \
    std::fprintf(stderr, "zarvo_bench: no benchmark for zarvo_%s\n", #name);            \
    ++missing;                                                                           \
  }
#include "exports.def"
#undef ZARVO_EXPORT
  if (missing) return 2;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
