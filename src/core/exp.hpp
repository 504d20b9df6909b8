// exp(x) with its range errors reported through a policy, so that an inner evaluation can take the
// exponential of an intermediate beyond the range without leaving a report the caller should not see.
//
//   x = +-infinity                          the exact limits +infinity and 0, no report
//   x > log(DBL_MAX) = 709.782712893384     overflow error: +infinity (ERANGE under c_error_policy)
//   x <= log(2^-1075) = -745.1332191019412  underflow error: 0 (ERANGE under c_error_policy), e^x being
//                                           below half the smallest subnormal
//   otherwise                               the platform's exp, which is finite and nonzero there and
//                                           leaves errno alone (subnormal results included); NaN gives NaN
// Under c_error_policy the values and errno are those of the platform's exp; under silent_policy the same
// values come with nothing recorded.
#pragma once

#include <cmath>

#include "core/constants.hpp"

namespace zarvo::math {

template <class Policy, class T>
inline T exp(T x) {
  constexpr const char* function = "zarvo::math::exp<%1%>(%1%)";
  if (std::isinf(x)) return x > 0 ? x : T(0);
  if (x > T(constants::log_max_value)) return Policy::template overflow_error<T>(function, nullptr);
  if (x <= T(constants::log_half_min_subnormal)) return Policy::template underflow_error<T>(function, nullptr);
  return std::exp(x);
}

}  // namespace zarvo::math
