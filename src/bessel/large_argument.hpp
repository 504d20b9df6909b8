// The large-argument forms: J_v and Y_v, and I_v (at the end), for x large against the order.
//
// J_v(x) and Y_v(x) from the amplitude-phase form J = M cos(theta),
// Y = M sin(theta), with M and the phase offset phi = theta - x from their asymptotic expansions in 1/x
// (four terms each; mu = 4 v^2):
//   M^2 = (2 / (pi x)) (1 + (mu - 1)/(2T) + 3(mu - 1)(mu - 9)/(8T^2) + 15(mu - 1)(mu - 9)(mu - 25)/(48T^3)),
//         T = 4x^2;
//   phi = (mu - 1)/(2D) - (v/2 + 1/4) pi + (mu - 1)(mu - 25)/(6D^3) + (mu - 1)(mu^2 - 114mu + 1073)/(5D^5)
//         + (mu - 1)(5mu^3 - 1535mu^2 + 54703mu - 375733)/(14D^7),   D = 4x.
// x + phi is never formed: cos and sin are taken of x, of the x-dependent part of phi and of the order
// term (v/2 + 1/4) pi apart (the last one reduced exactly), so neither a large x nor a large order loses
// anything to a rounded sum or product. The callers use these forms beyond the thresholds below
// (x > large_x_j_threshold(v) for J, x > large_x_y_threshold for Y, each with the caller's further
// conditions); all comparisons are strict.
//
// Where a term's numerator and its power of T or D both overflow (orders above about 1e38 with x beyond
// about 1e76), the expansion is summed instead in the ratios (v/x)^2 and v^2/x, which stay finite; the
// small integer constants are then negligible against mu. Likewise M is formed as sqrt(2s/pi)/sqrt(x) where
// 2s/(pi x) is below the normal range. Neither case changes any result that is finite the direct way.
//
// Special cases: x must be positive (x <= 0 has no real amplitude). x = +inf gives J = Y = 0, the limit.
// NaN propagates. Nothing is reported: the J/Y forms have no error cases of their own.
//
// large_x_i(v, x): I_v(x) from the first four terms of its asymptotic series
//   I_v(x) ~ e^x / sqrt(2 pi x) (1 - (mu - 1)/(8x) + (mu - 1)(mu - 9)/(2! (8x)^2) - ...),
// taken by the I/K engine for x > 100 where the first omitted term is below 10 eps (large_x_i_applies);
// a value beyond the range is reported as an overflow through the caller's policy.
#pragma once

#include <cmath>
#include <limits>

#include "bessel/bessel_common.hpp"
#include "bessel/phase.hpp"
#include "core/constants.hpp"
#include "core/error_free.hpp"
#include "policies/policies.hpp"
#include "zarvo/math/config.hpp"

