// Values kept as mantissa * 2^exponent, for the terms and results that would leave the binary64 range
// before the end of a computation: the type and its products, v * 2^e by exact powers of two, e^y as
// r * 2^k, and m * 2^scale * e^y rounded once.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/constants.hpp"

namespace zarvo::math {

namespace detail {

// A value kept as mantissa * 2^exponent.
template <class T>
struct scaled_value {
  T mantissa;
  std::int64_t exponent;
};

template <class T>
inline scaled_value<T> make_scaled(T v) {
  int e = 0;
  const T m = std::frexp(v, &e);
  return {m, e};
}

template <class T>
inline scaled_value<T> scaled_product(scaled_value<T> a, scaled_value<T> b) {
  scaled_value<T> r = make_scaled(a.mantissa * b.mantissa);
  r.exponent += a.exponent + b.exponent;
  return r;
}

// e^y = r * 2^k with r in about [0.7, 1.42]: Cody-Waite reduction by ln 2 in three parts of 24 bits, so
// that k * part is exact for |k| < 2^29; beyond |y| = 2^27 the remainder is reduced in chunks of 2^27.
template <class T>
inline T exp_apart(T y, std::int64_t& k) {
  constexpr T ln2_1 = 0x1.62e42ep-1;
  constexpr T ln2_2 = 0x1.efa39ep-25;
  constexpr T ln2_3 = 0x1.e6af278ece601p-50;
  constexpr T inv_ln2 = T(constants::one_over_ln_two);
  constexpr T chunk = 0x1p27;
  k = 0;
  T r = 1;
  while (std::fabs(y) > chunk) {
    const T c = std::copysign(chunk, y);
    std::int64_t kc;
    const T rc = exp_apart(c, kc);
    int e;
    r = std::frexp(r * rc, &e);
    k += kc + e;
    y -= c;
  }
  const T kf = std::nearbyint(y * inv_ln2);
  const T rem = ((y - kf * ln2_1) - kf * ln2_2) - kf * ln2_3;
  k += std::int64_t(kf);
  return r * std::exp(rem);
}

// v * 2^e by multiplications with exact powers of two (unlike ldexp, a product never touches errno): the
// first factor keeps the product normal and exact, so a subnormal result is rounded once.
template <class T>
inline T times_two_to(T v, std::int64_t e) {
  constexpr std::int64_t lo = -1022;  // the exponents of the normal range
  constexpr std::int64_t hi = 1023;
  const auto power = [](std::int64_t k) { return std::ldexp(T(1), int(k)); };  // 2^k, lo <= k <= hi
  if (v == 0 || !std::isfinite(v)) return v;
  const std::int64_t ev = std::ilogb(v);
  // The steps that keep v normal, hence exact: down to the exponent -1022, up to 1023 at most.
  std::int64_t exact = std::clamp<std::int64_t>(e, std::min<std::int64_t>(0, lo - ev), std::max<std::int64_t>(0, hi - ev));
  e -= exact;
  while (exact != 0) {
    const std::int64_t step = std::clamp<std::int64_t>(exact, lo, hi);
    v *= power(step);
    exact -= step;
  }
  // The rest leaves the normal range: one rounding to a subnormal, 0 or infinity.
  return v * power(std::clamp<std::int64_t>(e, lo, hi));
}

// m * 2^scale * e^y in one final rounding where the result is subnormal, without overflowing or
// underflowing before it: +-infinity or +-0 only when the value itself is out of range.
template <class T>
inline T scaled_exp_value(T m, std::int64_t scale, T y) {
  // Binary exponents beyond which a value is out of range whatever its mantissa: 2^1100 overflows,
  // 2^-1200 is far below half the smallest subnormal.
  constexpr std::int64_t beyond = 1100;
  constexpr std::int64_t below = -1200;
  if (m == 0 || !std::isfinite(m)) return m;
  int em;
  T f = std::frexp(m, &em);
  std::int64_t e = scale + em;
  if (y != 0) {
    // Beyond these bounds the result is out of range whatever the rest: 2^-1075 > |f| 2^(e + y/ln 2).
    const T estimate = T(e) + y * T(constants::one_over_ln_two);
    if (estimate > T(beyond)) return std::copysign(std::numeric_limits<T>::infinity(), m);
    if (estimate < T(below)) return std::copysign(T(0), m);
    std::int64_t ey;
    f *= exp_apart(y, ey);
    e += ey;
  }
  if (e > beyond) return std::copysign(std::numeric_limits<T>::infinity(), m);
  if (e < below) return std::copysign(T(0), m);
  return times_two_to(f, e);
}

// 1 / (x d) * 2^-scale * e^y: the Wronskian quotient from scaled K terms, kept in range.
template <class T>
inline T wronskian_quotient(T x, T d, std::int64_t scale, T y) {
  int ex, ed;
  const T fx = std::frexp(x, &ex);
  const T fd = std::frexp(d, &ed);
  return scaled_exp_value(1 / (fx * fd), -std::int64_t(ex) - ed - scale, y);
}

}  // namespace detail

}  // namespace zarvo::math
