/*
 * Computes y_n in eval_type, then narrows; x = 0 yields -inf with ERANGE.
 */
#include "bessel/sph_bessel.hpp"
#include "policies/checked_narrowing.hpp"
#include "zarvo/math/tr1.h"

using namespace zarvo::math;

extern "C" double zarvo_sph_neumann(unsigned n, double x) {
  return checked_narrowing<c_error_policy>(sph_neumann<c_error_policy>(n, eval_type(x)));
}
