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
//   between (from where those bounds no longer settle a value, at most about 135 w^(1/3) below w, up
//     to 33 v^2), by jy_debye_airy at a cost independent of w, with d = w - x (exact there):
//       |d| <= 20 w^(1/3): Olver's uniform expansion (olver_expansion.hpp);
//       x < w - 20 w^(1/3): Debye's expansion in a, x = w sech a (debye_expansion.hpp, debye_jy_below);
//       x > w + 20 w^(1/3): Debye's expansion in b, x = w sec b (debye_expansion.hpp, debye_jy_above),
//         whose phase carries an error of about w eps far from the transition: the function's own
//         conditioning in x at such orders (a relative change eps of x moves the phase by about
//         sqrt(x^2 - w^2) eps).
//     Measured against the uniform expansion with four terms at 60 digits or more: in the transition
//     zone relative (near zeros: against the envelope sqrt(J^2 + Y^2)) errors below 5e-14 (the rounding of
//     t, which Ai and Bi amplify by about |t|^(3/2)); on the side x < w below 1.1e-12 (the rounding of
//     exponents up to 760); on the side x > w at most 16 eps per radian of the phase (5e-14 next to the
//     zone, about 0.4 w eps far from it), within the function's own conditioning. The forms agree to 1e-16
//     with the large-argument forms at x = 33 v^2.
// Negative orders below the large-argument region follow the reflection
// J_-w = cos(pi w) J_w - sin(pi w) Y_w, Y_-w = sin(pi w) J_w + cos(pi w) Y_w with cos and sin of pi w
// from the exact split w = m + r, terms whose factor is exactly 0 dropped (integral orders:
// J_-m = (-1)^m J_m, Y_-m = (-1)^m Y_m). Where Debye's Y_w lies beyond the range, its logarithm is kept
// and a small factor (down to sin(pi 2^-29) ~ 5.9e-9 above 1e7) multiplies it inside the exponential,
// so that a product in range is not lost to the infinity of Y_w alone.
// An infinite order is taken as the limit: J = 0 and Y = -inf for v = +inf; J = 0 and Y NaN (EDOM, no
// limit: the sign alternates with the order) for v = -inf.
#pragma once

#include <cmath>
#include <limits>

#include "bessel/bessel_common.hpp"
#include "bessel/debye_expansion.hpp"
#include "bessel/jy_engine.hpp"
#include "bessel/large_argument.hpp"
#include "bessel/olver_expansion.hpp"
#include "core/constants.hpp"
#include "core/exp.hpp"
#include "core/log1p_expm1.hpp"
#include "core/sin_pi.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

namespace detail {

// w (a - tanh a) for x = w sech a, 0 < x < w: the exponent of Kapteyn's bound on J_w(x). a and tanh a are
// formed from r = w/x so that nothing overflows up to w = DBL_MAX (Debye's expansion forms tanh a from
// sqrt(w^2 - x^2), whose factors' product passes DBL_MAX there); a - tanh a by the same routine. The
// value only meets the bounds 760 and 750 on which J and Y are settled, where the settled values and
// the expansion's agree (J = 0, Y = -inf, also after the reflection's factor).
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
  return w * a_minus_tanh(a, th);
}

// Half-width of the transition zone about x = w, in units of w^(1/3): inside it the uniform (Airy-type)
// expansion, outside Debye's expansions (their eleven terms leave a truncation below 1e-18 there).
inline constexpr double transition_width = 20;

// J_w(x) and Y_w(x) for w > 1e7 and x between the region where J underflows and the large-argument
// region, at a cost independent of w: Olver's expansion within transition_width w^(1/3) of w, Debye's
// on either side.
// y_log: log|Y| where Debye's form on the side x < w gives it (Y is negative there), else NaN.
template <class T>
void jy_debye_airy(T w, T x, T& J, T& Y, T& y_log) {
  y_log = std::numeric_limits<T>::quiet_NaN();
  const T cw = std::cbrt(w);
  const T d = w - x;  // exact near the transition (Sterbenz)
  if (std::fabs(d) <= T(transition_width) * cw) return olver_jy(w, cw, d, J, Y);
  if (x < w) return debye_jy_below(w, x, d, J, Y, y_log);
  debye_jy_above(w, x, J, Y);
}

}  // namespace detail

