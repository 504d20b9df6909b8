// checked_narrowing: the range check every result passes on its way out of the library.
//   infinity  -> ERANGE, the infinity of the value's sign
//   subnormal -> ERANGE, the value unchanged
//   NaN       -> unchanged, errno untouched (it fails both comparisons)
// The check is idempotent. The reports go through the policy: under silent_policy the values are the
// same and nothing is recorded. Under throwing_policy only the infinity test is made, and it raises an
// overflow error "numeric overflow" naming the given function.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

#include "policies/policies.hpp"

namespace zarvo::math {

template <class Policy, class T>
inline T checked_narrowing(T value, const char* function = nullptr) {
  constexpr double max_finite = std::numeric_limits<double>::max();
  constexpr double min_normal = std::numeric_limits<double>::min();
  if constexpr (std::is_same_v<Policy, throwing_policy>) {
    if (std::fabs(value) > max_finite) return Policy::template overflow_error<T>(function, "numeric overflow");
    return value;
  } else {
    if (std::fabs(value) > max_finite)
      return std::copysign(Policy::template overflow_error<T>(function, nullptr), value);
    if (std::fabs(value) < min_normal && value != 0) return Policy::denormal_error(function, nullptr, value);
    return value;
  }
}

}  // namespace zarvo::math
