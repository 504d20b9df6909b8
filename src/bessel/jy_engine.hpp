// J_v(x) and Y_v(x) for real order v of either sign and x > 0: the general-order engine.
//
// The order is split as v = n + u, n = round(v) (halves away from zero), -1/2 <= u < 1/2, and the method
// chosen by x (the first matching row decides):
//   8 < x < 1000, Hankel's expansion converges   J and Y from its P and Q, phase reduced exactly
//   x <= 2                                       Y: Temme's series at u, u + 1, forward recurrence to v;
//                                                J: Steed's first fraction at v and the Wronskian, or the
//                                                power series when Y_{v+1} overflowed (the Wronskian has
//                                                no digits left then)
//   x > limit                                    J: large_x_j at v; Y: large_x_y at v beyond 33 max(3, v^2),
//                                                below it at u, u + 1 and forward (from x = 1000 on
//                                                and below x with the rounding carried)
//   x > 8 and x > 1.01 v                         the forward start: J and Y at u and u + 1 from Hankel's
//                                                expansion (x < 1000, where it converges at both orders:
//                                                for every u from x = 19.8 on, at every x for u = -1/2)
//                                                or from the large-argument forms (x >= 1000), then the
//                                                forward recurrence to v, which is stable for orders
//                                                below x (its roundings add up like a random walk,
//                                                so from x = 1000 on it carries them along, see
//                                                bessel_forward_recurrence_compensated): n steps
//                                                instead of Steed's first fraction of about x steps
//                                                and n steps back. In ulps of the envelope
//                                                sqrt(J^2 + Y^2), the worst of 10^4 draws or more
//                                                against mpmath (in brackets Steed's, of 300 to 1800
//                                                draws): J 22 for 8 < x < 1e3 and v <= x/1.5 (441),
//                                                below 1e3 J 25 and Y 23 for 1.1 v <= x < 1.5 v, 59
//                                                and 49 for 1.01 v < x < 1.1 v (4e3 draws each);
//                                                from x = 1e3 on J and Y at most 4.3 (6.5e4 draws,
//                                                x below 3e4, every order below x/1.01, integral
//                                                Y included; the plain recurrence 70 for
//                                                v <= x/1.5, 140 and 198 in the two bands nearer x,
//                                                Steed 2689, 3563 and 591); Y alone (x <= 304) at
//                                                most 20 (Steed 134), both for negative orders 81 and
//                                                49 (Steed 2676 and 2477); against the uniform
//                                                expansion for v from 1e4 to 1e7 and x/v from 1.02
//                                                to 3 at most 2.6 (300 draws; the plain recurrence
//                                                1.7 sqrt(v), Steed up to 3.4e6). Steed stays from
//                                                1.01 v down: between v and 1.01 v the two measured
//                                                even below x = 1000, and below v the recurrence runs
//                                                past the turning point, where J decays and its error
//                                                grows
//   otherwise                                    Steed: first fraction at v, backward recurrence to u,
//                                                complex fraction at u, Wronskian; Y forward from u
// limit: J alone 33 max(3, v^2), lowered to max(1e6, 1000 v) where that is smaller (there the
// large-argument form is already exact to binary64 and Steed would need about x steps; below 33 v^2 it
// is taken with its phase term reduced exactly); Y alone 304; both the larger of the two.
// Overflow: a forward recurrence keeps an infinite term for every later order (the values grow without
// bound past it; inf - inf would be NaN), and forms (2(u + k)/x) Y_k where 2(u + k) Y_k alone overflows.
// Steed's backward recurrence that overflows means J_v < 2^-1535: J = 0 and Y = -inf.
// Negative orders: J_-v = cos(pi v) J_v - sin(pi v) Y_v, Y_-v = sin(pi v) J_v + cos(pi v) Y_v with both
// computed at |v|; the cosine is exactly 0 at the half-integers (z = -1/2 included) and a term whose
// factor is exactly 0 is dropped, so that it cannot bring in 0 * inf or a rounding residue of Y.
// Near a negative integer (for J) or half-integer (for Y) the small factor sin(pi v) or cos(pi v) can
// bring a Y_v beyond the range back into it: there the forward recurrence for Y keeps its exponent apart
// (one exact rescaling by 2^-600 where a term would overflow; a second overflow means |Y_v| > 2^1600,
// beyond any factor, at least sin(pi 2^-29) above 1e7, can bring back), and the reflection is formed on
// the scaled values and rescaled once.
// Callers pass x > 0 (not NaN) and |v| <= 1e7; every loop is bounded by n, by x or by its budget.
#pragma once

#include <cmath>
#include <limits>

