// Truncation and rounding to integers.
//
//   trunc(x)            toward zero, as T. Non-finite x is a rounding error: c_error_policy gives
//                       ERANGE and +-largest finite value (+ for x > 0; -inf and NaN give the negative).
//   itrunc(x)           trunc(x) as int. A magnitude above 2147483647 is a rounding error: ERANGE and
//                       -2147483647 for either sign under c_error_policy.
//   round_half_away(x)  nearest integer, halves away from zero (c_error_policy only); non-finite x as trunc.
//   round_to_int(x)     round_half_away(x) as int (c_error_policy only); beyond the int range ERANGE and
//                       -2147483648 for either sign.
// Under throwing_policy every rounding error throws zarvo::math::rounding_error.
#pragma once

#include <cmath>
#include <limits>

#include "policies/policies.hpp"

namespace zarvo::math {

namespace detail {
inline constexpr const char* trunc_literal = "zarvo::math::trunc<%1%>(%1%)";
inline constexpr const char* itrunc_literal = "zarvo::math::itrunc<%1%>(%1%)";
inline constexpr const char* not_an_integer_message =
    "Value %1% can not be represented in the target integer type.";
inline constexpr double int_max_magnitude = std::numeric_limits<int>::max();  // 2147483647, exact
}  // namespace detail

template <class Policy, class T>
inline T trunc(T x) {
  if (!std::isfinite(x)) return Policy::rounding_error(detail::trunc_literal, detail::not_an_integer_message, x);
  return x >= 0 ? std::floor(x) : std::ceil(x);
}

template <class Policy, class T>
inline int itrunc(T x) {
  const T r = zarvo::math::trunc<Policy>(x);
  if (std::fabs(r) > T(detail::int_max_magnitude))
    return Policy::rounding_error(detail::itrunc_literal, detail::not_an_integer_message, x,
                                  -std::numeric_limits<int>::max());
  return static_cast<int>(r);
}

// floor(x + 0.5) (ceil(x - 0.5) for x < 0) in exact arithmetic. The sum x + 0.5 itself can round across
// an integer (0.49999999999999994 + 0.5 rounds to 1, and 2^52 + 1.5 to 2^52 + 2), so the fractional
// part, which is exact, is compared with 0.5 instead; the result is the same wherever x + 0.5 is exact.
template <class Policy, class T>
inline T round_half_away(T x) {
  if (!std::isfinite(x)) return Policy::rounding_error(detail::trunc_literal, detail::not_an_integer_message, x);
  if (x >= 0) {
    const T fl = std::floor(x);
    return x - fl >= T(0.5) ? fl + 1 : fl;
  }
  const T cl = std::ceil(x);
  return cl - x >= T(0.5) ? cl - 1 : cl;
}

template <class Policy, class T>
inline int round_to_int(T x) {
  const T r = zarvo::math::round_half_away<Policy>(x);
  if (std::fabs(r) > T(detail::int_max_magnitude))
    return Policy::rounding_error(detail::itrunc_literal, detail::not_an_integer_message, x,
                                  std::numeric_limits<int>::min());
  return static_cast<int>(r);
}

}  // namespace zarvo::math
