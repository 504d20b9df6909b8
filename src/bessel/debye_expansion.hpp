// Debye's expansions for huge orders, at a cost independent of the order:
//   J_w, Y_w, w > 1e7, away from the turning point: in a (x = w sech a, x < w - 20 w^(1/3)) with the
//     exponent w (a - tanh a) from its Taylor series and applied through exp of a sum of logarithms (J
//     may come out subnormal, Y finite up to the largest double); in b (x = w sec b, x > w + 20 w^(1/3))
//     with the phase w (tan b - b) - pi/4 as w (tau - atan tau) while tau = tan b <= 1, beyond as
//     x + r - (w/2 + 1/4) pi with only r = w (asin(w/x) - w/(x + sqrt(x^2 - w^2))) rounded; eleven terms
//     u_k/w^k with Debye's polynomials of debye_polynomials.hpp;
//   I_v, K_v, v > 1e7 (and any order whose values are far out of range): the uniform expansion
//     e^(+-v eta) (1 +- U1/v + U2/v^2 +- U3/v^3) with v eta formed to a few eps (debye_v_eta), and its
//     leading term's logarithm (debye_log_ik), which tells the values far out of range.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "bessel/bessel_common.hpp"
#include "bessel/debye_polynomials.hpp"
#include "bessel/phase.hpp"
#include "bessel/scaled_value.hpp"
#include "core/constants.hpp"
#include "core/error_free.hpp"
#include "core/exp.hpp"
#include "core/log1p_expm1.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

