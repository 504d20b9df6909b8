// Modified Bessel functions I_v(x) and K_v(x) of real order v for x > 0: the general-order engine.
//
// Method (v = n + u, n = round(|v|) halves away from zero, -1/2 <= u < 1/2):
//   K_u, K_{u+1}:  x <= 2: Temme's series (temme_k_pair); x > 2: Steed's continued fraction for the
//                  ratio of two confluent hypergeometric U functions with its normalising series
//                  (cf_k_pair).
//   K_v, K_{v+1}:  forward recurrence K_{k+1} = K_{k-1} + 2k/x K_k, stable for K.
//   I_v:           the Wronskian I_v K_{v+1} + I_{v+1} K_v = 1/x with I_{v+1}/I_v from a continued
//                  fraction (cf_i_ratio, modified Lentz); for x > 100 and v small against x the first
//                  terms of the asymptotic series (large_x_i) instead.
//   v < 0:         I_-v = I_v + (2/pi) sin(pi v) K_v, K_-v = K_v; a zero sine leaves I_v alone.
// Ranges the plain method cannot hold:
//   - Where e^-x sqrt(pi/2x) is subnormal (x above about 705.5) Steed's K is carried as K e^x through
//     the recurrence and e^-x (e^x for I) is applied at the end, with the exponent kept apart.
//   - When the plain evaluation has produced an infinity (K_{u+1} = 2 sum1/x or W = 1/x for tiny x, a
//     recurrence step, the Wronskian denominator), it is run again on terms kept as value * 2^scale
//     (exact powers of two) and the scale is applied at the end: I and K come back finite wherever they
//     are representable.
//   - Orders above 100 or x above 1000 whose values are far out of range either way (estimated from the
//     leading term of Debye's uniform expansion) are answered at once: no recurrence or fraction of
//     n or x steps for a result that is 0 or infinite whatever it gives.
//   - Orders whose recurrence would run more than ik_recurrence_limit = 10^7 steps (n > 10^7, about
//     70 ms of recurrence at that limit): Debye's uniform expansion to U3 (uniform_ik) with the order
//     split as above (the reflection's sine from the same u), no recurrence; the same for integral K
//     orders above the limit.
//   - Orders of magnitude 2147483647.5 or more (and NaN orders), which the order split cannot hold: the
//     uniform expansion as well (ik_huge_order).
//   - Tiny orders: the subnormal Gamma(1 +- u) - 1 of Temme's series (|u| below about 3.9e-308) leaves
//     no ERANGE; x so small that 2(v + 1)/x overflows: the I ratio is its first term x / (2(v + 1)).
// Special cases (x = 0 and x < 0 never reach the engine):
//   x NaN                       I = K = NaN at once, no report
//   x = +inf                    I = +inf, K = 0
//   v NaN                       NaN; with x <= 2 sin_pi_x(NaN) of Temme's method throws rounding_error
//   |v| >= 2147483647.5         x <= 2, or v < 0: sin(pi u) of u = |v| - 2^31 is taken by the throwing
//                               sin_pi_x, which throws rounding_error for |v| >= 4294967296 and for an
//                               infinite order; otherwise the uniform expansion: for v far above x, K
//                               overflows and I underflows (0 with ERANGE)
//   a loop out of iterations    evaluation error: EDOM, the value reached
// A requested result that comes out 0 where the true value is not (an underflow) sets ERANGE.
// Only want_i requested also computes K; with only want_k, I is NaN and no I-part runs.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/evaluation.hpp"
#include "core/gamma.hpp"
#include "core/rounding.hpp"
#include "core/sin_pi.hpp"
#include "policies/checked_narrowing.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

// Request flags of ik_general.
inline constexpr int want_i = 1;
inline constexpr int want_k = 2;

