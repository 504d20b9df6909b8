// Modified Bessel functions I_v(x) and K_v(x) of real order v for x > 0: the general-order engine.
//
// Method (v = n + u, n = round(|v|) halves away from zero, -1/2 <= u < 1/2):
//   K_u, K_{u+1}:  x <= 2: Temme's series (temme_k_sums); x > 2: Steed's continued fraction for the
//                  ratio of two confluent hypergeometric U functions with its normalising series
//                  (cf_k_pair).
//   K_v, K_{v+1}:  forward recurrence K_{k+1} = K_{k-1} + 2k/x K_k, stable for K.
//   I_v:           the Wronskian I_v K_{v+1} + I_{v+1} K_v = 1/x with I_{v+1}/I_v from a continued
//                  fraction (cf_i_ratio, modified Lentz, its steps taken inside K's loops); for x > 100
//                  and v small against x the first terms of the asymptotic series (large_x_i) instead.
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
// A requested result that comes out 0 where the true value is not is an underflow (ERANGE). Errors are
// reported through the caller's policy, except the sin_pi_x calls of the order split, which always use
// throwing_policy.
// Only want_i requested also computes K; with only want_k, I is NaN and no I-part runs.
#pragma once

#include <algorithm>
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
template <class Policy, class T>
inline void ik_huge_order(T v, T x, int flags, bool requested_k, bool reflect, T& I, T& K) {
  constexpr T nan = std::numeric_limits<T>::quiet_NaN();
  constexpr T inf = std::numeric_limits<T>::infinity();
  // The part of the order above the split, as the split leaves it: n = 2^31, so u = v - 2^31 (exact).
  const T u = v - T(int_range_end);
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
    report_underflow<Policy>(false, K, (flags & want_i) != 0, I);
    return;
  }
  uniform_ik<Policy>(v, x, requested_k || !(flags & want_i), (flags & want_i) != 0, reflect, sine, I, K);
}

// The order split v = n + u of the engine (v >= 0 after the reflection), what was requested, and the
// sine of pi v that the reflection I_-v = I_v + (2/pi) sin(pi v) K_v needs (0 without one).
template <class T>
struct ik_split {
  T v;
  T u;
  int n;
  bool reflect;
  bool requested_k;
  bool wants_i;
  T sine;
};

// K_v beyond the range and I_v below it (for a reflected I with a sine: the infinity of its sign).
template <class Policy, class T>
inline void ik_k_overflows(const ik_split<T>& s, T& I, T& K) {
  constexpr T inf = std::numeric_limits<T>::infinity();
  K = inf;
  I = s.wants_i ? ((s.reflect && s.sine != 0) ? std::copysign(inf, s.sine) : T(0)) : std::numeric_limits<T>::quiet_NaN();
  report_underflow<Policy>(false, K, s.wants_i, I);
}

// Orders above 100 or x above 1000 whose values are far out of range either way, by the estimate of
// debye_log_ik, answered at once (true): no recurrence or fraction of n or x steps for a result that is 0
// or infinite whatever it gives.
template <class Policy, class T>
inline bool ik_far_out_of_range(const ik_split<T>& s, T x, T& I, T& K) {
  if (!(s.n > debye_estimate_min_order || x > debye_estimate_min_x)) return false;
  T log_k, log_i;
  debye_log_ik(s.v, x, log_k, log_i);
  if (log_k > log_beyond_range && log_i < log_far_below_range) {
    ik_k_overflows<Policy>(s, I, K);
    return true;
  }
  if (log_k < log_far_below_range && (!s.wants_i || log_i > log_beyond_range)) {
    K = 0;
    // The asymptotic series, where it applies (x above about 2600), reports the same overflow.
    I = s.wants_i ? (large_x_i_applies(s.v, x) ? large_x_i<Policy>(s.v, x) : std::numeric_limits<T>::infinity())
                  : std::numeric_limits<T>::quiet_NaN();
    report_underflow<Policy>(s.requested_k, K, false, I);
    return true;
  }
  return false;
}

// K_u and K_{u+1}: Temme's series for x <= 2 (with its sums, from which the rescaled pass starts),
// Steed's fraction above, whose values may come as K e^x (e_scaled).
template <class T>
struct k_pair_start {
  T ku;
  T ku1;
  T sum;
  T sum1;
  bool e_scaled;
};

