// Modified Bessel functions I_v(x) and K_v(x) of real order v for x > 0: the general-order engine.
//
// Method (v = n + u, n = round(|v|) halves away from zero, -1/2 <= u < 1/2):
//   K_u, K_{u+1}:  x <= 2: Temme's series (temme_k_sums); x > 2: Steed's continued fraction for the
//                  ratio of two confluent hypergeometric U functions with its normalising series
//                  (cf_k_pair).
//   K_v, K_{v+1}:  forward recurrence K_{k+1} = K_{k-1} + 2k/x K_k, stable for K.
//   I_v:           the Wronskian I_v K_{v+1} + I_{v+1} K_v = 1/x with I_{v+1}/I_v from a continued
//                  fraction (cf_i_ratio, modified Lentz); for x > 100 and v small against x the first
//                  terms of the asymptotic series (large_x_i) instead.
//   v < 0:         I_-v = I_v + (2/pi) sin(pi v) K_v, K_-v = K_v; a zero sine leaves I_v alone.
// Ranges the plain method cannot hold:
//   - Where e^-x sqrt(pi/2x) is subnormal (x above about 705.5) Steed's K is carried as K e^x through
//     the recurrence and e^-x (e^x for I) is applied at the end, with the exponent kept apart.
//   - When the plain evaluation has produced an infinity (K_{u+1} = 2 sum1/x or W = 1/x for tiny x, a
//     recurrence step, the Wronskian denominator), it is run again on terms kept as value * 2^scale
//     (exact powers of two) and the scale is applied at the end: I and K come back finite wherever they
//     are representable.
//   - Orders above 100 or x above 1000 whose values are far out of range either way (estimated from the
//     leading term of Debye's uniform expansion) are answered at once: no recurrence or fraction of
//     n or x steps for a result that is 0 or infinite whatever it gives.
//   - Orders whose recurrence would run more than recurrence_order_limit = 10^7 steps (n > 10^7, about
//     70 ms of recurrence at that limit): Debye's uniform expansion to U3 (uniform_ik) with the order
//     split as above (the reflection's sine from the same u), no recurrence; the same for integral K
//     orders above the limit.
//   - Orders of magnitude 2147483647.5 or more (and NaN orders), which the order split cannot hold: the
//     uniform expansion as well (ik_huge_order).
//   - Tiny orders: the subnormal Gamma(1 +- u) - 1 of Temme's series (|u| below about 3.9e-308) leaves
//     no ERANGE; x so small that 2(v + 1)/x overflows: the I ratio is its first term x / (2(v + 1)).
// Special cases (x = 0 and x < 0 never reach the engine):
//   x NaN                       I = K = NaN at once, no report
//   x = +inf                    I = +inf, K = 0
//   v NaN                       NaN; with x <= 2 sin_pi_x(NaN) of Temme's method throws rounding_error
//   |v| >= 2147483647.5         x <= 2, or v < 0: sin(pi u) of u = |v| - 2^31 is taken by the throwing
//                               sin_pi_x, which throws rounding_error for |v| >= 4294967296 and for an
//                               infinite order; otherwise the uniform expansion: for v far above x, K
//                               overflows and I underflows (0 with ERANGE)
//   a loop out of iterations    evaluation error: EDOM, the value reached
// A requested result that comes out 0 where the true value is not (an underflow) sets ERANGE.
// Only want_i requested also computes K; with only want_k, I is NaN and no I-part runs.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>

#include "bessel/bessel_common.hpp"
#include "bessel/continued_fractions.hpp"
#include "bessel/debye_expansion.hpp"
#include "bessel/large_argument.hpp"
#include "bessel/recurrences.hpp"
#include "bessel/scaled_value.hpp"
#include "bessel/temme_series.hpp"
#include "core/evaluation.hpp"
#include "core/gamma.hpp"
#include "core/rounding.hpp"
#include "core/sin_pi.hpp"
#include "policies/checked_narrowing.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

