#include "expint_zeta/zeta.hpp"
#include "policies/checked_narrowing.hpp"
#include "zarvo/math/tr1.h"

using namespace zarvo::math;

// The complement 1 - x is formed here, once, so that the routine keeps the digits of s - 1 near the pole.
extern "C" double zarvo_riemann_zeta(double x) {
  const eval_type s = eval_type(x);
  return checked_narrowing<c_error_policy>(zeta<c_error_policy>(s, eval_type(1 - s)));
}
