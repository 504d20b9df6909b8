// Reduction of a non-negative amplitude a to the first quadrant for the incomplete elliptic integrals.
//
// With m = floor(2a/pi): for even m, a = m pi/2 + rphi; for odd m, a = (m + 1) pi/2 - (pi/2 - rphi).
// The integrand is even about every multiple of pi/2, so the integral over [0, a] is
//   s * (integral over [0, rphi]) + m * (complete integral),
// with s = 1 and rphi = fmod(a, pi/2) for even m, and s = -1, m + 1 in place of m and
// rphi = pi/2 - fmod(a, pi/2) for odd m. The constants are the binary64 values of pi/2 and pi; m is the
// quotient of that fmod (floor(2a/pi) rounded up to it just below the multiples of pi/2, see below).
#pragma once

#include <cmath>
#include <cstdint>

#include "core/constants.hpp"

namespace zarvo::math::detail {

template <class T>
struct reduced_amplitude {
  T rphi;  // in [0, pi/2]
  T m;     // an even multiple count of pi/2 (or NaN for a NaN amplitude)
  T s;     // +1 or -1
};

// fmod(m, 2) > 0.5 for the count m of the reduction: a whole number in [0, 2^53) (a <= 1/epsilon, so
// 2a/pi < 2^52), which converts to int64 exactly; a NaN count (NaN amplitude) is not odd.
template <class T>
inline bool is_odd_count(T m) {
  return m == m && (static_cast<std::int64_t>(m) & 1) != 0;
}

// 2 a X / pi for an amplitude a beyond 1/epsilon, where only the count of half periods is left: the
// product (2a) X with the exact factor 2^9 taken out and put back after the division. Scalings by powers
// of two commute with rounding, so the value is that of ((2a) X)/pi wherever (2a) X is finite; the
// product can no longer overflow before the result does (a up to the largest finite value).
template <class T>
inline T half_periods_times(T a, T X) {
  return (((a * T(0x1p-8)) * X) / T(constants::pi)) * T(0x1p9);
}

// 1 - k^2 sin^2 phi. Where k^2 sin^2 phi >= 1/2 the subtraction is exact but carries the rounding of
// its subtrahend magnified by k^2 sin^2 phi / (1 - k^2 sin^2 phi), which near |k| = 1 and phi = pi/2 is
// huge; there the same value is formed without cancellation as cos^2 phi + (1 - k)(1 + k) sin^2 phi
// (1 - |k| is exact for |k| >= 1/2, and every term is non-negative).
template <class T>
inline T one_minus_k2_sin2(T k, T sinp, T cosp) {
  const T t = k * k * (sinp * sinp);
  if (!(t >= T(0.5))) return 1 - t;
  const T ak = std::fabs(k);
  return cosp * cosp + ((1 - ak) * (1 + ak)) * (sinp * sinp);
}

template <class T>
inline reduced_amplitude<T> reduce_amplitude(T a) {
  T rphi = std::fmod(a, T(constants::half_pi));
  const T quotient = (a + a) / T(constants::pi);  // a/(pi/2), as pi is 2 (pi/2) exactly
  T m = std::floor(quotient);
  // Just below a multiple of pi/2 the rounded quotient can reach the next integer while fmod leaves a
  // remainder close to pi/2; m is then one too many and the result would be off by a whole complete
  // integral. The count must be the quotient of fmod, one less.
  if (rphi > T(constants::half_pi) / 2 && m == quotient) m = m - 1;
  T s = 1;
  if (is_odd_count(m)) {
    m = m + 1;
    s = -1;
    rphi = T(constants::half_pi) - rphi;
  }
  return {rphi, m, s};
}

}  // namespace zarvo::math::detail
