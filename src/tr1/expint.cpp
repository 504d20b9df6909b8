/*
 * Widens x to eval_type for expint and narrows the result under the same policy.
 */
#include "expint_zeta/expint.hpp"
#include "policies/checked_narrowing.hpp"
#include "zarvo/math/tr1.h"

using namespace zarvo::math;

extern "C" double zarvo_expint(double x) {
  return checked_narrowing<c_error_policy>(expint<c_error_policy>(eval_type(x)));
}
