#include "policies/checked_narrowing.hpp"
#include "polynomials/legendre.hpp"
#include "zarvo/math/tr1.h"

using namespace zarvo::math;

// The degree is handed over as int unchanged: a degree above 2^31 - 1 takes the negative-degree rule.
extern "C" double zarvo_legendre(unsigned l, double x) {
  return checked_narrowing<c_error_policy>(legendre_p<c_error_policy>(int(l), eval_type(x)));
}
