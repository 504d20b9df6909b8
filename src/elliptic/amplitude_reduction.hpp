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

namespace zarvo::math::detail {

inline constexpr double ellint_half_pi = 1.5707963267948966;
inline constexpr double ellint_pi = 3.141592653589793;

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

template <class T>
inline reduced_amplitude<T> reduce_amplitude(T a) {
  T rphi = std::fmod(a, T(ellint_half_pi));
  const T quotient = (a + a) / T(ellint_pi);  // a/(pi/2), as pi is 2 (pi/2) exactly
  T m = std::floor(quotient);
  // Just below a multiple of pi/2 the rounded quotient can reach the next integer while fmod leaves a
  // remainder close to pi/2; m is then one too many and the result would be off by a whole complete
  // integral. The count must be the quotient of fmod, one less.
  if (rphi > T(ellint_half_pi) / 2 && m == quotient) m = m - 1;
  T s = 1;
  if (is_odd_count(m)) {
    m = m + 1;
    s = -1;
    rphi = T(ellint_half_pi) - rphi;
  }
  return {rphi, m, s};
}

}  // namespace zarvo::math::detail
