// degree_time: the wall-clock time of one call of each export that takes a degree, at a given degree.
// Built and run by tools/docs/performance.py.
//
//   degree_time DEGREE [EXPORT...]
//
// calls each export (all of them that take an unsigned parameter, by default) with its first unsigned
// parameter set to DEGREE, any further unsigned parameter (an order) to 1 and every double to 0.5, and
// prints "<export>\t<seconds>\t<value>" per call. The polynomials' recurrences are linear in the degree,
// so this shows what a degree near the top of the unsigned range costs.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <type_traits>
#include <utility>

#include "zarvo/math/tr1.h"

namespace {

template <class... P>
constexpr bool takes_degree = (std::is_same_v<P, unsigned> || ...);

// The index of the first unsigned parameter.
template <class... P>
constexpr std::size_t first_unsigned() {
  constexpr bool is_unsigned[] = {std::is_same_v<P, unsigned>...};
  for (std::size_t i = 0; i < sizeof...(P); ++i)
    if (is_unsigned[i]) return i;
  return sizeof...(P);
}

template <class T>
T argument(bool is_degree, unsigned degree) {
  if constexpr (std::is_same_v<T, unsigned>) return is_degree ? degree : 1u;
  else return T(0.5);
}

template <class... P>
void time_call(const char* name, double (*f)(P...), unsigned degree) {
  if constexpr (takes_degree<P...>) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      constexpr std::size_t d = first_unsigned<P...>();
      const auto start = std::chrono::steady_clock::now();
      const double value = f(argument<P>(I == d, degree)...);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::printf("%s\t%.6f\t%.17g\n", name, seconds, value);
      std::fflush(stdout);
    }(std::index_sequence_for<P...>{});
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: degree_time DEGREE [EXPORT...]\n");
    return 2;
  }
  const unsigned degree = unsigned(std::strtoul(argv[1], nullptr, 10));
  const auto wanted = [&](std::string_view name) {
    if (argc == 2) return true;
    for (int i = 2; i < argc; ++i)
      if (name == argv[i]) return true;
    return false;
  };
#define ZARVO_EXPORT(name, signature, params) \
  if (wanted(#name)) time_call(#name, &zarvo_##name, degree);
#include "exports.def"
#undef ZARVO_EXPORT
  return 0;
}