#include "bessel/bessel_common.hpp"
#include "bessel/continued_fractions.hpp"
#include "bessel/hankel_expansion.hpp"
#include "bessel/large_argument.hpp"
#include "bessel/power_series.hpp"
#include "bessel/recurrences.hpp"
#include "bessel/temme_series.hpp"
#include "core/constants.hpp"
#include "core/error_free.hpp"
#include "core/gamma.hpp"
#include "core/rounding.hpp"
#include "core/sin_pi.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

template <class T>
struct jy_values {
  T j;
  T y;
};

namespace detail {

// The reflection to a negative order, J_-v = cos(pi v) J_v - sin(pi v) Y_v and
// Y_-v = sin(pi v) J_v + cos(pi v) Y_v, from J_v and Y_v at |v| > 0. The factors of J_v (c_j, s_j) and those
// of Y_v (s_y, c_y) are passed apart, since a caller may take the small ones more accurately; a term whose
// factor is exactly 0 is dropped, so that it cannot bring in 0 * inf or a rounding residue of Y. y_times(f)
// forms f Y_v for a non-zero f, so that a Y_v kept with its exponent apart is scaled back once per term.
template <class T, class YTimes>
inline jy_values<T> reflect_jy(T c_j, T s_j, T s_y, T c_y, T J, YTimes y_times) {
  const T j_out = (c_j == 0 ? T(0) : c_j * J) - (s_y == 0 ? T(0) : y_times(s_y));
  const T y_out = (s_j == 0 ? T(0) : s_j * J) + (c_y == 0 ? T(0) : y_times(c_y));
  return {j_out, y_out};
}

// Hankel's expansion is tried for hankel_x_min < x < hankel_x_max. J alone takes the large-argument form
// at v itself beyond max(direct_j_x_min, direct_j_order_ratio v) where that lies below 33 v^2.
inline constexpr double hankel_x_min = 8;
inline constexpr double hankel_x_max = 1000;
inline constexpr double direct_j_x_min = 1e6;
inline constexpr double direct_j_order_ratio = 1000;

// The forward start replaces Steed's method for x > 8 and x > 1.01 v (the head comment says why there).
inline constexpr double forward_start_order_ratio = 1.01;

// Temme's series for Y serves up to x = 2.
inline constexpr double temme_x_max = 2;

}  // namespace detail

