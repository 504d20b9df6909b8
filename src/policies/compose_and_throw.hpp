// Composition of an error message and the throw of the exception of its kind (throwing policy only).
#pragma once

#include "policies/error_kind.hpp"
#include "zarvo/math/config.hpp"

namespace zarvo::math::detail {

// Without a value (overflow errors). A null function stands for "Unknown function operating on type %1%",
// a null cause for "Cause unknown".
[[noreturn]] void compose_and_throw(error_kind kind, const char* function, const char* cause);

// With the offending value (domain, pole and rounding errors); "%1%" in the cause shows the value.
[[noreturn]] void compose_and_throw(error_kind kind, const char* function, const char* cause,
                                    eval_type value);

}  // namespace zarvo::math::detail