template <class T>
struct huge_order_values {
  T j;
  T y;
  bool y_known;  // false: Y has no limit (at v = -inf, where its sign alternates with the order): EDOM
};

// v with |v| > recurrence_order_limit (or infinite), x > 0 finite.
template <class T>
huge_order_values<T> jy_huge_order(T v, T x) {
  constexpr T inf = std::numeric_limits<T>::infinity();
  constexpr T nan = std::numeric_limits<T>::quiet_NaN();
  constexpr T pi = T(constants::pi);
  if (v == inf) return {T(0), -inf, true};
  if (v == -inf) return {T(0), nan, false};
  const T w = std::fabs(v);

  // Large argument: x > 33 v^2 (finite only for |v| below about 1e153).
  const T big = large_x_j_threshold(w);
  if (x > big) {
    // With h = w/x (below 1/(33 w)), mu/(8x) = w h/2 and mu^2/(24 D^3) = w h^3/24 to within 1/(4w^2) of
    // themselves, and (mu - 1)/(2T), 3(mu - 1)(mu - 9)/(8T^2) are h^2/2 and 3h^4/8: these ratio forms
    // stay finite where mu, T or D^3 alone would overflow. They are the truncations of large_x_amplitude
    // and large_x_phase_offset (large_argument.hpp) at these orders, kept apart: those take the direct
    // series wherever they are finite (here up to about w = 1e50, where mu^3 overflows) and four phase
    // terms, which round differently.
    const T h = w / x;
    const T h2 = h * h;
    const T s = 1 + h2 * (T(amplitude_ratio_series[0]) + h2 * T(amplitude_ratio_series[1]));
    const T amplitude = std::sqrt(2 * s / pi) / std::sqrt(x);
    const T phi = (w * h) * (T(0.5) + h2 / 24) - order_phase_turns(v) * pi;
    const cos_sin_pair<T> theta = angle_sum(cos_sin_pair<T>{std::cos(x), std::sin(x)}, {std::cos(phi), std::sin(phi)});
    return {amplitude * theta.c, amplitude * theta.s, true};
  }

  T jw = nan;
  T yw = nan;
  T yw_log = nan;  // log|Y_w| where Y_w (negative) is beyond the range and Debye's form gave it
  bool j_settled = false;  // by the bounds below, without an expansion
  bool y_settled = false;
  if (x < w) {
    if (detail::kapteyn_exponent(w, x) > detail::log_beyond_range) {
      jw = 0;
      j_settled = true;
    }
    const T wm1 = w - 1;
    if (x < wm1 && std::log(2 / (pi * x)) + detail::kapteyn_exponent(wm1, x) > detail::log_y_beyond_range) {
      yw = -inf;
      y_settled = true;
    }
  }
  if (!j_settled || !y_settled) {
    T jb, yb, yb_log;
    detail::jy_debye_airy(w, x, jb, yb, yb_log);
    if (!j_settled) jw = jb;
    if (!y_settled) {
      yw = yb;
      yw_log = yb_log;
    }
  }
  if (v > 0) return {jw, yw, true};

  // Reflection of a negative order.
  T c, s;
  cos_sin_pi(w, c, s);
  // f Y_w, formed as -sign(f) exp(log|Y_w| + log|f|) where Y_w alone is beyond the range.
  const auto times_y = [&](T f) {
    if (std::isinf(yw) && !std::isnan(yw_log)) {
      // An overflow here is reported by the export's range check on the result.
      const T m = zarvo::math::exp<silent_policy>(yw_log + std::log(std::fabs(f)));
      return f > 0 ? -m : m;
    }
    return f * yw;
  };
  const jy_values<T> r = detail::reflect_jy(c, s, s, c, jw, times_y);
  return {r.j, r.y, true};
}

}  // namespace zarvo::math
