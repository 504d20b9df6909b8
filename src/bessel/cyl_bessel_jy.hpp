// Bessel functions of the first and second kind, J_v(x) and Y_v(x), of real order: the entry logic of
// cyl_bessel_j and cyl_neumann, the integer-order recurrences and the real-order routines.
//
// cyl_bessel_j(v, x):
//   v integral, |v| < 200     cyl_j_int: J0, J1 directly; |x| > 33 max(3, n^2) large_x_j; |x| > n the
//                             forward recurrence from J0, J1; |x| <= n Steed's first fraction and the
//                             backward recurrence, normalised by J0, or by J1 where |J0| < |J1|/2 (next
//                             to a zero of J0 the J0 proxy has cancelled; the proxies decide); a proxy that overflows means
//                             J_n < 2^-1535: 0 (underflow)
//   otherwise                 cyl_j_real: v >= 0 and (x < 5 or v > x^2/4) the power series, else the
//                             general engine (which reflects negative orders itself)
// cyl_neumann(v, x):
//   v not integral            cyl_y_real: the general engine for Y
//   v integral, x > 304, x > 5|v|: x > 100|v| large_x_y at |v| (its truncation, about 0.2 (v/x)^8, is
//                             below binary64 there; at 30|v| it is still 3e-13; the phase's, about |v|
//                             times that, reaches 90 ulps of the envelope at Y_7436162(7.53e8)), else
//                             large_x_y at 0 and 1 and the forward recurrence
//   otherwise                 cyl_y_int: the forward recurrence from Y0, Y1
//   The forward recurrences of integral Y from x = 1000 on with |v| < x carry their rounding along
//   (bessel_forward_recurrence_compensated): the plain ones add theirs up over |v| steps, to 46 ulps of
//   the envelope at Y_4872(7695.1).
//   Forward recurrences keep an infinite term for every later order and give the signed infinity
//   (ERANGE); (2k/x) Y_k is formed where 2k Y_k alone would overflow.
// Orders of magnitude above 1e7 (including those beyond the int range and the infinities) take the
// bounded methods of jy_huge_order.hpp (Debye's and the uniform Airy-type expansions between the
// underflow and the large-argument regions).
//
// Special cases, in the order they are tested:
//   NaN order or argument                 NaN, errno untouched
//   J, x < 0: integral v                  J_v(-x) = (-1)^v J_v(x); non-integral v: EDOM, NaN
//   J, x = 0                              1 for v = 0; 0 for v > 0 and every integral v; EDOM, NaN for a
//                                         negative non-integral v (J is unbounded there)
//   J, Y, x = +inf                        0, the limit
//   Y, x = 0, v = 0                       ERANGE, -inf; Y, x <= 0 otherwise: EDOM, NaN
//   a result that underflows to 0         ERANGE, 0; one that overflows: ERANGE, the signed infinity
#pragma once

#include <cmath>
#include <limits>

#include "bessel/bessel_common.hpp"
#include "bessel/continued_fractions.hpp"
#include "bessel/cyl_j0_j1.hpp"
#include "bessel/cyl_y0_y1.hpp"
#include "bessel/jy_engine.hpp"
#include "bessel/jy_huge_order.hpp"
#include "bessel/large_argument.hpp"
#include "bessel/power_series.hpp"
#include "bessel/recurrences.hpp"
#include "core/rounding.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

