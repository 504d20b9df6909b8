// Complete beta function B(a, b) = Gamma(a) Gamma(b) / Gamma(a + b) for a, b > 0.
//
// Method: the exp(g)-scaled Lanczos form of the three gammas, so that no gamma is formed on its own and the
// large powers cancel analytically (c = a + b, xgh = x + g - 1/2, a >= b after an exchange):
//   B = L(a) L(b) / L(c) * (agh / cgh)^(a - b - 1/2) * (agh bgh / cgh^2)^b * sqrt(e / bgh),
// L being the exp(-g)-scaled Lanczos sum (lanczos_rational_scaled3). The powers multiply the relative
// rounding of their bases by their exponents, so the form is used as it stands only while a <= 2, where
// the exponents stay below 2 and the error is that of the Lanczos sums (at most 13.8 ulp measured). Above
// a = 2 the same product is regrouped with exact exponents,
//   B = L(a) L(b) / L(c) * (agh / cgh)^a * (bgh / cgh)^b * sqrt(e / (bgh (agh / cgh))),
// with c, agh, bgh and cgh carried as exact double-double sums and the two bases as double-double
// quotients: pow of the leading part (correct to an ulp whatever the exponent) times one factor
// 1 + (exponent times relative low part) that collects the low parts of all three factors. Where
// x = b / cgh < 2^-10 the first base 1 - x is too close to 1 for that split (its exponent a is then large
// against the rounding of x), and (1 - x)^a = exp(-b (a / cgh) (1 + x/2 + x^2/3 + ...)), with b (a / cgh)
// formed exactly; the series' tail is below 2^-11 of its leading term, so its own rounding is negligible.
// When both arguments are tiny, L(a) L(b) alone would overflow; the division by L(c) is then taken first.
//
// Special cases, on the arguments as received: a <= 0 or b <= 0 is a domain error (EDOM, NaN). An infinite
// argument gives 0 (the limit for every positive other argument). When a + b rounds to a and b < epsilon,
// B = Gamma(b) if a <= 2 or b < 2^-66 (likewise with a and b exchanged); B(a, 1) = 1/a and
// B(1, b) = 1/b. A NaN argument gives NaN without a report. A result below half the smallest subnormal
// (both arguments finite) is an underflow: ERANGE and 0. The exported function's checked_narrowing flags a
// subnormal result.
#pragma once

#include <cmath>
#include <limits>
#include <utility>

#include "core/constants.hpp"
#include "core/error_free.hpp"
#include "core/gamma.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

namespace detail {

// Up to this larger argument the powers are taken of the rounded bases (see the head comment).
inline constexpr eval_type beta_rounded_bases_max = 2;
// Below this b / cgh the first power is exp(a log1p(-x)) by the series (see the head comment).
inline constexpr eval_type beta_series_max = 0x1p-10;

// B(a, b) = Gamma(b) Gamma(a) / Gamma(a + b) = Gamma(b) (1 - b psi(a) + ...) where a + b rounds to a:
// Gamma(b) alone for b < epsilon while a <= 2 (there b |psi(a)| < epsilon, as a + b = a makes b below
// a epsilon / 2 for small a), and for larger a only below 2^-66, where b log(a) < 0.04 epsilon for every
// a; between, the factor a^-b ~ 1 - b log(a) would be missing (700 ulp at B(1e300, 2^-53)).
inline constexpr eval_type beta_gamma_max_tiny = 0x1p-66;

template <class T>
inline bool beta_is_gamma(T b, T a) {
  return b < std::numeric_limits<T>::epsilon() && (a <= T(beta_rounded_bases_max) || b < T(beta_gamma_max_tiny));
}

// An unevaluated sum hi + lo, |lo| <= ulp(hi) / 2.
template <class T>
struct beta_dd {
  T hi;
  T lo;
};

// s + t exactly (Knuth's two-sum).
template <class T>
inline beta_dd<T> beta_two_sum(T s, T t) {
  T e;
  const T sum = two_sum(s, t, e);
  return {sum, e};
}

// s + t exactly for |s| >= |t| (Dekker's fast two-sum).
template <class T>
inline beta_dd<T> beta_fast_two_sum(T s, T t) {
  T e;
  const T sum = fast_two_sum(s, t, e);
  return {sum, e};
}

// n / d = q (1 + rel) for double-double n and d: q the rounded quotient of the leading parts, rel its
// relative correction to about 2^-104 (the remainder n.hi - q d.hi is exact by fma).
template <class T>
struct beta_quotient {
  T q;
  T rel;
};

template <class T>
inline beta_quotient<T> beta_divide(beta_dd<T> n, beta_dd<T> d) {
  const T q = n.hi / d.hi;
  const T remainder = std::fma(-q, d.hi, n.hi) + (n.lo - q * d.lo);
  return {q, remainder / n.hi};
}

// The three power factors of the regrouped form, times L(a) L(b) / L(c) = lanczos (a > 2, a >= b, a + b
// finite).
template <class T>
inline T beta_exact_powers(T a, T b, T lanczos) {
  constexpr T gh = lanczos_g - T(0.5);  // exact: both in [4, 8)
  const beta_dd<T> c = beta_two_sum(a, b);
  const beta_dd<T> s = beta_two_sum(c.hi, gh);
  const beta_dd<T> cgh = beta_fast_two_sum(s.hi, s.lo + c.lo);
  const beta_dd<T> agh = beta_two_sum(a, gh);
  const beta_dd<T> bgh = beta_two_sum(b, gh);
  const beta_quotient<T> q1 = beta_divide(agh, cgh);
  const beta_quotient<T> q2 = beta_divide(bgh, cgh);
  const T x = b / cgh.hi;
  // 1 + correction: q2^b (1 + b rel2), sqrt(e / (bgh q1)) (1 - (bgh.lo / bgh.hi + rel1) / 2) and below
  // the first factor's own.
  T correction = b * q2.rel - T(0.5) * (bgh.lo / bgh.hi + q1.rel);
  T first;
  if (x < T(beta_series_max)) {
    // a log1p(-x) = -b (a / cgh) (1 + x/2 + x^2/3 + ... + x^6/7), the tail's next term below 2^-60.
    const beta_quotient<T> r = beta_divide(beta_dd<T>{a, T(0)}, cgh);
    const T tail = x * (T(1) / 2 + x * (T(1) / 3 + x * (T(1) / 4 + x * (T(1) / 5 + x * (T(1) / 6 + x * (T(1) / 7))))));
    const T p = b * r.q;
    const beta_dd<T> t = beta_fast_two_sum(p, std::fma(b, r.q, -p) + p * (r.rel + tail));
    first = std::exp(-t.hi);
    correction -= t.lo;
  } else {
    first = std::pow(q1.q, a);
    correction += a * q1.rel;
  }
  const T second = std::pow(q2.q, b);
  const T third = std::sqrt((T(constants::e) / bgh.hi) / q1.q) * (1 + correction);
  // Every partial product lies between B and L(a) L(b) / L(c): none leaves the range before B does.
  T result = lanczos * first;
  result *= second;
  result *= third;
  return result;
}

}  // namespace detail

