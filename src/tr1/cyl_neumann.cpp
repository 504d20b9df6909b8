/*
 * Computes Y of real order nu in eval_type, then narrows; negative x is a domain error.
 */
#include "bessel/cyl_bessel_jy.hpp"
#include "policies/checked_narrowing.hpp"
#include "zarvo/math/tr1.h"

using namespace zarvo::math;

extern "C" double zarvo_cyl_neumann(double nu, double x) {
  return checked_narrowing<c_error_policy>(cyl_neumann<c_error_policy>(eval_type(nu), eval_type(x)));
}
