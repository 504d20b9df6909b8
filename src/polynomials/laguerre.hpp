// Laguerre polynomials L_n(x) and associated Laguerre polynomials L_n^m(x).
//
// Method: the forward three-term recurrences in the degree, from L_0 = 1 and L_1 = 1 - x (L_1^m = m + 1 - x):
//   L_{c+1}   = ((2c + 1) - x) L_c - c L_{c-1}             ) / (c + 1)
//   L_{c+1}^m = ((2c + m + 1) - x) L_c^m - (c + m) L_{c-1}^m) / (c + 1)
// each operation rounded in the order written. Time is linear in n; nothing is allocated.
//
// From degree 16 on with |x| < 100 the recurrence runs instead on the differences d_k = L_k - L_{k-1}:
//   d_{k+1} = d_k + ((m - 1) d_k - x L_k) * (1 / (k + 1)),   L_{k+1} = L_k + d_{k+1},
// both sums compensated (Kahan). The rounding of (2c + m + 1) - x throws away the low digits of x before
// the step multiplies it, and that loss grows like n^2 ulps at small |x| (1e6 ulps at n = 2000); in the
// difference form x enters only through x L_k. The compensation keeps the long sums of nearly equal
// increments (L ~ 1 - n x at tiny x, d_k ~ binomial increments for m > 0) from drifting by an ulp a step.
// Below degree 16 the three-term form stays within 64 ulps of the local envelope and is kept as it is.
//
// Special cases: n = 0 gives 1 for every x, NaN included. Otherwise a NaN x gives NaN at once, and an
// infinite x gives the infinity of the sign of (-x)^n, the leading term. No argument is rejected and no
// error is reported: a result beyond the double range comes back infinite (see recurrence.hpp) and
// the export's checked_narrowing sets ERANGE.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "core/lane_pair.hpp"
#include "polynomials/recurrence.hpp"

