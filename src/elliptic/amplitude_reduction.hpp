// Reduction of a non-negative amplitude a to the first quadrant for the incomplete elliptic integrals.
//
// With m = floor(2a/pi): for even m, a = m pi/2 + rphi; for odd m, a = (m + 1) pi/2 - rphi. The
// integrand is even about every multiple of pi/2, so the integral over [0, a] is
//   s * (integral over [0, rphi]) + m * (complete integral),
// with s = 1 for even m, and s = -1 and m + 1 in place of m for odd m; rphi lies in [0, pi/2].
//
// The count m is the quotient of fmod(a, pi/2) with the binary64 value of pi/2 (floor(2a/pi) rounded up to
// it just below the multiples of pi/2, see below). The reduced amplitude itself enters only through its
// sine and cosine. In the first quadrant those are sin(a) and cos(a). Beyond, a - m pi/2 formed with the
// stored pi/2 is off by m times that constant's error (about 6e-17), which near an odd multiple of pi/2,
// with |k| close to 1, the integrand 1/sqrt(1 - k^2 sin^2) magnifies by up to 1/sqrt(1 - k^2). The sine
// and cosine of the unreduced amplitude carry no such error (libm reduces its argument exactly), and
// |sin rphi| = |sin a|, |cos rphi| = |cos a| for every even count. Their signs give the true quadrant of a,
// which the count of the stored pi/2 (a slightly smaller constant) can overstate by one just above a
// multiple of pi/2; the count then follows the signs, so that m, s and rphi describe the same reduction.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/constants.hpp"

namespace zarvo::math::detail {

template <class T>
struct reduced_amplitude {
  T sinp;  // sin and cos of the reduced amplitude rphi in [0, pi/2]
  T cosp;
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

// 1 - k^2 for the complete integrals and the characteristic transformations. Where k^2 >= 1/2 the
// subtraction 1 - k*k is exact but keeps the rounding of k*k, magnified by k^2/(1 - k^2) (1e6 ulps at
// 1 - |k| = 1e-8); (1 - |k|)(1 + |k|) is exact up to the rounding of 1 + |k| and of the product there, as
// 1 - |k| is exact for |k| >= 1/2. Below, 1 - k*k is the better of the two and is kept.
template <class T>
inline T one_minus_k2(T k) {
  const T k2 = k * k;
  if (!(k2 >= T(0.5))) return 1 - k2;
  const T ak = std::fabs(k);
  return (1 - ak) * (1 + ak);
}

// The quadrant of an amplitude a > 0, 0 to 3 (mod 4), from the signs of its sine and cosine; neither
// is zero for a positive double, and the signs are right however close a is to a multiple of pi/2.
template <class T>
inline int quadrant_of(T sin_a, T cos_a) {
  if (cos_a >= 0) return sin_a >= 0 ? 0 : 3;
  return sin_a >= 0 ? 1 : 2;
}

template <class T>
inline reduced_amplitude<T> reduce_amplitude(T a) {
  const T rphi = std::fmod(a, T(constants::half_pi));
  const T quotient = (a + a) / T(constants::pi);  // a/(pi/2), as pi is 2 (pi/2) exactly
  T m = std::floor(quotient);
  // Just below a multiple of pi/2 the rounded quotient can reach the next integer while fmod leaves a
  // remainder close to pi/2; m is then one too many and the result would be off by a whole complete
  // integral. The count must be the quotient of fmod, one less.
  if (rphi > T(constants::half_pi) / 2 && m == quotient) m = m - 1;
  // First quadrant: no reduction (a < the stored pi/2 < pi/2).
  if (m == 0) return {std::sin(rphi), std::cos(rphi), m, T(1)};
  const T sin_a = std::sin(a);
  const T cos_a = std::cos(a);
  // The stored pi/2 lies below pi/2, so its count m is the true one or one more (the two counts differ
  // by about 2.5e-17 a, below 1 for a <= 1/epsilon); a NaN count (NaN amplitude) is left alone. The
  // stored pi/2 itself is such an amplitude: it lies in the first quadrant, and the integrals there are
  // the incomplete ones (F(pi/2 - 6e-17, 1) is finite).
  if (m == m && (static_cast<std::int64_t>(m) & 3) != quadrant_of(sin_a, cos_a)) m = m - 1;
  T s = 1;
  if (is_odd_count(m)) {
    m = m + 1;
    s = -1;
  }
  return {std::fabs(sin_a), std::fabs(cos_a), m, s};
}

// An integral over [0, phi] whose integrand is even about every multiple of pi/2 (F and E): odd in phi; an
// overflow error at or beyond the largest finite |phi| (an infinity included); 2 |phi| X/pi beyond
// 1/epsilon, where the amplitude has no fractional part and only the count of half periods is left; and
// otherwise reduced(r) + m X over the reduction r of |phi|, reduced(r) being s times the integral over
// [0, rphi]. X is the complete integral, formed by complete() only where it is needed. Where m != 0,
// with_multiple(r) gives reduced(r) + m X (an integral that forms both pieces together).
template <class Policy, class T, class Complete, class Reduced, class WithMultiple>
T odd_amplitude_integral(const char* function, T phi, Complete complete, Reduced reduced,
                         WithMultiple with_multiple) {
  const bool negative = phi < 0;
  const T a = negative ? -phi : phi;
  T result;
  if (a >= std::numeric_limits<T>::max()) {
    result = Policy::template overflow_error<T>(function, nullptr);
  } else if (a > 1 / std::numeric_limits<T>::epsilon()) {
    result = half_periods_times(a, complete());
  } else {
    const auto r = reduce_amplitude(a);
    result = r.m != 0 ? with_multiple(r) : reduced(r);
  }
  return negative ? -result : result;
}

template <class Policy, class T, class Complete, class Reduced>
T odd_amplitude_integral(const char* function, T phi, Complete complete, Reduced reduced) {
  return odd_amplitude_integral<Policy>(function, phi, complete, reduced, [&](const reduced_amplitude<T>& r) {
    const T part = reduced(r);
    return part + r.m * complete();
  });
}

}  // namespace zarvo::math::detail