namespace detail {

inline constexpr const char* ik_literal = "zarvo::math::bessel_ik<%1%>(%1%,%1%)";
inline constexpr const char* ik_series_message = "Series evaluation exceeded %1% iterations, giving up now.";
inline constexpr double ik_pi = 3.141592653589793;

// e^y = r * 2^k with r in about [0.7, 1.42]: Cody-Waite reduction by ln 2 in three parts of 24 bits, so
// that k * part is exact for |k| < 2^29; beyond |y| = 2^27 the remainder is reduced in chunks of 2^27.
template <class T>
inline T exp_apart(T y, std::int64_t& k) {
  constexpr T ln2_1 = 0x1.62e42ep-1;
  constexpr T ln2_2 = 0x1.efa39ep-25;
  constexpr T ln2_3 = 0x1.e6af278ece601p-50;
  constexpr T inv_ln2 = 1.4426950408889634;
  constexpr T chunk = 0x1p27;
  k = 0;
  T r = 1;
  while (std::fabs(y) > chunk) {
    const T c = std::copysign(chunk, y);
    std::int64_t kc;
    const T rc = exp_apart(c, kc);
    int e;
    r = std::frexp(r * rc, &e);
    k += kc + e;
    y -= c;
  }
  const T kf = std::nearbyint(y * inv_ln2);
  const T rem = ((y - kf * ln2_1) - kf * ln2_2) - kf * ln2_3;
  k += std::int64_t(kf);
  return r * std::exp(rem);
}

// v * 2^e by multiplications with exact powers of two (unlike ldexp, a product never touches errno): the
// first factor keeps the product normal and exact, so a subnormal result is rounded once.
template <class T>
inline T times_two_to(T v, std::int64_t e) {
  const auto power = [](std::int64_t k) { return std::ldexp(T(1), int(k)); };  // 2^k, -1022 <= k <= 1023
  if (v == 0 || !std::isfinite(v)) return v;
  const std::int64_t ev = std::ilogb(v);
  // The steps that keep v normal, hence exact: down to the exponent -1022, up to 1023 at most.
  std::int64_t exact = std::clamp<std::int64_t>(e, std::min<std::int64_t>(0, -1022 - ev),
                                                std::max<std::int64_t>(0, 1023 - ev));
  e -= exact;
  while (exact != 0) {
    const std::int64_t step = std::clamp<std::int64_t>(exact, -1022, 1023);
    v *= power(step);
    exact -= step;
  }
  // The rest leaves the normal range: one rounding to a subnormal, 0 or infinity.
  return v * power(std::clamp<std::int64_t>(e, -1022, 1023));
}

// m * 2^scale * e^y in one final rounding where the result is subnormal, without overflowing or
// underflowing before it: +-infinity or +-0 only when the value itself is out of range.
template <class T>
inline T scaled_exp_value(T m, std::int64_t scale, T y) {
  if (m == 0 || !std::isfinite(m)) return m;
  int em;
  T f = std::frexp(m, &em);
  std::int64_t e = scale + em;
  if (y != 0) {
    // Beyond these bounds the result is out of range whatever the rest: 2^-1075 > |f| 2^(e + y/ln 2).
    const T estimate = T(e) + y * T(1.4426950408889634);
    if (estimate > 1100) return std::copysign(std::numeric_limits<T>::infinity(), m);
    if (estimate < -1200) return std::copysign(T(0), m);
    std::int64_t ey;
    f *= exp_apart(y, ey);
    e += ey;
  }
  if (e > 1100) return std::copysign(std::numeric_limits<T>::infinity(), m);
  if (e < -1200) return std::copysign(T(0), m);
  return times_two_to(f, e);
}

// A requested result that the scaled forms have taken below the subnormal range (the true value is
// positive, or for a reflected I of either sign) is an underflow: ERANGE, as the platform's exp reports it.
template <class T>
inline void report_underflow(bool k_requested, T K, bool i_requested, T I) {
  if ((k_requested && K == 0) || (i_requested && I == 0)) errno = ERANGE;
}

// Whether e^-x sqrt(pi/2x) is below the smallest normal value 2^-1022 (x above about 705.47), tested on
// its logarithm: the platform's exp would report the underflow it is meant to avoid.
template <class T>
inline bool exp_factor_subnormal(T x) {
  return x > 700 && -x + T(0.5) * std::log(T(ik_pi) / (2 * x)) < T(-708.3964185322641);
}

// Temme's series: sum = K_u(x) and sum1 with K_{u+1}(x) = 2 sum1 / x, |u| <= 1/2, 0 < x <= 2.
template <class T>
inline void temme_k_sums(T u, T x, T& sum_out, T& sum1_out) {
  constexpr T epsilon = std::numeric_limits<T>::epsilon();
  // Gamma(1 +- u) - 1 by the c_error_policy instance: for |u| <= 1/2 nothing can fail, and a subnormal
  // value (|u| below about 3.9e-308) is exact enough, so its ERANGE is not a failure: only an infinity
  // may leave errno set.
  const int saved_errno = errno;
  const T gp = checked_narrowing<c_error_policy>(tgamma1pm1<c_error_policy>(u));
  const T gm = checked_narrowing<c_error_policy>(tgamma1pm1<c_error_policy>(-u));
  if (std::isfinite(gp) && std::isfinite(gm)) errno = saved_errno;
  // log(x/2); below 2^-1021 the halving of x would round, so log(x) - log(2) there.
  const T a = x >= T(0x1p-1021) ? std::log(x * T(0.5)) : std::log(x) - T(0.6931471805599453);
  const T b = std::exp(u * a);
  const T sigma = -(u * a);
  const T c = std::fabs(u) < epsilon ? T(1) : sin_pi_x<throwing_policy>(u) / (u * T(ik_pi));
  const T d = std::fabs(sigma) < epsilon ? T(1) : std::sinh(sigma) / sigma;
  const T gamma1 = std::fabs(u) < epsilon ? T(-0.5772156649015329) : (gp - gm) * (T(0.5) / u) * c;
  const T gamma2 = (gp + 2 + gm) * c * T(0.5);
  T p = (gp + 1) / (2 * b);
  T q = (1 + gm) * b * T(0.5);
  T f = (std::cosh(sigma) * gamma1 + gamma2 * (-a * d)) / c;
  T coef = 1;
  T sum = f;
  T sum1 = p;
  std::uint64_t k = 1;
  for (; k < iteration_limit; ++k) {
    const T kf = T(k);
    f = (kf * f + p + q) / (kf * kf - u * u);
    p = p / (kf - u);
    q = q / (kf + u);
    const T h = p - kf * f;
    coef = coef * x * x / (4 * kf);
    sum = sum + coef * f;
    sum1 = sum1 + coef * h;
    if (std::fabs(coef * f) < std::fabs(sum) * epsilon) break;
  }
  if (k >= iteration_limit) sum = c_error_policy::evaluation_error(ik_literal, ik_series_message, sum);
  sum_out = sum;
  sum1_out = sum1;
}

// Steed's method; returns true when the values are K e^x (e^-x sqrt(pi/2x) would be subnormal).
template <class T>
inline bool cf_k_pair_scaled(T u, T x, T& Ku, T& Ku1) {
  constexpr T epsilon = std::numeric_limits<T>::epsilon();
  T a = u * u - T(0.25);
  T b = 2 * (x + 1);
  T D = 1 / b;
  T f = D;
  T delta = D;
  T prev = 0;
  T current = 1;
  T C = -a;
  T Q = -a;
  T S = 1 + Q * delta;
  std::uint64_t k = 2;
  for (; k < iteration_limit; ++k) {
    const T kf = T(k);
    a = a - 2 * (kf - 1);
    b = b + 2;
    D = 1 / (b + a * D);
    delta = delta * (b * D - 1);
    f = f + delta;
    const T q = (prev - (b - 2) * current) / a;
    prev = current;
    current = q;
    C = C * (-a / kf);
    Q = Q + C * q;
    S = S + Q * delta;
    if (std::fabs(Q * delta) < std::fabs(S) * epsilon) break;
  }
  if (k >= iteration_limit) S = c_error_policy::evaluation_error(ik_literal, ik_series_message, S);
  const T root = std::sqrt(T(ik_pi) / (2 * x));
  const bool scaled = exp_factor_subnormal(x);
  const T front = scaled ? root : std::exp(-x) * root;
  Ku = front / S;
  Ku1 = Ku * (u + T(0.5) + x + (u * u - T(0.25)) * f) / x;
  return scaled;
}

// The forward recurrence K_{k+1} = K_{k-1} + (coef(k) K_k) / x for k = 1..n on terms kept as
// value * 2^scale: when a step overflows, the two terms are brought down by an exact power of two (to
// about 2^-8, lower for tiny x so that one growth step 2^33 / x stays finite) and the step is redone.
// A term that underflows after such a scaling is below the rounding of the next one.
// K grows with the order, so once the scale passes the bound the caller gives (where K is beyond the
// range and I below it, whatever the remaining steps) the loop stops: both terms become +inf and the
// function returns false.
template <class T, class Coef>
inline bool rescaled_k_recurrence(std::uint64_t n, T x, Coef coef, T& prev, T& current, std::int64_t& scale,
                                  std::int64_t scale_bound) {
  const int target = std::min(-8, std::ilogb(x) + 960);
  for (std::uint64_t k = 1; k <= n; ++k) {
    T next = prev + (coef(k) * current) / x;
    if (!std::isfinite(next)) [[unlikely]] {
      const int e = std::ilogb(std::max(std::fabs(prev), std::fabs(current))) - target;
      prev = times_two_to(prev, -e);
      current = times_two_to(current, -e);
      scale += e;
      if (scale > scale_bound) {
        prev = current = std::numeric_limits<T>::infinity();
        return false;
      }
      next = prev + (coef(k) * current) / x;
    }
    prev = current;
    current = next;
  }
  return true;
}

// log K_v(x) and log I_v(x) from the leading term of Debye's uniform expansion (see uniform_ik): for
// v > 100 their error is below 0.01 for every x > 0, and below 1 for every v once x > 1000, so a value
// more than 40 beyond the logarithm of the range is out of range for certain. It spares the n steps of a
// recurrence (and the x steps of the I-ratio fraction) whose result is beyond the range either way.
template <class T>
inline void debye_log_ik(T v, T x, T& log_k, T& log_i) {
  const T s = std::hypot(v, x);
  const T v_eta = s + v * (std::log(x) - std::log(v + s));
  const T log_s = std::log(s);  // apart, since 2 s may overflow
  log_k = T(0.5) * (T(0.4515827052894548) - log_s) - v_eta;  // log(pi/2) = 0.4515827052894548
  log_i = v_eta - T(0.5) * (T(1.8378770664093453) + log_s);  // log(2 pi) = 1.8378770664093453
}

// The scale past which K_n 2^scale e^y overflows and 2^-scale e^-y / (x K_n) underflows for every
// term K_n that the rescaled recurrence can hold (at least 2^-1100 once it has been rescaled).
template <class T>
inline std::int64_t k_scale_bound(T x, bool e_scaled) {
  return 2400 + std::max(0, -std::ilogb(x)) + (e_scaled ? std::int64_t(x * T(1.4426950408889634)) : 0);
}

// 1 / (x d) * 2^-scale * e^y: the Wronskian quotient from scaled K terms, kept in range.
template <class T>
inline T wronskian_quotient(T x, T d, std::int64_t scale, T y) {
  int ex, ed;
  const T fx = std::frexp(x, &ex);
  const T fd = std::frexp(d, &ed);
  return scaled_exp_value(1 / (fx * fd), -std::int64_t(ex) - ed - scale, y);
}

}  // namespace detail

