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
//     to 33 v^2), by jy_debye_airy at a cost independent of w, with d = w - x (exact there) and z = x/w:
//       |d| <= 20 w^(1/3): Olver's uniform expansion J_w(w z) = phi(zeta) (Ai(t)/w^(1/3)
//         + b0(zeta) Ai'(t)/w^(5/3)), Y with -Bi, -Bi', t = w^(2/3) zeta, where zeta, phi and b0 are
//         their power series in d/w (below 5e-4 here) and t is formed from d itself, so that x loses
//         nothing to the cancellation in 1 - z; the next terms are below 1e-16 relative for w > 1e7. Ai,
//         Bi and their derivatives from their Maclaurin series for |t| <= 1, else from J and Y of orders
//         1/3 and 2/3 (t < 0) or I and K of those orders (t > 0) at (2/3) |t|^(3/2) <= 85;
//       x < w - 20 w^(1/3): Debye's expansion in a, x = w sech a, eleven terms u_k(coth a)/w^k, with
//         the exponent w (a - tanh a) from its Taylor series (no cancellation) and applied through exp
//         of a sum of logarithms, so that J may come out subnormal and Y finite up to the largest double;
//       x > w + 20 w^(1/3): Debye's expansion in b, x = w sec b, eleven terms u_k(i cot b)/w^k. The
//         phase w (tan b - b) - pi/4 as w (tau - atan tau), tau = tan b, while tau <= 1 (its series
//         below 0.35: a moderate number, rounded relative to itself); beyond as x + r - (w/2 + 1/4) pi
//         with cos x and sin x from the exact x, (w/2 + 1/4) reduced mod 2 exactly and only
//         r = w (asin(w/x) - w/(x + sqrt(x^2 - w^2))), below 0.38 w, rounded: an error of about w eps in
//         the phase, which is the function's own conditioning in x at such orders (a relative change
//         eps of x moves the phase by about sqrt(x^2 - w^2) eps).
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

#include <cerrno>
#include <cmath>
#include <limits>

#include "bessel/debye_polynomials.hpp"
#include "bessel/ik_general.hpp"
#include "bessel/jy_general.hpp"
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
    // Within 2^-6 of the half-integers cos(pi r) from the exact complement 1/2 - |r|: cos of the
    // rounded pi r would keep only about (1/2 - |r|) / eps of its digits.
    c = T(0.5) - std::fabs(r) < T(0x1p-6) ? std::sin(pi * (T(0.5) - std::fabs(r))) : std::cos(pi * r);
    s = std::sin(pi * r);
  }
  if (odd) {
    c = -c;
    s = -s;
  }
}

// b_k = u_k(t)/v^k for real t >= 1 (t = p, sign = +1) and b_k = u_k(i c)/(i^k v^k) for the
// oscillatory side (t = i c, sign = -1), k = 0..10, with Debye's polynomials of debye_polynomials.hpp.
// Written as g^k sum_j debye_u[k][j] (sign w)^(k-j) (+-1) with g = t^3/v and w = 1/t^2 where t >= 1, so
// that no power of t can overflow; as (t/v)^k sum_j debye_u[k][j] (sign t^2)^j where t < 1.
template <class T>
inline void debye_terms_of(T t, T v, T sign, T (&b)[debye_terms]) {
  if (t >= 1) {
    const T g = t * t * (t / v);
    const T w = sign / (t * t);
    T gk = 1;
    for (int k = 0; k < debye_terms; ++k) {
      T s = 0;
      for (int j = 0; j <= k; ++j) s = s * w + debye_u[k][j];
      // For sign = -1 the sum above is sum_j c_j (-w)^(k-j) = (-1)^k sum_j c_j (-1)^j w^(k-j).
      b[k] = gk * ((sign < 0 && (k & 1)) ? -s : s);
      gk *= g;
    }
  } else {
    const T q = t / v;
    const T t2 = sign * (t * t);
    T qk = 1;
    for (int k = 0; k < debye_terms; ++k) {
      T s = 0;
      for (int j = k; j >= 0; --j) s = s * t2 + debye_u[k][j];
      b[k] = qk * s;
      qk *= q;
    }
  }
}

// sqrt(a^2 - b^2) for a > b > 0 without overflow of a + b.
template <class T>
inline T sqrt_diff_squares(T a, T b) {
  const T d = a - b;
  const T s = a + b;
  if (s <= std::numeric_limits<T>::max()) return std::sqrt(d) * std::sqrt(s);
  return std::sqrt(d) * (std::sqrt(a / 2 + b / 2) * T(1.4142135623730951));
}

