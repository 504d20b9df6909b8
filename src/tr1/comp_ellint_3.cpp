#include "elliptic/ellint_3.hpp"
#include "policies/checked_narrowing.hpp"
#include "zarvo/math/tr1.h"

using namespace zarvo::math;

// Pi(nu, k); the complement 1 - nu is formed here, once, and passed down with nu.
extern "C" double zarvo_comp_ellint_3(double k, double nu) {
  const eval_type v = nu;
  return checked_narrowing<c_error_policy>(comp_ellint_3<c_error_policy>(v, eval_type(k), 1 - v),
                                           "zarvo::math::ellint_3<%1%>(%1%,%1%)");
}
