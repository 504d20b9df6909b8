// The kinds of error a routine reports through its policy.
#pragma once

namespace zarvo::math {

enum class error_kind { domain, pole, overflow, underflow, denormal, evaluation, rounding };

}  // namespace zarvo::math