namespace zarvo::math {

// The coefficients of the amplitude's series in b = (v/x)^2 where mu and the powers of 4x^2 overflow
// together: M^2 = (2/(pi x)) (1 + b (1/2 + b (3/8 + b 5/16))).
inline constexpr double amplitude_ratio_series[] = {0.5, 0.375, 0.3125};

// Above 304, Y_v(x) of orders |v| <= 1/2 (and of moderate integral orders) is taken from large_x_y.
inline constexpr eval_type large_x_y_threshold = 304;

// 33 max(3, v^2): beyond it the four-term expansions reach binary64 accuracy for J_v.
template <class T>
inline T large_x_j_threshold(T v) {
  const T v2 = v * v;
  return 33 * (v2 > 3 ? v2 : T(3));
}

// M, the amplitude: M^2 = J_v^2 + Y_v^2.
template <class T>
inline T large_x_amplitude(T v, T x) {
  constexpr T pi = T(constants::pi);
  const T mu = 4 * v * v;
  const T t = 4 * x * x;
  T s = 1 + (mu - 1) / (2 * t) + 3 * (mu - 1) * (mu - 9) / (8 * t * t) +
        15 * (mu - 1) * (mu - 9) * (mu - 25) / (48 * t * t * t);
  if (!std::isfinite(s)) {
    // mu and the powers of t overflow together: mu/t = (v/x)^2.
    const T b = (v / x) * (v / x);
    constexpr const double* c = amplitude_ratio_series;
    s = 1 + b * (T(c[0]) + b * (T(c[1]) + b * T(c[2])));
  }
  const T w = 2 * s / (pi * x);
  if (w < std::numeric_limits<T>::min()) return std::sqrt(2 * s / pi) / std::sqrt(x);
  return std::sqrt(w);
}

// The part of phi = theta - x that depends on x: phi + (v/2 + 1/4) pi, about v^2/(2x) (at most 1/66
// beyond 33 max(3, v^2)). Where it is larger (J alone takes these forms at v beyond max(1e6, 1000 v),
// where it reaches v/2000), its rounding relative to itself would put J off by phi eps of the envelope,
// 1e3 ulps at v ~ 1e7: there lo receives the rounding error of the value (large_x_phase_offset_error),
// elsewhere 0.
inline constexpr double phase_offset_carried_min = 1.0 / 64;
inline constexpr double phase_offset_carried_x_max = 0x1p900;  // keeps the exact splits below finite

// The rounding error of phi = ((phi1 + t3) + t5) + t7 against the exact four-term sum: the leading term
// (mu - 1)/(8x) from mu = 4 v^2 exactly (Dekker's product), its quotient's exact remainder, and the three
// sums' errors (two-sum). The smaller terms' own roundings are below 2^-53 t3, t3 being at most v/(24e9).
template <class T>
inline T large_x_phase_offset_error(T v, T x, T phi1, T t3, T t5, T t7) {
  T vh, vl;
  split(v, vh, vl);
  const T vv = v * v;
  const T vv_lo = product_error(vv, vh, vl, vh, vl);
  T e;
  const T m = two_sum(4 * vv, T(-1), e);  // 4 v^2 - 1 = m + (e + 4 vv_lo)
  const T den = 8 * x;
  T qh, ql, dh, dl;
  split(phi1, qh, ql);
  split(den, dh, dl);
  const T qd = phi1 * den;
  const T r = (m - qd) - product_error(qd, qh, ql, dh, dl);  // m - phi1 den, exactly
  T lo = (r + (e + 4 * vv_lo)) / den;
  T phi = two_sum(phi1, t3, e);
  lo += e;
  phi = two_sum(phi, t5, e);
  lo += e;
  phi = two_sum(phi, t7, e);
  return lo + e;
}

template <class T>
inline T large_x_phase_offset(T v, T x, T& lo) {
  const T mu = 4 * v * v;
  const T d = 4 * x;
  const T d2 = d * d;
  const T phi1 = (mu - 1) / (2 * d);
  T dk = d * d2;  // D^3
  const T t3 = (mu - 1) * (mu - 25) / (6 * dk);
  dk *= d2;  // D^5
  const T t5 = (mu - 1) * (mu * mu - 114 * mu + 1073) / (5 * dk);
  dk *= d2;  // D^7
  const T t7 = (mu - 1) * (5 * mu * mu * mu - 1535 * mu * mu + 54703 * mu - 375733) / (14 * dk);
  T phi = phi1;
  phi += t3;
  phi += t5;
  phi += t7;
  lo = 0;
  if (!std::isfinite(phi) && std::isfinite(v) && std::isfinite(x)) {
    // mu and the powers of D overflow together. With mu/D = v^2/x and a = mu/D^2 = (v/(2x))^2 the terms
    // are (mu/D)(1/2 + a/6 + a^2/5 + 5a^3/14), the constants beside mu being negligible here.
    const T mu_d = v * (v / x);
    const T h = (v / x) / 2;
    const T a = h * h;
    phi = mu_d * (T(0.5) + a * (T(1) / 6 + a * (T(0.2) + a * (T(5) / 14))));
  } else if (phi > T(phase_offset_carried_min) && x < T(phase_offset_carried_x_max) && std::isfinite(mu)) {
    lo = large_x_phase_offset_error(v, x, phi1, t3, t5, t7);
  }
  return phi;
}

template <class T>
inline T large_x_phase_offset(T v, T x) {
  T lo;
  return large_x_phase_offset(v, x, lo);
}

// cos(x + phi) and sin(x + phi) for the full phase: x + offset is turned back by the order term, each
// angle's cosine and sine formed apart, so that neither x nor (v/2 + 1/4) pi is ever rounded into a sum;
// the offset's own rounding error, where it is carried, turns its cosine and sine to first order.
template <class T>
inline cos_sin_pair<T> large_x_phase_cos_sin(T v, T x) {
  T lo;
  const T offset = large_x_phase_offset(v, x, lo);
  cos_sin_pair<T> o = cos_sin(offset);
  if (lo != 0) o = {o.c - lo * o.s, o.s + lo * o.c};
  const cos_sin_pair<T> e = cos_sin(x);
  return angle_difference(angle_sum(e, o), large_x_order_phase(v));
}

// J_v(x) = M cos(x + phi).
template <class T>
inline T large_x_j(T v, T x) {
  if (x == std::numeric_limits<T>::infinity()) return 0;
  const T m = large_x_amplitude(v, x);
  return m * large_x_phase_cos_sin(v, x).c;
}

// Y_v(x) = M sin(x + phi).
template <class T>
inline T large_x_y(T v, T x) {
  if (x == std::numeric_limits<T>::infinity()) return 0;
  const T m = large_x_amplitude(v, x);
  return m * large_x_phase_cos_sin(v, x).s;
}

// I_v(x) from the first four terms of its asymptotic series, x large against v.
template <class Policy, class T>
inline T large_x_i(T v, T x) {
  const T mu = 4 * v * v;
  const T ex = 8 * x;
  T s = 1 - (mu - 1) / ex + (mu - 1) * (mu - 9) / (2 * (ex * ex)) -
        (mu - 1) * (mu - 9) * (mu - 25) / (6 * (ex * ex * ex));
  const T e = std::exp(x / 2);
  const T result = e * (e * s / std::sqrt(2 * T(constants::pi) * x));
  if (!std::isfinite(result)) return Policy::template overflow_error<T>(detail::ik_literal, "numeric overflow");
  return result;
}

namespace detail {

// The test for the asymptotic series of I: its first omitted term ((4v^2 + 10)/(8x))^4 / 24 below
// 10 epsilon, and x > 100.
template <class T>
inline bool large_x_i_applies(T v, T x) {
  T lim = (4 * v * v + 10) / (8 * x);
  lim = lim * lim;
  lim = lim * lim;
  lim = lim / 24;
  constexpr T x_min = 100;
  return lim < 10 * std::numeric_limits<T>::epsilon() && x > x_min;
}

}  // namespace detail

}  // namespace zarvo::math
