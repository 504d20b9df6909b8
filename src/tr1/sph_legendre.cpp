#include "policies/checked_narrowing.hpp"
#include "polynomials/spherical_harmonic.hpp"
#include "zarvo/math/tr1.h"

using namespace zarvo::math;

// Y_l^m(theta, 0) without the Condon-Shortley factor: for odd m the value follows the sign of sin(theta).
extern "C" double zarvo_sph_legendre(unsigned l, unsigned m, double theta) {
  const double r = checked_narrowing<c_error_policy>(
      spherical_harmonic_r<c_error_policy>(l, int(m), eval_type(theta), eval_type(0)));
  return (m & 1u) ? -r : r;
}