template <class T>
inline int temme_k_pair(T u, T x, T& Ku, T& Ku1) {
  T sum, sum1;
  detail::temme_k_sums(u, x, sum, sum1);
  Ku = sum;
  Ku1 = 2 * sum1 / x;
  return 0;
}

template <class T>
inline int cf_k_pair(T u, T x, T& Ku, T& Ku1) {
  if (detail::cf_k_pair_scaled(u, x, Ku, Ku1)) {
    Ku = detail::scaled_exp_value(Ku, 0, -x);
    Ku1 = detail::scaled_exp_value(Ku1, 0, -x);
  }
  return 0;
}

// I_{v+1}(x) / I_v(x), v >= 0, x > 0.
template <class T>
inline int cf_i_ratio(T v, T x, T& fv) {
  constexpr T tolerance = 2 * std::numeric_limits<T>::epsilon();
  constexpr T tiny = 0x1p-511;
  // For x so small that the first coefficient 2(v + 1)/x overflows, the fraction is its first term
  // x / (2(v + 1)) (the rest is below its rounding); Lentz's steps would meet inf * 0 there.
  if (!std::isfinite(2 * (v + 1) / x)) {
    fv = x * T(0.5) / (v + 1);
    return 0;
  }
  T C = tiny;
  T f = tiny;
  T D = 0;
  std::uint64_t k = 1;
  for (; k < iteration_limit; ++k) {
    const T b = 2 * (v + T(k)) / x;
    C = b + 1 / C;
    D = b + D;
    if (C == 0) C = tiny;
    if (D == 0) D = tiny;
    D = 1 / D;
    const T delta = C * D;
    f = f * delta;
    if (std::fabs(delta - 1) <= tolerance) break;
  }
  if (k >= iteration_limit) f = c_error_policy::evaluation_error(detail::ik_literal, detail::ik_series_message, f);
  fv = f;
  return 0;
}

