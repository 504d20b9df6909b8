// The modified Bessel functions of real order: cyl_bessel_i(v, x) = I_v(x), cyl_bessel_k(v, x) = K_v(x).
//
// Method:
//   I:  v = 0 and v = 1 by the fixed-order rationals, v = 1/2 by its closed form
//       sqrt(2/(pi x)) sinh(x) (from x = 709 on as e^(x/2) (e^(x/2) / sqrt(2 pi x)), since sinh
//       overflows first), every other order by the general engine (ik_general).
//   K:  integral orders from K0 and K1 by the forward recurrence K_{k+1} = K_{k-1} + 2k/x K_k
//       (cyl_k_int); where e^-x would be subnormal (x above about 705.5) the recurrence runs on K e^x and
//       e^-x is applied at the end; a recurrence that overflows is run again on terms kept as
//       value * 2^scale; orders above 10^7 by Debye's uniform expansion (uniform_ik), as in the engine.
//       Every other order by the general engine (cyl_k_real).
//
// Special cases:
//   I, x < 0:          integral v: (-1)^v I_v(-x); otherwise domain error (EDOM, NaN)
//   I, x = 0:          1 for v = 0, 0 for every other order except negative non-integral ones, where
//                      I_v(x) ~ (x/2)^v / Gamma(1 + v) has a pole: the infinity of the sign of
//                      1/Gamma(1 + v) with ERANGE; NaN for a NaN order
//   I, x = +inf:       +inf (ERANGE from the final range check)
//   K, integral v:     infinite v throws rounding_error (trunc), |v| > 2147483647 throws rounding_error
//                      (itrunc), whatever x is; then x < 0: EDOM, NaN; x = 0: ERANGE, +inf
//   K, other v:        x <= 0: EDOM, NaN
//   K = 0:             an underflow (x above about 745 for small orders): ERANGE, as the platform's exp
//                      reports it where it is 0 itself
//   NaN x:             NaN, no report; NaN v: NaN (see ik_general for the orders that throw)
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "bessel/cyl_i0_i1.hpp"
#include "bessel/cyl_k0_k1.hpp"
#include "bessel/bessel_common.hpp"
#include "bessel/continued_fractions.hpp"
#include "bessel/debye_expansion.hpp"
#include "bessel/ik_engine.hpp"
#include "bessel/recurrences.hpp"
#include "bessel/scaled_value.hpp"
#include "core/constants.hpp"
#include "core/rounding.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

template <class Policy, class T>
T cyl_bessel_i(T v, T x) {
  constexpr T inf = std::numeric_limits<T>::infinity();
  if (x < 0) {
    if (std::isnan(v)) return v;  // NaN in, NaN out: no domain error for the sign of x
    if (std::floor(v) != v)
      return Policy::domain_error(detail::cyl_bessel_i_literal,
                                  "Got x = %1%, but we need x >= 0 for a non-integral order.", x);
    const T r = zarvo::math::cyl_bessel_i<Policy>(v, -x);
    // The parity of v itself: exact for every integral double, also beyond the int range.
    const bool odd = std::isfinite(v) && std::fmod(v, T(2)) != 0;
    return odd ? -r : r;
  }
  if (x == 0) {
    if (v == 0) return T(1);
    if (std::isnan(v)) return v;
    if (v < 0 && std::floor(v) != v) {
      // sign of 1/Gamma(1 + v) = Gamma(-v) sin(pi |v|) / pi: that of sin(pi |v|)
      const bool negative = std::fmod(std::floor(-v), T(2)) != 0;
      const T r = Policy::template overflow_error<T>(detail::cyl_bessel_i_literal, "pole of I_v at x = 0");
      return negative ? -r : r;
    }
    return T(0);
  }
  if (v == T(0.5)) {
    if (x == inf) return x;
    if (x >= T(constants::exp_limit)) {  // sinh(x) overflows from about 710.5 on: e^(x/2) twice
      const T e = std::exp(x * T(0.5));
      if (std::isinf(e)) return e;  // x > 1419.6: I overflows (the quotient would be inf/inf)
      return e * (e / std::sqrt(2 * x * T(constants::pi)));
    }
    const T q = 2 / (x * T(constants::pi));
    // Below about 3.5e-309, 2/(pi x) overflows: there sinh(x) = x and the value is sqrt(2/pi) sqrt(x).
    if (std::isinf(q)) return T(constants::root_two_over_pi) * std::sqrt(x);
    return std::sqrt(q) * std::sinh(x);
  }
  // I_-n = I_n exactly for an integral order within the int range (the engine's reflection would give
  // the same value up to its rounding, and the order 1 takes the fixed-order form).
  if (v < 0 && std::floor(v) == v && v > -T(detail::int_range_end)) v = -v;
  if (v == 0) return x == inf ? x : cyl_i0(x);
  if (v == 1) return x == inf ? x : cyl_i1(x);
  T I, K;
  ik_general<Policy>(v, x, want_i, I, K);
  return I;
}

