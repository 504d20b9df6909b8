// The continued fractions of the Bessel functions: Steed's two for J and Y, the ratio of I, and Steed's
// fraction for the pair K_u, K_{u+1}; the ratios by the modified Lentz method.
//
// cf_j_ratio(v, x) = (fv, s): fv = J_{v+1}(x) / J_v(x) from
//   J_{v+1}/J_v = 1/(2(v+1)/x - 1/(2(v+2)/x - ...)),
// and s, the sign that the product of the Lentz denominators gives (the backward recurrence starts with
// it). x may be negative; v >= 0. Needs O(1) steps for |x| below the order and about |x| steps above.
// When 2(v+1)/x is not finite (x below about 1e-308 (v + 1)) the fraction is its first term x/(2(v+1))
// to every digit and is returned at once with s = +1; the loop could not converge there (inf - inf).
// The same holds when a later 2(v + k)/x overflows (x below about 1e-300, k < 10^8): then 2(v + 1)/x is
// above 1e300 and every later term above it, so the fraction is again x/(2(v+1)) to every digit; the
// loop returns it as soon as a term is no longer finite, instead of running its budget on inf - inf.
// Budget 10^8 steps; when it is spent, evaluation error (EDOM), the ratio so far.
//
// cf_complex_pq(v, x) = (p, q): p + iq = (J'_v + iY'_v) / (J_v + iY_v) from Steed's complex fraction
//   p + iq = -1/(2x) + i + (i/x) ((1/2)^2 - v^2) / (2(x + i) + ((3/2)^2 - v^2) / (2(x + 2i) + ...)),
// in complex arithmetic; used for x > 2 and |v| <= 1/2, where it converges quickly. Budget 1000000
// steps, then evaluation error (EDOM), the values so far.
// Zero Lentz quantities are replaced by tiny = 2^-511, the square root of the smallest normal value.
//
// cf_i_ratio(v, x) = I_{v+1}(x) / I_v(x), v >= 0, x > 0, from I_{v+1}/I_v = 1/(2(v+1)/x + 1/(2(v+2)/x + ...));
// its steps can be taken one at a time (i_ratio_steps) inside the loops of K.
//
// cf_k_pair(u, x) = K_u(x), K_{u+1}(x) for |u| <= 1/2 and x > 2, from Steed's fraction for the ratio of
// two confluent hypergeometric U functions with its normalising series (Temme's method for x > 2); where
// e^-x sqrt(pi/2x) would be subnormal the values come as K e^x (the function then returns true).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "bessel/bessel_common.hpp"
#include "core/constants.hpp"
#include "core/evaluation.hpp"
#include "core/lane_pair.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

template <class T>
struct cf_ratio {
  T fv;   // J_{v+1}(x) / J_v(x)
  T s;    // +1 or -1
};

template <class T>
struct pq_pair {
  T p;  // real part of (J'_v + iY'_v) / (J_v + iY_v)
  T q;  // imaginary part
};

namespace detail {

// The state the ratio fraction leaves: the value f, the sign s of the product of the Lentz denominators
// (J only), the step count k (k = budget: the budget is spent) and whether a coefficient overflowed (J).
template <class T>
struct ratio_fraction_state {
  T f;
  T s;
  std::uint64_t k;
  bool overflowed;
};

// One step of the modified Lentz method for the fraction 1/(b_1 + sign/(b_2 + sign/(b_3 + ...))) at the
// coefficient b: C and D advanced (a zero replaced by tiny), f multiplied by the returned delta = C D.
template <int sign, class T>
[[gnu::always_inline]] inline T lentz_step(T b, T& C, T& D, T& f) {
  constexpr T tiny = T(bessel_tiny);
  C = b + T(sign) / C;
  D = b + T(sign) * D;
  if (C == 0) C = tiny;
  if (D == 0) D = tiny;
  D = 1 / D;
  const T delta = C * D;
  f *= delta;
  return delta;
}

// The ratio fraction 1/(b_1 + sign/(b_2 + sign/(b_3 + ...))), b_k = 2(v + k)/x, by the modified Lentz
// method from f = C = tiny, D = 0, a zero C or D replaced by tiny: sign = -1 gives -J_{v+1}/J_v, sign = +1
// I_{v+1}/I_v. Each keeps its own stop: |delta - 1| < 2 eps for J, <= 2 eps for I. With watch_overflow
// (J only) a coefficient that is no longer finite ends the loop at once (overflowed); the caller asks for
// that watch only where the last coefficient of the budget overflows, since the coefficients grow with k.
template <int sign, bool watch_overflow, class T>
inline ratio_fraction_state<T> ratio_fraction(T v, T x, std::uint64_t budget) {
  constexpr T eps = std::numeric_limits<T>::epsilon();
  constexpr T tiny = T(bessel_tiny);
  T C = tiny;
  T f = tiny;
  T D = 0;
  T s = 1;
  std::uint64_t k = 1;
  for (; k < budget; ++k) {
    const T b = 2 * (v + T(k)) / x;
    if constexpr (watch_overflow) {
      if (!std::isfinite(b)) return {f, s, k, true};
    }
    const T delta = lentz_step<sign>(b, C, D, f);
    if constexpr (sign < 0) {
      if (D < 0) s = -s;
      if (std::fabs(delta - 1) < 2 * eps) break;
    } else {
      if (std::fabs(delta - 1) <= 2 * eps) break;
    }
  }
  return {f, s, k, false};
}

}  // namespace detail