// I_v(x) from the first four terms of its asymptotic series, x large against v.
template <class T>
inline T large_x_i(T v, T x) {
  const T mu = 4 * v * v;
  const T ex = 8 * x;
  T s = 1 - (mu - 1) / ex + (mu - 1) * (mu - 9) / (2 * (ex * ex)) -
        (mu - 1) * (mu - 9) * (mu - 25) / (6 * (ex * ex * ex));
  const T e = std::exp(x / 2);
  const T result = e * (e * s / std::sqrt(2 * T(detail::ik_pi) * x));
  if (!std::isfinite(result)) return c_error_policy::overflow_error<T>(detail::ik_literal, "numeric overflow");
  return result;
}

namespace detail {

// The test for the asymptotic series of I: its first omitted term ((4v^2 + 10)/(8x))^4 / 24 below
// 10 epsilon, and x > 100.
template <class T>
inline bool large_x_i_applies(T v, T x) {
  T lim = (4 * v * v + 10) / (8 * x);
  lim = lim * lim;
  lim = lim * lim;
  lim = lim / 24;
  return lim < 10 * std::numeric_limits<T>::epsilon() && x > 100;
}

// Orders above which the forward recurrence for K is not run: its n steps (about 6.5 ns each) would
// take about 70 ms at the limit and 14 s near 2^31; Debye's uniform expansion (uniform_ik) replaces it there.
inline constexpr std::int64_t ik_recurrence_limit = 10000000;

// v eta = s + v log(x / (v + s)), s = sqrt(v^2 + x^2), the exponent of Debye's uniform expansion, as
// hi + lo. Formed directly it is a difference of two terms of size v whose roundings leave an absolute
// error of about v * 2^-52: since the function's own condition number in v and in x is about v, that is
// a relative error of order v * epsilon in I and K, the limit of the direct form. Where the values can
// be representable, x lies within a few hundred of z0 v (z0 = 0.66274..., the zero of
// eta(z) = sqrt(1 + z^2) + log(z / (1 + sqrt(1 + z^2)))); there, with x = z0 v + delta,
//   v eta = delta (a1 + a2 d + ... + a7 d^6),  d = delta / v,  a_k the Taylor coefficients of eta at z0,
// and delta = x - z0 v is formed from z0 as a sum of three doubles, with the exact difference
// x - z0_1 v (Sterbenz), exact products (fma) and exact sums, so that v eta carries a relative error of a
// few epsilon instead. The part of z0 beyond the three doubles (2.4e-51) leaves an absolute error of
// 2.4e-51 v, negligible below v = 1e35; above that the spacing of the doubles x exceeds 1e19, so the
// window holds at most a chance double. For v >= 10^7 and |x - z0 v| <= 1024, |d| <= 1.1e-4 and the
// omitted terms are below 1e-27 relative. Beyond that window both functions are far out of range and
// the direct form serves (lo = 0).
template <class T>
inline void debye_v_eta(T v, T x, T s, T& hi, T& lo) {
  constexpr T z0_1 = 0x1.53531aff7ce6dp-1;  // z0 = 0.66274341934918158097474209710925290705...
  constexpr T z0_2 = 0x1.2ce0dafecc8fbp-57;
  constexpr T z0_3 = -0x1.b91b9467a5484p-114;
  constexpr T a1_hi = 1.8101705806989772;    // a1 = sqrt(1 + z0^2) / z0 = 1.81017058069897727451...
  constexpr T a1_lo = 0x1.a62351695fe41p-54;
  static constexpr T a[] = {-0.948886416256837, 1.1001528948506503, -1.2953006779860539,
                            1.5715455665619724, -1.9710295801345066, 2.5442226725502084};  // a2..a7
  const auto two_sum = [](T s1, T s2, T& err) {  // s1 + s2 = sum + err exactly
    const T sum = s1 + s2;
    const T bb = sum - s1;
    err = (s1 - (sum - bb)) + (s2 - bb);
    return sum;
  };
  const T p = z0_1 * v;
  const T gap = x - p;
  if (!(std::fabs(gap) <= 1024)) {
    hi = s + v * (std::log(x) - std::log(v + s));
    lo = 0;
    return;
  }
  // delta = gap - (z0_1 v - p) - z0_2 v - z0_3 v, each product split exactly by fma, summed exactly.
  const T e1 = std::fma(z0_1, v, -p);
  const T q = z0_2 * v;
  const T e2 = std::fma(z0_2, v, -q);
  T err1, err2;
  T delta_hi = two_sum(gap, -e1, err1);
  delta_hi = two_sum(delta_hi, -q, err2);
  T delta_lo = (err1 + err2) - (e2 + z0_3 * v);
  const T sum = delta_hi + delta_lo;
  delta_lo = delta_lo - (sum - delta_hi);
  delta_hi = sum;
  const T d = delta_hi / v;
  T r = a[5];
  for (int k = 4; k >= 0; --k) r = a[k] + d * r;
  r = d * r;  // a2 d + ... + a7 d^6, |r| < 1.1e-4
  hi = delta_hi * a1_hi;
  lo = std::fma(delta_hi, a1_hi, -hi) + (delta_hi * (a1_lo + r) + delta_lo * (a1_hi + r));
  hi = two_sum(hi, lo, lo);
}

// I_v(x) and K_v(x) from Debye's uniform expansion, v > 10^7 (an exact double, split or not), x > 0 finite,
// with z = x/v, s = sqrt(v^2 + x^2), p = v/s:
//   I_v(x) = e^(v eta) / sqrt(2 pi s) (1 + U1(p)/v + U2(p)/v^2 + U3(p)/v^3),
//   K_v(x) = sqrt(pi / (2 s)) e^(-v eta) (1 - U1(p)/v + U2(p)/v^2 - U3(p)/v^3),
//   U1 = (3p - 5p^3)/24,  U2 = (81p^2 - 462p^4 + 385p^6)/1152,
//   U3 = (30375p^3 - 369603p^5 + 765765p^7 - 425425p^9)/414720,
// v eta by debye_v_eta. |U4(p)| < 0.04 on [0, 1], so for v > 10^7 the omitted terms are below 4e-30
// relative. The e^(lo) of v eta = hi + lo is applied as the factor 1 +- lo. For a reflected order,
// I_-v = I_v + (2/pi) sine K_v with the caller's sine of pi v (a zero sine drops the term). A requested
// result that comes out 0 is an underflow (ERANGE).
template <class T>
inline void uniform_ik(T v, T x, bool requested_k, bool wants_i, bool reflect, T sine, T& I, T& K) {
  const T s = std::hypot(v, x);
  T v_eta, v_eta_lo;
  debye_v_eta(v, x, s, v_eta, v_eta_lo);
  const T p = v / s;
  const T p2 = p * p;
  const T u1 = (3 * p - 5 * p * p2) / 24 / v;
  const T u2 = (81 * p2 - 462 * p2 * p2 + 385 * p2 * p2 * p2) / 1152 / (v * v);
  const T u3 = p * p2 * (30375 + p2 * (-369603 + p2 * (765765 + p2 * -425425))) / 414720 / (v * v * v);
  const T root_s = std::sqrt(s);  // apart, since 2 s may overflow
  const T mk0 = T(1.2533141373155001) / root_s * ((1 - u1) + (u2 - u3));  // sqrt(pi/2)
  const T mk = mk0 - mk0 * v_eta_lo;
  K = scaled_exp_value(mk, 0, -v_eta);
  I = std::numeric_limits<T>::quiet_NaN();
  if (wants_i) {
    const T mi = ((1 + u1) + (u2 + u3)) / (T(2.5066282746310002) * root_s);  // sqrt(2 pi)
    I = scaled_exp_value(mi + mi * v_eta_lo, 0, v_eta);
    // The reflection term scaled as a whole: finite where (2/pi) sine K_v is, even if K_v overflows.
    if (reflect && sine != 0) I = I + scaled_exp_value((sine * T(0.6366197723675814)) * mk, 0, -v_eta);
  }
  report_underflow(requested_k, K, wants_i, I);
}

// Orders v >= 2147483647.5 (v NaN included), x > 0 finite or +inf, after the reflection v -> -v. The
// rounding errors that the order split would raise through sin_pi_x are raised the same way; otherwise
// the uniform expansion (uniform_ik). Its values are representable only for x within a few hundred of
// 0.6627 v; elsewhere K overflows and I underflows (0 with ERANGE) for v far above x, the reverse for x
// far above v.
template <class T>
inline void ik_huge_order(T v, T x, int flags, bool requested_k, bool reflect, T& I, T& K) {
  constexpr T nan = std::numeric_limits<T>::quiet_NaN();
  constexpr T inf = std::numeric_limits<T>::infinity();
  // The part of the order above the split, as the split leaves it: n = 2^31, so u = v - 2^31 (exact).
  const T u = v - T(2147483648.0);
  T sine = 0;
  if ((x <= 2 && !(std::fabs(u) < std::numeric_limits<T>::epsilon())) || reflect)
    sine = sin_pi_x<throwing_policy>(u);  // sin(pi u) = sin(pi v); throws beyond the int range
  if (std::isnan(v)) {
    I = K = nan;
    return;
  }
  if (x == inf) {
    K = 0;
    I = (flags & want_i) ? inf : nan;
    return;
  }
  if (v == inf) {  // I_v(x) -> 0, K_v(x) -> inf as v -> inf
    K = inf;
    I = (flags & want_i) ? T(0) : nan;
    if (flags & want_i) errno = ERANGE;
    return;
  }
  uniform_ik(v, x, requested_k || !(flags & want_i), (flags & want_i) != 0, reflect, sine, I, K);
}

}  // namespace detail