namespace detail {

// The regions that the entry logic below chooses by (the head comment gives the table).
// Integral orders below 200 take cyl_j_int.
inline constexpr double j_integral_order_max = 200;

template <class T>
inline bool j_integral_region(T v) {
  return std::floor(v) == v && std::fabs(v) < T(j_integral_order_max);
}

// Orders beyond the recurrences' reach (infinite ones included; a NaN order never gets here).
template <class T>
inline bool huge_order_region(T v) {
  return !(std::fabs(v) <= T(recurrence_order_limit));
}

// J by its power series: v >= 0 and x < 5 or v > x^2/4.
template <class T>
inline bool j_power_series_region(T v, T x) {
  return v >= 0 && (x < 5 || v > x * x / 4);
}

// Integral Y from the large-argument form: x > 304 and x > 5 |v|; at |v| itself beyond 100 |v|.
inline constexpr double y_large_x_order_ratio = 5;
inline constexpr double y_direct_order_ratio = 100;

template <class T>
inline bool y_large_x_region(T av, T x) {
  return x > T(large_x_y_threshold) && x > T(y_large_x_order_ratio) * av;
}

// J and Y of the huge-order methods: a value without a limit (Y at order -inf) is EDOM and NaN,
// infinities ERANGE, zeros an underflow.
template <class Policy, class T>
inline T huge_order_result(T value, bool has_limit, const char* function, T v) {
  if (!has_limit)
    return Policy::domain_error(function, "Got order %1%: Y_v(x) has no limit there.", v);
  if (std::isinf(value)) return signed_overflow<Policy>(value, function);
  if (value == 0) return Policy::template underflow_error<T>(function, nullptr);
  return value;
}

template <class Policy, class T>
inline T j_huge_order(T v, T x) {
  return huge_order_result<Policy>(jy_huge_order(v, x).j, true, cyl_bessel_j_literal, v);
}

template <class Policy, class T>
inline T y_huge_order(T v, T x) {
  const huge_order_values<T> h = jy_huge_order(v, x);
  return huge_order_result<Policy>(h.y, h.y_known, cyl_neumann_literal, v);
}

// J_n(x) for 2 <= n < 200 and 0 < |x| <= n (times factor, +-1): Steed's first fraction and the backward
// recurrence on proxies, normalised by J0, or by J1 where |J0| < |J1|/2.
template <class Policy, class T>
inline T j_int_backward(int n, T x, T factor) {
  constexpr T tiny = T(bessel_tiny);
  const cf_ratio<T> cf = cf_j_ratio<Policy>(T(n), x);
  T prev = cf.fv * tiny;
  T cur = tiny;
  // The proxy of J_k is J_k / J_n times 2^-511; past the range J_n is below every subnormal.
  if (!bessel_backward_recurrence(T(0), x, unsigned(n), prev, cur)) return T(0);
  // cur and prev are the proxies of J0 and J1 on one scale, so their ratio tells which of the two is
  // the larger without evaluating both.
  if (std::fabs(cur) < std::fabs(prev) / 2) return factor * cyl_j1(x) * tiny / prev;
  return factor * cyl_j0(x) * tiny / cur;
}

// Integral Y_v in y_large_x_region: large_x_y at |v| beyond 100 |v|, else at 0 and 1 and the forward
// recurrence.
template <class T>
inline T y_int_large_x(T v, T x) {
  const T av = std::fabs(v);
  T y;
  if (x > T(y_direct_order_ratio) * av) {
    y = large_x_y(av, x);
  } else {
    T prev = large_x_y(T(0), x);
    T cur = large_x_y(T(1), x);
    if (compensated_recurrence_applies(av, x))
      bessel_forward_recurrence_compensated(T(0), x, unsigned(av) - 1, prev, cur);
    else
      bessel_forward_recurrence(T(0), x, unsigned(av) - 1, prev, cur);
    y = cur;
  }
  if (v < 0 && is_odd_integer(v)) y = -y;
  return y;
}

}  // namespace detail

template <class Policy, class T>
T cyl_j_int(int n, T x) {
  T factor = 1;
  if (n < 0) {
    if (n & 1) factor = -1;
    n = -n;
  }
  if (n == 0) return factor * cyl_j0(x);
  if (n == 1) return factor * cyl_j1(x);
  if (x == 0) return T(0);
  const T nn = T(n);
  const T ax = std::fabs(x);
  if (ax > large_x_j_threshold(nn)) {
    T r = factor * large_x_j(nn, ax);
    if (x < 0 && (n & 1)) r = -r;
    return r;
  }
  if (ax > nn) {
    // Below the order of x every term is bounded: the recurrence's overflow guards never act.
    T prev = cyl_j0(x);
    T cur = cyl_j1(x);
    detail::bessel_forward_recurrence(T(0), x, unsigned(n - 1), prev, cur);
    return factor * cur;
  }
  return detail::j_int_backward<Policy>(n, x, factor);
}