namespace detail {

// Orders v >= 2147483647.5 (v NaN included), x > 0 finite or +inf, after the reflection v -> -v. The
// rounding errors that the order split would raise through sin_pi_x are raised the same way; otherwise
// the uniform expansion (uniform_ik). Its values are representable only for x within a few hundred of
// 0.6627 v; elsewhere K overflows and I underflows (0 with ERANGE) for v far above x, the reverse for x
// far above v.
template <class T>
inline void ik_huge_order(T v, T x, int flags, bool requested_k, bool reflect, T& I, T& K) {
  constexpr T nan = std::numeric_limits<T>::quiet_NaN();
  constexpr T inf = std::numeric_limits<T>::infinity();
  // The part of the order above the split, as the split leaves it: n = 2^31, so u = v - 2^31 (exact).
  const T u = v - T(detail::int_range_end);
  T sine = 0;
  if ((x <= 2 && !(std::fabs(u) < std::numeric_limits<T>::epsilon())) || reflect)
    sine = sin_pi_x<throwing_policy>(u);  // sin(pi u) = sin(pi v); throws beyond the int range
  if (std::isnan(v)) {
    I = K = nan;
    return;
  }
  if (x == inf) {
    K = 0;
    I = (flags & want_i) ? inf : nan;
    return;
  }
  if (v == inf) {  // I_v(x) -> 0, K_v(x) -> inf as v -> inf
    K = inf;
    I = (flags & want_i) ? T(0) : nan;
    if (flags & want_i) errno = ERANGE;
    return;
  }
  uniform_ik(v, x, requested_k || !(flags & want_i), (flags & want_i) != 0, reflect, sine, I, K);
}

}  // namespace detail