namespace detail {
// A K that came out 0 where the true value is positive: the underflow report, the value kept.
template <class Policy, class T>
inline T k_underflow_checked(T r) {
  if (r == 0) (void)Policy::template underflow_error<T>(cyl_bessel_k_literal, nullptr);
  return r;
}
}  // namespace detail

// K_n(x) for an integral order n.
template <class Policy, class T>
T cyl_k_int(int n, T x) {
  constexpr T inf = std::numeric_limits<T>::infinity();
  if (x < 0)
    return Policy::domain_error(detail::cyl_bessel_k_literal, "Got x = %1%, but argument x must be non-negative.", x);
  if (x == 0)
    return Policy::template overflow_error<T>(detail::cyl_bessel_k_literal, "Overflow Error");
  if (std::isnan(x)) return x;
  const std::int64_t m = n < 0 ? -std::int64_t(n) : std::int64_t(n);  // K_-n = K_n
  if (x == inf) return T(0);
  if (m <= 1) {
    // e^-x may have taken it below the subnormal range (x above about 745).
    return detail::k_underflow_checked<Policy>(m == 0 ? cyl_k0(x) : cyl_k1(x));
  }
  // Where e^-x sqrt(pi/2x) would be subnormal, run on K e^x (the large-argument forms without e^-x).
  const bool e_scaled = detail::exp_factor_subnormal(x);
  const T k0 = e_scaled ? cyl_k0_scaled(x) : cyl_k0(x);
  const T k1 = e_scaled ? cyl_k1_scaled(x) : cyl_k1(x);
  if (m > detail::debye_estimate_min_order) {  // far out of range either way: no need for the m - 1 steps (see debye_log_ik)
    T log_k, log_i;
    detail::debye_log_ik(T(m), x, log_k, log_i);
    if (log_k > detail::log_beyond_range) return Policy::template overflow_error<T>(detail::cyl_bessel_k_literal, "Overflow Error");
    if (log_k < detail::log_far_below_range) return Policy::template underflow_error<T>(detail::cyl_bessel_k_literal, nullptr);
  }
  if (m > recurrence_order_limit) {  // no recurrence of more than 10^7 steps: the uniform expansion
    T I, K;
    detail::uniform_ik<Policy>(T(m), x, true, false, false, T(0), I, K);
    return K;
  }
  T prev = k0;
  T current = k1;
  detail::k_forward_recurrence(T(0), x, m - 1, prev, current);
  const T y = e_scaled ? -x : T(0);
  if (!std::isinf(current)) {
    if (!e_scaled) return current;
    // Below the subnormal range: an underflow, as the platform's exp reports it.
    return detail::k_underflow_checked<Policy>(detail::scaled_exp_value(current, 0, y));
  }
  if (std::isinf(k1)) return k1;  // K1 itself beyond the range (x below about 5.6e-309): so is K_n
  // The overflow may be spurious (2k K_k before the division by x, or K e^x beyond the range while K
  // is not): the engine's rescaled pass of K (rescaled_k_pass) from K0 and K1. The engine's whole
  // rescaled pass (ik_rescaled) cannot serve: it restarts from Temme's sums for x <= 2 where this one
  // restarts from the fixed-order K0 and K1, and it ends on the lower term after n steps where K_m is the
  // upper one after m - 1 (one step more would change where the scale passes its bound).
  const auto r = detail::rescaled_k_pass(T(0), std::uint64_t(m - 1), x, e_scaled, k0, k1, 0);
  if (!r.in_range) return inf;
  return detail::k_underflow_checked<Policy>(r.value(r.current));
}

// K_v(x) for an order that is not an integer.
template <class Policy, class T>
T cyl_k_real(T v, T x) {
  if (std::isnan(v) && !(x > 0)) return v;  // NaN in, NaN out: no domain error for x <= 0
  if (x <= 0) return Policy::domain_error(detail::cyl_bessel_k_literal, "Got x = %1%, but we need x > 0", x);
  T I, K;
  ik_general<Policy>(v, x, want_k, I, K);
  return K;
}

// The order is examined before x: an infinite or out-of-range integral order throws whatever x is.
template <class Policy, class T>
T cyl_bessel_k(T v, T x) {
  if (std::floor(v) == v) {
    const int n = itrunc<throwing_policy>(v);
    return cyl_k_int<Policy>(n, x);
  }
  return cyl_k_real<Policy>(v, x);
}

}  // namespace zarvo::math
