// The ascending power series of the Bessel function of the first kind,
//   J_v(x) = sum_k (-x^2/4)^k (x/2)^v / (k! Gamma(v + k + 1)),   v >= 0, x > 0,
// and the first term (x/2)^v / Gamma(v + d) that it shares with the spherical series (d = 3/2).
//
// First term: (x/2)^v / tgamma(v + d) where both factors are normal numbers (v + d < 170, x/2 exact and
// the power neither overflows nor falls below the normal range). Elsewhere the two factors are kept apart from
// their binary exponents, so that neither the power (large v with x/2 > 1, or x so small that x/2 is
// inexact) nor Gamma (which overflows beyond 171.6) spoils a term that is itself representable:
//   (x/2)^v  as pow(x/2, v/2^j) squared j times, 2^j the smallest power of two that keeps the first power
//            in range (v/2^j is exact, so only j + 1 roundings enter); for x below 2^-1021, where x/2
//            would round, from x 2^64 as (x 2^63)^v 2^(-64 v), with 64 v exact;
//   Gamma    tgamma(w) for w <= 170, else Gamma(w - m) (w - m)(w - m + 1)...(w - 1) with w - m in
//            (169, 170], the product rescaled as it grows.
// Where w = v + d rounds with v > 15 (d = 1 and v just below a power of two with its last bit set),
// Gamma is formed from v itself, so that the rounding of the argument (worth psi(w) ulp(w)/2 relative,
// 130 ulp near v = 63.5) does not enter: v Gamma(v) for w <= 170, and above it the product from
// w - m = (v - m) + 1, exact, whose factors up to v are exact too.
// A first term estimated (Stirling) below e^-760 is 0 (J underflows); that estimate also bounds the
// product above to a few hundred factors, since a representable term needs x below about 2 sqrt(v) + 5.
//
// Series: term k is term k-1 times -(x/2)^2 / (k (k + v)), summed by series_sum with tolerance eps and the
// budget iteration_limit (exhausted: evaluation error, EDOM, the sum so far). With the exponent kept
// apart the sum runs on the mantissa of the first term and is scaled by its power of two at the end.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "bessel/bessel_common.hpp"
#include "bessel/scaled_value.hpp"
#include "core/constants.hpp"
#include "core/evaluation.hpp"
#include "core/exp.hpp"
#include "core/gamma.hpp"
#include "policies/checked_narrowing.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