template <class T>
inline int ik_general(T v, T x, int flags, T& I, T& K) {
  constexpr T nan = std::numeric_limits<T>::quiet_NaN();
  constexpr T inf = std::numeric_limits<T>::infinity();
  if (std::isnan(x)) {
    I = K = nan;
    return 0;
  }
  const bool requested_k = (flags & want_k) != 0;
  bool reflect = false;
  if (v < 0) {
    reflect = true;
    v = -v;
    flags |= want_k;
  }
  if (!(v < T(2147483647.5))) {
    detail::ik_huge_order(v, x, flags, requested_k, reflect, I, K);
    return 0;
  }
  const int n = round_to_int<c_error_policy>(v);
  const T u = v - T(n);
  const bool wants_i = (flags & want_i) != 0;
  const T sine = reflect ? sin_pi_x<throwing_policy>(T(n & 1) + u) : T(0);
  if (x == inf) {
    K = 0;
    I = wants_i ? inf : nan;
    return 0;
  }
  const T W = 1 / x;

  // Long recurrences and fractions whose result is far out of range either way are not run (see
  // debye_log_ik).
  if (n > detail::debye_estimate_min_order || x > detail::debye_estimate_min_x) {
    T log_k, log_i;
    detail::debye_log_ik(v, x, log_k, log_i);
    if (log_k > detail::log_beyond_range && log_i < detail::log_far_below_range) {
      K = inf;
      I = wants_i ? ((reflect && sine != 0) ? std::copysign(inf, sine) : T(0)) : nan;
      detail::report_underflow(false, K, wants_i, I);
      return 0;
    }
    if (log_k < detail::log_far_below_range && (!wants_i || log_i > detail::log_beyond_range)) {
      K = 0;
      // The asymptotic series, where it applies (x above about 2600), reports the same overflow.
      I = wants_i ? (detail::large_x_i_applies(v, x) ? large_x_i(v, x) : inf) : nan;
      detail::report_underflow(requested_k, K, false, I);
      return 0;
    }
  }

  // Beyond the recurrence limit (no 10^7-step loop): the uniform expansion at the same v = n + u.
  if (n > recurrence_order_limit) {
    detail::uniform_ik(v, x, requested_k, wants_i, reflect, sine, I, K);
    return 0;
  }

  // K_u and K_{u+1}; Steed's values may come scaled by e^x.
  T Ku, Ku1, sum = 0, sum1 = 0;
  bool e_scaled = false;
  if (x <= 2) {
    detail::temme_k_sums(u, x, sum, sum1);
    Ku = sum;
    Ku1 = 2 * sum1 / x;
  } else {
    e_scaled = detail::cf_k_pair(u, x, Ku, Ku1);
  }

  // Forward recurrence, without rescaling; once a term is infinite all later ones are.
  T prev = Ku;
  T current = Ku1;
  for (std::int64_t k = 1; k <= n; ++k) {
    const T next = prev + (2 * (u + T(k)) * current) / x;
    prev = current;
    current = next;
    if (std::isinf(current) && k < n) {
      prev = current;
      break;
    }
  }
  T Kv = prev;
  T Kv1 = current;

  T Iv = nan;
  T fv = 0;
  bool asymptotic = false;
  if (wants_i) {
    if (detail::large_x_i_applies(v, x)) {
      asymptotic = true;
      Iv = large_x_i(v, x);
    } else {
      cf_i_ratio(v, x, fv);
      Iv = W / (Kv * fv + Kv1);
    }
  }

  const bool k_overflowed = std::isinf(Kv);
  const bool i_overflowed =
      wants_i && !asymptotic && !(std::isfinite(Kv1) && std::isfinite(W) && std::isfinite(Kv * fv + Kv1));
  if (!k_overflowed && !i_overflowed) {
    if (e_scaled) {
      Kv = detail::scaled_exp_value(Kv, 0, -x);
      if (wants_i && !asymptotic) Iv = detail::scaled_exp_value(Iv, 0, x);
    }
    K = Kv;
    I = (reflect && sine != 0) ? Iv + (sine * T(constants::two_over_pi)) * Kv : Iv;
    if (e_scaled) detail::report_underflow(requested_k, K, wants_i, I);
    return 0;
  }

  // An infinity where the values may be representable: the same steps on terms kept as value * 2^scale.
  std::int64_t scale = 0;
  if (x <= 2) {
    // K_{u+1} = 2 sum1 / x, formed as (2 sum1 / xs) 2^e with x = xs 2^-e, xs in [1, 2). For a subnormal x
    // (where 1/x overflows) xs is taken in [2^-64, 2^-63) instead: with e up to 1074, K_u 2^-e would be
    // subnormal and keep only a few bits (K_u is about 700 there), which the reflection term
    // (2/pi) sin(pi u) K_u then carries (I_-0.001(2^-1074) came out 2.47 for 2.11).
    const int e = x < std::numeric_limits<T>::min() ? -std::ilogb(x) - 64 : -std::ilogb(x);
    scale = e;
    prev = detail::times_two_to(sum, -e);
    current = 2 * sum1 / detail::times_two_to(x, e);
  } else {
    prev = Ku;
    current = Ku1;
  }
  const bool in_range = detail::rescaled_k_recurrence(std::uint64_t(n), x,
                                                      [u](std::uint64_t k) { return 2 * (u + T(k)); }, prev,
                                                      current, scale, detail::k_scale_bound(x, e_scaled));
  if (!in_range) {  // K_v beyond the range, I_v below it
    K = inf;
    I = wants_i ? ((reflect && sine != 0) ? std::copysign(inf, sine) : T(0)) : nan;
    detail::report_underflow(false, K, wants_i, I);
    return 0;
  }
  const T y = e_scaled ? -x : T(0);
  K = k_overflowed ? detail::scaled_exp_value(prev, scale, y) : (e_scaled ? detail::scaled_exp_value(Kv, 0, -x) : Kv);
  if (wants_i && !asymptotic) {
    T d = prev * fv + current;
    if (!std::isfinite(d)) {
      d = (prev * T(0.5)) * fv + current * T(0.5);
      scale += 1;
    }
    Iv = detail::wronskian_quotient(x, d, scale, -y);
  }
  I = Iv;
  if (reflect && sine != 0) I = Iv + detail::scaled_exp_value((sine * T(constants::two_over_pi)) * prev, scale, y);
  detail::report_underflow(requested_k, K, wants_i, I);
  return 0;
}

}  // namespace zarvo::math
