// Spherical Bessel and Neumann functions j_n(x) and y_n(x) of integer order n >= 0.
//
// sph_bessel(n, x):
//   n = 0                  sin_over_x(x)
//   0 < x < 1              the ascending series j_n = sqrt(pi/4) sum_k (-x^2/4)^k (x/2)^n
//                          / (k! Gamma(n + k + 3/2)), its first term kept apart from its exponent where
//                          the plain quotient would overflow or underflow
//   x >= 1                 sqrt(pi/(2x)) J_{n+1/2}(x) (cyl_j_real), the factor formed so that it stays
//                          normal up to the largest double
// sph_neumann(n, x):
//   x < 2^-1021            -inf (ERANGE), except n = 0, which is -cos(x)/x while that is finite
//   otherwise              sqrt(pi/(2x)) Y_{n+1/2}(x) (cyl_y_real), -inf (ERANGE) where the product
//                          would pass the largest double
// sin_over_x(x) = sin(x)/x: |x| >= 2^-13 directly; below, 1 - x^2/6 + x^4/120 truncated to what
// binary64 can hold (1 below 2^-52, 1 - x^2/6 below 2^-26). The three bounds are fixed once, on the
// first call (a thread-safe static), and only read afterwards.
//
// Special cases: NaN gives NaN with errno untouched (sin_over_x included); x < 0 is EDOM, NaN;
// x = +inf gives 0 (the limit); j_n(0) = 0 for n >= 1 and 1 for n = 0; y_n(0) = -inf (ERANGE). A j_n
// that underflows to 0 sets ERANGE; a series that uses up its budget sets EDOM.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "bessel/bessel_common.hpp"
#include "bessel/cyl_bessel_jy.hpp"
#include "bessel/power_series.hpp"
#include "bessel/scaled_value.hpp"
#include "core/constants.hpp"
#include "core/evaluation.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

namespace detail {

template <class T>
struct sin_over_x_bounds {
  T b0;  // eps
  T b2;  // sqrt(eps)
  T b4;  // eps^(1/4)
};

// sqrt(pi / (2x)) for x >= 2^-1021, as sqrt(pi / (x / 2)) / 2. Where pi / (2x) is a normal number the two
// forms agree bit for bit (x / 2 is exact, and scaling by 4 commutes with the rounding of the quotient and
// of the root); above about 7.07e307, where pi / (2x) is subnormal, and above DBL_MAX / 2, where 2x
// overflows and the factor came out 0, the quotient pi / (x / 2) is still normal.
template <class T>
inline T sph_factor(T x) {
  constexpr T pi = T(constants::pi);
  return std::sqrt(pi / (x * T(0.5))) * T(0.5);
}

}  // namespace detail

template <class T>
T sin_over_x(T x) {
  static const detail::sin_over_x_bounds<T> bounds = [] {
    const T b0 = std::numeric_limits<T>::epsilon();
    const T b2 = std::sqrt(b0);
    return detail::sin_over_x_bounds<T>{b0, b2, std::sqrt(b2)};
  }();
  if (std::isnan(x)) return x;
  if (std::isinf(x)) return T(0);
  const T ax = std::fabs(x);
  if (ax >= bounds.b4) return std::sin(x) / x;
  T r = 1;
  if (ax >= bounds.b0) {
    const T x2 = x * x;
    r -= x2 / 6;
    if (ax >= bounds.b2) r += x2 * x2 / 120;
  }
  return r;
}

template <class Policy, class T>
T sph_j_power_series(unsigned n, T x) {
  const detail::scaled_value<T> r = detail::ascending_series<Policy, true>(T(n), x, detail::sph_bessel_literal);
  const T sum = r.mantissa * std::sqrt(T(constants::quarter_pi));
  return r.exponent == 0 ? sum : detail::times_two_to(sum, r.exponent);
}

template <class Policy, class T>
T sph_bessel(unsigned n, T x) {
  constexpr const char* function = detail::sph_bessel_literal;
  if (std::isnan(x)) return x;
  if (x < 0) return Policy::domain_error(function, "Got x = %1%, but function requires x >= 0.", x);
  if (x == std::numeric_limits<T>::infinity()) return T(0);
  if (n == 0) return sin_over_x(x);
  if (x == 0) return T(0);
  T r;
  if (x < 1)
    r = sph_j_power_series<Policy>(n, x);
  else
    r = detail::sph_factor(x) * cyl_j_real<Policy>(T(n) + T(0.5), x);
  if (r == 0) return Policy::template underflow_error<T>(function, nullptr);
  return r;
}

template <class Policy, class T>
T sph_neumann(unsigned n, T x) {
  constexpr const char* function = detail::sph_neumann_literal;
  constexpr T max_value = std::numeric_limits<T>::max();
  if (std::isnan(x)) return x;
  if (x < 0) return Policy::domain_error(function, "Got x = %1%, but function requires x >= 0.", x);
  if (x == std::numeric_limits<T>::infinity()) return T(0);
  if (x < 2 * std::numeric_limits<T>::min()) {
    if (n == 0 && x > 0) {
      const T r = -std::cos(x) / x;
      if (std::isfinite(r)) return r;
    }
    return -Policy::template overflow_error<T>(function, nullptr);
  }
  const T y = cyl_y_real<Policy>(T(n) + T(0.5), x);
  const T tx = detail::sph_factor(x);
  if (tx > 1 && std::fabs(y) > max_value / tx) return -Policy::template overflow_error<T>(function, nullptr);
  return y * tx;
}

}  // namespace zarvo::math
