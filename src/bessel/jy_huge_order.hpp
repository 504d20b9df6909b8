// J_v(x) and Y_v(x) for orders beyond the reach of the recurrences, |v| > 1e7 (orders beyond the int
// range and huge integral orders included), x > 0 finite, at a cost that does not grow with the order.
//
// With w = |v| the regions are:
//   x < w, far enough below that Kapteyn's bound settles it: J_w(w sech a) <= e^(-w (a - tanh a)), and
//     from the Wronskian -J_w Y_{w+1} >= 2/(pi x) (both terms have fixed signs for x < w),
//     |Y_w(x)| >= 2 / (pi x J_{w-1}(x)).
//     J: an exponent w (a - tanh a) above 760 means J_w < e^-760, below half the smallest subnormal:
//        J = 0 (underflow).
//     Y: a lower bound of log|Y_w| above 750 means -inf (overflow); 40 units of margin over the largest
//        double also cover the factor sin(pi v) >= 1e-8 that the reflection of a non-integral order
//        multiplies it by.
//   x > 33 v^2: the large-argument forms at the order v itself, the phase term (v/2 + 1/4) pi reduced
//     modulo 2 pi exactly (v/2 is exact, its remainder mod 2 too) so that a huge order costs no phase;
//     these forms hold for either sign of v, so no reflection is needed.
//   between (x within about w^(1/3) of w, up to x = 33 v^2): no method of the library reaches these at a
//     bounded cost and with a trustworthy value; the result is NaN with EDOM.
// Negative orders in the first region follow the reflection J_-w = cos(pi w) J_w - sin(pi w) Y_w,
// Y_-w = sin(pi w) J_w + cos(pi w) Y_w with cos and sin of pi w from the exact split w = m + r,
// terms whose factor is exactly 0 dropped (integral orders: J_-m = (-1)^m J_m, Y_-m = (-1)^m Y_m).
// An infinite order is taken as the limit: J = 0 and Y = -inf for v = +inf; J = 0 and Y NaN (EDOM, no
// limit: the sign alternates with the order) for v = -inf.
#pragma once

#include <cmath>
#include <limits>

#include "core/log1p_expm1.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

// Orders above this magnitude take the bounded methods below (recurrences would run |v| steps).
inline constexpr double recurrence_order_limit = 1e7;

namespace detail {

// w (a - tanh a) for x = w sech a, 0 < x < w: the exponent of Kapteyn's bound on J_w(x).
template <class T>
inline T kapteyn_exponent(T w, T x) {
  const T r = w / x;  // > 1, possibly +inf
  if (r > T(1e8)) {
    // a = log(2r) to within 1/(4 r^2); tanh a = 1 to within 1/(2 r^2).
    return w * (std::log(2 * (w / 4)) - std::log(x / 4) - 1);
  }
  const T rm1 = (w - x) / x;  // r - 1 without cancellation
  const T th = std::sqrt(rm1 * (r + 1)) / r;  // tanh a = sqrt(r^2 - 1) / r
  const T a = log1p<c_error_policy>(rm1 + std::sqrt(rm1 * (r + 1)));
  T diff;
  if (a < T(0.01)) {
    // a - tanh a = a^3/3 - 2a^5/15 + 17a^7/315 - ..., to binary64 accuracy for a < 0.01.
    const T a2 = a * a;
    diff = a * a2 * (T(1) / 3 - a2 * (T(2) / 15 - a2 * (T(17) / 315)));
  } else {
    diff = a - th;
  }
  return w * diff;
}

// cos(pi v) and sin(pi v) for any finite v, from v = m + r with m integral and |r| <= 1/2 (both exact).
template <class T>
inline void cos_sin_pi(T v, T& c, T& s) {
  constexpr T pi = 3.141592653589793;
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
    c = std::cos(pi * r);
    s = std::sin(pi * r);
  }
  if (odd) {
    c = -c;
    s = -s;
  }
}

}  // namespace detail

template <class T>
struct huge_order_values {
  T j;
  T y;
  bool j_known;  // false: no bounded method gives this value (NaN with EDOM)
  bool y_known;
};

// v with |v| > recurrence_order_limit (or infinite), x > 0 finite.
template <class T>
huge_order_values<T> jy_huge_order(T v, T x) {
  constexpr T inf = std::numeric_limits<T>::infinity();
  constexpr T nan = std::numeric_limits<T>::quiet_NaN();
  constexpr T pi = 3.141592653589793;
  if (v == inf) return {T(0), -inf, true, true};
  if (v == -inf) return {T(0), nan, true, false};
  const T w = std::fabs(v);

  // Large argument: x > 33 v^2 (finite only for |v| below about 1e153).
  const T big = 33 * (w * w);
  if (x > big) {
    // With h = w/x (below 1/(33 w)), mu/(8x) = w h/2 and mu^2/(24 D^3) = w h^3/24 to within 1/(4w^2) of
    // themselves, and (mu - 1)/(2T), 3(mu - 1)(mu - 9)/(8T^2) are h^2/2 and 3h^4/8: these ratio forms
    // stay finite where mu, T or D^3 alone would overflow.
    const T h = w / x;
    const T h2 = h * h;
    const T s = 1 + h2 * (T(0.5) + h2 * T(0.375));
    const T amplitude = std::sqrt(2 * s / pi) / std::sqrt(x);
    const T c = std::fmod(T(0.5) * v, T(2)) + T(0.25);  // (v/2 + 1/4) mod 2, exact
    const T phi = (w * h) * (T(0.5) + h2 / 24) - c * pi;
    const T cx = std::cos(x);
    const T sx = std::sin(x);
    const T cp = std::cos(phi);
    const T sp = std::sin(phi);
    return {amplitude * (cx * cp - sx * sp), amplitude * (sx * cp + cx * sp), true, true};
  }

  T jw = nan;
  T yw = nan;
  bool j_known = false;
  bool y_known = false;
  if (x < w) {
    if (detail::kapteyn_exponent(w, x) > 760) {
      jw = 0;
      j_known = true;
    }
    const T wm1 = w - 1;
    if (x < wm1 && std::log(2 / (pi * x)) + detail::kapteyn_exponent(wm1, x) > 750) {
      yw = -inf;
      y_known = true;
    }
  }
  if (v > 0) return {jw, yw, j_known, y_known};

  // Reflection of a negative order.
  T c, s;
  detail::cos_sin_pi(w, c, s);
  const bool j_out_known = (c == 0 || j_known) && (s == 0 || y_known);
  const bool y_out_known = (s == 0 || j_known) && (c == 0 || y_known);
  const T j_out = (c == 0 ? T(0) : c * jw) - (s == 0 ? T(0) : s * yw);
  const T y_out = (s == 0 ? T(0) : s * jw) + (c == 0 ? T(0) : c * yw);
  return {j_out_known ? j_out : nan, y_out_known ? y_out : nan, j_out_known, y_out_known};
}

}  // namespace zarvo::math
