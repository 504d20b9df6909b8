// Olver's uniform (Airy-type) expansion of J_w and Y_w for huge orders w > 1e7 next to the turning
// point, |w - x| <= 20 w^(1/3):
//   J_w(w z) = phi(zeta) (Ai(t)/w^(1/3) + b0(zeta) Ai'(t)/w^(5/3)), Y likewise with -Bi, -Bi',
// t = w^(2/3) zeta, with zeta, phi and b0 as their power series in e = 1 - z = d/w (|e| < 5e-4 here) and
// t formed from d = w - x itself, so that x loses nothing to the cancellation in 1 - z; the next terms are
// below 1e-16 relative for w > 1e7.
#pragma once

#include <cmath>

#include "bessel/airy.hpp"
#include "core/constants.hpp"

namespace zarvo::math {

namespace detail {

// J_w(x) and Y_w(x) for w > 1e7 in the transition zone |w - x| <= 20 w^(1/3), by Olver's uniform
// expansion; cw = w^(1/3) and d = w - x (exact there).
template <class T>
inline void olver_jy(T w, T cw, T d, T& J, T& Y) {
  constexpr T cbrt2 = T(constants::cbrt_two);
  // J_w(w z) = phi (Ai(t)/w^(1/3) + b0 Ai'(t)/w^(5/3)), Y likewise with -Bi, -Bi', t = w^(2/3) zeta,
  // the next terms a_1/w^2 below 1e-16. zeta, phi = (4 zeta/(1 - z^2))^(1/4) and b0 as their series
  // in e = 1 - z (|e| < 5e-4 here), exact in e to far below binary64.
  const T e = d / w;
  static constexpr T zeta_c[] = {1, T(3) / 10, T(32) / 175, T(1037) / 7875, T(103727) / 1010625,
                                 T(33060241) / 394143750, T(4393499056.0) / 62077640625.0};
  static constexpr T phi_c[] = {1, T(1) / 5, T(3) / 35, T(73) / 1575, T(35209) / 1212750,
                                T(380069) / 18768750};
  static constexpr T b0_c[] = {T(1) / 70, T(2) / 225, T(953) / 202125, T(17942) / 7882875};
  T zs = 0, ps = 0, bs = 0;
  for (int k = 6; k >= 0; --k) zs = zs * e + zeta_c[k];
  for (int k = 5; k >= 0; --k) ps = ps * e + phi_c[k];
  for (int k = 3; k >= 0; --k) bs = bs * e + b0_c[k];
  const T t = cbrt2 * (d / cw) * zs;
  const T phi = cbrt2 * ps;
  const T b0 = cbrt2 * bs;
  const airy_values<T> a = airy(t);
  const T cw4 = (cw * cw) * (cw * cw);
  const T scale = phi / cw;
  J = scale * (a.ai + b0 * a.aip / cw4);
  Y = -scale * (a.bi + b0 * a.bip / cw4);
}

}  // namespace detail

}  // namespace zarvo::math
