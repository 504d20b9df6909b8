/*
 * Evaluates ellint_1 from k alone in eval_type, then narrows once, passing the routine's name
 * pattern.
 */
#include "elliptic/ellint_1.hpp"
#include "policies/checked_narrowing.hpp"
#include "zarvo/math/tr1.h"

using namespace zarvo::math;

extern "C" double zarvo_comp_ellint_1(double k) {
  return checked_narrowing<c_error_policy>(ellint_1<c_error_policy>(eval_type(k)), "zarvo::math::ellint_1<%1%>(%1%)");
}