// a - tanh a, a >= 0: its Taylor series below 0.1 (the difference cancels there), else directly.
template <class T>
inline T a_minus_tanh(T a, T tanh_a) {
  if (a < T(0.1)) {
    static constexpr T c[] = {T(1) / 3, T(-2) / 15, T(17) / 315, T(-62) / 2835, T(1382) / 155925,
                              T(-21844) / 6081075, T(929569) / 638512875, T(-6404582) / 10854718875};
    const T a2 = a * a;
    T s = 0;
    for (int k = 7; k >= 0; --k) s = s * a2 + c[k];
    return a * a2 * s;
  }
  return a - tanh_a;
}

// tau - atan(tau), tau >= 0: its Taylor series below 0.35 (truncated below 1e-17 relative), else
// directly, where the difference has cancelled by at most a factor 25.
template <class T>
inline T tau_minus_atan(T tau) {
  if (tau < T(0.35)) {
    const T t2 = tau * tau;
    T s = 0;
    for (int k = 17; k >= 0; --k) s = s * t2 + T(k & 1 ? -1 : 1) / T(2 * k + 3);
    return tau * t2 * s;
  }
  return tau - std::atan(tau);
}

// Ai, Ai', Bi, Bi' at t.
template <class T>
struct airy_values {
  T ai, aip, bi, bip;
};

template <class T>
airy_values<T> airy(T t) {
  constexpr T pi = 3.141592653589793;
  constexpr T sqrt3 = 1.7320508075688772;
  constexpr T c1 = 0.35502805388781724;  // Ai(0)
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
    ik_general(T(1) / 3, z, want_i | want_k, i1, k1);
    ik_general(T(2) / 3, z, want_i | want_k, i2, k2);
    return {r / (pi * sqrt3) * k1, -at / (pi * sqrt3) * k2, r / sqrt3 * (2 * i1 + sqrt3 / pi * k1),
            at / sqrt3 * (2 * i2 + sqrt3 / pi * k2)};
  }
  const jy_values<T> a = jy_general<c_error_policy>(T(1) / 3, z, want_j | want_y);
  const jy_values<T> b = jy_general<c_error_policy>(T(2) / 3, z, want_j | want_y);
  return {r / 2 * (a.j - a.y / sqrt3), at / 2 * (b.j + b.y / sqrt3), -r / 2 * (a.j / sqrt3 + a.y),
          at / 2 * (b.j / sqrt3 - b.y)};
}

// Half-width of the transition zone about x = w, in units of w^(1/3): inside it the uniform (Airy-type)
// expansion, outside Debye's expansions (their eleven terms leave a truncation below 1e-18 there).
inline constexpr double transition_width = 20;