namespace detail {

// b_k = u_k(t)/v^k for real t >= 1 (t = p, sign = +1) and b_k = u_k(i c)/(i^k v^k) for the
// oscillatory side (t = i c, sign = -1), k = 0..10, with Debye's polynomials of debye_polynomials.hpp.
// Written as g^k sum_j debye_u[k][j] (sign w)^(k-j) (+-1) with g = t^3/v and w = 1/t^2 where t >= 1, so
// that no power of t can overflow; as (t/v)^k sum_j debye_u[k][j] (sign t^2)^j where t < 1.
template <class T>
inline void debye_terms_of(T t, T v, T sign, T (&b)[debye_terms]) {
  if (t >= 1) {
    const T g = t * t * (t / v);
    const T w = sign / (t * t);
    T gk = 1;
    for (int k = 0; k < debye_terms; ++k) {
      T s = 0;
      for (int j = 0; j <= k; ++j) s = s * w + debye_u[k][j];
      // For sign = -1 the sum above is sum_j c_j (-w)^(k-j) = (-1)^k sum_j c_j (-1)^j w^(k-j).
      b[k] = gk * ((sign < 0 && (k & 1)) ? -s : s);
      gk *= g;
    }
  } else {
    const T q = t / v;
    const T t2 = sign * (t * t);
    T qk = 1;
    for (int k = 0; k < debye_terms; ++k) {
      T s = 0;
      for (int j = k; j >= 0; --j) s = s * t2 + debye_u[k][j];
      b[k] = qk * s;
      qk *= q;
    }
  }
}

// sqrt(a^2 - b^2) for a > b > 0 without overflow of a + b.
template <class T>
inline T sqrt_diff_squares(T a, T b) {
  const T d = a - b;
  const T s = a + b;
  if (s <= std::numeric_limits<T>::max()) return std::sqrt(d) * std::sqrt(s);
  return std::sqrt(d) * (std::sqrt(a / 2 + b / 2) * T(constants::root_two));
}

// a - tanh a, a >= 0: its Taylor series below 0.1 (the difference cancels there, by a factor up to 300;
// the series' truncation is below 7.2e-20 relative), else directly. The exponent of Debye's expansion
// below and that of Kapteyn's bound (jy_huge_order.hpp) are both formed by it.
template <class T>
inline T a_minus_tanh(T a, T tanh_a) {
  if (a < T(0.1)) {
    static constexpr T c[] = {T(1) / 3, T(-2) / 15, T(17) / 315, T(-62) / 2835, T(1382) / 155925,
                              T(-21844) / 6081075, T(929569) / 638512875, T(-6404582) / 10854718875};
    const T a2 = a * a;
    T s = 0;
    for (int k = 7; k >= 0; --k) s = s * a2 + c[k];
    return a * a2 * s;
  }
  return a - tanh_a;
}

// tau - atan(tau), tau >= 0: its Taylor series below 0.35 (truncated below 1e-17 relative), else
// directly, where the difference has cancelled by at most a factor 25.
template <class T>
inline T tau_minus_atan(T tau) {
  if (tau < T(0.35)) {
    const T t2 = tau * tau;
    T s = 0;
    for (int k = 17; k >= 0; --k) s = s * t2 + T(k & 1 ? -1 : 1) / T(2 * k + 3);
    return tau * t2 * s;
  }
  return tau - std::atan(tau);
}

// J_w(x) and Y_w(x) for w > 1e7 and x < w - 20 w^(1/3) (short of the underflow of J), by Debye's
// expansion in a, x = w sech a; d = w - x. y_log: log|Y|, kept for a reflection that may bring a Y beyond
// the range back into it.
template <class T>
inline void debye_jy_below(T w, T x, T d, T& J, T& Y, T& y_log) {
  constexpr T pi = T(constants::pi);
  T b[debye_terms];
  // x = w sech a: J ~ e^(-w (a - tanh a)) / sqrt(2 pi s) sum u_k(p)/w^k,
  // Y ~ -e^(w (a - tanh a)) sqrt(2/(pi s)) sum (-1)^k u_k(p)/w^k, s = w tanh a, p = coth a = w/s.
  const T s = sqrt_diff_squares(w, x);
  const T p = w / s;
  const T rm1 = d / x;
  const T a = log1p<c_error_policy>(rm1 + std::sqrt(rm1) * std::sqrt(w / x + 1));
  const T eta = w * a_minus_tanh(a, s / w);
  debye_terms_of(p, w, T(1), b);
  T plus = 0, minus = 0;
  for (int k = debye_terms - 1; k >= 0; --k) {
    plus += b[k];
    minus += (k & 1) ? -b[k] : b[k];
  }
  // An intermediate J below or Y above the range may still be multiplied into range by the reflection:
  // their exponentials report nothing, and the export's range check decides on the result.
  J = zarvo::math::exp<silent_policy>(std::log(plus / std::sqrt(2 * pi * s)) - eta);
  y_log = std::log(std::sqrt(2 / (pi * s)) * minus) + eta;
  Y = -zarvo::math::exp<silent_policy>(y_log);
}

// J_w(x) and Y_w(x) for w > 1e7 and x > w + 20 w^(1/3) (short of the large-argument region), by
// Debye's expansion in b, x = w sec b.
template <class T>
inline void debye_jy_above(T w, T x, T& J, T& Y) {
  constexpr T pi = T(constants::pi);
  T b[debye_terms];
  // x = w sec b: with xi = w (tan b - b) - pi/4, s = w tan b, c = cot b = w/s,
  // J ~ sqrt(2/(pi s)) (cos(xi) P - sin(xi) Q), Y ~ sqrt(2/(pi s)) (sin(xi) P + cos(xi) Q),
  // P = sum_m (-1)^m u_2m(ic)/(i^2m w^2m), Q = sum_m (-1)^m u_2m+1(ic)/(i^(2m+1) w^(2m+1)).
  const T h = w / x;
  const T sx = std::sqrt((1 - h) * (1 + h));  // s/x, accurate where h < 0.71
  // Near the transition s from the exact x - w; far from it (s > w) from h, so that x + w cannot
  // overflow.
  const T s = h > T(0.7) ? sqrt_diff_squares(x, w) : x * sx;
  T cxi, sxi;
  if (s <= w) {
    // xi + pi/4 = w (tau - atan tau), tau = s/w <= 1: a moderate number, rounded to about s eps.
    const T ph = w * tau_minus_atan(s / w);
    const T cp = std::cos(ph);
    const T sp = std::sin(ph);
    cxi = (cp + sp) * T(constants::one_over_root_two);
    sxi = (sp - cp) * T(constants::one_over_root_two);
  } else {
    // xi = x + r - (w/2 + 1/4) pi with r = (s - x) + w (pi/2 - b) = -w h/(1 + s/x) + w atan(w/s):
    // cos x and sin x from the exact x, (w/2 + 1/4) mod 2 exact, only r (below 0.38 w) rounded.
    const T r = w * (std::atan2(h, sx) - h / (1 + sx));
    const T ph = r - order_phase_turns(w) * pi;
    const cos_sin_pair<T> xi = angle_sum(cos_sin_pair<T>{std::cos(x), std::sin(x)}, {std::cos(ph), std::sin(ph)});
    cxi = xi.c;
    sxi = xi.s;
  }
  debye_terms_of(w / s, w, T(-1), b);
  T P = 0, Q = 0;
  for (int k = debye_terms - 1; k >= 0; --k) {
    const T term = (k & 2) ? -b[k] : b[k];
    if (k & 1)
      Q += term;
    else
      P += term;
  }
  const T amp = std::sqrt(2 / (pi * s));
  J = amp * (cxi * P + sxi * Q);
  Y = amp * (sxi * P - cxi * Q);
}

// log K_v(x) and log I_v(x) from the leading term of Debye's uniform expansion (see uniform_ik): for
// v > 100 their error is below 0.01 for every x > 0, and below 1 for every v once x > 1000, so a value
// more than 40 beyond the logarithm of the range is out of range for certain. It spares the n steps of a
// recurrence (and the x steps of the I-ratio fraction) whose result is beyond the range either way.
// The estimates serve beyond these bounds of the order or the argument.
inline constexpr int debye_estimate_min_order = 100;
inline constexpr double debye_estimate_min_x = 1000;

template <class T>
inline void debye_log_ik(T v, T x, T& log_k, T& log_i) {
  const T s = std::hypot(v, x);
  const T v_eta = s + v * (std::log(x) - std::log(v + s));
  const T log_s = std::log(s);  // apart, since 2 s may overflow
  log_k = T(0.5) * (T(constants::log_half_pi_ulp_low) - log_s) - v_eta;
  log_i = v_eta - T(0.5) * (T(constants::log_two_pi_ulp_low) + log_s);
}

// v eta = s + v log(x / (v + s)), s = sqrt(v^2 + x^2), the exponent of Debye's uniform expansion, as
// hi + lo. Formed directly it is a difference of two terms of size v whose roundings leave an absolute
// error of about v * 2^-52: since the function's own condition number in v and in x is about v, that is
// a relative error of order v * epsilon in I and K, the limit of the direct form. Where the values can
// be representable, x lies within a few hundred of z0 v (z0 = 0.66274..., the zero of
// eta(z) = sqrt(1 + z^2) + log(z / (1 + sqrt(1 + z^2)))); there, with x = z0 v + delta,
//   v eta = delta (a1 + a2 d + ... + a7 d^6),  d = delta / v,  a_k the Taylor coefficients of eta at z0,
// and delta = x - z0 v is formed from z0 as a sum of three doubles, with the exact difference
// x - z0_1 v (Sterbenz), exact products (fma) and exact sums, so that v eta carries a relative error of a
// few epsilon instead. The part of z0 beyond the three doubles (2.4e-51) leaves an absolute error of
// 2.4e-51 v, negligible below v = 1e35; above that the spacing of the doubles x exceeds 1e19, so the
// window holds at most a chance double. For v >= 10^7 and |x - z0 v| <= 1024, |d| <= 1.1e-4 and the
// omitted terms are below 1e-27 relative. Beyond that window both functions are far out of range and
// the direct form serves (lo = 0).
template <class T>
inline void debye_v_eta(T v, T x, T s, T& hi, T& lo) {
  constexpr T z0_1 = 0x1.53531aff7ce6dp-1;  // z0 = 0.66274341934918158097474209710925290705...
  constexpr T z0_2 = 0x1.2ce0dafecc8fbp-57;
  constexpr T z0_3 = -0x1.b91b9467a5484p-114;
  constexpr T a1_hi = 1.8101705806989772;    // a1 = sqrt(1 + z0^2) / z0 = 1.81017058069897727451...
  constexpr T a1_lo = 0x1.a62351695fe41p-54;
  static constexpr T a[] = {-0.948886416256837, 1.1001528948506503, -1.2953006779860539,
                            1.5715455665619724, -1.9710295801345066, 2.5442226725502084};  // a2..a7
  const T p = z0_1 * v;
  const T gap = x - p;
  if (!(std::fabs(gap) <= 1024)) {
    hi = s + v * (std::log(x) - std::log(v + s));
    lo = 0;
    return;
  }
  // delta = gap - (z0_1 v - p) - z0_2 v - z0_3 v, each product split exactly by fma, summed exactly.
  const T e1 = std::fma(z0_1, v, -p);
  const T q = z0_2 * v;
  const T e2 = std::fma(z0_2, v, -q);
  T err1, err2;
  T delta_hi = two_sum(gap, -e1, err1);
  delta_hi = two_sum(delta_hi, -q, err2);
  T delta_lo = (err1 + err2) - (e2 + z0_3 * v);
  const T sum = delta_hi + delta_lo;
  delta_lo = delta_lo - (sum - delta_hi);
  delta_hi = sum;
  const T d = delta_hi / v;
  T r = a[5];
  for (int k = 4; k >= 0; --k) r = a[k] + d * r;
  r = d * r;  // a2 d + ... + a7 d^6, |r| < 1.1e-4
  hi = delta_hi * a1_hi;
  lo = std::fma(delta_hi, a1_hi, -hi) + (delta_hi * (a1_lo + r) + delta_lo * (a1_hi + r));
  hi = two_sum(hi, lo, lo);
}

// I_v(x) and K_v(x) from Debye's uniform expansion, v > 10^7 (an exact double, split or not), x > 0 finite,
// with z = x/v, s = sqrt(v^2 + x^2), p = v/s:
//   I_v(x) = e^(v eta) / sqrt(2 pi s) (1 + U1(p)/v + U2(p)/v^2 + U3(p)/v^3),
//   K_v(x) = sqrt(pi / (2 s)) e^(-v eta) (1 - U1(p)/v + U2(p)/v^2 - U3(p)/v^3),
//   U1 = (3p - 5p^3)/24,  U2 = (81p^2 - 462p^4 + 385p^6)/1152,
//   U3 = (30375p^3 - 369603p^5 + 765765p^7 - 425425p^9)/414720,
// v eta by debye_v_eta. |U4(p)| < 0.04 on [0, 1], so for v > 10^7 the omitted terms are below 4e-30
// relative. The e^(lo) of v eta = hi + lo is applied as the factor 1 +- lo. For a reflected order,
// I_-v = I_v + (2/pi) sine K_v with the caller's sine of pi v (a zero sine drops the term). A requested
// result that comes out 0 is an underflow (ERANGE).
template <class Policy, class T>
inline void uniform_ik(T v, T x, bool requested_k, bool wants_i, bool reflect, T sine, T& I, T& K) {
  const T s = std::hypot(v, x);
  T v_eta, v_eta_lo;
  debye_v_eta(v, x, s, v_eta, v_eta_lo);
  const T p = v / s;
  const T p2 = p * p;
  const T u1 = (3 * p - 5 * p * p2) / 24 / v;
  const T u2 = (81 * p2 - 462 * p2 * p2 + 385 * p2 * p2 * p2) / 1152 / (v * v);
  const T u3 = p * p2 * (30375 + p2 * (-369603 + p2 * (765765 + p2 * -425425))) / 414720 / (v * v * v);
  const T root_s = std::sqrt(s);  // apart, since 2 s may overflow
  const T mk0 = T(constants::root_half_pi_ulp_low) / root_s * ((1 - u1) + (u2 - u3));
  const T mk = mk0 - mk0 * v_eta_lo;
  K = scaled_exp_value(mk, 0, -v_eta);
  I = std::numeric_limits<T>::quiet_NaN();
  if (wants_i) {
    const T mi = ((1 + u1) + (u2 + u3)) / (T(constants::root_two_pi_ulp_low) * root_s);
    I = scaled_exp_value(mi + mi * v_eta_lo, 0, v_eta);
    // The reflection term scaled as a whole: finite where (2/pi) sine K_v is, even if K_v overflows.
    if (reflect && sine != 0) I = I + scaled_exp_value((sine * T(constants::two_over_pi)) * mk, 0, -v_eta);
  }
  report_underflow<Policy>(requested_k, K, wants_i, I);
}

}  // namespace detail

}  // namespace zarvo::math