// Steed's steps also advance the companion (the I ratio, where I is requested). Kept out of line: inlined
// into the I export, its loops took 5 % longer there.
template <class Policy, class T, class Companion>
[[gnu::noinline]] k_pair_start<T> ik_k_start(T u, T x, Companion& ratio) {
  k_pair_start<T> r = {T(0), T(0), T(0), T(0), false};
  if (x <= 2) {
    temme_k_sums<Policy>(u, x, r.sum, r.sum1);
    r.ku = r.sum;
    r.ku1 = 2 * r.sum1 / x;
  } else {
    r.e_scaled = cf_k_pair<Policy>(u, x, r.ku, r.ku1, ratio);
  }
  return r;
}

// What the plain pass leaves for the rescaled one: K_v, I_v, the I ratio fv and whether I came from
// the asymptotic series.
template <class T>
struct ik_plain_values {
  T kv;
  T iv;
  T fv;
  bool asymptotic;
  bool k_overflowed;
};

// The rescaled pass of K, for the engine and the integral orders of cyl_k_int: the forward recurrence of n
// steps from prev = K_u 2^-scale and current = K_{u+1} 2^-scale on terms kept as value * 2^scale
// (rescaled_k_recurrence), given up (in_range false) once K is beyond the range and I below it
// (k_scale_bound). A term m stands for m 2^scale e^y, y = -x where the start was K e^x (e_scaled).
template <class T>
struct rescaled_k_terms {
  T prev;
  T current;
  std::int64_t scale;
  T y;
  bool in_range;
  T value(T m) const { return scaled_exp_value(m, scale, y); }
};

template <class T>
inline rescaled_k_terms<T> rescaled_k_pass(T u, std::uint64_t n, T x, bool e_scaled, T prev, T current,
                                           std::int64_t scale) {
  rescaled_k_terms<T> r = {prev, current, scale, e_scaled ? -x : T(0), true};
  r.in_range = rescaled_k_recurrence(u, n, x, r.prev, r.current, r.scale, k_scale_bound(x, e_scaled));
  return r;
}

// The rescaled pass, after the plain one produced an infinity where the values may be representable:
// the same steps on terms kept as value * 2^scale.
template <class Policy, class T>
inline void ik_rescaled(const ik_split<T>& s, T x, const k_pair_start<T>& st, const ik_plain_values<T>& pv,
                        T& I, T& K) {
  std::int64_t scale = 0;
  T prev, current;
  if (x <= 2) {
    // K_{u+1} = 2 sum1 / x, formed as (2 sum1 / xs) 2^e with x = xs 2^-e, xs in [1, 2). For a subnormal x
    // (where 1/x overflows) xs is taken in [2^-64, 2^-63) instead: with e up to 1074, K_u 2^-e would be
    // subnormal and keep only a few bits (K_u is about 700 there), which the reflection term
    // (2/pi) sin(pi u) K_u then carries (I_-0.001(2^-1074) came out 2.47 for 2.11).
    const int e = x < std::numeric_limits<T>::min() ? -std::ilogb(x) - 64 : -std::ilogb(x);
    scale = e;
    prev = times_two_to(st.sum, -e);
    current = 2 * st.sum1 / times_two_to(x, e);
  } else {
    prev = st.ku;
    current = st.ku1;
  }
  const rescaled_k_terms<T> r = rescaled_k_pass(s.u, std::uint64_t(s.n), x, st.e_scaled, prev, current, scale);
  if (!r.in_range) return ik_k_overflows<Policy>(s, I, K);  // K_v beyond the range, I_v below it
  prev = r.prev;
  current = r.current;
  scale = r.scale;
  const T y = r.y;
  K = pv.k_overflowed ? r.value(prev) : (st.e_scaled ? scaled_exp_value(pv.kv, 0, -x) : pv.kv);
  T Iv = pv.iv;
  if (s.wants_i && !pv.asymptotic) {
    // The denominator halved where it passes the range: its scale one more than that of prev, current.
    T d = prev * pv.fv + current;
    std::int64_t d_scale = scale;
    if (!std::isfinite(d)) {
      d = (prev * T(0.5)) * pv.fv + current * T(0.5);
      d_scale += 1;
    }
    Iv = wronskian_quotient(x, d, d_scale, -y);
  }
  I = Iv;
  // K_v is prev at the scale of the recurrence, whatever the denominator's.
  if (s.reflect && s.sine != 0) I = Iv + scaled_exp_value((s.sine * T(constants::two_over_pi)) * prev, scale, y);
  report_underflow<Policy>(s.requested_k, K, s.wants_i, I);
}

}  // namespace detail