template <class Policy, class T>
T beta(T a, T b) {
  constexpr const char* function = "zarvo::math::beta<%1%>(%1%,%1%)";
  constexpr T g = lanczos_g;
  if (std::isnan(a) || std::isnan(b)) return a + b;  // NaN in, NaN out, whatever the other argument
  if (a <= 0) return Policy::domain_error(function, "Argument a = %1% is not positive.", a);
  if (b <= 0) return Policy::domain_error(function, "Argument b = %1% is not positive.", b);
  // B(a, b) ~ Gamma(b) a^-b -> 0 as a -> infinity, for every b > 0 (and likewise with a, b exchanged); a
  // NaN other argument stays NaN.
  if (std::isinf(a) || std::isinf(b)) return a + b == a + b ? T(0) : a + b;
  const T c = a + b;
  if (c == a && detail::beta_is_gamma(b, a)) return tgamma<Policy>(b);
  if (c == b && detail::beta_is_gamma(a, b)) return tgamma<Policy>(a);
  if (b == 1) return 1 / a;
  if (a == 1) return 1 / b;
  if (a < b) std::swap(a, b);
  // a + b beyond the range (a above 8.9e307, b above 9.9e291): B is far below it.
  if (std::isinf(c)) return Policy::template underflow_error<T>(function, "Result of beta is too small to represent.");

  if (a > T(detail::beta_rounded_bases_max)) {
    T l[3];
    lanczos_rational_scaled3({b, a, c}, l);
    const T result = detail::beta_exact_powers(a, b, l[0] * l[1] / l[2]);
    if (result == 0) return Policy::template underflow_error<T>(function, "Result of beta is too small to represent.");
    return result;
  }

  // a <= 2: the form as it stands.
  const T agh = a + g - T(0.5);
  const T bgh = b + g - T(0.5);
  const T cgh = c + g - T(0.5);
  // The three power factors first: their library calls are independent of the Lanczos sums below, and
  // begun early they overlap with them. (Where the sums leave the range and the early return below is
  // taken, both arguments are tiny and the powers are of numbers near 1: they report nothing.)
  const T first = std::pow(agh / cgh, a - T(0.5) - b);
  const T second = std::pow((agh * bgh) / (cgh * cgh), b);
  const T third = std::sqrt(T(constants::e) / bgh);
  // (L(b) L(a)) / L(c). L(z) ~ 1.43 / z for small z, so the product leaves the range when both arguments
  // are tiny (below about 1e-146; a lone tiny one ends in Gamma above) while the quotient does not: only
  // then is the division taken first.
  T l[3];
  lanczos_rational_scaled3({b, a, c}, l);
  const T lb = l[0];
  const T la = l[1];
  const T lc = l[2];
  T result = lb * la;
  result = std::isinf(result) ? lb * (la / lc) : result / lc;
  // Below b ~ 1e-308 even L(b) L(a)/L(c) ~ 1.43 c/(a b) (or L(b) alone, below 8e-309) leaves the range
  // while the powers would bring B back. a + b != a makes a < 2^53 b tiny as well there, and
  // B = (a + b)/(a b) * Gamma(1 + a) Gamma(1 + b)/Gamma(1 + a + b) = (1/a + 1/b)(1 - pi^2 a b/6 + ...),
  // whose correction is far below rounding.
  if (!std::isfinite(result)) return 1 / a + 1 / b;
  result *= first;
  result *= second;
  result *= third;
  return result;
}

}  // namespace zarvo::math
