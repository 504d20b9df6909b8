/*
 * Computes J of real order nu at x in eval_type; negative x needs an integral order.
 */
#include "bessel/cyl_bessel_jy.hpp"
#include "policies/checked_narrowing.hpp"
#include "zarvo/math/tr1.h"

using namespace zarvo::math;

extern "C" double zarvo_cyl_bessel_j(double nu, double x) {
  return checked_narrowing<c_error_policy>(cyl_bessel_j<c_error_policy>(eval_type(nu), eval_type(x)));
}
