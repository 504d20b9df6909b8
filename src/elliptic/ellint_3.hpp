// Elliptic integrals of the third kind in Legendre form, characteristic v, modulus k:
//   Pi(v, k)      = RF(0, 1 - k^2, 1) + v RJ(0, 1 - k^2, 1, 1 - v)/3,
//   Pi(v, phi, k) = integral from 0 to phi of dt / ((1 - v sin^2 t) sqrt(1 - k^2 sin^2 t)).
// Both take, beside v, its complement vc = 1 - v as the exported function computed it.
//
// Method:
//   v == 0     K(k), or F(phi, k); with k == 0 also pi/2, or phi.
//   v < 0      the transformation to N = (k^2 - v)/(1 - v) in (0, 1) (one recursion, with the complement
//              Nm1 = (1 - k^2)/(1 - v)), p2 = sqrt(-v (k^2 - v)/(1 - v)):
//                Pi(v, k) = (Pi(N, k) sqrt(Nm1 (1 - k^2/N)) + K(k) k^2/p2) / sqrt((1 - v)(1 - k^2/v)),
//              and for the incomplete integral the extra term atan(p2 sin(2 phi)/(2 delta)) in the
//              numerator, delta = sqrt(1 - k^2 sin^2 phi), with F(phi, k) in place of K(k).
//   k == 0     closed forms: atan(sqrt(vc) tan phi)/sqrt(vc) for vc > 0 (v < 1) and |phi| <= pi/2
//              (larger amplitudes take the general forms), tan phi for v == 1,
//              atanh(sqrt(-vc) tan phi)/sqrt(-vc) (by log1p) for v > 1.
//   otherwise  Carlson's form after the reduction of |phi| to the first quadrant
//              (amplitude_reduction.hpp): with x = cos^2 rphi, t = sin^2 rphi, y = 1 - k^2 t,
//                Pi = s sin(rphi) (RF(x, y, 1) + v t RJ(x, y, 1, 1 - v t)/3) + m Pi(v, k),
//              1 - v t being formed as x + vc t when v t >= 0.5 to keep its low bits. The multiple of the
//              complete integral is added only for vc > 0 (for v >= 1 it does not exist).
//
// Special cases:
//   Pi(v, k): |k| >= 1 or vc <= 0 is a domain error (EDOM, NaN).
//   Pi(v, phi, k): |k| > 1 is a domain error; so is v > 1/sin^2 phi (the pole of the integrand lies below
//      phi), and v > 1 with |phi| > 1/epsilon. phi equal to the stored pi/2 gives Pi(v, k). The result is
//      odd in phi; |phi| > 1/epsilon gives 2 |phi| Pi(v, k)/pi, an infinite amplitude (v < 1) the
//      infinity of its sign.
//   A NaN argument generally reaches a Carlson integral: NaN with EDOM (the closed forms for v >= 1 and
//   k == 0 give NaN without a report).
#pragma once

#include <cmath>
#include <limits>

#include "core/log1p_expm1.hpp"
#include "elliptic/amplitude_reduction.hpp"
#include "elliptic/ellint_1.hpp"
#include "elliptic/ellint_rf.hpp"
#include "elliptic/ellint_rj.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

namespace detail {

// Pi(v, k) = K(k) + v RJ(0, 1 - k^2, 1, vc)/3 for v > 0 (or NaN) after the checks, K(k) = RF(0, 1 - k^2, 1)
// being handed back: the transformation of a negative characteristic needs it beside Pi(N, k).
template <class Policy, class T>
T ellint_3_positive(T v, T k2, T vc, T& K) {
  K = ellint_rf<Policy>(T(0), 1 - k2, T(1));
  return K + v * ellint_rj<Policy>(T(0), 1 - k2, T(1), vc) / 3;
}

}  // namespace detail

// Pi(v, k), with vc = 1 - v.
template <class Policy, class T>
T ellint_3(T v, T k, T vc) {
  constexpr const char* function = "zarvo::math::ellint_3<%1%>(%1%,%1%)";
  if (std::fabs(k) >= 1) return Policy::domain_error(function, "Got k = %1%, function requires |k| < 1", k);
  if (vc <= 0) return Policy::domain_error(function, "Got v = %1%, function requires v < 1", v);
  if (v == 0) return k == 0 ? T(detail::ellint_half_pi) : ellint_1<Policy>(k);
  const T k2 = k * k;
  if (v < 0) {
    const T N = (k2 - v) / (1 - v);
    const T Nm1 = (1 - k2) / (1 - v);
    const T p2 = std::sqrt(-v * (k2 - v) / (1 - v));
    // Pi(N, k) by this routine: N is positive (or NaN with k), so only the check of the complement can
    // fail, and its NaN is then the value (the other terms add no errno: K(k) with |k| < 1 is finite).
    if (Nm1 <= 0) return ellint_3<Policy>(N, k, Nm1);
    // The first term of Pi(N, k) is K(k) = RF(0, 1 - k^2, 1), which ellint_1 would compute again. That
    // RF reports nothing unless its value is NaN; then ellint_1 repeats it, for the same errno order.
    T K;
    T r = detail::ellint_3_positive<Policy>(N, k2, Nm1, K);
    const T Kk = std::isnan(K) ? ellint_1<Policy>(k) : K;
    r = r * std::sqrt(Nm1 * (1 - k2 / N)) + Kk * k2 / p2;
    return r / std::sqrt((1 - v) * (1 - k2 / v));
  }
  T K;
  return detail::ellint_3_positive<Policy>(v, k2, vc, K);
}

