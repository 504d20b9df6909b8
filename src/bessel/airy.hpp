// The Airy functions Ai, Ai', Bi, Bi' at real t, for Olver's uniform expansion of J and Y:
//   |t| <= 1  their Maclaurin series (twelve terms of f and g, Ai = c1 f - c2 g, Bi = sqrt(3) (c1 f + c2 g));
//   t > 1     from I and K of orders 1/3 and 2/3 at z = (2/3) t^(3/2) (the I/K engine);
//   t < -1    from J and Y of orders 1/3 and 2/3 at z = (2/3) |t|^(3/2) (the J/Y engine).
#pragma once

#include <cmath>

#include "bessel/ik_engine.hpp"
#include "bessel/jy_engine.hpp"
#include "core/constants.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

namespace detail {

// Ai, Ai', Bi, Bi' at t.
template <class T>
struct airy_values {
  T ai, aip, bi, bip;
};

template <class T>
airy_values<T> airy(T t) {
  constexpr T pi = T(constants::pi);
  constexpr T sqrt3 = T(constants::root_three);
  constexpr T c1 = T(constants::airy_ai_zero);  // Ai(0)
  constexpr T c2 = 0.2588194037928068;   // -Ai'(0)
  const T at = std::fabs(t);
  if (at <= 1) {
    // Maclaurin series: Ai = c1 f - c2 g, Bi = sqrt(3) (c1 f + c2 g),
    // f = sum 3^k (1/3)_k t^(3k)/(3k)!, g = sum 3^k (2/3)_k t^(3k+1)/(3k+1)!.
    const T t3 = t * t * t;
    T f = 1, g = t, fp = 0, gp = 1;
    T fk = 1, gk = t, fpk = t * t / 2, gpk = 1;
    fp = fpk;
    for (int k = 0; k < 12; ++k) {
      const T k3 = T(3 * k);
      fk *= t3 / ((k3 + 2) * (k3 + 3));
      gk *= t3 / ((k3 + 3) * (k3 + 4));
      if (k > 0) fpk *= t3 / (k3 * (k3 + 2));
      gpk *= t3 / ((k3 + 1) * (k3 + 3));
      f += fk;
      g += gk;
      if (k > 0) fp += fpk;
      gp += gpk;
    }
    return {c1 * f - c2 * g, c1 * fp - c2 * gp, sqrt3 * (c1 * f + c2 * g), sqrt3 * (c1 * fp + c2 * gp)};
  }
  const T r = std::sqrt(at);
  const T z = T(2) / 3 * at * r;
  if (t > 0) {
    T i1, k1, i2, k2;
    ik_general<c_error_policy>(T(1) / 3, z, want_i | want_k, i1, k1);
    ik_general<c_error_policy>(T(2) / 3, z, want_i | want_k, i2, k2);
    return {r / (pi * sqrt3) * k1, -at / (pi * sqrt3) * k2, r / sqrt3 * (2 * i1 + sqrt3 / pi * k1),
            at / sqrt3 * (2 * i2 + sqrt3 / pi * k2)};
  }
  const jy_values<T> a = jy_general<c_error_policy>(T(1) / 3, z, want_j | want_y);
  const jy_values<T> b = jy_general<c_error_policy>(T(2) / 3, z, want_j | want_y);
  return {r / 2 * (a.j - a.y / sqrt3), at / 2 * (b.j + b.y / sqrt3), -r / 2 * (a.j / sqrt3 + a.y),
          at / 2 * (b.j / sqrt3 - b.y)};
}

}  // namespace detail

}  // namespace zarvo::math
