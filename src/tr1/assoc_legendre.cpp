#include "policies/checked_narrowing.hpp"
#include "polynomials/legendre.hpp"
#include "zarvo/math/tr1.h"

using namespace zarvo::math;

// Degree and order are handed over as int unchanged (values above 2^31 - 1 take the negative rules). The
// Condon-Shortley factor (-1)^m is multiplied out here.
extern "C" double zarvo_assoc_legendre(unsigned l, unsigned m, double x) {
  const double r = checked_narrowing<c_error_policy>(legendre_p<c_error_policy>(int(l), int(m), eval_type(x)));
  return (m & 1u) ? -r : r;
}