template <class T>
inline int ik_general(T v, T x, int flags, T& I, T& K) {
  constexpr T nan = std::numeric_limits<T>::quiet_NaN();
  constexpr T inf = std::numeric_limits<T>::infinity();
  if (std::isnan(x)) {
    I = K = nan;
    return 0;
  }
  const bool requested_k = (flags & want_k) != 0;
  bool reflect = false;
  if (v < 0) {
    reflect = true;
    v = -v;
    flags |= want_k;
  }
  if (!(v < T(2147483647.5))) {
    detail::ik_huge_order(v, x, flags, requested_k, reflect, I, K);
    return 0;
  }
  const int n = round_to_int<c_error_policy>(v);
  const T u = v - T(n);
  const bool wants_i = (flags & want_i) != 0;
  const T sine = reflect ? sin_pi_x<throwing_policy>(T(n & 1) + u) : T(0);
  if (x == inf) {
    K = 0;
    I = wants_i ? inf : nan;
    return 0;
  }
  const T W = 1 / x;

  // Long recurrences and fractions whose result is far out of range either way are not run (see
  // debye_log_ik).
  if (n > 100 || x > 1000) {
    T log_k, log_i;
    detail::debye_log_ik(v, x, log_k, log_i);
    if (log_k > 760 && log_i < -800) {
      K = inf;
      I = wants_i ? ((reflect && sine != 0) ? std::copysign(inf, sine) : T(0)) : nan;
      detail::report_underflow(false, K, wants_i, I);
      return 0;
    }
    if (log_k < -800 && (!wants_i || log_i > 760)) {
      K = 0;
      // The asymptotic series, where it applies (x above about 2600), reports the same overflow.
      I = wants_i ? (detail::large_x_i_applies(v, x) ? large_x_i(v, x) : inf) : nan;
      detail::report_underflow(requested_k, K, false, I);
      return 0;
    }
  }

  // Beyond the recurrence limit (no 10^7-step loop): the uniform expansion at the same v = n + u.
  if (n > detail::ik_recurrence_limit) {
    detail::uniform_ik(v, x, requested_k, wants_i, reflect, sine, I, K);
    return 0;
  }

  // K_u and K_{u+1}; Steed's values may come scaled by e^x.
  T Ku, Ku1, sum = 0, sum1 = 0;
  bool e_scaled = false;
  if (x <= 2) {
    detail::temme_k_sums(u, x, sum, sum1);
    Ku = sum;
    Ku1 = 2 * sum1 / x;
  } else {
    e_scaled = detail::cf_k_pair_scaled(u, x, Ku, Ku1);
  }

  // Forward recurrence, without rescaling; once a term is infinite all later ones are.
  T prev = Ku;
  T current = Ku1;
  for (std::int64_t k = 1; k <= n; ++k) {
    const T next = prev + (2 * (u + T(k)) * current) / x;
    prev = current;
    current = next;
    if (std::isinf(current) && k < n) {
      prev = current;
      break;
    }
  }
  T Kv = prev;
  T Kv1 = current;

  T Iv = nan;
  T fv = 0;
  bool asymptotic = false;
  if (wants_i) {
    if (detail::large_x_i_applies(v, x)) {
      asymptotic = true;
      Iv = large_x_i(v, x);
    } else {
      cf_i_ratio(v, x, fv);
      Iv = W / (Kv * fv + Kv1);
    }
  }

  const bool k_overflowed = std::isinf(Kv);
  const bool i_overflowed =
      wants_i && !asymptotic && !(std::isfinite(Kv1) && std::isfinite(W) && std::isfinite(Kv * fv + Kv1));
  if (!k_overflowed && !i_overflowed) {
    if (e_scaled) {
      Kv = detail::scaled_exp_value(Kv, 0, -x);
      if (wants_i && !asymptotic) Iv = detail::scaled_exp_value(Iv, 0, x);
    }
    K = Kv;
    I = (reflect && sine != 0) ? Iv + (sine * T(0.6366197723675814)) * Kv : Iv;
    if (e_scaled) detail::report_underflow(requested_k, K, wants_i, I);
    return 0;
  }

  // An infinity where the values may be representable: the same steps on terms kept as value * 2^scale.
  std::int64_t scale = 0;
  if (x <= 2) {
    // K_{u+1} = 2 sum1 / x, formed as (2 sum1 / xs) 2^e with x = xs 2^-e, xs in [1, 2). For a subnormal x
    // (where 1/x overflows) xs is taken in [2^-64, 2^-63) instead: with e up to 1074, K_u 2^-e would be
    // subnormal and keep only a few bits (K_u is about 700 there), which the reflection term
    // (2/pi) sin(pi u) K_u then carries (I_-0.001(2^-1074) came out 2.47 for 2.11).
    const int e = x < std::numeric_limits<T>::min() ? -std::ilogb(x) - 64 : -std::ilogb(x);
    scale = e;
    prev = detail::times_two_to(sum, -e);
    current = 2 * sum1 / detail::times_two_to(x, e);
  } else {
    prev = Ku;
    current = Ku1;
  }
  const bool in_range = detail::rescaled_k_recurrence(std::uint64_t(n), x,
                                                      [u](std::uint64_t k) { return 2 * (u + T(k)); }, prev,
                                                      current, scale, detail::k_scale_bound(x, e_scaled));
  if (!in_range) {  // K_v beyond the range, I_v below it
    K = inf;
    I = wants_i ? ((reflect && sine != 0) ? std::copysign(inf, sine) : T(0)) : nan;
    detail::report_underflow(false, K, wants_i, I);
    return 0;
  }
  const T y = e_scaled ? -x : T(0);
  K = k_overflowed ? detail::scaled_exp_value(prev, scale, y) : (e_scaled ? detail::scaled_exp_value(Kv, 0, -x) : Kv);
  if (wants_i && !asymptotic) {
    T d = prev * fv + current;
    if (!std::isfinite(d)) {
      d = (prev * T(0.5)) * fv + current * T(0.5);
      scale += 1;
    }
    Iv = detail::wronskian_quotient(x, d, scale, -y);
  }
  I = Iv;
  if (reflect && sine != 0) I = Iv + detail::scaled_exp_value((sine * T(0.6366197723675814)) * prev, scale, y);
  detail::report_underflow(requested_k, K, wants_i, I);
  return 0;
}

}  // namespace zarvo::math
