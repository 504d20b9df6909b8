// Hermite polynomials H_n(x) (physicists').
//
// Method: the forward recurrence H_{c+1} = t H_c - (2c) H_{c-1} with t = x + x, from H_0 = 1 and H_1 = t; no
// division. Time is linear in n; nothing is allocated.
//
// Special cases: n = 0 gives 1 for every x, NaN included. Otherwise a NaN x gives NaN at once. When t = 2x
// itself overflows (|x| >= 2^1023, infinities included), H_n(x) = (2x)^n (1 + O(n^2 / x^2)) is beyond the
// range too and the result is the infinity of the sign of x^n. No error is reported: a result beyond the
// double range comes back infinite (see recurrence.hpp) and the final checked_narrowing sets ERANGE.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "polynomials/recurrence.hpp"

namespace zarvo::math {

namespace detail {
// The recurrence with overflow rescaling, for the rare plain loop that overflowed; out of line, so that
// the plain loop needs none of its registers.
template <class T>
[[gnu::noinline, gnu::cold]] T hermite_rescaled(unsigned n, T t) {
  return rescaled_recurrence(n, T(1), t, [t](std::int64_t c, T p0, T p1) { return t * p1 - T(2 * c) * p0; });
}
}  // namespace detail

// Literal: "zarvo::math::hermite<%1%>(unsigned, %1%)"; nothing is reported.
template <class Policy, class T>
T hermite(unsigned n, T x) {
  if (n == 0) return T(1);
  if (std::isnan(x)) return x;
  const T t = x + x;
  if (std::isinf(t)) return (n & 1u) ? t : std::numeric_limits<T>::infinity();
  if (n == 1) return t;
  // the plain loop of recurrence.hpp with 2c counted in T (an exact integer for every degree) instead of
  // converted from c at every step, which took a tenth of the time. t is finite, so a finite result means
  // nothing overflowed; otherwise the rescaled recurrence runs from the start.
  T p0 = 1, p1 = t;
  T c2 = 2;
  for (std::int64_t c = 1; c < n; ++c, c2 += 2) {
    const T next = t * p1 - c2 * p0;
    p0 = p1;
    p1 = next;
  }
  if (std::isfinite(p1)) return p1;
  return detail::hermite_rescaled(n, t);
}

}  // namespace zarvo::math