// J_w(x) and Y_w(x) for w > 1e7 and x between the region where J underflows and the large-argument
// region, at a cost independent of w.
// y_log: log|Y| where Debye's form on the side x < w gives it (Y is negative there), else NaN.
template <class T>
void jy_debye_airy(T w, T x, T& J, T& Y, T& y_log) {
  y_log = std::numeric_limits<T>::quiet_NaN();
  constexpr T pi = 3.141592653589793;
  constexpr T cbrt2 = 1.2599210498948732;
  const T cw = std::cbrt(w);
  const T d = w - x;  // exact near the transition (Sterbenz)
  if (std::fabs(d) <= T(transition_width) * cw) {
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
    return;
  }
  T b[debye_terms];
  if (x < w) {
    // x = w sech a: J ~ e^(-w (a - tanh a)) / sqrt(2 pi s) sum u_k(p)/w^k,
    // Y ~ -e^(w (a - tanh a)) sqrt(2/(pi s)) sum (-1)^k u_k(p)/w^k, s = w tanh a, p = coth a = w/s.
    const T s = sqrt_diff_squares(w, x);
    const T p = w / s;
    const T rm1 = d / x;
    const T a = log1p<c_error_policy>(rm1 + std::sqrt(rm1) * std::sqrt(w / x + 1));
    const T eta = w * a_minus_tanh(a, s / w);
    debye_terms_of(p, w, T(1), b);
    T plus = 0, minus = 0;
    for (int k = debye_terms - 1; k >= 0; --k) {
      plus += b[k];
      minus += (k & 1) ? -b[k] : b[k];
    }
    // exp leaves errno as it was: an intermediate J below or Y above the range may still be multiplied
    // into range by the reflection; the final result is range-checked.
    const int saved_errno = errno;
    J = std::exp(std::log(plus / std::sqrt(2 * pi * s)) - eta);
    y_log = std::log(std::sqrt(2 / (pi * s)) * minus) + eta;
    Y = -std::exp(y_log);
    errno = saved_errno;
    return;
  }
  // x = w sec b: with xi = w (tan b - b) - pi/4, s = w tan b, c = cot b = w/s,
  // J ~ sqrt(2/(pi s)) (cos(xi) P - sin(xi) Q), Y ~ sqrt(2/(pi s)) (sin(xi) P + cos(xi) Q),
  // P = sum_m (-1)^m u_2m(ic)/(i^2m w^2m), Q = sum_m (-1)^m u_2m+1(ic)/(i^(2m+1) w^(2m+1)).
  const T h = w / x;
  const T sx = std::sqrt((1 - h) * (1 + h));  // s/x, accurate where h < 0.71
  // Near the transition s from the exact x - w; far from it (s > w) from h, so that x + w cannot
  // overflow.
  const T s = h > T(0.7) ? sqrt_diff_squares(x, w) : x * sx;
  T cxi, sxi;
  if (s <= w) {
    // xi + pi/4 = w (tau - atan tau), tau = s/w <= 1: a moderate number, rounded to about s eps.
    const T ph = w * tau_minus_atan(s / w);
    const T cp = std::cos(ph);
    const T sp = std::sin(ph);
    cxi = (cp + sp) * T(0.7071067811865476);
    sxi = (sp - cp) * T(0.7071067811865476);
  } else {
    // xi = x + r - (w/2 + 1/4) pi with r = (s - x) + w (pi/2 - b) = -w h/(1 + s/x) + w atan(w/s):
    // cos x and sin x from the exact x, (w/2 + 1/4) mod 2 exact, only r (below 0.38 w) rounded.
    const T r = w * (std::atan2(h, sx) - h / (1 + sx));
    const T ph = r - (std::fmod(T(0.5) * w, T(2)) + T(0.25)) * pi;
    const T cx = std::cos(x);
    const T sn = std::sin(x);
    const T cp = std::cos(ph);
    const T sp = std::sin(ph);
    cxi = cx * cp - sn * sp;
    sxi = sn * cp + cx * sp;
  }
  debye_terms_of(w / s, w, T(-1), b);
  T P = 0, Q = 0;
  for (int k = debye_terms - 1; k >= 0; --k) {
    const T term = (k & 2) ? -b[k] : b[k];
    if (k & 1)
      Q += term;
    else
      P += term;
  }
  const T amp = std::sqrt(2 / (pi * s));
  J = amp * (cxi * P + sxi * Q);
  Y = amp * (sxi * P - cxi * Q);
}
}  // namespace detail

template <class T>
struct huge_order_values {
  T j;
  T y;
  bool j_known;  // false: the value has no limit (Y at v = -inf): NaN with EDOM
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
  T yw_log = nan;  // log|Y_w| where Y_w (negative) is beyond the range and Debye's form gave it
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
  if (!j_known || !y_known) {
    T jb, yb, yb_log;
    detail::jy_debye_airy(w, x, jb, yb, yb_log);
    if (!j_known) jw = jb;
    if (!y_known) {
      yw = yb;
      yw_log = yb_log;
    }
    j_known = y_known = true;
  }
  if (v > 0) return {jw, yw, j_known, y_known};

  // Reflection of a negative order.
  T c, s;
  detail::cos_sin_pi(w, c, s);
  const bool j_out_known = (c == 0 || j_known) && (s == 0 || y_known);
  const bool y_out_known = (s == 0 || j_known) && (c == 0 || y_known);
  // f Y_w, formed as -sign(f) exp(log|Y_w| + log|f|) where Y_w alone is beyond the range.
  const auto times_y = [&](T f) {
    if (f == 0) return T(0);
    if (std::isinf(yw) && !std::isnan(yw_log)) {
      const int saved_errno = errno;
      const T m = std::exp(yw_log + std::log(std::fabs(f)));
      errno = saved_errno;  // an overflow here is reported with the result
      return f > 0 ? -m : m;
    }
    return f * yw;
  };
  const T j_out = (c == 0 ? T(0) : c * jw) - times_y(s);
  const T y_out = (s == 0 ? T(0) : s * jw) + times_y(c);
  return {j_out_known ? j_out : nan, y_out_known ? y_out : nan, j_out_known, y_out_known};
}

}  // namespace zarvo::math
