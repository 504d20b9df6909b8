// Library-wide configuration: the evaluation type.
#pragma once

#include <limits>

namespace zarvo::math {

// Every routine computes in eval_type: IEEE-754 binary64, so converting the double arguments in and the
// results out is exact. Messages name this type "long double".
using eval_type = double;

static_assert(std::numeric_limits<eval_type>::is_iec559 && std::numeric_limits<eval_type>::digits == 53,
              "eval_type must be IEEE-754 binary64");

}  // namespace zarvo::math
