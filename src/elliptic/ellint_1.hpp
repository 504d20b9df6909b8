// Elliptic integrals of the first kind in Legendre form, modulus k:
//   K(k)      = RF(0, 1 - k^2, 1),
//   F(phi, k) = integral from 0 to phi of dt / sqrt(1 - k^2 sin^2 t)
//             = s sin(rphi) RF(cos^2 rphi, 1 - k^2 sin^2 rphi, 1) + m K(k)
// after the reduction of |phi| to rphi in the first quadrant (amplitude_reduction.hpp).
//
// Special cases:
//   K: |k| > 1 is a domain error (EDOM, NaN); |k| == 1 an overflow error (ERANGE, +infinity).
//   F: |k| > 1 is a domain error. F is odd in phi. |phi| at or above the largest finite value (so also an
//      infinity) is an overflow error (ERANGE, infinity of the sign of phi). For |phi| > 1/epsilon, where
//      the reduction would be meaningless, F = 2 |phi| K(k)/pi. With |k| == 1, F is finite below pi/2
//      and takes the infinity and ERANGE of K(1) beyond.
//   F: a NaN argument is a domain error (NaN with EDOM) whatever the other one; K: a NaN has RF's outcome
//   (NaN with EDOM, see ellint_rf.hpp), found before its loop. Where k^2 sin^2 phi >= 1/2,
//   1 - k^2 sin^2 phi is formed as cos^2 phi + (1 - k)(1 + k) sin^2 phi, which does not cancel, and
//   where k^2 >= 1/2, 1 - k^2 as (1 - |k|)(1 + |k|) (amplitude_reduction.hpp).
#pragma once

#include <cmath>
#include <limits>

#include "elliptic/amplitude_reduction.hpp"
#include "elliptic/ellint_rf.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

// K(k).
template <class Policy, class T>
T ellint_1(T k) {
  constexpr const char* function = "zarvo::math::ellint_1<%1%>(%1%)";
  if (std::fabs(k) > 1) return Policy::domain_error(function, "Got k = %1%, function requires |k| <= 1", k);
  if (std::fabs(k) == 1) return Policy::template overflow_error<T>(function, nullptr);
  const T kc2 = detail::one_minus_k2(k);
  // A NaN modulus: RF(0, NaN, 1) ends its loop at once as from an exhausted budget (EDOM), and every
  // operation of its series hands on the NaN 1 - k^2. The same report and value without that pass.
  if (std::isnan(kc2)) {
    check_iteration_count<Policy>("zarvo::math::ellint_rf<%1%>(%1%,%1%,%1%)", iteration_limit);
    return kc2;
  }
  return ellint_rf<Policy>(T(0), kc2, T(1));
}

// F(phi, k).
template <class Policy, class T>
T ellint_1(T phi, T k) {
  constexpr const char* function = "zarvo::math::ellint_1<%1%>(%1%,%1%)";
  if (std::isnan(phi) || std::isnan(k)) return Policy::domain_error(function, "Got a NaN argument %1%", phi + k);
  if (std::fabs(k) > 1) return Policy::domain_error(function, "Got k = %1%, function requires |k| <= 1", k);
  const auto complete = [k] { return ellint_1<Policy>(k); };
  const auto reduced = [k](const detail::reduced_amplitude<T>& r) {
    return r.s * r.sinp * ellint_rf<Policy>(r.cosp * r.cosp, detail::one_minus_k2_sin2(k, r.sinp, r.cosp), T(1));
  };
  // Beyond the first quadrant the RF of the reduced amplitude and that of K(k) (for |k| < 1 nothing else)
  // are independent, and are taken together.
  const auto with_multiple = [k, complete, reduced](const detail::reduced_amplitude<T>& r) {
    if (std::fabs(k) == 1) {
      const T part = reduced(r);
      return part + r.m * complete();
    }
    T rf, K;
    ellint_rf_pair<Policy>(r.cosp * r.cosp, detail::one_minus_k2_sin2(k, r.sinp, r.cosp), T(1), T(0),
                           detail::one_minus_k2(k), T(1), rf, K);
    return r.s * r.sinp * rf + r.m * K;
  };
  return detail::odd_amplitude_integral<Policy>(function, phi, complete, reduced, with_multiple);
}

}  // namespace zarvo::math