namespace zarvo::math {

namespace detail {
template <class T>
inline T laguerre_leading_infinity(unsigned n, T x) {
  return (n & 1u) ? -x : std::fabs(x);
}

// Where the difference form replaces the three-term recurrence (see the head comment).
inline constexpr unsigned laguerre_difference_min_degree = 16;
inline constexpr double laguerre_difference_max_abs_x = 100;

template <class T>
inline bool laguerre_use_difference_form(unsigned n, T x) {
  return n >= laguerre_difference_min_degree && std::fabs(x) < T(laguerre_difference_max_abs_x);
}

// The state of the difference form at degree k: L_k and d_k, each with the compensation of its sum
// (what the last additions lost, with the sign Kahan's summation keeps).
template <class T>
struct laguerre_differences {
  T L, d, cL, cd;
};

// One step from degree k to k + 1 with r = 1 / (k + 1); mm1 = m - 1. The reciprocal does not depend on
// the state, so its division runs beside the chain of dependent operations instead of lengthening it (a
// division in the chain made the form 1.5 times slower than the three-term recurrence; its extra
// rounding costs nothing measurable).
template <class T>
inline void laguerre_difference_step(laguerre_differences<T>& u, T r, T mm1, T x) {
  const T g = (mm1 * u.d - x * u.L) * r;
  T y = g - u.cd;
  T t = u.d + y;
  u.cd = (t - u.d) - y;
  u.d = t;
  y = u.d - u.cL;
  t = u.L + y;
  u.cL = (t - u.L) - y;
  u.L = t;
}

// laguerre_reciprocals[k] = 1 / (k + 1) for the steps k < 256, each quotient rounded by the compiler
// exactly as the division instruction rounds it (IEEE division is correctly rounded), so a step takes
// the same r from the table as from the division. Even beside the chain the division and the conversion
// of k + 1 cost time: with the table the form is about 6 % faster at degrees 16 to 60.
inline constexpr std::int64_t laguerre_reciprocal_count = 256;
inline constexpr auto laguerre_reciprocals = [] {
  std::array<double, laguerre_reciprocal_count> r{};
  for (std::size_t k = 0; k < r.size(); ++k) r[k] = 1.0 / double(k + 1);
  return r;
}();

// 1 / a and 1 / b, each rounded once as the division gives it; on SSE2 in the two lanes of one divpd,
// which holds the divider half as long as two divsd.
template <class T>
inline void laguerre_reciprocal_pair(T a, T b, T& ra, T& rb) {
  const lane_pair<T> r = lane_pair<T>::of(T(1), T(1)) / lane_pair<T>::of(a, b);
  ra = r.low();
  rb = r.high();
}

// The steps from degree k to n beyond the table, their reciprocals divided two at a time (k + 1 counted
// in T, exact for every degree): 3 % faster a step than a conversion and a division each. Out of line,
// so that the steps from the table stay inlined at the call.
template <class T>
[[gnu::noinline]] laguerre_differences<T> laguerre_difference_steps_divided(laguerre_differences<T> u, std::int64_t k,
                                                                            unsigned n, T mm1, T x) {
  T k1 = T(k + 1);
  for (; k + 1 < n; k += 2, k1 += 2) {
    T r0, r1;
    laguerre_reciprocal_pair(k1, k1 + 1, r0, r1);
    laguerre_difference_step(u, r0, mm1, x);
    laguerre_difference_step(u, r1, mm1, x);
  }
  if (k < n) laguerre_difference_step(u, T(1) / k1, mm1, x);
  return u;
}

// The difference form from degree 1 to n with the state kept as u * 2^scale: when a step from a finite
// state overflows, the state is brought to about 2^-8 by an exact power of two (the step is linear in it)
// and the step redone, so a representable result comes back finite and one beyond the range as the
// infinity of its sign. Out of line: it runs only after the plain loop has overflowed.
template <class T>
[[gnu::noinline, gnu::cold]] T laguerre_difference_form_rescaled(unsigned n, T mm1, T x, laguerre_differences<T> u) {
  constexpr int headroom = 8;
  std::int64_t scale = 0;
  for (std::int64_t k = 1; k < n; ++k) {
    const T r = T(1) / T(k + 1);
    laguerre_differences<T> next = u;
    laguerre_difference_step(next, r, mm1, x);
    if (!std::isfinite(next.L)) [[unlikely]] {  // an overflow of d reaches L in the same step
      const int e = std::ilogb(std::max(std::fabs(u.L), std::fabs(u.d))) + headroom;
      u = {std::ldexp(u.L, -e), std::ldexp(u.d, -e), std::ldexp(u.cL, -e), std::ldexp(u.cd, -e)};
      scale += e;
      next = u;
      laguerre_difference_step(next, r, mm1, x);
    }
    u = next;
  }
  return times_power_of_two(u.L, scale);
}

// L_n^m(x) for n >= 2 by the difference form, from L_1 = p1 and d_1 = m - x. As in recurrence.hpp,
// the plain loop runs first; a non-finite value never turns finite again, so a finite result is returned
// as it is, and otherwise the rescaled loop runs from the start. Inlined at both exports' calls (the
// associated one's left a call that cost 3 %).
template <class T>
[[gnu::always_inline]] inline T laguerre_difference_form(unsigned n, std::int64_t m, T x, T p1) {
  const T mm1 = T(m - 1);
  const laguerre_differences<T> start{p1, T(m) - x, T(0), T(0)};
  laguerre_differences<T> u = start;
  std::int64_t k = 1;
  if constexpr (std::is_same_v<T, double>) {
    const std::int64_t tabled = std::min<std::int64_t>(n, laguerre_reciprocal_count);
    for (; k < tabled; ++k) laguerre_difference_step(u, laguerre_reciprocals[k], mm1, x);
  }
  if (k < n) u = laguerre_difference_steps_divided(u, k, n, mm1, x);
  if (std::isfinite(u.L)) return u.L;
  return laguerre_difference_form_rescaled(n, mm1, x, start);
}

// recurrence.hpp's rescaled pass, out of line: the plain loop below needs none of its registers.
template <class T, class Step>
[[gnu::noinline, gnu::cold]] T laguerre_three_term_rescaled(unsigned n, T p1, Step step) {
  return rescaled_recurrence(n, T(1), p1, step);
}

// L_n^m(x) for n >= 2 by the three-term recurrence from L_0 = 1 and L_1 = p1 (finite for every finite x).
// The plain loop is recurrence.hpp's with the coefficients 2c + m + 1, c + m and c + 1 counted in T
// (exact integers for every degree and order) instead of converted from c at every step, which makes
// degrees below 16 about 10 % faster. Only when it overflows does the rescaled recurrence run, with the
// same step.
template <class T>
T laguerre_three_term(unsigned n, std::int64_t m, T x, T p1) {
  T q0 = 1, q1 = p1;
  T a = T(m + 3), b = T(m + 1), e = 2;  // 2c + m + 1, c + m and c + 1 at c = 1
  for (std::int64_t c = 1; c < n; ++c, a += 2, b += 1, e += 1) {
    const T next = ((a - x) * q1 - b * q0) / e;
    q0 = q1;
    q1 = next;
  }
  if (std::isfinite(q1)) return q1;
  return laguerre_three_term_rescaled(n, p1, [x, m](std::int64_t c, T p, T q) {
    return ((T(2 * c + m + 1) - x) * q - T(c + m) * p) / T(c + 1);
  });
}
}  // namespace detail

// Literal: "zarvo::math::laguerre<%1%>(unsigned, %1%)"; nothing is reported.
template <class Policy, class T>
T laguerre(unsigned n, T x) {
  if (n == 0) return T(1);
  if (std::isnan(x)) return x;
  if (std::isinf(x)) return detail::laguerre_leading_infinity(n, x);
  const T p1 = T(1) - x;
  if (n == 1) return p1;
  if (detail::laguerre_use_difference_form(n, x)) return detail::laguerre_difference_form(n, 0, x, p1);
  return detail::laguerre_three_term(n, 0, x, p1);
}

// Literal: "zarvo::math::laguerre<%1%>(unsigned, unsigned, %1%)"; nothing is reported.
template <class Policy, class T>
T laguerre(unsigned n, unsigned m, T x) {
  if (m == 0) return laguerre<Policy>(n, x);
  if (n == 0) return T(1);
  if (std::isnan(x)) return x;
  if (std::isinf(x)) return detail::laguerre_leading_infinity(n, x);
  const T p1 = T(std::uint64_t(m) + 1) - x;
  if (n == 1) return p1;
  if (detail::laguerre_use_difference_form(n, x)) return detail::laguerre_difference_form(n, std::int64_t(m), x, p1);
  return detail::laguerre_three_term(n, std::int64_t(m), x, p1);
}

}  // namespace zarvo::math
