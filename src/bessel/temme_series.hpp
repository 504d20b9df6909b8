// Temme's series for the Bessel functions of the second kind at small argument, |u| <= 1/2, 0 < x <= 2
// (N. M. Temme, J. Comput. Phys. 21 (1976) 343; J. Comput. Phys. 19 (1975) 324):
//   temme_y_pair: Y_u(x) and Y_{u+1}(x), for the J/Y engine;
//   temme_k_sums: K_u(x) and the sum giving K_{u+1}(x) = 2 sum1 / x, for the I/K engine.
//
// Method: with a = log(x/2), sigma = -u a and the gamma combinations
//   g1 = (1/Gamma(1 - u) - 1/Gamma(1 + u)) / (2u),  g2 = (1/Gamma(1 - u) + 1/Gamma(1 + u)) / 2
// (formed from Gamma(1 +- u) - 1 without cancellation), the series
//   Y_u = -sum_k c_k (f_k + e q_k),  Y_{u+1} = -(2/x) sum_k c_k (p_k - k (f_k + e q_k)),
//   c_k = (-x^2/4)^k / k!, f_k, p_k, q_k by their recurrences in k,
// summed until a term falls below eps times the sum.
// The Y series' terms that depend on u alone (e, g1, g2, u/sin(pi u), Gamma(1 +- u)) are formed once for
// u = -1/2, where every half-integral order splits, and kept.
// Special cases: u = 0, and u so small that Gamma(1 +- u) - 1 is subnormal (no ERANGE for that), take
// g1 = -Euler's constant; |u| < eps takes e and u / sin(pi u) at their limits; |sigma| < eps takes sinh(sigma)/sigma = 1.
// Where |sigma| >= 2 (x below 2 e^-4 at |u| = 1/2) e^-sigma is (x/2)^u from pow, and cosh, sinh and the
// power of the K series are formed from it, not from the rounded sigma. The sum stops too once the coefficient c_k has
// underflowed to 0: at u = -1/2 and tiny x the sum cancels to exactly 0, where the relative test could
// never pass. After 1000000 terms the budget is spent: evaluation error (EDOM), the sums so far.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "bessel/bessel_common.hpp"
#include "core/constants.hpp"
#include "core/evaluation.hpp"
#include "core/gamma.hpp"
#include "core/sin_pi.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

template <class T>
struct y_pair {
  T y_u;   // Y_u(x)
  T y_u1;  // Y_{u+1}(x)
};