namespace detail {

// The order split v = n + u that every region works from (v >= 0 after the reflection), the request,
// and W = 2/(pi x), the Wronskian J_v Y_{v+1} - J_{v+1} Y_v = -W.
template <class T>
struct jy_split {
  T v;
  T u;
  unsigned n;
  T W;
  int request;
  bool reflect;
};

// J_v and Y_v as a region gives them: Y_v = y 2^y_exponent (y_exponent 0, or 600 where a reflected Y
// was kept with its exponent apart); a value not requested is NaN.
template <class T>
struct jy_scaled {
  T j;
  T y;
  int y_exponent;
};

// Hankel's expansion for 8 < x < 1000; false where it does not converge (the terms stop shrinking by
// half). chi = x - (v/2 + 1/4) pi is never rounded as a difference: cos and sin of x and of the exactly
// reduced order term are combined.
template <class T>
inline bool jy_hankel(const jy_split<T>& s, T x, jy_scaled<T>& out) {
  const hankel_result<T> h = hankel_expansion(s.v, x);
  if (!h.converged) return false;
  const cos_sin_pair<T> chi = angle_difference(cos_sin(x), large_x_order_phase(s.v));
  const T sw = std::sqrt(s.W);
  out = {sw * (h.p * chi.c - h.q * chi.s), sw * (h.p * chi.s + h.q * chi.c), 0};
  return true;
}

// x <= 2: Y from Temme's series at u, u + 1 and the forward recurrence; J from Steed's first fraction and
// the Wronskian, or from the power series where Y_{v+1} overflowed (or was kept scaled).
template <class Policy, class T>
inline jy_scaled<T> jy_temme(const jy_split<T>& s, T x) {
  const T u = s.u;
  const y_pair<T> t = temme_y_pair<Policy>(u, x);
  T prev = t.y_u;
  T cur = t.y_u1;
  int y_exponent = 0;
  if (s.reflect && std::isinf(cur) && std::isfinite(prev)) {
    // Y_{u+1} = -2 sum/x beyond the range: x is below 2^-680 there, where Y_{u+1} is its leading term
    // -Gamma(u + 1)/pi (2/x)^(u+1) to within (x/2)^2 relative; formed on the scale 2^-600.
    constexpr T two_over_pi_scaled = T(constants::two_over_pi * forward_rescale_down);
    const T g = 1 + tgamma1pm1<silent_policy>(u);  // Gamma(1 + u) - 1 may be subnormal: no failure here
    cur = -(g * (two_over_pi_scaled / x)) * (std::exp2(u) * std::pow(x, -u));
    prev *= T(forward_rescale_down);
    y_exponent = forward_rescale_exponent;
  }
  if (s.reflect)
    bessel_forward_recurrence_scaled(u, x, s.n, prev, cur, y_exponent);
  else
    bessel_forward_recurrence(u, x, s.n, prev, cur);
  jy_scaled<T> r = {std::numeric_limits<T>::quiet_NaN(), prev, y_exponent};
  if (!(s.request & want_j)) return r;
  if (!std::isfinite(cur) || y_exponent != 0) {
    // Reflected, J_v is only a term beside a Y_v beyond the range: its underflow is no result's.
    r.j = s.reflect ? j_power_series<silent_policy>(s.v, x) : j_power_series<Policy>(s.v, x);
  } else {
    const cf_ratio<T> cf = cf_j_ratio<Policy>(s.v, x);
    r.j = s.W / (prev * cf.fv - cur);
  }
  return r;
}

// From x = 1000 on, orders below x: the forward recurrence with its rounding carried along. The plain
// recurrence rounds the stored terms once per step or more (the sum u + k, the product, the quotient, the
// difference), and over the n steps those roundings add up like a random walk, to about sqrt(n)/2 ulps
// of the envelope (a correctly rounded step measured barely better: it is the rounding of the stored
// term that adds up, not that of one operation). Here each term is hi + lo: hi runs the recurrence
// with the coefficient's leading part, and lo the same recurrence on the exact error of each hi step
// (the coefficient 2(u + k)/x as ch + cl to about 2^-104, the product ch hi by Dekker's split, the
// difference by Knuth's two-sum), so that the sum hi + lo keeps the start values' error and one rounding.
// Below x every term is bounded by the envelope: nothing overflows and the error terms stay normal.
inline constexpr double compensated_recurrence_x_min = 1000;

template <class T>
inline bool compensated_recurrence_applies(T v, T x) {
  return x >= T(compensated_recurrence_x_min) && x > v;
}

// C_{u+k+1} = 2(u + k)/x C_{u+k} - C_{u+k-1}, k = 1..n, from prev = C_u, cur = C_{u+1} (x > u + n), with
// the error of each step carried (see above); leaves prev = C_{u+n}, cur = C_{u+n+1}, each hi + lo
// rounded once. Kept out of line: inlined at its call sites it measured slower.
template <class T>
[[gnu::noinline]] void bessel_forward_recurrence_compensated(T u, T x, unsigned n, T& prev, T& cur) {
  const T rx = 1 / x;
  T xh, xl;
  split(x, xh, xl);
  T h0 = prev, h1 = cur, l0 = 0, l1 = 0;
  for (unsigned k = 1; k <= n; ++k) {
    // 2(u + k) = a + al exactly (|u| <= 1/2 < k); ch = a/x to about an ulp, cl the rest of (a + al)/x.
    const T kk = T(k);
    const T s = kk + u;
    const T a = 2 * s;
    const T al = 2 * (u - (s - kk));
    const T ch = a * rx;
    T chh, chl;
    split(ch, chh, chl);
    const T cx = ch * x;
    const T r = (a - cx) - product_error(cx, chh, chl, xh, xl);
    const T cl = (r + al) * rx;
    // hi: p - h0 with p = ch h1; lo: the same step on the error terms plus the errors of this step.
    T hh, hl;
    split(h1, hh, hl);
    const T p = ch * h1;
    const T ep = product_error(p, chh, chl, hh, hl);
    T es;
    const T t = two_sum(p, -h0, es);  // p - h0 = t + es exactly
    const T l2 = ch * l1 - (l0 - ((ep + es) + cl * h1));
    h0 = h1;
    h1 = t;
    l0 = l1;
    l1 = l2;
  }
  prev = h0 + l0;
  cur = h1 + l1;
}

// The limit beyond which the large-argument forms serve (see the head comment).
template <class T>
inline T jy_large_x_limit(const jy_split<T>& s) {
  T limit_j = large_x_j_threshold(s.v);
  const T direct_j = std::fmax(T(direct_j_x_min), T(direct_j_order_ratio) * s.v);
  if (direct_j < limit_j) limit_j = direct_j;
  T limit = T(large_x_y_threshold);
  if (s.request == want_j) limit = limit_j;
  if (s.request == (want_j | want_y)) limit = std::fmax(limit_j, T(large_x_y_threshold));
  return limit;
}

// The large-argument forms, x beyond jy_large_x_limit.
template <class T>
inline void jy_large_x(const jy_split<T>& s, T x, jy_scaled<T>& out) {
  constexpr T nan = std::numeric_limits<T>::quiet_NaN();
  const T v = s.v;
  const T u = s.u;
  T y = nan;
  if (s.request & want_y) {
    if (x <= large_x_j_threshold(v)) {
      T prev = large_x_y(u, x);
      T cur = large_x_y(u + 1, x);
      if (compensated_recurrence_applies(v, x))
        bessel_forward_recurrence_compensated(u, x, s.n, prev, cur);
      else
        bessel_forward_recurrence(u, x, s.n, prev, cur);
      y = prev;
    } else {
      // Beyond 33 max(3, v^2) the expansions hold at v itself, for Y as for J: n recurrence steps
      // would only add their roundings (some 60 ulps after 5e3 steps).
      y = large_x_y(v, x);
    }
  }
  // The result is stored whole, once: stored in parts and copied it was read back across the parts.
  out = {(s.request & want_j) ? large_x_j(v, x) : nan, y, 0};
}

// Start values at u and u + 1 for the forward recurrence: j0, y0 at u, j1, y1 at u + 1.
template <class T>
struct jy_start {
  T j0;
  T y0;
  T j1;
  T y1;
};

// Hankel's expansion at u and at u + 1 (false where either does not converge). Both share
// chi = x - (u/2 + 1/4) pi, reduced exactly as in jy_hankel; at u + 1 the angle is chi - pi/2, whose
// cosine and sine are sin chi and -cos chi exactly.
template <class T>
inline bool hankel_start(T u, T x, T W, jy_start<T>& out) {
  const hankel_result<T> h0 = hankel_expansion(u, x);
  if (!h0.converged) return false;
  const hankel_result<T> h1 = hankel_expansion(u + 1, x);
  if (!h1.converged) return false;
  const cos_sin_pair<T> chi = angle_difference(cos_sin(x), large_x_order_phase(u));
  const T sw = std::sqrt(W);
  out = {sw * (h0.p * chi.c - h0.q * chi.s), sw * (h0.p * chi.s + h0.q * chi.c),
         sw * (h1.p * chi.s + h1.q * chi.c), sw * (h1.q * chi.s - h1.p * chi.c)};
  return true;
}

// The forward start (see the head comment), x > 8 and x > 1.01 v: J_u, J_{u+1} and Y_u, Y_{u+1} from
// Hankel's expansion below x = 1000 or from the large-argument forms beyond, and the forward recurrence
// to v; false where Hankel's expansion does not converge at u or u + 1 (only below x = 19.8).
template <class T>
inline bool jy_forward_start(const jy_split<T>& s, T x, jy_scaled<T>& out) {
  constexpr T nan = std::numeric_limits<T>::quiet_NaN();
  const T u = s.u;
  jy_start<T> st;
  if (x < T(hankel_x_max)) {
    if (!hankel_start(u, x, s.W, st)) return false;
  } else {
    st = {(s.request & want_j) ? large_x_j(u, x) : nan, (s.request & want_y) ? large_x_y(u, x) : nan,
          (s.request & want_j) ? large_x_j(u + 1, x) : nan, (s.request & want_y) ? large_x_y(u + 1, x) : nan};
  }
  const bool compensated = compensated_recurrence_applies(s.v, x);
  const auto recur = [&](T& prev, T& cur) {
    if (compensated)
      bessel_forward_recurrence_compensated(u, x, s.n, prev, cur);
    else
      bessel_forward_recurrence(u, x, s.n, prev, cur);
  };
  if (s.request & want_j) recur(st.j0, st.j1);
  if (s.request & want_y) recur(st.y0, st.y1);
  out = {(s.request & want_j) ? st.j0 : nan, (s.request & want_y) ? st.y0 : nan, 0};
  return true;
}

// Steed's method: the first fraction at v, the backward recurrence to u, the complex fraction at u and
// the Wronskian; Y forward from u.
template <class Policy, class T>
inline jy_scaled<T> jy_steed(const jy_split<T>& s, T x) {
  constexpr T tiny = T(bessel_tiny);
  const T u = s.u;
  const cf_ratio<T> cf = cf_j_ratio<Policy>(s.v, x);
  T prev = cf.fv * cf.s * tiny;
  T cur = cf.s * tiny;
  // A proxy beyond the range: J_u / J_v > 2^1535, J_v is below every subnormal and
  // |Y_v| >= 2/(pi x J_{v-1}) far beyond the range; Y is negative for orders above x.
  if (!bessel_backward_recurrence(u, x, s.n, prev, cur)) return {T(0), -std::numeric_limits<T>::infinity(), 0};
  const T ratio = cf.s * tiny / cur;
  const T fu = prev / cur;
  const pq_pair<T> pq = cf_complex_pq<Policy>(u, x);
  const T t = u / x - fu;
  const T gamma = (pq.p - t) / pq.q;
  const T sgn = cur == 0 ? T(0) : (std::signbit(cur) ? T(-1) : T(1));
  const T Ju = sgn * std::sqrt(s.W / (pq.q + gamma * (pq.p - t)));
  jy_scaled<T> r = {Ju * ratio, std::numeric_limits<T>::quiet_NaN(), 0};
  if (s.request & want_y) {
    T Yprev = gamma * Ju;
    T Ycur = Yprev * (u / x - pq.p - pq.q / gamma);
    if (s.reflect)
      bessel_forward_recurrence_scaled(u, x, s.n, Yprev, Ycur, r.y_exponent);
    else
      bessel_forward_recurrence(u, x, s.n, Yprev, Ycur);
    r.y = Yprev;
  }
  return r;
}

// J_v and Y_v at |v| by the first region that applies (the table of the head comment); Hankel's
// expansion and the forward start fall through to the next row where a series does not converge.
template <class Policy, class T>
inline jy_scaled<T> jy_by_region(const jy_split<T>& s, T x) {
  jy_scaled<T> r;
  if (x > T(hankel_x_min) && x < T(hankel_x_max) && jy_hankel(s, x, r)) return r;
  if (x <= T(temme_x_max)) return jy_temme<Policy>(s, x);
  if (x > jy_large_x_limit(s)) {
    jy_large_x(s, x, r);
    return r;
  }
  if (x > T(hankel_x_min) && x > T(forward_start_order_ratio) * s.v && jy_forward_start(s, x, r)) return r;
  return jy_steed<Policy>(s, x);
}

// The reflection to -v with cos(pi v), sin(pi v) from z = u + (n mod 2), and the small factor of each
// output from u itself within 2^-6 of an integer or a half-integer: sin(pi v) for J where u + 1 rounds
// (the rounding, up to 2^-53, costs sin(pi u) about 2^-53/|u| relative, 32 ulp and more there), cos(pi v)
// for Y as sin(pi (1/2 - |u|)) from the exact complement (cos of the rounded pi u is off by about
// 2^-53/(1/2 - |u|) relative). The factor near 1 stays as it is; farther out the direct values are kept,
// their error no larger than that of J_v and Y_v.
template <class Policy, class T>
inline jy_values<T> jy_reflect(const jy_split<T>& s, const jy_scaled<T>& r) {
  constexpr T pi = T(constants::pi);
  constexpr T near = T(cos_pi_complement_width);
  const T u = s.u;
  const T z = u + T(s.n & 1u);
  T cz = cos_pi_x<Policy>(z);
  T sz = sin_pi_x<Policy>(z);
  if (z == T(-0.5)) cz = 0;
  const T au = std::fabs(u);
  const T parity = (s.n & 1u) ? T(-1) : T(1);
  const T sz_j = (z - T(s.n & 1u) != u && au < near) ? parity * sin_pi_x<Policy>(u) : sz;
  const T cz_y = T(0.5) - au < near ? (au == T(0.5) ? T(0) : parity * std::sin(pi * (T(0.5) - au))) : cz;
  // With Y_v = Y 2^600 each Y term is scaled back after its one rounding (exact, or an overflow that no
  // J term can offset, |J_v| <= 1).
  const T Y = r.y;
  if (r.y_exponent != 0)
    return reflect_jy(cz, sz, sz_j, cz_y, r.j, [&](T f) { return (f * Y) * T(forward_rescale_up); });
  return reflect_jy(cz, sz, sz_j, cz_y, r.j, [&](T f) { return f * Y; });
}

}  // namespace detail

template <class Policy, class T>
jy_values<T> jy_general(T v, T x, int request) {
  constexpr T pi = T(constants::pi);
  bool reflect = false;
  if (v < 0) {
    reflect = true;
    v = -v;
    request = want_j | want_y;
  }
  const unsigned n = unsigned(round_to_int<Policy>(v));
  const detail::jy_split<T> s = {v, v - T(n), n, 2 / (pi * x), request, reflect};
  const detail::jy_scaled<T> r = detail::jy_by_region<Policy>(s, x);
  if (reflect) return detail::jy_reflect<Policy>(s, r);
  return {r.j, r.y};
}

}  // namespace zarvo::math
