// Real part of the spherical harmonic Y_n^m(theta, phi), normalised to unit square integral over the sphere
// and carrying the Condon-Shortley factor (-1)^m:
//   Re Y_n^m = sqrt((2n + 1)/(4 pi) * (n - m)!/(n + m)!) P_n^m(cos theta) cos(m phi).
//
// Method: the associated Legendre recurrence at x = cos theta with |sin theta|^m as its power factor, the
// factorial ratio as Gamma(n - m + 1)/Gamma(n + m + 1) where that quotient is a table quotient or a short
// product, else as the compensated product of its 2m factors. Where |cos theta| > 1/2 the recurrence runs in its
// difference form on |cos theta| = 1 + delta, delta = -2 sin^2(t/2) taken from the angle itself, t its
// distance to the nearest multiple of pi (formed with the low part of pi or 2 pi): the rounded cosine
// would lose the low bits of theta near the poles (1 - cos theta ~ theta^2/2), and P_n^m there changes by
// about n^2 of its ulps per ulp of x. For odd m, |sin theta|^m has lost the sign of
// sin^m theta; it is restored from theta reduced to [0, 2 pi). A negative order uses
// Y_n^{-m} = (-1)^m conj(Y_n^m).
//
// Special cases: a NaN theta gives NaN with errno untouched, an infinite theta NaN with EDOM (no angle),
// at every degree and order. m > n gives 0. A degree above 2^31 - 1 reaches the int-typed Legendre core as
// the negative degree n - 2^32 and is evaluated there as 2^32 - 1 - n (P_{-l-1} = P_l); the normalisation
// takes the same degree, so the value is the normalised harmonic of that degree. Overflow or underflow of
// the factorial ratio for large n is not reported here; the final checked_narrowing flags the result.
#pragma once

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/constants.hpp"
#include "core/gamma.hpp"
#include "policies/checked_narrowing.hpp"
#include "policies/policies.hpp"
#include "polynomials/legendre.hpp"

