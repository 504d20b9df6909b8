// Legendre polynomials P_l(x) and associated Legendre functions P_l^m(x) on -1 <= x <= 1.
//
// Method: upward three-term recurrences in the degree, each operation rounded in the order written:
//   P_{c+1}   = ((2c + 1) x P_c - c P_{c-1}) / (c + 1),                 P_0 = 1,  P_1 = x
//   P_{n+1}^m = ((2n + 1) x P_n^m - (n + m) P_{n-1}^m) / (n + 1 - m),   P_m^m = (-1)^m (2m - 1)!! s,
//                                                                      P_{m+1}^m = (2m + 1) x P_m^m
// where s = (1 - x^2)^(m/2) is supplied by the caller (the spherical harmonic passes |sin theta|^m). P_l^m
// carries the Condon-Shortley factor (-1)^m. Negative degrees use P_{-l-1} = P_l, negative orders
// P_l^{-m} = (-1)^m Gamma(l - m + 1)/Gamma(l + m + 1) P_l^m. Every integer coefficient, and the gamma
// arguments, are formed in 64 bits, so they are exact for every 32-bit degree and order. Time is linear in l.
//
// Special cases: |x| > 1 is a domain error (EDOM, NaN) for every degree and order. A NaN x passes that test
// and gives NaN, except where the function is a constant: P_0 = 1, and P_l^m = 0 for m > l. An order
// m < -l (the order -2^31 included) is a domain error of the gamma quotient (EDOM, NaN). P_l^m(+-1) = 0
// for m > 0 at every order. From m = 151 on, where (2m - 1)!! alone is beyond the range, P_m^m is formed
// with its exponent apart (double_factorial_times). A result beyond the range comes back infinite and
// checked_narrowing sets ERANGE; a power factor (1 - x^2)^(m/2) below the range on its own still gives 0.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/factorials.hpp"
#include "core/gamma.hpp"
#include "policies/checked_narrowing.hpp"
#include "policies/policies.hpp"
#include "polynomials/recurrence.hpp"

namespace zarvo::math {

namespace detail {

inline constexpr const char* legendre_p_function = "zarvo::math::legendre_p<%1%>(unsigned, %1%)";
inline constexpr const char* assoc_legendre_function = "zarv::math::legendre_p<%1%>(int, int, %1%)";
inline constexpr const char* legendre_domain_message = "Argument x = %1% lies outside [-1, 1].";

// P_l(x) for an unsigned degree, without the final range check.
template <class Policy, class T>
T legendre_p_recurrence(unsigned l, T x) {
  if (x < -1 || x > 1) return Policy::domain_error(legendre_p_function, legendre_domain_message, x);
  if (l == 0) return T(1);
  if (l == 1 || std::isnan(x)) return x;  // a NaN would only run through the loop unchanged
  return forward_recurrence(l, T(1), x, [x](std::int64_t c, T p0, T p1) {
    return (T(2 * c + 1) * x * p1 - T(c) * p0) / T(c + 1);
  });
}

// (2m - 1)!! s for m > 150, where (2m - 1)!! alone is beyond the range although the product often is not
// (P_200^200(0.99) is about 3.9e263). The odd factors from 301 on multiply 299!!, the running product kept
// as r * 2^e (an exact power of two taken out whenever it passes 2^960), and s enters last through its
// exponent. Returned as r * fraction(s) with the exponent apart, so that the degree recurrence can start
// from it even where P_m^m itself is beyond the range.
template <class Policy, class T>
T double_factorial_times(std::int64_t m, T s, std::int64_t& exponent) {
  T r = T(double_factorial<Policy>(299u));
  std::int64_t e = 0;
  // Once the product passes 2^4096 even the smallest s (2^-1074) leaves it beyond the range, and the
  // remaining factors (all above 1) are not needed: this bounds the loop for the largest orders.
  for (std::int64_t k = 151; k <= m && e <= 4096; ++k) {
    if (r > 0x1p960) {  // keeps r * (2k - 1) below 2^993
      r = std::ldexp(r, -960);
      e += 960;
    }
    r *= T(2 * k - 1);
  }
  int es = 0;
  const T fs = std::frexp(s, &es);
  exponent = e + es;
  return r * fs;
}

}  // namespace detail

// P_l(x); a negative degree l (a degree above 2^31 - 1 handed over as int) is evaluated as -l - 1.
template <class Policy, class T>
T legendre_p(int l, T x) {
  // -(l + 1) is representable for every int l, INT_MIN included.
  const unsigned degree = l < 0 ? unsigned(-(l + 1)) : unsigned(l);
  return checked_narrowing<Policy>(detail::legendre_p_recurrence<Policy>(degree, x),
                                   detail::legendre_p_function);
}

// P_l^m(x) with the Condon-Shortley factor, given s = (1 - x^2)^(|m|/2).
template <class Policy, class T>
T assoc_legendre_core(int l, int m, T x, T s) {
  if (x < -1 || x > 1)
    return Policy::domain_error(detail::assoc_legendre_function, detail::legendre_domain_message, x);
  if (l < 0) l = -(l + 1);
  if (m < 0) {
    // |m| in 64 bits: the order -2^31 has no int negation, and it takes the rule of every |m| > l.
    const std::int64_t am = -std::int64_t(m);
    const T sign = (am & 1) ? T(-1) : T(1);
    const T ratio = gamma_quotient<Policy>(T(std::int64_t(l) - am + 1), T(std::int64_t(l) + am + 1));
    // For |m| > l the quotient is already a domain error (NaN) and P_l^|m| is 0.
    const T p = am > l ? T(0) : assoc_legendre_core<Policy>(l, int(am), x, s);
    return (sign * ratio) * p;
  }
  if (m > l) return T(0);
  if (m == 0) return legendre_p<Policy>(l, x);
  const std::int64_t um = m;
  const auto step = [x, um](std::int64_t c, T q0, T q1) {
    const std::int64_t n = c + um;
    return (T(2 * n + 1) * x * q1 - T(n + um) * q0) / T(n + 1 - um);
  };
  if (um > 150 && s != 0) {
    // (2m - 1)!! overflows on its own: P_m^m = p0 * 2^e, and the recurrence runs on the scaled terms.
    std::int64_t e = 0;
    T p0 = detail::double_factorial_times<Policy>(um, s, e);
    if (um & 1) p0 = -p0;
    if (m == l) return detail::times_power_of_two(p0, e);
    const T p1 = T(2 * um + 1) * x * p0;
    return detail::rescaled_recurrence(unsigned(l - m), p0, p1, step, e);
  }
  // s = 0 (x = +-1, where every P_l^m with m > 0 vanishes, or a power below the range) stays 0.
  T p0 = s == 0 ? s : T(double_factorial<Policy>(unsigned(2 * um - 1))) * s;
  if (um & 1) p0 = -p0;
  if (m == l) return p0;
  const T p1 = T(2 * um + 1) * x * p0;
  // The recurrence index c = n - m runs from 1 while n < l.
  return detail::forward_recurrence(unsigned(l - m), p0, p1, step);
}

// P_l^m(x) with the Condon-Shortley factor.
template <class Policy, class T>
T legendre_p(int l, int m, T x) {
  const std::int64_t am = m < 0 ? -std::int64_t(m) : std::int64_t(m);
  // Order 0 needs no power factor: pow(y, 0) is 1 for every y, NaN included, and reports nothing.
  const T s = am == 0 ? T(1) : std::pow(1 - x * x, T(am) * T(0.5));
  return checked_narrowing<Policy>(assoc_legendre_core<Policy>(l, m, x, s), detail::assoc_legendre_function);
}

}  // namespace zarvo::math
