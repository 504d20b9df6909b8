/*
 * Evaluates ellint_2 from k alone in eval_type; only the finished value is narrowed to double.
 */
#include "elliptic/ellint_2.hpp"
#include "policies/checked_narrowing.hpp"
#include "zarvo/math/tr1.h"

using namespace zarvo::math;

extern "C" double zarvo_comp_ellint_2(double k) {
  return checked_narrowing<c_error_policy>(ellint_2<c_error_policy>(eval_type(k)), "zarvo::math::ellint_2<%1%>(%1%)");
}
