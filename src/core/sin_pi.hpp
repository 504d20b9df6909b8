// sin(pi x) with exact argument reduction, and z sin(pi z) for the gamma reflection.
//
// sin_pi_x(x): for 0 <= x < 0.5 directly sin(pi x). Otherwise x = fl + rem with fl = floor(x) (exact),
// the sign flipped for odd fl, and rem folded into [0, 0.5] by rem -> 1 - rem (exact), so that sin is only
// ever evaluated near its small arguments: sin_pi_x(1) = -0.0, sin_pi_x(2) = +0.0, sin_pi_x(1.5) = -1.
// A negative x gives -sin_pi_x(-x), the inner call always under throwing_policy whatever the caller's
// policy: an integer part beyond 2147483647 (or a non-finite argument) then throws rounding_error. For
// x >= 0 under c_error_policy the same leaves ERANGE from itrunc, whose sentinel -2147483647 counts as odd;
// a NaN or infinite x gives NaN that way.
//
// x_sin_pi_x(z): z sin(pi z) for negative z (its negative for positive z), with the same reduction.
#pragma once

#include <cmath>

#include "core/constants.hpp"
#include "core/rounding.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

template <class Policy, class T>
inline T sin_pi_x(T x) {
  if (x < 0) return -zarvo::math::sin_pi_x<throwing_policy>(-x);
  if (x < T(0.5)) return std::sin(T(constants::pi) * x);
  bool invert = false;
  if (x < 1) {
    invert = true;
    x = -x;
  }
  const T fl = std::floor(x);
  if (zarvo::math::itrunc<Policy>(fl) & 1) invert = !invert;
  T rem = x - fl;
  if (rem > T(0.5)) rem = 1 - rem;
  if (rem == T(0.5)) return invert ? T(-1) : T(1);
  const T r = std::sin(T(constants::pi) * rem);
  return invert ? -r : r;
}

template <class T>
inline T x_sin_pi_x(T z) {
  T sign;
  if (z < 0) {
    sign = 1;
    z = -z;
  } else {
    sign = -1;
  }
  T fl = std::floor(z);
  T dist;
  if (std::fmod(fl, T(2)) != 0) {  // fl odd
    fl += 1;
    dist = fl - z;
    sign = -sign;
  } else {
    dist = z - fl;
  }
  if (dist > T(0.5)) dist = 1 - dist;
  return (sign * z) * std::sin(dist * T(constants::pi));
}

}  // namespace zarvo::math
