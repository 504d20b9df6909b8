// Elliptic integrals of the second kind in Legendre form, modulus k:
//   E(k)      = RF(0, 1 - k^2, 1) - k^2 RD(0, 1 - k^2, 1)/3
//             = (1 - k^2) (RF(0, 1 - k^2, 1) + k^2 RD(0, 1, 1 - k^2)/3)   (taken for k^2 >= 1/2),
//   E(phi, k) = integral from 0 to phi of sqrt(1 - k^2 sin^2 t) dt
//             = s sin(rphi) (RF(cos^2 rphi, y, 1) - t RD(cos^2 rphi, y, 1)/3) + m E(k),
//               t = k^2 sin^2 rphi, y = 1 - t,
// after the reduction of |phi| to rphi in the first quadrant (amplitude_reduction.hpp); for t >= 1/2
// and |k| <= 1 the reduced part is formed from positive terms only (see below).
//
// Special cases:
//   E(k): |k| > 1 is a domain error (EDOM, NaN); E(+-1) = 1 exactly.
//   E(phi, k): k is not checked here: with |k| > 1 a domain error comes only from RF/RD (y < 0) or from
//      E(k) where it is needed, so a small amplitude still has a value. E is odd in phi. |phi| at or above
//      the largest finite value is an overflow error (ERANGE, infinity of the sign of phi); for
//      |phi| > 1/epsilon, E = 2 |phi| E(k)/pi.
//   E(phi, k): a NaN argument is a domain error (NaN with EDOM) whatever the other one; E(k): a NaN
//   reaches RF, with the same outcome.
#pragma once

#include <cmath>
#include <limits>

#include "elliptic/amplitude_reduction.hpp"
#include "elliptic/carlson_pairs.hpp"
#include "elliptic/ellint_rd.hpp"
#include "elliptic/ellint_rf.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

namespace detail {

// s E(rphi, k) over the reduced amplitude r, x = cos^2 rphi, t = k^2 sin^2 rphi.
template <class Policy, class T>
inline T reduced_second_kind(T k, const reduced_amplitude<T>& r) {
  const T sinp = r.sinp;
  const T cosp = r.cosp;
  const T t = k * k * (sinp * sinp);
  const T x = cosp * cosp;
  if (t >= T(0.5) && std::fabs(k) <= 1) {
    // Near |k| = 1 and rphi = pi/2 the difference below grows like log(4/k') in each term and cancels
    // to about sin(rphi). There, with y = 1 - k^2 sin^2 formed without cancellation,
    //   E(rphi, k) = k'^2 sin RF(x, y, 1) + k^2 k'^2 sin^3 RD(x, 1, y)/3 + k^2 sin cos/sqrt(y),
    // k'^2 = 1 - k^2, x = cos^2: positive terms only (the same integrals with the roles of y and 1
    // exchanged in RD; for |k| = 1 it is sin(rphi)).
    const T y = one_minus_k2_sin2(k, sinp, cosp);
    const T kc2 = one_minus_k2(k);
    const T s3 = sinp * (sinp * sinp);
    const T rf = ellint_rf<Policy>(x, y, T(1));
    const T rd = ellint_rd<Policy>(x, T(1), y);
    return r.s * (kc2 * sinp * rf + (k * k) * kc2 * s3 * rd / 3 + (k * k) * sinp * cosp / std::sqrt(y));
  }
  const T y = 1 - t;
  T rf;
  const T rd = ellint_rd_beside_rf<Policy>(x, y, T(1), rf);
  return r.s * sinp * (rf - t * rd / 3);
}

}  // namespace detail

// E(k).
template <class Policy, class T>
T ellint_2(T k) {
  constexpr const char* function = "zarvo::math::ellint_2<%1%>(%1%)";
  if (std::fabs(k) > 1) return Policy::domain_error(function, "Got k = %1%, function requires |k| <= 1", k);
  if (std::fabs(k) == 1) return T(1);
  const T k2 = k * k;
  if (!(k2 >= T(0.5))) {
    T rf;
    const T rd = ellint_rd_beside_rf<Policy>(T(0), 1 - k2, T(1), rf);
    return rf - k2 * rd / 3;
  }
  // Near |k| = 1 the two terms above grow like log(4/k') and cancel to about 1, and 1 - k*k keeps the
  // rounding of k*k. With 1 - k^2 = (1 - |k|)(1 + |k|) and the symmetry of 2 RG(0, y, z) in y and z,
  //   E(k) = (1 - k^2) (RF(0, 1 - k^2, 1) + k^2 RD(0, 1, 1 - k^2)/3),
  // a sum of positive terms.
  const T kc2 = detail::one_minus_k2(k);
  return kc2 * (ellint_rf<Policy>(T(0), kc2, T(1)) + k2 * ellint_rd<Policy>(T(0), T(1), kc2) / 3);
}

// E(phi, k).
template <class Policy, class T>
T ellint_2(T phi, T k) {
  constexpr const char* function = "zarvo::math::ellint_2<%1%>(%1%,%1%)";
  if (std::isnan(phi) || std::isnan(k)) return Policy::domain_error(function, "Got a NaN argument %1%", phi + k);
  return detail::odd_amplitude_integral<Policy>(
      function, phi, [k] { return ellint_2<Policy>(k); },
      [k](const detail::reduced_amplitude<T>& r) { return detail::reduced_second_kind<Policy>(k, r); });
}

}  // namespace zarvo::math