template <class Policy, class T>
cf_ratio<T> cf_j_ratio(T v, T x) {
  constexpr std::uint64_t budget_factor = 100;  // about x steps for |x| above the order: 10^8 steps
  constexpr std::uint64_t budget = iteration_limit * budget_factor;
  if (!std::isfinite(2 * (v + 1) / x)) return {x / (2 * (v + 1)), T(1)};
  // 2(v + k)/x grows in magnitude with k (rounding is monotonic): if its last value in the budget is
  // finite, every one is, and the loop need not watch for an overflow.
  const bool may_overflow = !std::isfinite(2 * (v + T(budget)) / x);
  const detail::ratio_fraction_state<T> r = may_overflow ? detail::ratio_fraction<-1, true>(v, x, budget)
                                                         : detail::ratio_fraction<-1, false>(v, x, budget);
  if (r.overflowed) return {x / (2 * (v + 1)), T(1)};
  T f = r.f;
  if (r.k >= budget)
    f = Policy::evaluation_error(detail::bessel_jy_literal, detail::series_message, f);
  return {-f, r.s};
}

template <class Policy, class T>
pq_pair<T> cf_complex_pq(T v, T x) {
  constexpr T eps = std::numeric_limits<T>::epsilon();
  constexpr T tiny = T(detail::bessel_tiny);
  T fr = T(-0.5) / x;
  T fi = 1;
  T Cr = fr;
  T Ci = 1;
  const T alpha = (T(0.25) - v * v) / x;
  const T br = 2 * x;
  T bi = 2;
  // First step: the partial numerator i alpha is purely imaginary.
  T temp = Cr * Cr + 1;
  Ci = bi + alpha * Cr / temp;
  Cr = br + alpha / temp;
  T Dr = br;
  T Di = bi;
  T delta_r;
  T delta_i;
  const auto tail = [&] {
    if (std::fabs(Cr) + std::fabs(Ci) < tiny) Cr = tiny;
    if (std::fabs(Dr) + std::fabs(Di) < tiny) Dr = tiny;
    temp = Dr * Dr + Di * Di;
    Dr = Dr / temp;
    Di = -Di / temp;
    delta_r = Cr * Dr - Ci * Di;
    delta_i = Ci * Dr + Cr * Di;
    temp = fr * delta_r - fi * delta_i;
    fi = fr * delta_i + fi * delta_r;
    fr = temp;
  };
  tail();
  std::uint64_t k = 2;
  for (; k < iteration_limit; ++k) {
    const T a = (T(k) - T(0.5)) * (T(k) - T(0.5)) - v * v;
    bi += 2;
    temp = Cr * Cr + Ci * Ci;
    Cr = br + a * Cr / temp;
    Ci = bi - a * Ci / temp;
    Dr = br + a * Dr;
    Di = bi + a * Di;
    tail();
    if (std::fabs(delta_r - 1) + std::fabs(delta_i) < 2 * eps) break;
  }
  if (k >= iteration_limit)
    fr = Policy::evaluation_error(detail::bessel_jy_literal, detail::series_message, fr);
  return {fr, fi};
}

namespace detail {

// The I ratio fraction (ratio_fraction with sign +1 and the budget iteration_limit) as a state advanced
// one step at a time, so that the I/K engine can take its steps inside the loops of K: the two chains
// of dependent divisions then overlap. Each step computes what the loop body of ratio_fraction computes,
// on the same operands: C = b_k + 1/C, D = 1/(b_k + D) (a zero C or b_k + D replaced by tiny),
// delta = C D, f = f delta; active turns false when the stopping test passes or the budget is spent
// (k = iteration_limit). The two divisions of a step are independent of each other and go as one pair
// (lane_pair): the state keeps C and E = b_k + D, the denominator of the next D, so that step k divides
// (1, 1) by (C, E) and then adds (b_k, b_{k+1}), with b_{k+1} formed a step ahead.
// Constructed inactive where the first coefficient 2(v + 1)/x overflows (see cf_i_ratio).
template <class T>
struct i_ratio_steps {
  T v, x;
  lane_pair<T> ce;  // C and E = b_k + D at the start of step k, each nonzero
  T b;              // b_k
  T f;
  std::uint64_t k;
  bool first_finite;
  bool active;

