// Laguerre polynomials L_n(x) and associated Laguerre polynomials L_n^m(x).
//
// Method: the forward three-term recurrences in the degree, from L_0 = 1 and L_1 = 1 - x (L_1^m = m + 1 - x):
//   L_{c+1}   = ((2c + 1) - x) L_c - c L_{c-1}             ) / (c + 1)
//   L_{c+1}^m = ((2c + m + 1) - x) L_c^m - (c + m) L_{c-1}^m) / (c + 1)
// each operation rounded in the order written. Time is linear in n; nothing is allocated.
//
// Special cases: n = 0 gives 1 for every x, NaN included. Otherwise a NaN x gives NaN at once, and an
// infinite x gives the infinity of the sign of (-x)^n, the leading term. No argument is rejected and no
// error is reported: a result beyond the double range comes back infinite (see forward_recurrence) and
// the final checked_narrowing sets ERANGE.
#pragma once

#include <cmath>
#include <cstdint>

#include "policies/checked_narrowing.hpp"
#include "polynomials/recurrence.hpp"

namespace zarvo::math {

namespace detail {
template <class T>
inline T laguerre_leading_infinity(unsigned n, T x) {
  return (n & 1u) ? -x : std::fabs(x);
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
  return detail::forward_recurrence(n, T(1), p1, [x](std::int64_t c, T q0, T q1) {
    return ((T(2 * c + 1) - x) * q1 - T(c) * q0) / T(c + 1);
  });
}

// Literal: "zarvo::math::laguerre<%1%>(unsigned, unsigned, %1%)"; nothing is reported.
template <class Policy, class T>
T laguerre(unsigned n, unsigned m, T x) {
  if (m == 0) return checked_narrowing<Policy>(laguerre<Policy>(n, x));
  if (n == 0) return T(1);
  if (std::isnan(x)) return x;
  if (std::isinf(x)) return detail::laguerre_leading_infinity(n, x);
  const T p1 = T(std::uint64_t(m) + 1) - x;
  if (n == 1) return p1;
  return detail::forward_recurrence(n, T(1), p1, [x, mm = std::int64_t(m)](std::int64_t c, T q0, T q1) {
    return ((T(2 * c + mm + 1) - x) * q1 - T(c + mm) * q0) / T(c + 1);
  });
}

}  // namespace zarvo::math
