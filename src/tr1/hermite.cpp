/*
 * Evaluates hermite in eval_type, with degree n kept unsigned throughout, then narrows to double.
 */
#include "policies/checked_narrowing.hpp"
#include "polynomials/hermite.hpp"
#include "zarvo/math/tr1.h"

using namespace zarvo::math;

extern "C" double zarvo_hermite(unsigned n, double x) {
  return checked_narrowing<c_error_policy>(hermite<c_error_policy>(n, eval_type(x)));
}
