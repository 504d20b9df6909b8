// Real part of the spherical harmonic Y_n^m(theta, phi), normalised to unit square integral over the sphere
// and carrying the Condon-Shortley factor (-1)^m:
//   Re Y_n^m = sqrt((2n + 1)/(4 pi) * (n - m)!/(n + m)!) P_n^m(cos theta) cos(m phi).
//
// Method: the associated Legendre recurrence at x = cos theta with |sin theta|^m as its power factor, the
// factorial ratio as Gamma(n - m + 1)/Gamma(n + m + 1). For odd m, |sin theta|^m has lost the sign of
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
  std::int64_t se = 0;
  const T power = detail::power_parts(std::fabs(s), T(m), se);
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
    const T leg = assoc_legendre_core<Policy>(int(n), int(m), x, power);
    if (std::isfinite(leg)) {
      // (n - m)!/(n + m)!; n <= 2^31 - 1 keeps 2n + 1, n - m + 1 and 2m exact as 32-bit values.
      const T q = tgamma_delta_ratio<Policy>(T(n - m + 1), T(2 * m));
      return std::sqrt(q * (T(2 * n + 1) / T(constants::four_pi))) * leg;
    }
  }
  // Large orders: (n - m)!/(n + m)! below the range, P_n^m beyond it, or |sin theta|^m below it on its own,
  // while the harmonic itself is of order 1 (or subnormal). Each factor is kept as r * 2^e and the value
  // formed once: P_n^m by the recurrence on the fraction of the power, the ratio as the reciprocal of the
  // product (ep is a multiple of 900, so even). Here m >= 1: for m = 0 the ratio is 1 and P_n is bounded.
  if (!ratio_small) form_product();
  std::int64_t e = 0;
  int el = 0;
  // The fraction of P_n^m (an exact power of two taken into e), so that the product below stays in range.
  const T leg = std::frexp(detail::assoc_legendre_parts<Policy>(int(n), int(m), x, power, se, e), &el);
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