namespace zarvo::math {

namespace detail {
inline constexpr const char* spherical_harmonic_function =
    "zarv::math::spherical_harmonic_r<%1%>(unsigned, int, %1%, %1%)";
}  // namespace detail

// The argument of the difference form for x = cos theta where |x| > 1/2 (see the file comment), and
// sin^2 theta = -delta (2 + delta) for the power factor, both to about twice the precision: t = |theta|,
// pi - |theta| + pi_low or 2 pi - |theta| + two_pi_low (each subtraction exact there), sin(t/2) by its
// series in (t/2)^2 as a head and a tail, and the products with their fma roundings. Beyond |theta| = 7.5,
// or where the squares would leave the normal range (|t| < 2^-480), the rounded cosine's |x| - 1 serves
// and sin2 is 0 (the power is then taken of sin theta).
template <class T>
detail::unit_offset<T> angle_offset(T theta, T x, T& sin2, T& sin2_lo) {
  detail::unit_offset<T> u = detail::unit_offset_of(x);
  sin2 = 0;
  sin2_lo = 0;
  // A cosine that rounds to +-1 still has an angle apart from the pole (theta = 1e-8, say).
  u.active = std::fabs(x) > T(0.5);
  if (!u.active) return u;
  const T a = std::fabs(theta);
  T t;
  T t_lo = 0;
  if (a < 2) {
    t = a;
  } else if (a < T(4.5)) {
    t = T(constants::pi) - a;
    t_lo = T(constants::pi_low);
  } else if (a < T(7.5)) {
    t = T(constants::two_pi) - a;
    t_lo = T(constants::two_pi_low);
  } else {
    return u;
  }
  if (std::fabs(t) < T(0x1p-480)) return u;
  // sin(tau) = tau - tau^3/6 + tau^5 (1/120 - tau^2/5040 + ...), tau = t/2 with |tau| < 0.53: tau^3/6 is
  // formed to double length (it is up to 0.045 of the sum), the rest (below 6e-4 of it) in binary64, its
  // terms to tau^17/17! reaching below 2^-60 of the sum; tau_lo = t_lo/2 enters as tau_lo cos(tau).
  // tau + tau_lo = (t + t_lo)/2 with tau_lo below half an ulp of tau (two-sum: t may be 0 at theta = pi).
  const T sum = t + t_lo;
  const T sum_b = sum - t;
  const T tau = sum / 2;
  const T tau_lo = ((t - (sum - sum_b)) + (t_lo - sum_b)) / 2;
  const T z = tau * tau;
  const T z_lo = detail::fma_rounded(tau, tau, -z);
  const T w = tau * z;
  const T w_lo = detail::fma_rounded(tau, z, -w) + tau * z_lo;
  const T third = w / 6;  // tau^3/6 = third + third_lo
  const T third_lo = (detail::fma_rounded(-third, T(6), w) + w_lo) / 6;
  static constexpr T sine_tail[] = {1.0 / 120, -1.0 / 5040, 1.0 / 362880, -1.0 / 39916800, 1.0 / 6227020800,
                                    -1.0 / 1307674368000, 1.0 / 355687428096000};
  T c = sine_tail[6];
  for (int k = 5; k >= 0; --k) c = c * z + sine_tail[k];
  const T tail = w * z * c;
  const T r = tail - third;
  const T r_lo = ((-third - r) + tail) - third_lo + tau_lo * (1 - z / 2);
  const T h = tau + r;
  const T h_lo = ((tau - h) + r) + r_lo;
  // delta = -2 h^2.
  const T q = h * h;
  const T q_lo = detail::fma_rounded(h, h, -q) + 2 * h * h_lo;
  u.delta = -2 * q;
  u.delta_lo = -2 * q_lo;
  // sin^2 theta = -delta (2 + delta) = 4 q (1 - q).
  const T g = 1 - q;
  const T g_lo = ((1 - g) - q) - q_lo;
  const T y = 4 * (q * g);
  sin2 = y;
  sin2_lo = 4 * (detail::fma_rounded(q, g, -(q * g)) + q * g_lo + q_lo * g);
  return u;
}

// sqrt((2n + 1)/(4 pi) * (n - m)!/(n + m)!) P_n^m(cos theta), with |sin theta|^m as the power factor.
template <class Policy, class T>
T harmonic_amplitude(unsigned n, unsigned m, T theta) {
  if (std::isnan(theta)) return theta;
  if (std::isinf(theta))
    return Policy::domain_error(detail::spherical_harmonic_function, "Angle theta = %1% is not finite.", theta);
  if (n > unsigned(INT_MAX)) n = UINT_MAX - n;
  if (m > n) return T(0);
  const T s = std::sin(theta);
  const T x = std::cos(theta);
  T sin2 = 0;
  T sin2_lo = 0;
  const detail::unit_offset<T> u = angle_offset(theta, x, sin2, sin2_lo);
  std::int64_t se = 0;
  T power;
  if (sin2 > 0 && m > 0) {
    // (sin^2 theta)^(m/2) from its head and tail: the power multiplies a rounding of sin theta by m.
    const T half_m = T(m) * T(0.5);
    power = detail::power_parts(sin2, half_m, se);
    power += power * (half_m * (sin2_lo / sin2));
  } else {
    power = detail::power_parts(std::fabs(s), T(m), se);
  }
  // (n + m)!/(n - m)! = product * 2^ep, the product (n - m + 1)(n - m + 2)...(n + m) kept below 2^932 by
  // exact powers of two. It is needed only where (n - m)!/(n + m)! >= (n + m)^-2m may leave the normal
  // range, where it decides between the two forms below (the Lanczos form of the ratio would underflow,
  // and the platform's pow may report that).
  T product = 1;
  std::int64_t ep = 0;
  const auto form_product = [&] {
    for (std::int64_t j = std::int64_t(n) - m + 1; j <= std::int64_t(n) + m; ++j) {
      product *= T(j);
      if (product > detail::ratio_scale) {
        product = std::ldexp(product, -detail::ratio_scale_exponent);
        ep += detail::ratio_scale_exponent;
      }
    }
  };
  bool ratio_normal = true;
  // (n + m)^-2m >= 2^(-2m w) with w the bit width of n + m: below 2m w = 1000 the ratio is normal.
  const bool ratio_small = 2 * std::int64_t(m) * std::bit_width(std::uint64_t(n) + m) >= 1000;
  if (ratio_small) {
    form_product();
    ratio_normal = ep + std::ilogb(product) < 1020;
  }
  if (se == 0 && ratio_normal) {
    // (n - m)!/(n + m)!; n <= 2^31 - 1 keeps 2n + 1, n - m + 1 and 2m exact as 32-bit values. Where the
    // gamma quotient takes its Lanczos form (see plain_factorial_ratio) its power multiplies the
    // rounding of its base by n - m (980 ulps at n = 2000, m = 10), and the compensated product of the
    // 2m factors (within 2 ulps, about 5 ns a factor) serves instead. The quotient does not depend on
    // P_n^m: formed first, it runs beside the recurrence's chain of dependent operations. Both forms are
    // normal numbers here and report nothing, so forming one that a non-finite P_n^m leaves unused
    // changes no errno.
    T q;
    if (detail::plain_factorial_ratio(n, m)) {
      q = tgamma_delta_ratio<Policy>(T(n - m + 1), T(2 * m));
    } else {
      std::int64_t eq = 0;
      T cq = 0;
      const T inverse = 1 / detail::factorial_ratio_parts(std::int64_t(n), std::int64_t(m), eq, cq);
      q = detail::times_power_of_two(inverse - inverse * cq, -eq);
    }
    const T leg = assoc_legendre_core<Policy>(int(n), int(m), x, power, u);
    if (std::isfinite(leg)) return std::sqrt(q * (T(2 * n + 1) / T(constants::four_pi))) * leg;
  }
  // Large orders: (n - m)!/(n + m)! below the range, P_n^m beyond it, or |sin theta|^m below it on its own,
  // while the harmonic itself is of order 1 (or subnormal). Each factor is kept as r * 2^e and the value
  // formed once: P_n^m by the recurrence on the fraction of the power, the ratio as the reciprocal of the
  // product (ep is a multiple of 900, so even). Here m >= 1: for m = 0 the ratio is 1 and P_n is bounded.
  if (!ratio_small) form_product();
  std::int64_t e = 0;
  int el = 0;
  // The fraction of P_n^m (an exact power of two taken into e), so that the product below stays in range.
  const T leg = std::frexp(detail::assoc_legendre_parts<Policy>(int(n), int(m), x, power, se, e, u), &el);
  e += el;
  const T amplitude = std::sqrt((T(2 * n + 1) / T(constants::four_pi)) / product) * leg;
  return detail::times_power_of_two(amplitude, e - ep / 2);
}

template <class Policy, class T>
T spherical_harmonic_r(unsigned n, int m, T theta, T phi) {
  constexpr T pi = constants::pi;
  constexpr T two_pi = constants::two_pi;
  // The order without its sign, as unsigned: m = -2^31 becomes 2^31.
  const unsigned um = m < 0 ? 0u - unsigned(m) : unsigned(m);
  bool flip = m < 0 && (um & 1u);
  if (um & 1u) {
    // fmod returns an argument below the modulus in magnitude unchanged.
    T r = std::fabs(theta) < two_pi ? theta : std::fmod(theta, two_pi);
    if (r < 0) r += two_pi;
    if (r > pi) flip = !flip;  // sin theta < 0
  }
  T v;
  if (phi == 0) {
    // The spherical Legendre function: cos(m phi) = cos(0) = 1 exactly, and the call is left out. The
    // product by 1 would turn a signalling NaN theta into the quiet one; v + v does the same.
    v = harmonic_amplitude<Policy>(n, um, theta);
    if (std::isnan(v)) v = v + v;
  } else {
    v = harmonic_amplitude<Policy>(n, um, theta) * std::cos(T(um) * phi);
  }
  return flip ? -v : v;
}

}  // namespace zarvo::math
