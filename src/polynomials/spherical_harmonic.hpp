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

#include <climits>
#include <cmath>
#include <cstdint>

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
  constexpr T four_pi = 12.566370614359172;
  if (std::isnan(theta)) return theta;
  if (std::isinf(theta))
    return Policy::domain_error(detail::spherical_harmonic_function, "Angle theta = %1% is not finite.", theta);
  if (n > unsigned(INT_MAX)) n = UINT_MAX - n;
  if (m > n) return T(0);
  const T s = std::sin(theta);
  const T x = std::cos(theta);
  const T leg = assoc_legendre_core<Policy>(int(n), int(m), x, std::pow(std::fabs(s), T(m)));
  // (n - m)!/(n + m)!; n <= 2^31 - 1 keeps 2n + 1, n - m + 1 and 2m exact as 32-bit values.
  const T q = tgamma_delta_ratio<Policy>(T(n - m + 1), T(2 * m));
  return std::sqrt(q * (T(2 * n + 1) / four_pi)) * leg;
}

template <class Policy, class T>
T spherical_harmonic_r(unsigned n, int m, T theta, T phi) {
  constexpr T pi = 3.141592653589793;
  constexpr T two_pi = 6.283185307179586;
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
