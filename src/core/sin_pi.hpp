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
//
// cos_pi_x(z): cos(pi z) for -1/2 <= z < 3/2, exactly 0 at 1/2 and 3/2 and +-1 at 0 and 1.
// cos_sin_pi(v, c, s): cos(pi v) and sin(pi v) for any finite v, from the exact split v = m + r.
#pragma once

#include <cmath>

#include "core/constants.hpp"
#include "core/rounding.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

// Within this distance of a half-integer, cos(pi r) is formed as sin(pi (1/2 - |r|)) from the exact
// complement (cos of the rounded pi r would keep only about (1/2 - |r|) / eps of its digits); the J/Y
// reflection takes its small factors from u itself within the same distance of integers and half-integers.
inline constexpr double cos_pi_complement_width = 0x1p-6;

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

// cos(pi z) for -1/2 <= z < 3/2: exactly 0 at 1/2 and 3/2, exactly +-1 at 0 and 1.
template <class Policy, class T>
T cos_pi_x(T z) {
  constexpr T pi = T(constants::pi);
  if (z < T(0.5)) return std::cos(pi * z);
  bool invert = false;
  const T f = std::floor(z);
  if (itrunc<Policy>(f) & 1) invert = !invert;
  T r = z - f;
  if (r > T(0.5)) {
    r = 1 - r;
    invert = !invert;
  }
  if (r == T(0.5)) return T(0);
  const T c = std::cos(pi * r);
  return invert ? -c : c;
}

// cos(pi v) and sin(pi v) for any finite v, from v = m + r with m integral and |r| <= 1/2 (both exact).
template <class T>
inline void cos_sin_pi(T v, T& c, T& s) {
  constexpr T pi = T(constants::pi);
  const T m = std::round(v);
  const T r = v - m;
  const bool odd = std::fmod(m, T(2)) != 0;
  if (r == 0) {
    c = 1;
    s = 0;
  } else if (std::fabs(r) == T(0.5)) {
    c = 0;
    s = r > 0 ? T(1) : T(-1);
  } else {
    // Within 2^-6 of the half-integers cos(pi r) from the exact complement 1/2 - |r|: cos of the
    // rounded pi r would keep only about (1/2 - |r|) / eps of its digits.
    c = T(0.5) - std::fabs(r) < T(cos_pi_complement_width) ? std::sin(pi * (T(0.5) - std::fabs(r))) : std::cos(pi * r);
    s = std::sin(pi * r);
  }
  if (odd) {
    c = -c;
    s = -s;
  }
}

}  // namespace zarvo::math