// Pi(v, phi, k), with vc = 1 - v.
template <class Policy, class T>
T ellint_3(T v, T phi, T k, T vc) {
  constexpr const char* function = "zarvo::math::ellint_3<%1%>(%1%,%1%,%1%)";
  if (std::fabs(k) > 1) return Policy::domain_error(function, "Got k = %1%, function requires |k| <= 1", k);
  const T sphi = std::sin(std::fabs(phi));
  if (v > 1 / (sphi * sphi))
    return Policy::domain_error(function, "Got v = %1%, but result is complex for v > 1 / sin^2(phi)", v);

  if (v == 0) return k == 0 ? phi : ellint_1<Policy>(phi, k);
  if (phi == T(detail::ellint_half_pi)) return ellint_3<Policy>(v, k, vc);

  if (k == 0) {
    // A NaN v meets none of the three tests and goes on to the general form. From the exports vc > 0
    // exactly when v < 1; the transformation below of a very negative v can round its N to 1 while the
    // complement it passes stays positive, and the complement is the one to follow.
    if (vc > 0) {
      // The closed form holds for |phi| <= pi/2 only: beyond, it lacks the multiples of pi/sqrt(vc)
      // that the general forms below add (and would even turn negative).
      if (std::fabs(phi) <= T(detail::ellint_half_pi)) {
        const T vcr = std::sqrt(vc);
        return std::atan(vcr * std::tan(phi)) / vcr;
      }
    } else if (v == 1) {
      return std::tan(phi);
    } else if (v > 1) {
      const T vcr = std::sqrt(-vc);
      const T arg = vcr * std::tan(phi);
      return (log1p<Policy>(arg) - log1p<Policy>(-arg)) / (2 * vcr);
    }
  }

  if (v < 0) {
    // An infinite amplitude gives the infinity of its sign, as for the other characteristics; the terms
    // below would meet inf * 0 (k = 0) and the undefined sin(2 phi).
    if (std::isinf(phi)) return phi;
    const T k2 = k * k;
    const T N = (k2 - v) / (1 - v);
    const T Nm1 = (1 - k2) / (1 - v);
    const T p2 = std::sqrt(-v * (k2 - v) / (1 - v));
    const T delta = std::sqrt(1 - k2 * (sphi * sphi));
    // Every term is odd in phi, so the sign of phi needs no step of its own.
    T r = ellint_3<Policy>(N, phi, k, Nm1) * std::sqrt(Nm1 * (1 - k2 / N));
    r = r + ellint_1<Policy>(phi, k) * k2 / p2;
    r = r + std::atan(T(0.5) * p2 * std::sin(2 * phi) / delta);
    return r / std::sqrt((1 - v) * (1 - k2 / v));
  }

  const T a = std::fabs(phi);
  T result;
  if (a > 1 / std::numeric_limits<T>::epsilon()) {
    // Beyond 1/epsilon the amplitude has no fractional part: only the count of half periods is left,
    // and for v > 1 the integral crosses poles.
    if (v > 1) return Policy::domain_error(function, "Got v = %1%, but this is only supported for 0 <= phi <= pi/2", v);
    result = 2 * a * ellint_3<Policy>(v, k, vc) / T(detail::ellint_pi);
  } else {
    const auto r = detail::reduce_amplitude(a);
    const T sinp = std::sin(r.rphi);
    const T cosp = std::cos(r.rphi);
    const T x = cosp * cosp;
    const T t = sinp * sinp;
    const T y = 1 - k * k * t;
    const T vt = v * t;
    const T p = vt < T(0.5) ? 1 - vt : x + vc * t;
    const T rf = ellint_rf<Policy>(x, y, T(1));
    const T rj = ellint_rj<Policy>(x, y, T(1), p);
    result = r.s * sinp * (rf + vt * rj / 3);
    if (r.m > 0 && vc > 0) result = result + r.m * ellint_3<Policy>(v, k, vc);
  }
  return phi < 0 ? -result : result;
}

}  // namespace zarvo::math