// Inlined into the two exports: left to itself the compiler keeps it (and Temme's K sums) as calls, which
// cost 3 % of K's instructions on the benchmark points.
template <class Policy, class T>
[[gnu::always_inline]] inline void ik_general(T v, T x, int flags, T& I, T& K) {
  constexpr T nan = std::numeric_limits<T>::quiet_NaN();
  constexpr T inf = std::numeric_limits<T>::infinity();
  if (std::isnan(x)) {
    I = K = nan;
    return;
  }
  const bool requested_k = (flags & want_k) != 0;
  bool reflect = false;
  if (v < 0) {
    reflect = true;
    v = -v;
    flags |= want_k;
  }
  if (!(v < T(2147483647.5))) return detail::ik_huge_order<Policy>(v, x, flags, requested_k, reflect, I, K);
  const int n = round_to_int<Policy>(v);
  const T u = v - T(n);
  const bool wants_i = (flags & want_i) != 0;
  const T sine = reflect ? sin_pi_x<throwing_policy>(T(n & 1) + u) : T(0);
  if (x == inf) {
    K = 0;
    I = wants_i ? inf : nan;
    return;
  }
  const detail::ik_split<T> s = {v, u, n, reflect, requested_k, wants_i, sine};
  if (detail::ik_far_out_of_range<Policy>(s, x, I, K)) return;
  // Beyond the recurrence limit (no 10^7-step loop): the uniform expansion at the same v = n + u.
  if (n > recurrence_order_limit) return detail::uniform_ik<Policy>(v, x, requested_k, wants_i, reflect, sine, I, K);

  // The plain pass: K_u, K_{u+1}, the forward recurrence to K_v, K_{v+1} (an infinite term kept for all
  // later ones), I_v by the Wronskian with the I ratio, or by the asymptotic series. The I ratio's steps
  // are taken inside the loops of K (Steed's fraction, the recurrence), one per step of theirs, and
  // finished after them: independent of K, they fill the latency of its divisions.
  // The request is fixed at each caller, so each keeps one form of K's loops: with the I ratio for I, with
  // no companion for K alone.
  const bool asymptotic = wants_i && detail::large_x_i_applies(v, x);
  detail::i_ratio_steps<T> ratio(v, x, wants_i && !asymptotic);
  T prev, current;
  const auto k_pass = [&](auto& companion) {
    const detail::k_pair_start<T> start = detail::ik_k_start<Policy>(u, x, companion);
    prev = start.ku;
    current = start.ku1;
    detail::k_forward_recurrence(u, x, std::int64_t(n), prev, current, companion);
    return start;
  };
  detail::no_companion none;
  const detail::k_pair_start<T> st = wants_i ? k_pass(ratio) : k_pass(none);
  const T W = 1 / x;
  detail::ik_plain_values<T> pv = {prev, nan, 0, false, std::isinf(prev)};
  if (wants_i) {
    if (asymptotic) {
      pv.asymptotic = true;
      pv.iv = large_x_i<Policy>(v, x);
    } else {
      pv.fv = cf_i_ratio<Policy>(ratio);
      pv.iv = W / (prev * pv.fv + current);
    }
  }
  const bool i_overflowed = wants_i && !pv.asymptotic &&
                            !(std::isfinite(current) && std::isfinite(W) && std::isfinite(prev * pv.fv + current));
  if (pv.k_overflowed || i_overflowed) return detail::ik_rescaled<Policy>(s, x, st, pv, I, K);
  T Kv = prev;
  T Iv = pv.iv;
  if (st.e_scaled) {
    Kv = detail::scaled_exp_value(Kv, 0, -x);
    if (wants_i && !pv.asymptotic) Iv = detail::scaled_exp_value(Iv, 0, x);
  }
  K = Kv;
  I = (reflect && sine != 0) ? Iv + (sine * T(constants::two_over_pi)) * Kv : Iv;
  if (st.e_scaled) detail::report_underflow<Policy>(requested_k, K, wants_i, I);
}

}  // namespace zarvo::math