  i_ratio_steps(T v0, T x0, bool wanted)
      : v(v0), x(x0), ce(), b(2 * (v0 + 1) / x0), f(T(bessel_tiny)), k(1), first_finite(std::isfinite(b)),
        active(wanted && first_finite && k < iteration_limit) {
    ce = lane_pair<T>::of(T(bessel_tiny), b + T(0)).zeros_replaced(T(bessel_tiny));
  }

  [[gnu::always_inline]] void step() {
    constexpr T eps = std::numeric_limits<T>::epsilon();
    const T b_next = 2 * (v + T(k + 1)) / x;
    const lane_pair<T> r = lane_pair<T>::of(T(1), T(1)) / ce;  // 1/C, D = 1/E
    ce = r + lane_pair<T>::of(b, b_next);                      // C = b_k + 1/C, E = b_{k+1} + D
    if (ce.any_zero()) [[unlikely]]
      ce = ce.zeros_replaced(T(bessel_tiny));
    b = b_next;
    const T delta = ce.low() * r.high();
    f *= delta;
    if (std::fabs(delta - 1) <= 2 * eps) {
      active = false;
      return;
    }
    if (++k >= iteration_limit) active = false;
  }
  // One step if the fraction is still running: the form the loops of K call.
  [[gnu::always_inline]] void step_if_active() {
    if (active) step();
  }
  // The remaining steps, on a copy that the compiler can keep in registers.
  [[gnu::always_inline]] void finish() {
    i_ratio_steps r = *this;
    while (r.active) r.step();
    *this = r;
  }
};

// A companion that takes no steps: K's loops without an I ratio to advance.
struct no_companion {
  void step_if_active() {}
};

}  // namespace detail

// I_{v+1}(x) / I_v(x), v >= 0, x > 0, from the state r (constructed for v, x and wanted), whose steps may
// already have been taken inside other loops.
template <class Policy, class T>
inline T cf_i_ratio(detail::i_ratio_steps<T>& r) {
  // For x so small that the first coefficient 2(v + 1)/x overflows, the fraction is its first term
  // x / (2(v + 1)) (the rest is below its rounding); Lentz's steps would meet inf * 0 there.
  if (!r.first_finite) return r.x * T(0.5) / (r.v + 1);
  r.finish();
  if (r.k >= iteration_limit) return Policy::evaluation_error(detail::ik_literal, detail::ik_series_message, r.f);
  return r.f;
}

template <class Policy, class T>
inline T cf_i_ratio(T v, T x) {
  detail::i_ratio_steps<T> r(v, x, true);
  return cf_i_ratio<Policy>(r);
}

namespace detail {

// Whether e^-x sqrt(pi/2x) is below the smallest normal value 2^-1022 (x above about 705.47), tested on
// its logarithm: the platform's exp would report the underflow it is meant to avoid.
template <class T>
inline bool exp_factor_subnormal(T x) {
  return x > 700 && -x + T(0.5) * std::log(T(constants::pi) / (2 * x)) < T(constants::log_min_value);
}

// Steed's method; returns true when the values are K e^x (e^-x sqrt(pi/2x) would be subnormal).
// companion.step_if_active() is called once per step of the fraction (the I ratio, see i_ratio_steps).
template <class Policy, class T, class Companion = no_companion>
inline bool cf_k_pair(T u, T x, T& Ku, T& Ku1, Companion& companion_out) {
  Companion companion = companion_out;  // a local copy, kept in registers through the loop
  constexpr T epsilon = std::numeric_limits<T>::epsilon();
  T a = u * u - T(0.25);
  T b = 2 * (x + 1);
  T D = 1 / b;
  T f = D;
  T delta = D;
  T prev = 0;
  T current = 1;
  T C = -a;
  T Q = -a;
  T S = 1 + Q * delta;
  std::uint64_t k = 2;
  for (; k < iteration_limit; ++k) {
    companion.step_if_active();
    const T kf = T(k);
    a = a - 2 * (kf - 1);
    b = b + 2;
    D = 1 / (b + a * D);
    delta = delta * (b * D - 1);
    f = f + delta;
    const T q = (prev - (b - 2) * current) / a;
    prev = current;
    current = q;
    C = C * (-a / kf);
    Q = Q + C * q;
    S = S + Q * delta;
    if (std::fabs(Q * delta) < std::fabs(S) * epsilon) break;
  }
  companion_out = companion;
  if (k >= iteration_limit) S = Policy::evaluation_error(ik_literal, ik_series_message, S);
  const T root = std::sqrt(T(constants::pi) / (2 * x));
  const bool scaled = exp_factor_subnormal(x);
  const T front = scaled ? root : std::exp(-x) * root;
  Ku = front / S;
  Ku1 = Ku * (u + T(0.5) + x + (u * u - T(0.25)) * f) / x;
  return scaled;
}

template <class Policy, class T>
inline bool cf_k_pair(T u, T x, T& Ku, T& Ku1) {
  no_companion none;
  return cf_k_pair<Policy>(u, x, Ku, Ku1, none);
}

}  // namespace detail

}  // namespace zarvo::math