namespace detail {

// Gamma(1 + u) - 1 and Gamma(1 - u) - 1, |u| <= 1/2: finite there, and subnormal for |u| below about
// 3.9e-308, which is no failure of these series; so they report nothing.
template <class T>
inline void temme_gamma_terms(T u, T& gp, T& gm) {
  gp = tgamma1pm1<silent_policy>(u);
  gm = tgamma1pm1<silent_policy>(-u);
}

// log(x/2); below 2^-1021 the halving of x would round, so log(x) - log(2) there.
template <class T>
inline T log_half_x(T x) {
  return x >= T(half_exact_min) ? std::log(x / 2) : std::log(x) - T(constants::ln_two);
}

// sinh(sigma) / sigma, 1 where |sigma| < eps.
template <class T>
inline T sinh_ratio(T sigma) {
  return std::fabs(sigma) < std::numeric_limits<T>::epsilon() ? T(1) : std::sinh(sigma) / sigma;
}

// (x/2)^u; x/2 is exact except for the subnormal x below 2^-1021, where it would round (to 0 at the
// smallest), and x^u 2^-u is taken there.
template <class T>
inline T half_x_power(T x, T u) {
  return x >= T(half_exact_min) ? std::pow(x / 2, u) : std::pow(x, u) * std::exp2(-u);
}

// Where |sigma| >= 2 the exponentials of sigma = -u log(x/2) are taken from b = (x/2)^u = e^-sigma.
// sigma itself is rounded, and cosh or sinh of it carry that rounding times |sigma| (up to 372 eps at
// the smallest x) as a relative error, while pow's b is within an ulp whatever the size of sigma. Below
// 2 the two ways measured alike (cosh and sinh from b add the rounding of 1/b and of the sum).
inline constexpr double temme_exponential_min = 2;

// cosh(sigma) and sinh(sigma) / sigma, from b = e^-sigma where |sigma| >= 2.
template <class T>
struct temme_hyperbolic {
  T cosh_sigma;
  T sinh_ratio;
};

template <class T>
inline temme_hyperbolic<T> temme_hyperbolic_of(T sigma, T b) {
  if (std::fabs(sigma) < T(temme_exponential_min)) return {std::cosh(sigma), sinh_ratio(sigma)};
  const T b_inverse = 1 / b;
  return {(b + b_inverse) / 2, ((b_inverse - b) / 2) / sigma};
}

// Step k of the recurrences that both series share:
//   f_k = (k f_{k-1} + p_{k-1} + q_{k-1}) / (k^2 - u^2),  p_k = p_{k-1} / (k - u),  q_k = q_{k-1} / (k + u).
template <class T>
inline void temme_step(T k, T u, T& f, T& p, T& q) {
  f = (k * f + p + q) / (k * k - u * u);
  p /= k - u;
  q /= k + u;
}

// The terms of the Y series that depend on u alone: e, g1, g2, r = u / sin(pi u) and the factors
// Gamma(1 + u) = 1 + gp, Gamma(1 - u) = 1 + gm.
template <class T>
struct temme_y_order_terms {
  T e;
  T g1;
  T g2;
  T r;
  T gamma_plus;   // 1 + gp
  T gamma_minus;  // 1 + gm
};

template <class Policy, class T>
[[gnu::always_inline]] inline temme_y_order_terms<T> temme_y_order_terms_of(T u) {
  constexpr T eps = std::numeric_limits<T>::epsilon();
  constexpr T pi = T(constants::pi);
  T gp, gm;
  temme_gamma_terms(u, gp, gm);
  const T su = sin_pi_x<Policy>(u);
  const T su2 = sin_pi_x<Policy>(u / 2);
  const T e = std::fabs(u) < eps ? pi * pi * u / 2 : 2 * su2 * su2 / u;
  // g1 -> -Euler's constant as u -> 0; where Gamma(1 +- u) - 1 is subnormal the quotient has lost its
  // digits (it gives -1 instead of -0.577 at the smallest u), and the limit is exact to working precision.
  const bool tiny_gamma = std::fabs(gp) < std::numeric_limits<T>::min() || std::fabs(gm) < std::numeric_limits<T>::min();
  const T g1 = (u == 0 || tiny_gamma) ? -T(constants::euler_gamma) : (gp - gm) / (2 * u * (1 + gp) * (1 + gm));
  const T g2 = (gp + gm + 2) / (2 * (1 + gp) * (1 + gm));
  const T r = std::fabs(u) < eps ? T(constants::one_over_pi) : u / su;
  return {e, g1, g2, r, 1 + gp, 1 + gm};
}

// The order terms at u = -1/2, the split of every half-integral order (the spherical Neumann function
// among them): formed once, on the first call (a thread-safe static), by the same routine.
template <class Policy, class T>
inline const temme_y_order_terms<T>& temme_y_half_order_terms() {
  static const temme_y_order_terms<T> terms = temme_y_order_terms_of<Policy>(T(-0.5));
  return terms;
}

// The series at u and x, the order terms of u from order_terms(), called after the calls that depend on x
// alone (pow, log, cosh, sinh): in that order the two groups of calls overlap better (measured some 5 ns
// less a call at a general u).
template <class Policy, class T, class OrderTerms>
[[gnu::always_inline]] inline y_pair<T> temme_y_series(T u, T x, OrderTerms order_terms) {
  constexpr T eps = std::numeric_limits<T>::epsilon();
  const T xp = half_x_power(x, u);
  const T a = log_half_x(x);
  const T sigma = -u * a;
  const temme_hyperbolic<T> hyp = temme_hyperbolic_of(sigma, xp);
  const T d = hyp.sinh_ratio;
  const temme_y_order_terms<T> o = order_terms();
  const T e = o.e;
  const T r = o.r;
  T f = 2 * r * (o.g1 * hyp.cosh_sigma - o.g2 * a * d);
  T p = r / (xp * o.gamma_minus);
  T q = r * xp / o.gamma_plus;
  T coef = 1;
  T sum = f + e * q;
  T sum1 = p;
  const T m = T(-0.25) * (x * x);
  std::uint64_t k = 1;
  for (; k < iteration_limit; ++k) {
    const T kk = T(k);
    temme_step(kk, u, f, p, q);
    const T g = f + e * q;
    const T h = p - kk * g;
    coef = coef * m / kk;
    const T term = coef * g;
    sum += term;
    sum1 += coef * h;
    if (std::fabs(term) < eps * std::fabs(sum) || coef == 0) break;
  }
  if (k >= iteration_limit)
    sum = Policy::evaluation_error(bessel_jy_literal, series_message, sum);
  return {-sum, -2 * sum1 / x};
}

}  // namespace detail

template <class Policy, class T>
y_pair<T> temme_y_pair(T u, T x) {
  if (u == T(-0.5)) return detail::temme_y_series<Policy>(u, x, [] { return detail::temme_y_half_order_terms<Policy, T>(); });
  return detail::temme_y_series<Policy>(u, x, [u] { return detail::temme_y_order_terms_of<Policy>(u); });
}

namespace detail {

// Temme's series: sum = K_u(x) and sum1 with K_{u+1}(x) = 2 sum1 / x, |u| <= 1/2, 0 < x <= 2.
template <class Policy, class T>
[[gnu::always_inline]] inline void temme_k_sums(T u, T x, T& sum_out, T& sum1_out) {
  constexpr T epsilon = std::numeric_limits<T>::epsilon();
  T gp, gm;
  temme_gamma_terms(u, gp, gm);
  const T a = log_half_x(x);
  const T sigma = -(u * a);
  const T b = std::fabs(sigma) < T(temme_exponential_min) ? std::exp(u * a) : half_x_power(x, u);
  const T c = std::fabs(u) < epsilon ? T(1) : sin_pi_x<throwing_policy>(u) / (u * T(constants::pi));
  const temme_hyperbolic<T> hyp = temme_hyperbolic_of(sigma, b);
  const T d = hyp.sinh_ratio;
  const T gamma1 = std::fabs(u) < epsilon ? -T(constants::euler_gamma) : (gp - gm) * (T(0.5) / u) * c;
  const T gamma2 = (gp + 2 + gm) * c * T(0.5);
  T p = (gp + 1) / (2 * b);
  T q = (1 + gm) * b * T(0.5);
  T f = (hyp.cosh_sigma * gamma1 + gamma2 * (-a * d)) / c;
  T coef = 1;
  T sum = f;
  T sum1 = p;
  std::uint64_t k = 1;
  for (; k < iteration_limit; ++k) {
    const T kf = T(k);
    temme_step(kf, u, f, p, q);
    const T h = p - kf * f;
    coef = coef * x * x / (4 * kf);
    sum = sum + coef * f;
    sum1 = sum1 + coef * h;
    if (std::fabs(coef * f) < std::fabs(sum) * epsilon) break;
  }
  if (k >= iteration_limit) sum = Policy::evaluation_error(ik_literal, ik_series_message, sum);
  sum_out = sum;
  sum1_out = sum1;
}

}  // namespace detail

}  // namespace zarvo::math
