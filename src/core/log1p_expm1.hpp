// log(1 + x) and exp(x) - 1 without the cancellation of the direct forms.
//
// log1p(x): u = 1 + x rounded; log(u) * (x / (u - 1)) corrects the rounding of u to first order, and for
// u = 1 the result is x itself. x < -1 is a domain error (EDOM, NaN), x = -1 an overflow error (ERANGE,
// -infinity under c_error_policy). NaN gives NaN; +infinity gives +infinity (the correction factor would
// be inf/inf there).
//
// expm1(x): |x| > 0.5: exp(x) - 1, with x >= 709 an overflow error (ERANGE, +infinity; the threshold is
// 709, a little below the true overflow point) and x <= -709 exactly -1. |x| < epsilon: x. Otherwise the
// rational form x * Y + x * P(x)/Q(x) on [-0.5, 0.5]. Under throwing_policy the result also passes the
// throwing range check. NaN gives NaN.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

#include "core/constants.hpp"
#include "core/evaluation.hpp"
#include "policies/checked_narrowing.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

template <class Policy, class T>
inline T log1p(T x) {
  constexpr const char* function = "log1p<%1%>(%1%)";
  if (x < -1) return Policy::domain_error(function, "log1p(x) requires x > -1, but got x = %1%.", x);
  if (x == -1) return -Policy::template overflow_error<T>(function, "Overflow Error");
  if (x == std::numeric_limits<T>::infinity()) return x;
  const T u = 1 + x;
  if (u == 1) return x;
  return std::log(u) * (x / (u - 1));
}

template <class Policy, class T>
inline T expm1(T x) {
  constexpr const char* function = "zarvo::math::expm1<%1%>(%1%)";
  const T a = std::fabs(x);
  if (a > T(0.5)) {
    if (a >= T(constants::exp_limit)) {
      if (x > 0) return Policy::template overflow_error<T>(function, "Overflow Error");
      return T(-1);
    }
    return std::exp(x) - 1;
  }
  if (a < std::numeric_limits<T>::epsilon()) return x;
  // |x| <= 0.5, expm1(x) = x * Y + x * P(x)/Q(x); Y + P[0] = 1 exactly. |relative error of the fit|
  // < 2^-56.1 (tools/table_errors.py).
  static constexpr T Y = 1.028127670288086;
  static constexpr T P[] = {-0.028127670288085938, 0.5127818629906453,    -0.06310029069350198,
                            0.011638457975729296,  -0.00052143390687521,  2.1491399776965687e-05};
  static constexpr T Q[] = {1.0,                   -0.45442309511354756,  0.09085038957091171,
                            -0.010088963629815501, 0.0006300340747869227, -1.7976570003654403e-05};
  const T result = x * Y + x * poly_eval(P, x) / poly_eval(Q, x);
  if constexpr (std::is_same_v<Policy, throwing_policy>) return checked_narrowing<Policy>(result, function);
  return result;
}

}  // namespace zarvo::math
