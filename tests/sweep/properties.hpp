// What a caller may rely on from each function, as data for the property sweep: the NaN rule, the
// documented exceptions, which functions cost time linear in a degree, the borders and zeros of each
// function's regions, and the symmetries and identities that need no oracle. Rows are keyed by the
// function's name; rows of a function that the export list does not have yet stay inactive and switch
// on when it is added. A function without a rules row gets the defaults: NaN propagates with errno
// untouched, no exception, bounded cost, no borders.
#pragma once

#include <array>
#include <cmath>
#include <cfloat>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "exports.hpp"

namespace zarvo::test::sweep {

using args_t = std::array<double, max_arity>;

inline constexpr double two31 = 2147483648.0;
inline constexpr double two32 = 4294967296.0;
inline constexpr double pi = 3.141592653589793;  // the double nearest pi

// ---- Per-function rules -------------------------------------------------------------------------------

enum class nan_result {
  nan,            // NaN, errno untouched
  one,            // exactly 1, errno untouched (degree-0 polynomials)
  nan_with_edom,  // NaN with EDOM (elliptic integrals)
};

struct function_rules {
  std::string_view name;
  // The result for a NaN argument; null: nan_result::nan.
  nan_result (*nan_rule)(const args_t&) = nullptr;
  // Where the function documents that it throws zarvo::math::rounding_error; null: never.
  bool (*may_throw)(const args_t&) = nullptr;
  // The number of recurrence steps for functions whose cost is linear in a degree; null: bounded cost.
  double (*steps)(const args_t&) = nullptr;
  // Region borders, zeros and other telling values of each parameter of type double.
  std::vector<std::vector<double>> borders{};
};

// Degrees and orders that the Legendre routines take as int: 2^31 and above are negative there and
// l -> -l - 1 makes them the degree 2^32 - 1 - l.
inline double int_degree(double l) { return l < two31 ? l : two32 - 1 - l; }

inline bool is_integer(double v) { return std::isfinite(v) && std::floor(v) == v; }
inline bool is_odd_integer(double v) { return is_integer(v) && std::fmod(v, 2.0) != 0; }

inline nan_result elliptic_nan(const args_t&) { return nan_result::nan_with_edom; }

inline const std::vector<function_rules>& all_rules() {
  static const std::vector<double> unit_k = {-1, 1, -0.5, 0.5, 0.9999999999999999, -0.9999999999999999,
                                             1.0000000000000002, 1e-300};
  static const std::vector<double> amplitude = {pi / 2, -pi / 2, 1.5707963267948968, pi, -pi, 4503599627370496.0,
                                                4503599627370497.0, 1e300, -1e300, DBL_MAX};
  static const std::vector<double> characteristic = {1, -1, 0.5, 0.9999999999999999, 1.0000000000000002, 2, -1e300, 1e300};
  static const std::vector<double> unit_x = {-1, 1, 0, 0.5, -0.5, 0.9999999999999999, -0.9999999999999999, 1e-300};
  static const std::vector<double> bessel_order = {0, 0.5, -0.5, 1, -1, 2, 1.5, 12.5, 50, 200, 201, -201, 1e4, -1e4, 1e15,
                                                   2147483647, two31, two32, two32 + 0.5, -two32 - 0.5};
  static const std::vector<double> bessel_x = {0, 1e-300, 2, -2, 5, 8, 15, 25, 33, 300, 1000, 1001, 1e6, 1e17, -1};
  static const std::vector<function_rules> rules = {
      {.name = "assoc_laguerre",
       .nan_rule = [](const args_t& a) { return a[0] == 0 ? nan_result::one : nan_result::nan; },
       .steps = [](const args_t& a) { return a[0]; },
       .borders = {{}, {}, {0, 1, -1, 1e-300, 1e300, -1e300}}},
      {.name = "assoc_legendre",
       .nan_rule = [](const args_t& a) { return int_degree(a[0]) == 0 && a[1] == 0 ? nan_result::one : nan_result::nan; },
       .steps = [](const args_t& a) { return int_degree(a[0]) + std::fabs(int_degree(a[1])); },
       .borders = {{}, {}, unit_x}},
      {.name = "beta",
       .borders = {{0, 1, 2, 0.5, 1e-300, 4.9406564584124654e-324, 170, 171.5, 1e15, -1, -0.5},
                   {0, 1, 2, 0.5, 1e-300, 4.9406564584124654e-324, 170, 171.5, 1e15, -1, -0.5}}},
      {.name = "comp_ellint_1", .nan_rule = elliptic_nan, .borders = {unit_k}},
      {.name = "comp_ellint_2", .nan_rule = elliptic_nan, .borders = {unit_k}},
      {.name = "comp_ellint_3", .nan_rule = elliptic_nan, .borders = {unit_k, characteristic}},
      {.name = "cyl_bessel_i",
       // Orders beyond the 32-bit range (and NaN, infinite orders) on the paths that need their integer part.
       .may_throw = [](const args_t& a) { return !std::isfinite(a[0]) || std::fabs(a[0]) >= two31; },
       .borders = {bessel_order, bessel_x}},
      {.name = "cyl_bessel_j", .borders = {bessel_order, bessel_x}},
      {.name = "cyl_bessel_k",
       .may_throw = [](const args_t& a) { return !std::isfinite(a[0]) || std::fabs(a[0]) >= two31; },
       .borders = {bessel_order, bessel_x}},
      {.name = "cyl_neumann", .borders = {bessel_order, bessel_x}},
      {.name = "ellint_1", .nan_rule = elliptic_nan, .borders = {unit_k, amplitude}},
      {.name = "ellint_2", .nan_rule = elliptic_nan, .borders = {unit_k, amplitude}},
      {.name = "ellint_3", .nan_rule = elliptic_nan, .borders = {unit_k, characteristic, amplitude}},
      {.name = "expint",
       .borders = {{0, 0.37250741078136663, 1, -1, 6, 10, 20, 40, 41, 50, 708, 709, 709.782712893384, 716, 717,
                    -708, -720, -745, 1e-300, -1e-300}}},
      {.name = "hermite",
       .nan_rule = [](const args_t& a) { return a[0] == 0 ? nan_result::one : nan_result::nan; },
       .steps = [](const args_t& a) { return a[0]; },
       .borders = {{}, {0, 1, -1, 1e-300, 1e154, -1e154, 1e300}}},
      {.name = "laguerre",
       .nan_rule = [](const args_t& a) { return a[0] == 0 ? nan_result::one : nan_result::nan; },
       .steps = [](const args_t& a) { return a[0]; },
       .borders = {{}, {0, 1, -1, 1e-300, 1e300, -1e300}}},
      {.name = "legendre",
       .nan_rule = [](const args_t& a) { return int_degree(a[0]) == 0 ? nan_result::one : nan_result::nan; },
       .steps = [](const args_t& a) { return int_degree(a[0]); },
       .borders = {{}, unit_x}},
      {.name = "riemann_zeta",
       // The reflection needs the integer part of -x/2 as an int: x <= -2^32 that is not an even integer.
       .may_throw = [](const args_t& a) { return a[0] <= -two32 && std::fmod(a[0], 2.0) != 0; },
       .borders = {{1, 0, -1, 2, 4, 7, 15, 36, 56, 0.5, -1.1102230246251565e-16, -141, -142, -143, -289, -290, -2, -20,
                    -two32, -two32 - 1, -two32 - 2, -5000000001.0, 1e300, -1e300}}},
      {.name = "sph_bessel", .borders = {{}, bessel_x}},
      {.name = "sph_legendre",
       .steps = [](const args_t& a) { return int_degree(a[0]) + std::fabs(int_degree(a[1])); },
       .borders = {{}, {}, {0, pi, pi / 2, -pi, 2 * pi, 1e-300, 1e300}}},
      {.name = "sph_neumann", .borders = {{}, bessel_x}},
  };
  return rules;
}

// ---- Symmetries: f(image args) = sign * f(args) ---------------------------------------------------------

struct image {
  args_t args;
  double sign;  // +-1 for a symmetry; another factor for a scaling relation (errno then not compared)
};

struct symmetry_row {
  std::string_view function;
  std::string_view relation;
  std::optional<image> (*mirror)(const args_t&);  // none where the relation does not apply
  double tolerance_ulps;                          // allowed difference in ulps of the larger value
};

inline double parity(double n) { return std::fmod(n, 2.0) == 0 ? 1.0 : -1.0; }

inline std::optional<image> amplitude_doubled(const args_t& a, std::size_t phi) {
  const double p = std::fabs(a[phi]);
  if (!(p >= 9007199254740992.0 && p <= DBL_MAX / 2)) return std::nullopt;
  args_t b = a;
  b[phi] = 2 * a[phi];
  return image{b, 2.0};
}

inline const std::vector<symmetry_row>& symmetry_rows() {
  // Sign changes are exact and the recurrences and reductions treat both sides alike, so the sides are
  // expected to agree exactly; one ulp is allowed for methods that fold the sign in at another step.
  static const std::vector<symmetry_row> rows = {
      {"legendre", "P_l(-x) = (-1)^l P_l(x)",
       [](const args_t& a) { return std::optional<image>({{a[0], -a[1]}, parity(int_degree(a[0]))}); }, 1},
      {"assoc_legendre", "P_l^m(-x) = (-1)^(l+m) P_l^m(x) for l, m < 2^31",
       [](const args_t& a) {
         if (a[0] >= two31 || a[1] >= two31) return std::optional<image>();
         return std::optional<image>({{a[0], a[1], -a[2]}, parity(a[0] + a[1])});
       }, 1},
      {"hermite", "H_n(-x) = (-1)^n H_n(x)",
       [](const args_t& a) { return std::optional<image>({{a[0], -a[1]}, parity(a[0])}); }, 1},
      {"sph_legendre", "Y_l^m(-theta) = (-1)^m Y_l^m(theta)",
       [](const args_t& a) { return std::optional<image>({{a[0], a[1], -a[2]}, parity(a[1])}); }, 1},
      {"beta", "B(x, y) = B(y, x)",
       [](const args_t& a) { return std::optional<image>({{a[1], a[0]}, 1.0}); }, 1},
      {"comp_ellint_1", "K(-k) = K(k)", [](const args_t& a) { return std::optional<image>({{-a[0]}, 1.0}); }, 0},
      {"comp_ellint_2", "E(-k) = E(k)", [](const args_t& a) { return std::optional<image>({{-a[0]}, 1.0}); }, 0},
      {"comp_ellint_3", "Pi(-k, nu) = Pi(k, nu)",
       [](const args_t& a) { return std::optional<image>({{-a[0], a[1]}, 1.0}); }, 0},
      {"ellint_1", "F(k, -phi) = -F(k, phi)",
       [](const args_t& a) { return std::optional<image>({{a[0], -a[1]}, -1.0}); }, 0},
      {"ellint_1", "F(-k, phi) = F(k, phi)",
       [](const args_t& a) { return std::optional<image>({{-a[0], a[1]}, 1.0}); }, 0},
      {"ellint_2", "E(k, -phi) = -E(k, phi)",
       [](const args_t& a) { return std::optional<image>({{a[0], -a[1]}, -1.0}); }, 0},
      {"ellint_2", "E(-k, phi) = E(k, phi)",
       [](const args_t& a) { return std::optional<image>({{-a[0], a[1]}, 1.0}); }, 0},
      {"ellint_3", "Pi(k, nu, -phi) = -Pi(k, nu, phi)",
       [](const args_t& a) { return std::optional<image>({{a[0], a[1], -a[2]}, -1.0}); }, 0},
      {"ellint_3", "Pi(-k, nu, phi) = Pi(k, nu, phi)",
       [](const args_t& a) { return std::optional<image>({{-a[0], a[1], a[2]}, 1.0}); }, 0},
      // F(phi) = 2 m K + F(phi - m pi) with m the nearest integer to phi/pi, and |F(phi - m pi)| <= K: so
      // beyond 2^53 doubling the amplitude doubles the integral to within 2.4/|phi| relative, about one ulp
      // (likewise for E and Pi). The factor 2 is no symmetry, so errno is not compared.
      {"ellint_1", "F(k, 2 phi) = 2 F(k, phi) for 2^53 <= |phi| <= DBL_MAX/2",
       [](const args_t& a) { return amplitude_doubled(a, 1); }, 4},
      {"ellint_2", "E(k, 2 phi) = 2 E(k, phi) for 2^53 <= |phi| <= DBL_MAX/2",
       [](const args_t& a) { return amplitude_doubled(a, 1); }, 4},
      {"ellint_3", "Pi(k, nu, 2 phi) = 2 Pi(k, nu, phi) for 2^53 <= |phi| <= DBL_MAX/2",
       [](const args_t& a) { return amplitude_doubled(a, 2); }, 4},
      {"cyl_bessel_j", "J_n(-x) = (-1)^n J_n(x) for integral n",
       [](const args_t& a) {
         if (!is_integer(a[0]) || std::fabs(a[0]) >= two31) return std::optional<image>();
         return std::optional<image>({{a[0], -a[1]}, parity(a[0])});
       }, 1},
      {"cyl_bessel_i", "I_n(-x) = (-1)^n I_n(x) for integral n",
       [](const args_t& a) {
         if (!is_integer(a[0]) || std::fabs(a[0]) >= two31) return std::optional<image>();
         return std::optional<image>({{a[0], -a[1]}, parity(a[0])});
       }, 1},
      {"cyl_bessel_i", "I_{-n}(x) = I_n(x) for integral n",
       [](const args_t& a) {
         if (!is_integer(a[0]) || std::fabs(a[0]) >= two31) return std::optional<image>();
         return std::optional<image>({{-a[0], a[1]}, 1.0});
       }, 1},
      {"cyl_bessel_k", "K_{-v}(x) = K_v(x)",
       [](const args_t& a) {
         if (!std::isfinite(a[0]) || std::fabs(a[0]) >= two31) return std::optional<image>();
         return std::optional<image>({{-a[0], a[1]}, 1.0});
       }, 1},
  };
  return rows;
}

// ---- Identities between exports -------------------------------------------------------------------------

// lhs = rhs within tolerance * scale, where scale is the largest magnitude among the terms summed.
struct identity_terms {
  double lhs, rhs, scale;
  double tolerance = 0;  // where not 0, replaces the row's tolerance for this call
};

struct identity_row {
  std::string_view relation;
  std::array<std::string_view, 2> functions;  // drawn with the arguments of the first
  // The terms, or none where the identity does not apply or a value it needs is not a normal double.
  std::optional<identity_terms> (*terms)(const args_t&, const export_caller* f);
  double tolerance;
};

inline bool all_normal(std::initializer_list<double> v) {
  for (double x : v)
    if (!std::isnormal(x)) return false;
  return true;
}

// The orders of the Wronskians: finite, where v + 1 is a different double and the orders stay on the
// paths that need no integer part beyond the 32-bit range.
inline bool wronskian_applies(const args_t& a) {
  return std::isfinite(a[0]) && std::fabs(a[0]) < 1e9 && a[1] > 0 && std::isfinite(a[1]);
}

inline const std::vector<identity_row>& identity_rows() {
  // The two products of a Wronskian are formed from four values each with a few ulps of error; near a
  // zero of J or Y the products nearly cancel for J/Y, so the tolerance is relative to the larger
  // product. 2^-30 is far above the rounding of accurate values (libstdc++ stays within 7e-14 of it on the
  // grid of the self-check) and far below the error of any wrong value.
  static const std::vector<identity_row> rows = {
      {"J_{v+1}(x) Y_v(x) - J_v(x) Y_{v+1}(x) = 2/(pi x)", {"cyl_bessel_j", "cyl_neumann"},
       [](const args_t& a, const export_caller* f) -> std::optional<identity_terms> {
         if (!wronskian_applies(a)) return std::nullopt;
         const double v = a[0], x = a[1];
         const args_t a0{v, x}, a1{v + 1, x};
         const double j0 = f[0](a0.data()), j1 = f[0](a1.data()), y0 = f[1](a0.data()), y1 = f[1](a1.data());
         const double p = j1 * y0, q = j0 * y1, r = 2 / (pi * x);
         if (!all_normal({j0, j1, y0, y1, p, q, r})) return std::nullopt;
         // Beyond |v| = 1e7 the uniform expansions round a phase of size |v|: the values are good to
         // about |v| eps relative, the functions' own condition number there; allow 16 |v| eps.
         const double own = 16 * std::fabs(v) * std::numeric_limits<double>::epsilon();
         return identity_terms{p - q, r, std::fmax(std::fmax(std::fabs(p), std::fabs(q)), r),
                               own > 0x1p-30 ? own : 0};
       },
       0x1p-30},
      {"I_v(x) K_{v+1}(x) + I_{v+1}(x) K_v(x) = 1/x", {"cyl_bessel_i", "cyl_bessel_k"},
       [](const args_t& a, const export_caller* f) -> std::optional<identity_terms> {
         if (!wronskian_applies(a)) return std::nullopt;
         const double v = a[0], x = a[1];
         const args_t a0{v, x}, a1{v + 1, x};
         const double i0 = f[0](a0.data()), i1 = f[0](a1.data()), k0 = f[1](a0.data()), k1 = f[1](a1.data());
         const double p = i0 * k1, q = i1 * k0, r = 1 / x;
         if (!all_normal({i0, i1, k0, k1, p, q, r})) return std::nullopt;
         return identity_terms{p + q, r, std::fmax(std::fmax(std::fabs(p), std::fabs(q)), r)};
       },
       0x1p-30},
  };
  return rows;
}

// ---- Known violations -----------------------------------------------------------------------------------

// Classes of failures that are known and being mended in the library. A failure that matches an entry
// is reported as known instead of failing the sweep; an entry that matches nothing is reported so that
// it can be removed. Remove each entry once its mend has landed.
struct known_violation {
  std::string_view function;
  std::string_view check;        // as the sweep names it
  bool (*where)(const args_t&);  // the arguments it covers
  std::string_view note;
};

const std::vector<known_violation>& known_violations();  // sweep_test.cpp

}  // namespace zarvo::test::sweep
