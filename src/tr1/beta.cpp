/*
 * Evaluates beta(x, y) in eval_type and narrows to double once, at the end.
 */
#include "beta/beta.hpp"
#include "policies/checked_narrowing.hpp"
#include "zarvo/math/tr1.h"

using namespace zarvo::math;

extern "C" double zarvo_beta(double x, double y) {
  return checked_narrowing<c_error_policy>(beta<c_error_policy>(eval_type(x), eval_type(y)));
}
