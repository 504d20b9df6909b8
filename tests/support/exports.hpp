// The library's exports as data, from the one export list src/tr1/exports.def: name, parameter names and
// kinds, and a caller that takes every argument as a double (a degree or order as the double of its
// value). Tests that cover every export iterate over this table, so an export added to the list is
// covered without touching them.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "zarvo/math/tr1.h"

namespace zarvo::test {

enum class param_kind { integer, real };  // unsigned int (degree, order) or double

inline constexpr std::size_t max_arity = 3;

using export_caller = double (*)(const double* args);

struct export_function {
  std::string_view name;    // without the zarvo_ prefix
  std::string_view params;  // "n, m, x"
  std::size_t arity;
  std::array<param_kind, max_arity> kinds;
  export_caller call;
};

namespace detail {

template <class T>
constexpr param_kind kind_of() {
  static_assert(std::is_same_v<T, unsigned> || std::is_same_v<T, double>, "unexpected parameter type");
  return std::is_same_v<T, unsigned> ? param_kind::integer : param_kind::real;
}

template <auto F>
struct caller;
template <class... A, double (*F)(A...)>
struct caller<F> {
  static constexpr std::size_t arity = sizeof...(A);
  static constexpr std::array<param_kind, max_arity> kinds{kind_of<A>()...};
  static double call(const double* a) {
    return [a]<std::size_t... I>(std::index_sequence<I...>) {
      return F(static_cast<A>(a[I])...);
    }(std::make_index_sequence<sizeof...(A)>{});
  }
};

}  // namespace detail

#define ZARVO_EXPORT(name, signature, params)                                                       \
  export_function{#name, params, detail::caller<&zarvo_##name>::arity, detail::caller<&zarvo_##name>::kinds, \
                  &detail::caller<&zarvo_##name>::call},
inline constexpr export_function exported_functions[] = {
#include "exports.def"
};
#undef ZARVO_EXPORT

constexpr const export_function* find_export(std::string_view name) {
  for (const export_function& f : exported_functions)
    if (f.name == name) return &f;
  return nullptr;
}

// The twenty-one functions the library is to export, whether or not the list has them yet: rules and
// property rows are keyed by these names, so a misspelt key is a compile-time error.
inline constexpr std::string_view library_function_names[] = {
    "assoc_laguerre", "assoc_legendre", "beta",      "comp_ellint_1", "comp_ellint_2", "comp_ellint_3",
    "cyl_bessel_i",   "cyl_bessel_j",   "cyl_bessel_k", "cyl_neumann", "ellint_1",     "ellint_2",
    "ellint_3",       "expint",         "hermite",   "laguerre",      "legendre",      "riemann_zeta",
    "sph_bessel",     "sph_legendre",   "sph_neumann"};

constexpr bool is_library_function(std::string_view name) {
  for (std::string_view n : library_function_names)
    if (n == name) return true;
  return false;
}

static_assert([] {
  for (const export_function& f : exported_functions)
    if (!is_library_function(f.name)) return false;
  return true;
}(), "exports.def lists a function outside the library's twenty-one");

// "hermite(3, -1.0000000000000001e+120)": integers as integers, doubles to 17 digits (which reads
// back to the same double), so that a printed call can be repeated with zarvo-tr1.
inline std::string describe_call(const export_function& f, const double* args) {
  std::string s = "zarvo_" + std::string(f.name) + "(";
  for (std::size_t i = 0; i < f.arity; ++i) {
    char buf[64];
    if (f.kinds[i] == param_kind::integer)
      std::snprintf(buf, sizeof buf, "%.0f", args[i]);
    else
      std::snprintf(buf, sizeof buf, "%.17g", args[i]);
    s += (i ? ", " : "") + std::string(buf);
  }
  return s + ")";
}

}  // namespace zarvo::test