namespace detail {

// log Gamma(w) for w >= 1/2 to within 0.02, by Stirling's series to its 1/(12w) term: enough to tell a
// term that underflows from one that does not, with the margin used below.
template <class T>
inline T log_gamma_estimate(T w) {
  return (w - T(0.5)) * std::log(w) - w + T(constants::half_log_two_pi_ulp_low) + 1 / (12 * w);
}

// (x/2)^v as mantissa and exponent, v >= 0, x > 0 finite.
template <class T>
inline scaled_value<T> half_x_power_scaled(T v, T x) {
  std::int64_t extra = 0;  // an exact power of two taken out of the base
  T base;
  T shift = 0;  // (x/2)^v = base^v * 2^shift
  if (x < T(half_exact_min)) {
    base = x * T(0x1p63);  // x 2^64 / 2, exact
    shift = -64 * v;
  } else {
    base = x / 2;
  }
  // Split v so that pow(base, v / 2^j) is a normal number.
  const T lb = std::fabs(std::log2(base));
  int j = 0;
  constexpr T max_log2 = 1000;  // |log2| of the first power at most: well inside the normal range
  while (lb * (v / T(std::int64_t(1) << j)) > max_log2 && j < 20) ++j;
  scaled_value<T> r = make_scaled(std::pow(base, v / T(std::int64_t(1) << j)));
  for (int i = 0; i < j; ++i) r = scaled_product(r, r);
  if (shift != 0) {
    const T ip = std::floor(shift);
    extra = std::int64_t(ip);
    scaled_value<T> f = make_scaled(std::exp2(shift - ip));
    r = scaled_product(r, f);
  }
  r.exponent += extra;
  return r;
}

// v + d is exact (the test of Fast2Sum: the difference from the larger operand gives back the other).
template <class T>
inline bool exact_sum(T v, T d) {
  const T w = v + d;
  return v >= d ? w - v == d : w - d == v;
}

// Gamma(v + d), v >= 0, v + d <= 170: tgamma of the sum where it is exact, else v Gamma(v) for d = 1
// and v > 15. Below, the rounding of v + 1 (half an ulp of a power of two up to 16, times psi(v + 1)
// below 2.8) costs Gamma at most some 10 ulp, no more than the tgamma(v) and the extra product would
// add on their own.
template <class Policy, class T>
inline T gamma_of_shifted(T v, T d) {
  if (d == 1 && v > 15 && !exact_sum(v, d))
    return checked_narrowing<Policy>(v * tgamma<Policy>(v), tgamma_literal);
  return checked_narrowing<Policy>(tgamma<Policy>(v + d), tgamma_literal);
}

// Whether the plain power (x/2)^v is worth forming (see series_first_term). The platform's pow reports an
// underflow to 0 through errno whatever the policy, so under silent_policy it is not called where
// v log2(x/2) <= -1050: the power is then below the normal range (by 2^-28, far beyond the rounding of
// the logarithm), where the plain quotient is not taken either. The other policies call it always: a
// term that underflows there is a result the export reports itself. (x/2)^v cannot overflow in the
// series regions, where v + 1 < 170 and x < 26.
template <class Policy, class T>
inline bool plain_power_may_serve(T v, T x) {
  if constexpr (std::is_same_v<Policy, silent_policy>) return v * std::log2(x / 2) > -1050;
  return true;
}

// Gamma(w) is taken directly up to w = 170 (it overflows beyond 171.6).
inline constexpr double gamma_direct_max = 170;

// Gamma(v + d) as mantissa and exponent, v + d > 0; above 170 by the product down to (169, 170].
template <class Policy, class T>
inline scaled_value<T> gamma_scaled(T v, T d) {
  const T w = v + d;
  if (w <= gamma_direct_max) return make_scaled(gamma_of_shifted<Policy>(v, d));
  const T m = std::ceil(w - gamma_direct_max);
  // (v - m) + d is w - m, exact even where w itself rounded (v - m is exact for v above 128).
  T z = exact_sum(v, d) ? w - m : (v - m) + d;  // in (169, 170]
  scaled_value<T> r = make_scaled(tgamma<Policy>(z));
  T acc = 1;
  for (T i = 0; i < m; ++i) {
    acc *= z;
    z += 1;
    if (acc > T(0x1p900)) {
      r = scaled_product(r, make_scaled(acc));
      acc = 1;
    }
  }
  return scaled_product(r, make_scaled(acc));
}

// (x/2)^v / Gamma(v + d) with its exponent apart; a mantissa of 0 means the term underflows.
template <class Policy, class T>
inline scaled_value<T> series_first_term_scaled(T v, T x, T d) {
  const T estimate = v * (std::log(x) - T(constants::ln_two)) - detail::log_gamma_estimate(v + d);
  if (estimate < -log_beyond_range) return {T(0), 0};
  // Not reached from the series regions (a representable term there has v below about 500); the
  // estimate keeps the Gamma product bounded for any other caller.
  if (v + d > 100000) return make_scaled(zarvo::math::exp<Policy>(estimate));
  const scaled_value<T> p = half_x_power_scaled(v, x);
  const scaled_value<T> g = gamma_scaled<Policy>(v, d);
  scaled_value<T> r = make_scaled(p.mantissa / g.mantissa);
  r.exponent += p.exponent - g.exponent;
  return r;
}

// (x/2)^v / Gamma(v + d): the plain quotient where both factors are normal, else kept apart.
template <class Policy, class T>
inline scaled_value<T> series_first_term(T v, T x, T d) {
  if (v + d < gamma_direct_max && x >= T(half_exact_min) && plain_power_may_serve<Policy>(v, x)) {
    const T power = std::pow(x / 2, v);
    if (std::isfinite(power) && power >= std::numeric_limits<T>::min())
      return {power / gamma_of_shifted<Policy>(v, d), 0};
  }
  return series_first_term_scaled<Policy>(v, x, d);
}

// The ascending series sum_k (-x^2/4)^k (x/2)^v / (k! Gamma(v + d + k)) for d = 1 (J_v) or d = 3/2 (the
// spherical series), as its sum times 2^exponent: term k is term k-1 times -(x/2)^2 / (k (k + v + d - 1)),
// the denominator formed as k + v for d = 1 and (k + v) + 1/2 for d = 3/2. An exhausted budget is an
// evaluation error reported under the caller's literal.
// The ratios of the first terms are taken before the first term: they do not depend on it, and their
// divisions then run beside the power and Gamma instead of on the summation's path. A count of
// 4 + 3x (at most 24) covers the terms the sum needs for x < 5; further ratios are formed as they come.
inline constexpr int ratios_ahead_max = 24;

template <class Policy, bool half_integral_shift, class T>
inline scaled_value<T> ascending_series(T v, T x, const char* function) {
  constexpr T eps = std::numeric_limits<T>::epsilon();
  const T mult = -((x / 2) * (x / 2));
  auto ratio = [mult, v](std::uint64_t k) {
    if constexpr (half_integral_shift)
      return mult / (T(k) * (T(k) + v + T(0.5)));
    else
      return mult / (T(k) * (T(k) + v));
  };
  const int ahead = x < T(ratios_ahead_max - 4) / 3 ? 4 + int(3 * x) : ratios_ahead_max;
  T ratios[ratios_ahead_max];
  for (int i = 0; i < ahead; ++i) ratios[i] = ratio(std::uint64_t(i) + 1);
  const scaled_value<T> first = series_first_term<Policy>(v, x, half_integral_shift ? T(1.5) : T(1));
  if (first.mantissa == 0) return {T(0), 0};
  T term = first.mantissa;
  std::uint64_t k = 0;
  auto next = [&] {
    ++k;
    term *= k <= std::uint64_t(ahead) ? ratios[k - 1] : ratio(k);
    return term;
  };
  std::uint64_t budget = iteration_limit;
  T sum = series_sum(next, eps, budget, first.mantissa);
  if (budget >= iteration_limit)
    sum = Policy::evaluation_error(function, series_message, sum);
  return {sum, first.exponent};
}

}  // namespace detail

template <class Policy, class T>
T j_power_series(T v, T x) {
  const detail::scaled_value<T> r = detail::ascending_series<Policy, false>(v, x, detail::j_power_series_literal);
  return r.exponent == 0 ? r.mantissa : detail::times_two_to(r.mantissa, r.exponent);
}

}  // namespace zarvo::math