template <class Policy, class T>
T cyl_j_real(T v, T x) {
  constexpr const char* function = detail::cyl_bessel_j_literal;
  if (std::isnan(v) || std::isnan(x)) return v + x;
  if (x < 0) {
    if (std::floor(v) == v) {
      const T r = cyl_j_real<Policy>(v, -x);
      return detail::is_odd_integer(v) ? -r : r;
    }
    return Policy::domain_error(function, "Got x = %1%, but the order is not an integer: x must be >= 0.", x);
  }
  if (x == 0) {
    if (v == 0) return T(1);
    if (v > 0 || std::floor(v) == v) return T(0);
    return Policy::domain_error(function, "Got x = 0 with the negative non-integral order %1%.", v);
  }
  if (x == std::numeric_limits<T>::infinity()) return T(0);
  if (detail::huge_order_region(v)) return detail::j_huge_order<Policy>(v, x);
  const T r = detail::j_power_series_region(v, x) ? j_power_series<Policy>(v, x) : jy_general<Policy>(v, x, want_j).j;
  if (r == 0) return Policy::template underflow_error<T>(function, nullptr);
  return r;
}

template <class Policy, class T>
T cyl_bessel_j(T v, T x) {
  if (std::isnan(v) || std::isnan(x)) return v + x;
  if (detail::j_integral_region(v)) {
    const T r = cyl_j_int<Policy>(int(v), x);
    if (r == 0 && x != 0 && std::isfinite(x))
      return Policy::template underflow_error<T>(detail::cyl_bessel_j_literal, nullptr);
    return r;
  }
  return cyl_j_real<Policy>(v, x);
}

template <class Policy, class T>
T cyl_y_int(int n, T x) {
  constexpr const char* function = detail::cyl_neumann_literal;
  if (x == 0 && n == 0) return -Policy::template overflow_error<T>(function, nullptr);
  if (x <= 0) return Policy::domain_error(function, "Got x = %1%, but x must be > 0.", x);
  T factor = 1;
  if (n < 0) {
    if (n & 1) factor = -1;
    n = -n;
  }
  if (n == 0) return cyl_y0<Policy>(x);
  T cur = cyl_y1<Policy>(x);
  if (n == 1) {
    if (std::isinf(cur)) return -factor * Policy::template overflow_error<T>(function, nullptr);
    return factor * cur;
  }
  T prev = cyl_y0<Policy>(x);
  if (detail::compensated_recurrence_applies(T(n), x))
    detail::bessel_forward_recurrence_compensated(T(0), x, unsigned(n - 1), prev, cur);
  else
    detail::bessel_forward_recurrence(T(0), x, unsigned(n - 1), prev, cur);
  const T r = factor * cur;
  if (std::isinf(r)) return detail::signed_overflow<Policy>(r, function);
  return r;
}

template <class Policy, class T>
T cyl_y_real(T v, T x) {
  constexpr const char* function = detail::cyl_neumann_literal;
  if (std::isnan(v) || std::isnan(x)) return v + x;
  if (x <= 0) return Policy::domain_error(function, "Got x = %1%, but x must be > 0.", x);
  if (x == std::numeric_limits<T>::infinity()) return T(0);
  if (detail::huge_order_region(v)) return detail::y_huge_order<Policy>(v, x);
  const T y = jy_general<Policy>(v, x, want_y).y;
  if (std::isnan(y)) return -Policy::template overflow_error<T>(function, nullptr);
  if (std::isinf(y)) return detail::signed_overflow<Policy>(y, function);
  // Y of a positive order never vanishes for finite x > 0 in binary64; a 0 is the underflow of
  // sin(pi v) J_v at a negative half-integral order.
  if (y == 0) return Policy::template underflow_error<T>(function, nullptr);
  return y;
}

template <class Policy, class T>
T cyl_neumann(T v, T x) {
  if (std::isnan(v) || std::isnan(x)) return v + x;
  // Non-integral orders and the huge ones (whose special cases are those of cyl_y_real).
  if (std::floor(v) != v || detail::huge_order_region(v)) return cyl_y_real<Policy>(v, x);
  if (detail::y_large_x_region(std::fabs(v), x)) return detail::y_int_large_x(v, x);
  return cyl_y_int<Policy>(itrunc<Policy>(v), x);
}

}  // namespace zarvo::math
