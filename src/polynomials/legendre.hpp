// Legendre polynomials P_l(x) and associated Legendre functions P_l^m(x) on -1 <= x <= 1.
//
// Method: upward three-term recurrences in the degree, each operation rounded in the order written:
//   P_{c+1}   = ((2c + 1) x P_c - c P_{c-1}) / (c + 1),                 P_0 = 1,  P_1 = x
//   P_{n+1}^m = ((2n + 1) x P_n^m - (n + m) P_{n-1}^m) / (n + 1 - m),   P_m^m = (-1)^m (2m - 1)!! s,
//                                                                      P_{m+1}^m = (2m + 1) x P_m^m
// where s = (1 - x^2)^(m/2) is supplied by the caller (the spherical harmonic passes |sin theta|^m). P_l^m
// carries the Condon-Shortley factor (-1)^m. Negative degrees use P_{-l-1} = P_l, negative orders
// P_l^{-m} = (-1)^m Gamma(l - m + 1)/Gamma(l + m + 1) P_l^m. Every integer coefficient, and the gamma
// arguments, are formed in 64 bits (the binary64 loops count theirs in floating point, whole numbers below
// 2^34), so they are exact for every 32-bit degree and order. Time is linear in l.
//
// Where 1/2 < |x| < 1 both recurrences run in the difference form (recurrence.hpp) on |x| = 1 + delta,
// delta = |x| - 1 exact: with d_n = P_n^m - P_{n-1}^m, 2n + 1 = (n + 1 - m) + (n + m) and
// 2n + 1 = 2 (n + 1 - m) + (2m - 1),
//   d_{n+1} = d_n + (2 delta P_n^m + (2m - 1)/(n + 1 - m) (delta P_n^m + d_n)),   P_{n+1}^m = P_n^m + d_{n+1},
// from d_{m+1} = (2m + (2m + 1) delta) P_m^m; x < 0 is reflected, P_l^m(-x) = (-1)^(l + m) P_l^m(x). Near
// +-1 the two characteristic roots of the plain recurrence meet at 1 and its two products cancel, the
// rounding of each step amplified about l^2 times (1.5e5 ulp at l = 1861, 1 - |x| = 8e-8); the differences
// carry the small part themselves. The increment is one fma (2 delta is exact, and the quotient's term is
// 1/n of it for small m), and the coefficient (2m - 1)/(n + 1 - m) does not depend on the terms: a step
// has two roundings of the terms' size, and its chain of dependent operations holds no division. The
// power factor is formed there from 1 - x^2 = (1 - |x|)(1 + |x|) with the rounding of that product taken
// back in to first order, (m/2) lo/hi, so that the power does not multiply it by m/2. Beyond 128 steps the
// rounding of the binary64 steps walks (up to 1.8e2 envelope ulps by degree 5000), and the difference
// form carries its terms and each operation of its step to double length (double_length_steps). Elsewhere
// the plain forms serve (their steps do not cancel there).
//
// Special cases: |x| > 1 is a domain error (EDOM, NaN) for every degree and order. A NaN x passes that test
// and gives NaN, except where the function is a constant: P_0 = 1, and P_l^m = 0 for m > l. An order
// m < -l (the order -2^31 included) is a domain error of the gamma quotient (EDOM, NaN). P_l^m(+-1) = 0
// for m > 0 at every order. From m = 151 on, where (2m - 1)!! alone is beyond the range, P_m^m is formed
// with its exponent apart (double_factorial_times). A result beyond the range comes back infinite and
// the export's checked_narrowing sets ERANGE. Where the power factor (1 - x^2)^(m/2) is below the normal
// range on its own (m > 0), it is kept as r * 2^e and the recurrence runs on the fraction, the value
// formed once at the end.
// A negative order forms P_l^|m| and the factorial ratio each with its exponent apart (the ratio far below
// the range where P_l^|m| is far beyond it, for large l + |m|, or the power factor below it near x = +-1)
// and combines them once, unless the gamma quotient is a table quotient or a short product and the power
// factor and the value are normal; a value that rounds to 0 there is 0 with ERANGE.
// 1 - x^2 is formed as (1 - |x|)(1 + |x|) where x^2 > 1/2, so that it does not cancel near x = +-1.
#pragma once

#include <bit>
#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/constants.hpp"
#include "core/error_free.hpp"
#include "core/factorials.hpp"
#include "core/gamma.hpp"
#include "policies/policies.hpp"
#include "polynomials/recurrence.hpp"

namespace zarvo::math {

namespace detail {

inline constexpr const char* legendre_p_function = "zarvo::math::legendre_p<%1%>(unsigned, %1%)";
inline constexpr const char* assoc_legendre_function = "zarv::math::legendre_p<%1%>(int, int, %1%)";
inline constexpr const char* legendre_domain_message = "Argument x = %1% lies outside [-1, 1].";

// The largest order m whose (2m - 1)!! = 299!! lies within the range; above it P_m^m is formed with the
// exponent of the double factorial apart.
inline constexpr std::int64_t largest_table_order = 150;

// A value r * 2^e with 1/2 <= r < 1 is normal from e = -1021 on; power_parts tests its bound 2^(k y) of
// a power against the same exponent.
inline constexpr int least_normal_exponent = -1021;

// The products of the factors l - m + 1, ..., l + m of the factorial ratio are kept below 2^900 by taking
// out 2^900 at a time (an exact power of two, so the fraction keeps its bits).
inline constexpr int ratio_scale_exponent = 900;
inline constexpr eval_type ratio_scale = power_of_two(ratio_scale_exponent);

// The argument of the difference form: |x| = 1 + delta where it is used (1/2 < |x| < 1; at x = +-1 the
// plain steps are exact), and whether the value at |x| takes the reflection's sign (-1)^(l + m).
template <class T>
struct unit_offset {
  bool active = false;
  bool negative = false;
  T delta = 0;
  T delta_lo = 0;  // a low part of delta, where delta is not a binary64 number (from an angle)
};

template <class T>
inline unit_offset<T> unit_offset_of(T x) {
  const T a = std::fabs(x);
  return {a > T(0.5) && a < 1, x < 0, a - 1, 0};  // a - 1 exact for a >= 1/2
}

// The value at |x| with the reflection's sign.
template <class T>
inline T reflected(const unit_offset<T>& u, std::int64_t l, std::int64_t m, T v) {
  return u.negative && ((l + m) & 1) ? -v : v;
}

// Up to this many steps (l - m) the difference form runs in binary64, the terms summed with compensation:
// it stays within 52 envelope ulps there (51.4 at P_126^16(0.98588), over 4.9e5 random points with
// 1/2 < |x| < 1). Beyond, the rounding of the steps walks: 79 at P_208^20(0.99249) after 188 steps,
// where the value lies near a zero before the oscillation sets in, 137 at P_4834(-0.5433), 104 at
// P_3973^1388(0.99999999907). No single rounding carries it: the quotient (2m - 1)/(n + 1 - m), the sum
// delta P + d, the product by the quotient, and the rounded d and P that the next step takes each
// contributed 5 to 60 ulps there. So the longer recurrences carry the terms, the differences and each
// operation of the step to double length, and for m > 150 the start value takes the rounding of its
// (2m - 1)!! product in (up to 20 ulps otherwise): the error is then that of the start value, below 1 ulp
// for m = 0 and about 3 for m > 0 (the power factor), at about 3.3 times the cost of a binary64 step (2.9
// at 5000 steps).
inline constexpr unsigned double_length_steps = 128;

// Whether P_l^m(x) takes the double-length difference form.
template <class T>
inline bool double_length_form(const unit_offset<T>& u, std::int64_t l, std::int64_t m) {
  return u.active && l - m > std::int64_t(double_length_steps);
}

// The double-length steps below take their products' roundings from Veltkamp splits and Dekker's
// error (core/error_free.hpp) rather than from fma, which the x86-64 baseline makes a library call.

// The difference form over n >= 2 steps from P_m^m = p0 with every quantity a double-length pair hi + lo,
// returned as r * 2^exponent (the sign of P_m^m kept, the reflection not applied). A step, with
// q = (2m - 1)/(n + 1 - m) = q + q_lo (its remainder) and delta + delta_lo:
//   a = delta P,  t = a + d,  u = t q,  d += 2 a + u,  P += d,
// each product with its exact rounding error, each sum by two-sum, and the low parts gathered into the
// next lo. The terms start from the fraction of p0 (its exponent apart) and are brought back by an exact
// power of two whenever P passes 2^900: a step multiplies them by at most about 2m + 2 < 2^33, and |d|
// stays below twice the largest term, so no product (nor a split, 2^27 times its operand) overflows. The
// terms do not shrink far from P_m^m (|P_l^m| grows from it before it oscillates, and the envelope then
// grows too), so no lower bound is needed.
template <bool with_delta_lo, class T>
T double_length_difference_form(unsigned n, std::int64_t m, T p0, const unit_offset<T>& u,
                                std::int64_t& exponent) {
  constexpr T rescale_bound = power_of_two(900);
  const T delta = u.delta;
  const T delta_lo = u.delta_lo;
  T delta_h = 0, delta_l = 0;
  split(delta, delta_h, delta_l);
  int e0 = 0;
  const T f = std::frexp(p0, &e0);
  std::int64_t e = e0;
  // d_{m+1} = (2m + (2m + 1) delta) P_m^m and P_{m+1}^m = P_m^m + d_{m+1}.
  const T b = T(2 * m + 1);
  const T bd = b * delta;
  T c_lo = 0;
  const T c = two_sum(T(2 * m), bd, c_lo);
  c_lo += std::fma(b, delta, -bd) + (with_delta_lo ? b * delta_lo : T(0));
  T d = c * f;
  T d_lo = std::fma(c, f, -d) + c_lo * f;
  T s_lo = 0;
  T p = two_sum(f, d, s_lo);
  T p_lo = 0;
  p = fast_two_sum(p, s_lo + d_lo, p_lo);
  const T num = T(2 * m - 1);
  for (std::int64_t k = 1; k < std::int64_t(n); ++k) {
    // The quotient, its split and its remainder (num - q den, Sterbenz-exact less the product's error)
    // do not depend on the terms: off the chain of dependent operations. den < 2^33 splits exactly into
    // its multiples of 2^26 and the rest.
    const std::int64_t kd = k + 1;
    const T den = T(kd);
    const T den_h = T(kd & ~std::int64_t(0x3ffffff));
    const T den_l = T(kd & std::int64_t(0x3ffffff));
    const T q = num / den;
    T q_h = 0, q_l = 0;
    split(q, q_h, q_l);
    const T qd = q * den;
    const T q_lo = ((num - qd) - product_error(qd, q_h, q_l, den_h, den_l)) / den;
    T p_h = 0, p_l = 0;
    split(p, p_h, p_l);
    const T a = delta * p;
    const T a_lo = product_error(a, delta_h, delta_l, p_h, p_l) +
                   (with_delta_lo ? delta * p_lo + delta_lo * p : delta * p_lo);
    T t_lo = 0;
    const T t = two_sum(a, d, t_lo);
    t_lo += a_lo + d_lo;
    T t_h = 0, t_l = 0;
    split(t, t_h, t_l);
    const T uq = t * q;
    const T uq_lo = product_error(uq, t_h, t_l, q_h, q_l) + (t * q_lo + t_lo * q);
    T i_lo = 0;
    const T inc = two_sum(2 * a, uq, i_lo);
    i_lo += 2 * a_lo + uq_lo;
    T dn_lo = 0;
    const T dn = two_sum(d, inc, dn_lo);
    d = fast_two_sum(dn, dn_lo + (d_lo + i_lo), d_lo);
    T pn_lo = 0;
    const T pn = two_sum(p, d, pn_lo);
    p = fast_two_sum(pn, pn_lo + (p_lo + d_lo), p_lo);
    if (std::fabs(p) > rescale_bound) [[unlikely]] {
      const int k2 = std::ilogb(p);
      p = std::ldexp(p, -k2);
      p_lo = std::ldexp(p_lo, -k2);
      d = std::ldexp(d, -k2);
      d_lo = std::ldexp(d_lo, -k2);
      e += k2;
    }
  }
  exponent = e;
  return p + p_lo;
}

// Whether the processor has the fused multiply-add instruction (and the operating system keeps the
// vector registers that its encoding uses). Read once, when the library is loaded.
inline bool processor_has_fma() {
#if defined(__x86_64__) && defined(__GNUC__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  constexpr unsigned fma_bit = 1u << 12, osxsave_bit = 1u << 27;
  if ((c & fma_bit) == 0 || (c & osxsave_bit) == 0) return false;
  unsigned lo = 0, hi = 0;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (lo & 6u) == 6u;  // the SSE and AVX register states
#else
  return false;
#endif
}
inline const bool has_fma_instruction = processor_has_fma();

// a b + c rounded once. The x86-64 baseline makes std::fma a library call, whose call saves and restores
// every live vector register around it; with use_instruction (where the processor has it) it is the
// single instruction, which rounds the same exact value the same way.
template <bool use_instruction, class T>
inline T fused_multiply_add(T a, T b, T c) {
#if defined(__x86_64__) && defined(__GNUC__)
  if constexpr (use_instruction && constants::is_binary64<T>) {
    __asm__("vfmadd231sd %2, %1, %0" : "+x"(c) : "x"(a), "x"(b));
    return c;
  }
#endif
  return std::fma(a, b, c);
}

// a b + c rounded once, by the instruction where the processor has it (a test of a value read at load).
template <class T>
inline T fma_rounded(T a, T b, T c) {
  return has_fma_instruction ? fused_multiply_add<true>(a, b, c) : std::fma(a, b, c);
}

// The step of the binary64 difference form (see the file comment), its fma by
// fused_multiply_add<use_instruction>, for the step counter c = n - m: the increment d_{n+1} - d_n from
// q = (2m - 1)/(n + 1 - m), d_n and P_n^m; with_lo takes the low part of delta + delta_lo into every step,
// since a rounded delta would turn the phase of P_l^m(cos theta) by l times its rounding.
template <bool use_instruction, bool with_lo, class T>
inline T difference_increment(T delta, T lo, T q, T d, T p) {
  if constexpr (with_lo) {
    const T dp = delta * p + lo * p;
    return fused_multiply_add<use_instruction>(2 * delta, p, (dp + d) * q + 2 * (lo * p));
  } else {
    return fused_multiply_add<use_instruction>(2 * delta, p, (delta * p + d) * q);
  }
}

// difference_recurrence_parts with the step above, for the rescaled pass and for terms kept with their
// exponent apart.
template <bool use_instruction, bool with_lo, class T>
T difference_form_scaled(std::int64_t m, T delta, T lo, unsigned n, T d1, T p1, std::int64_t& scale) {
  const auto step = [m, delta, lo](std::int64_t c, T d, T p) {
    const std::int64_t k = c + m;
    const T q = T(2 * m - 1) / T(k + 1 - m);
    return difference_increment<use_instruction, with_lo>(delta, lo, q, d, p);
  };
  return difference_recurrence_parts(n, d1, p1, step, scale);
}

template <bool use_instruction, bool with_lo, class T>
[[gnu::noinline, gnu::cold]] T difference_form_rescaled(std::int64_t m, T delta, T lo, unsigned n, T d1, T p1) {
  std::int64_t scale = 0;
  const T r = difference_form_scaled<use_instruction, with_lo>(m, delta, lo, n, d1, p1, scale);
  return scale == 0 ? r : times_power_of_two(r, scale);
}

// The binary64 difference form of difference_form below: the difference form's plain loop (recurrence.hpp) with the
// quotient's denominator n + 1 - m counted in T (a whole number below 2^33, exact) instead of converted
// from the counter every step, and its rescaled pass out of line.
template <bool use_instruction, bool with_lo, class T>
T binary64_difference_form(std::int64_t m, T delta, T lo, unsigned n, T d1, T p1, std::int64_t* scale) {
  if (scale) return difference_form_scaled<use_instruction, with_lo>(m, delta, lo, n, d1, p1, *scale);
  const T num = T(2 * m - 1);
  T den = 2;
  T d = d1, p = p1, c = 0;
  for (std::int64_t k = 1; k < n; ++k) {
    const T q = num / den;  // off the chain of dependent operations
    den += 1;
    d += difference_increment<use_instruction, with_lo>(delta, lo, q, d, p);
    const T y = d - c;
    const T t = p + y;
    c = (t - p) - y;
    p = t;
  }
  if (std::isfinite(p) || !std::isfinite(d1) || !std::isfinite(p1)) return p - c;
  return difference_form_rescaled<use_instruction, with_lo>(m, delta, lo, n, d1, p1);
}

template <bool use_instruction, class T>
T binary64_difference_form(std::int64_t m, const unit_offset<T>& u, unsigned n, T d1, T p1, std::int64_t* scale) {
  return u.delta_lo == 0 ? binary64_difference_form<use_instruction, false>(m, u.delta, T(0), n, d1, p1, scale)
                         : binary64_difference_form<use_instruction, true>(m, u.delta, u.delta_lo, n, d1, p1, scale);
}

// P_l^m(x) for 0 <= m < l by the difference form (see the file comment) from P_m^m = p0, at
// |x| = 1 + delta; with scale given, on terms kept as p * 2^scale (scale updated, the exponent left
// apart). The first
// difference is d_{m+1} = P_{m+1}^m - P_m^m = ((2m + 1) x - 1) P_m^m; for m = 0 it is delta itself.
template <class T>
T difference_form(std::int64_t l, std::int64_t m, T p0, const unit_offset<T>& u,
                  std::int64_t* scale = nullptr) {
  const unsigned n = unsigned(l - m);
  if (n > double_length_steps) {
    std::int64_t e = 0;
    const T r = reflected(u, l, m,
                          u.delta_lo == 0 ? double_length_difference_form<false>(n, m, p0, u, e)
                                          : double_length_difference_form<true>(n, m, p0, u, e));
    if (scale == nullptr) return times_power_of_two(r, e);
    *scale += e;
    return r;
  }
  const T delta = u.delta;
  const T d1 = (T(2 * m) + T(2 * m + 1) * delta) * p0;
  const T p1 = p0 + d1;
  const T r = has_fma_instruction ? binary64_difference_form<true>(m, u, n, d1, p1, scale)
                                  : binary64_difference_form<false>(m, u, n, d1, p1, scale);
  return reflected(u, l, m, r);
}

// The plain recurrence P_{n+1}^m = ((2n + 1) x P_n^m - (n + m) P_{n-1}^m) / (n + 1 - m) for n = m + c,
// c = 1, ..., steps - 1, from P_m^m = p0 and P_{m+1}^m = p1 (m = 0 gives the Legendre polynomials' own).
// The plain three-term loop (recurrence.hpp) with the coefficients counted in T (whole numbers below
// 2^34, exact) instead of converted from the counter every step, and its rescaled pass out of line.
template <class T>
[[gnu::noinline, gnu::cold]] T plain_legendre_rescaled(unsigned steps, std::int64_t m, T x, T p0, T p1) {
  return rescaled_recurrence(steps, p0, p1, [x, m](std::int64_t c, T q0, T q1) {
    const std::int64_t n = c + m;
    return (T(2 * n + 1) * x * q1 - T(n + m) * q0) / T(n + 1 - m);
  });
}

template <class T>
inline T plain_legendre_recurrence(unsigned steps, std::int64_t m, T x, T p0, T p1) {
  T a = p0, b = p1;
  T odd = T(2 * m + 3), sum = T(2 * m + 1), den = 2;  // 2n + 1, n + m and n + 1 - m at n = m + 1
  for (std::int64_t c = 1; c < steps; ++c) {
    const T next = (odd * x * b - sum * a) / den;
    a = b;
    b = next;
    odd += 2;
    sum += 1;
    den += 1;
  }
  if (std::isfinite(b) || !std::isfinite(p0) || !std::isfinite(p1)) return b;
  return plain_legendre_rescaled(steps, m, x, p0, p1);
}

// P_l(x) for an unsigned degree, without the final range check.
template <class Policy, class T>
T legendre_p_recurrence(unsigned l, T x) {
  if (x < -1 || x > 1) return Policy::domain_error(legendre_p_function, legendre_domain_message, x);
  if (l == 0) return T(1);
  if (l == 1 || std::isnan(x)) return x;  // a NaN would only run through the loop unchanged
  const unit_offset<T> u = unit_offset_of(x);
  if (u.active) return difference_form(l, 0, T(1), u);
  return plain_legendre_recurrence(l, 0, x, T(1), x);
}

// (2m - 1)!! = (r + lo) * 2^exponent for m > 150: the odd factors from 301 on multiply 299!!, the running
// product kept below 2^993 by exact powers of two (2^960 taken out whenever it passes 2^960), and the
// rounding of every product (Dekker's exact error; a factor below 2^33 splits exactly into its multiples
// of 2^26 and the rest) gathered in lo: the rounding walk of the m - 150 products, up to 20 ulps for m
// near 1500, would otherwise start every value of the recurrence. The factors stop early once the
// exponent passes exponent_cap.
template <class Policy, class T>
inline T double_factorial_parts(std::int64_t m, std::int64_t& exponent, T& lo,
                                std::int64_t exponent_cap = std::numeric_limits<std::int64_t>::max()) {
  constexpr int scale_exponent = 960;
  constexpr T scale = power_of_two(scale_exponent);
  T r = T(double_factorial<Policy>(unsigned(2 * largest_table_order - 1)));
  T r_lo = 0;
  std::int64_t e = 0;
  for (std::int64_t k = largest_table_order + 1; k <= m && e <= exponent_cap; ++k) {
    if (r > scale) {
      r = std::ldexp(r, -scale_exponent);
      r_lo = std::ldexp(r_lo, -scale_exponent);
      e += scale_exponent;
    }
    const std::int64_t f = 2 * k - 1;
    const T t = T(f);
    T r_h = 0, r_l = 0;
    split(r, r_h, r_l);
    const T next = r * t;
    r_lo = r_lo * t + product_error(next, r_h, r_l, T(f & ~std::int64_t(0x3ffffff)), T(f & std::int64_t(0x3ffffff)));
    r = next;
  }
  exponent = e;
  lo = r_lo;
  return r;
}

// (2m - 1)!! s for m > 150, where (2m - 1)!! alone is beyond the range although the product often is not
// (P_200^200(0.99) is about 3.9e263): the double factorial by its parts, and s enters last through its
// exponent. Returned as r * fraction(s) with the exponent apart, so that the degree recurrence can start
// from it even where P_m^m itself is beyond the range; with_low takes the products' roundings lo in
// (where the double-length recurrence follows: the binary64 steps' own error, up to 52 ulps, dwarfs them).
template <class Policy, class T>
T double_factorial_times(std::int64_t m, T s, std::int64_t& exponent, bool with_low) {
  // Once the product passes 2^4096 even the smallest s (2^-1074) leaves it beyond the range, and the
  // remaining factors (all above 1) are not needed: this bounds the loop for the largest orders.
  std::int64_t e = 0;
  T lo = 0;
  const T r = double_factorial_parts<Policy, T>(m, e, lo, 4096);
  int es = 0;
  const T fs = std::frexp(s, &es);
  exponent = e + es;
  return r * fs + (with_low ? lo * fs : T(0));  // + 0 leaves the product as it is
}

// power_parts (below) where the power may lie below the normal range.
template <class T>
T power_parts_below_range(T b, T y, std::int64_t& exponent) {
  int eb = 0;
  const T f = std::frexp(b, &eb);
  const T t = T(eb) * y;  // exact: |eb| <= 1074 and 2y is a whole number below 2^33
  const T ti = std::floor(t);
  std::int64_t e = std::int64_t(ti);
  T r = t != ti ? T(constants::root_two) : T(1);  // 2^(t - ti), t - ti being 0 or 1/2
  const T lf = -std::log2(f);                      // in (0, 1]
  constexpr T chunk_exponent = 1000;               // f^y, or each chunk f^c of it, stays above 2^-1000
  if (y * lf < chunk_exponent) {
    r *= std::pow(f, y);
  } else {
    const T c = std::floor(chunk_exponent / lf);  // f^c >= 2^-1000
    const T fc = std::pow(f, c);
    T j = std::floor(y / c);
    T rest = y - j * c;  // exact; corrected where y / c rounded across a whole number
    if (rest < 0) {
      j -= 1;
      rest += c;
    } else if (rest >= c) {
      j += 1;
      rest -= c;
    }
    int ex = 0;
    r = std::frexp(r * std::pow(f, rest), &ex);
    e += ex;
    for (; j > 0; j -= 1) {
      r = std::frexp(r * fc, &ex);
      e += ex;
    }
  }
  int ex = 0;
  r = std::frexp(r, &ex);
  e += ex;
  // r 2^e with 1/2 <= r < 1: clearly normal after all (the bound k y is only a bound), std::pow's value.
  if (e > least_normal_exponent || (e == least_normal_exponent && r > T(0.5) * (1 + T(0x1p-20)))) {
    exponent = 0;
    return std::pow(b, y);
  }
  exponent = e;
  return r;
}

// b^y for 0 <= b <= 1 and y >= 0 a whole or half number below 2^32, returned as r * 2^exponent. Where the
// power is sure to be a normal number it is std::pow's value with exponent 0, bit for bit. Below the
// normal range (where std::pow would lose the low bits of a subnormal value, or return 0, and may report
// its underflow) the exponent is taken apart: b = f 2^eb with 1/2 <= f < 1 gives
// b^y = f^y 2^(eb y), eb y a whole or half number (the half a factor sqrt 2), and f^y is formed in chunks
// f^c that stay above 2^-1000, each product brought back to [1/2, 1).
// The common case, a normal power, is tested here inline; std::pow(b, 1) is b itself (an exact power is
// returned exactly), so that case needs no call.
template <class T>
inline T power_parts(T b, T y, std::int64_t& exponent) {
  exponent = 0;
  if (!(b > 0) || !(b < 1) || y == 0) return std::pow(b, y);
  // 2^k <= b: b^y >= 2^(k y), normal when k y >= -1021. k is read from the exponent field (-1023 for a
  // subnormal b, where the test then only passes y = 1/2, whose power is normal).
  if constexpr (constants::is_binary64<T>) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(b);
    const int k = int(bits >> constants::binary64_fraction_bits) - constants::binary64_exponent_bias;
    if (T(k) * y >= least_normal_exponent) return y == 1 ? b : std::pow(b, y);
  } else {
    if (T(std::ilogb(b)) * y >= least_normal_exponent) return y == 1 ? b : std::pow(b, y);
  }
  return power_parts_below_range(b, y, exponent);
}

// P_l^m(x) with the Condon-Shortley factor for 0 < m <= l, given s = (1 - x^2)^(m/2) as sm * 2^se, returned
// as r * 2^exponent: the same recurrence as assoc_legendre_core, with every exponent kept apart, for
// power factors below the normal range (and values beyond it).
template <class Policy, class T>
T assoc_legendre_parts(int l, int m, T x, T sm, std::int64_t se, std::int64_t& exponent,
                       const unit_offset<T>& u) {
  const std::int64_t um = m;
  const auto step = [x, um](std::int64_t c, T q0, T q1) {
    const std::int64_t n = c + um;
    return (T(2 * n + 1) * x * q1 - T(n + um) * q0) / T(n + 1 - um);
  };
  std::int64_t e = 0;
  T p0;
  if (um > largest_table_order) {
    T lo = 0;
    const T r = double_factorial_parts<Policy, T>(um, e, lo);
    p0 = r * sm + (double_length_form(u, l, um) ? lo * sm : T(0));
  } else {
    p0 = T(double_factorial<Policy>(unsigned(2 * um - 1))) * sm;
  }
  e += se;
  if (um & 1) p0 = -p0;
  // The fraction of p0, its exponent into e: at m = 150, (2m - 1)!! is near the top of the range and
  // (2m + 1) x p0 would overflow before the rescaled recurrence could step in. Exact, so the terms keep
  // their bits.
  int pe = 0;
  p0 = std::frexp(p0, &pe);
  e += pe;
  if (m == l) {
    exponent = e;
    return p0;
  }
  if (u.active) {
    const T r = difference_form(l, um, p0, u, &e);
    exponent = e;
    return r;
  }
  const T p1 = T(2 * um + 1) * x * p0;
  const T r = rescaled_recurrence_parts(unsigned(l - m), p0, p1, step, e);
  exponent = e;
  return r;
}

template <class Policy, class T>
T assoc_legendre_parts(int l, int m, T x, T sm, std::int64_t se, std::int64_t& exponent) {
  return assoc_legendre_parts<Policy>(l, m, x, sm, se, exponent, unit_offset_of(x));
}

// (l + am)!/(l - am)! for 0 < am <= l, as the product (l - am + 1)(l - am + 2)...(l + am) = r * 2^exponent
// times 1 + correction. The running product is kept below 2^900 by exact powers of two, and the rounding
// error of every step, which fma gives exactly, is gathered relative to the product in correction: the
// quotient then carries one or two roundings instead of one per factor (2 am of them).
// The factors are at least 1, so the product only grows: once it passes 2^2160 the routine stops and
// returns 0. Then |P_l^{-am}(x)| <= sqrt((l - am)!/(l + am)!) < 2^-1080 (the addition theorem bounds the
// normalised function, |Y_l^m| <= sqrt((2l + 1)/(4 pi))), below half the smallest subnormal at every x,
// and at most a few hundred factors are taken whatever the order.
template <class T>
T factorial_ratio_parts(std::int64_t l, std::int64_t am, std::int64_t& exponent, T& correction) {
  T r = 1;
  T c = 0;
  std::int64_t e = 0;
  for (std::int64_t j = l - am + 1; j <= l + am; ++j) {
    const T t = T(j);  // exact: below 2^33
    const T next = r * t;
    c += std::fma(r, t, -next) / next;
    r = next;
    if (r > ratio_scale) {
      r = std::ldexp(r, -ratio_scale_exponent);
      e += ratio_scale_exponent;
    }
    if (e >= 2 * ratio_scale_exponent && r > 0x1p360) return T(0);
  }
  exponent = e;
  correction = c;
  return r;
}

// Where the gamma quotient Gamma(l - am + 1)/Gamma(l + am + 1) is both accurate and a normal number: a
// quotient of two factorial-table entries (l + am <= 169; the ratio is then above 1/169! ~ 2^-1013), or
// its finite product of 2 am < 20 factors (the ratio above (l + am)^-18 >= 2^-576). Beyond, it takes the
// Lanczos form, whose power (zgh / (zgh + 2 am))^(l - am + 1/2) multiplies the rounding of its base by
// l - am (2e4 ulp at l = 100000, am = 20), and whose value may leave the range.
inline bool plain_factorial_ratio(std::int64_t l, std::int64_t am) {
  return l + am <= 169 || am < 10;
}

// P_l^{-am}(x) = (-1)^am (l - am)!/(l + am)! P_l^am(x) for 0 < am <= l and -1 <= x <= 1, with the power
// factor (1 - x^2)^(am/2) = sm * 2^se. P_l^am, far beyond the range where the ratio is far below it, and the
// ratio each keep their exponent apart, and the value is formed once. A value that rounds to 0 from a
// non-zero P_l^am is an underflow (ERANGE).
template <class Policy, class T>
T assoc_legendre_negative_order(int l, std::int64_t am, T x, T sm, std::int64_t se) {
  std::int64_t ep = 0;
  T c = 0;
  const T product = factorial_ratio_parts(std::int64_t(l), am, ep, c);
  if (product == 0) {
    // Below the subnormal range, unless P_l^am itself is 0: at x = +-1 (s = 0) and at x = 0 for odd l - am,
    // the only binary64 arguments where it vanishes exactly.
    if (sm == 0 || (x == 0 && ((std::int64_t(l) - am) & 1))) return T(0);
    return Policy::template underflow_error<T>(assoc_legendre_function, nullptr);
  }
  std::int64_t e = 0;
  int el = 0;
  const T p = std::frexp(assoc_legendre_parts<Policy>(l, int(am), x, sm, se, e), &el);
  e += el;
  // p in [1/2, 1) and the product in [1, 2^900]: the quotient is a normal number (or 0 with p).
  T q = p / product;
  if (q != 0) q -= q * c;  // divided by 1 + c; the test keeps the sign of a zero
  if (am & 1) q = -q;
  const T v = times_power_of_two(q, e - ep);
  if (v == 0 && q != 0) Policy::template underflow_error<T>(assoc_legendre_function, nullptr);
  return v;
}

}  // namespace detail

// P_l(x); a negative degree l (a degree above 2^31 - 1 handed over as int) is evaluated as -l - 1.
template <class Policy, class T>
T legendre_p(int l, T x) {
  // -(l + 1) is representable for every int l, INT_MIN included.
  const unsigned degree = l < 0 ? unsigned(-(l + 1)) : unsigned(l);
  return detail::legendre_p_recurrence<Policy>(degree, x);
}

// P_l^m(x) with the Condon-Shortley factor, given s = (1 - x^2)^(|m|/2) and the argument u of the
// difference form (unit_offset_of(x), or one formed more closely by the caller).
template <class Policy, class T>
T assoc_legendre_core(int l, int m, T x, T s, const detail::unit_offset<T>& u) {
  if (x < -1 || x > 1)
    return Policy::domain_error(detail::assoc_legendre_function, detail::legendre_domain_message, x);
  if (l < 0) l = -(l + 1);
  if (m < 0) {
    // |m| in 64 bits: the order -2^31 has no int negation, and it takes the rule of every |m| > l.
    const std::int64_t am = -std::int64_t(m);
    const T sign = (am & 1) ? T(-1) : T(1);
    const T ratio = gamma_quotient<Policy>(T(std::int64_t(l) - am + 1), T(std::int64_t(l) + am + 1));
    // For |m| > l the quotient is already a domain error (NaN) and P_l^|m| is 0.
    const T p = am > l ? T(0) : assoc_legendre_core<Policy>(l, int(am), x, s, u);
    return (sign * ratio) * p;
  }
  if (m > l) return T(0);
  if (m == 0) {
    if (u.active && l >= 2)
      return detail::difference_form(l, 0, T(1), u);
    return legendre_p<Policy>(l, x);
  }
  const std::int64_t um = m;
  const auto step = [x, um](std::int64_t c, T q0, T q1) {
    const std::int64_t n = c + um;
    return (T(2 * n + 1) * x * q1 - T(n + um) * q0) / T(n + 1 - um);
  };
  if (um > detail::largest_table_order && s != 0) {
    // (2m - 1)!! overflows on its own: P_m^m = p0 * 2^e, and the recurrence runs on the scaled terms.
    std::int64_t e = 0;
    T p0 = detail::double_factorial_times<Policy>(um, s, e, detail::double_length_form(u, l, um));
    if (um & 1) p0 = -p0;
    if (m == l) return detail::times_power_of_two(p0, e);
    if (u.active) {
      const T r = detail::difference_form(l, um, p0, u, &e);
      return detail::times_power_of_two(r, e);
    }
    const T p1 = T(2 * um + 1) * x * p0;
    return detail::rescaled_recurrence(unsigned(l - m), p0, p1, step, e);
  }
  // s = 0 (x = +-1, where every P_l^m with m > 0 vanishes, or a power below the range) stays 0.
  T p0 = s == 0 ? s : T(double_factorial<Policy>(unsigned(2 * um - 1))) * s;
  if (um & 1) p0 = -p0;
  if (m == l) return p0;
  // The recurrence index c = n - m runs from 1 while n < l.
  if (u.active && s != 0) return detail::difference_form(l, um, p0, u);
  const T p1 = T(2 * um + 1) * x * p0;
  return detail::plain_legendre_recurrence(unsigned(l - m), um, x, p0, p1);
}

template <class Policy, class T>
T assoc_legendre_core(int l, int m, T x, T s) {
  return assoc_legendre_core<Policy>(l, m, x, s, detail::unit_offset_of(x));
}

// P_l^m(x) with the Condon-Shortley factor.
template <class Policy, class T>
T legendre_p(int l, int m, T x) {
  const std::int64_t am = m < 0 ? -std::int64_t(m) : std::int64_t(m);
  // Order 0 needs no power factor: pow(y, 0) is 1 for every y, NaN included, and reports nothing.
  if (am == 0) return assoc_legendre_core<Policy>(l, m, x, T(1));
  // 1 - x^2: where x^2 > 1/2 the subtraction is exact but carries the rounding of x^2 magnified by
  // x^2/(1 - x^2), and the power by m/2 times that; (1 - |x|)(1 + |x|) has no cancellation (1 - |x| is
  // exact there). Where the difference form runs (1/2 < |x| < 1) the product's own rounding is taken
  // back in as well, since the power multiplies it by m/2 too.
  const detail::unit_offset<T> u = detail::unit_offset_of(x);
  std::int64_t se = 0;
  T s;
  if (u.active) {
    // (1 - a)(1 + a), a = |x|, as y + y_lo: 1 - a is exact, 1 + a = g + g_lo exactly (1 >= a), and fma
    // gives the product's rounding. The power of y times 1 + (m/2) y_lo/y is the power of y + y_lo.
    const T a = std::fabs(x);
    const T h = 1 - a;
    const T g = 1 + a;
    const T g_lo = (1 - g) + a;
    const T y = h * g;
    const T y_lo = detail::fma_rounded(h, g, -y) + h * g_lo;
    const T half_m = T(am) * T(0.5);
    s = detail::power_parts(y, half_m, se);
    s += s * (half_m * (y_lo / y));
  } else {
    const T xx = x * x;
    const T y = xx > T(0.5) ? (1 - std::fabs(x)) * (1 + std::fabs(x)) : 1 - xx;
    s = detail::power_parts(y, T(am) * T(0.5), se);
  }
  if (m < 0 && x >= -1 && x <= 1) {
    // A negative order (an order above 2^31 - 1 handed over as int): P_l^|m| and the factorial ratio are
    // formed with their exponents apart, the ratio as a compensated product, and combined once, except
    // where the gamma quotient is exact to a few roundings and the power factor is normal. There the
    // plain product of the two is kept where it is a normal number; one that comes out subnormal or 0
    // (s / (2^m m!) at l = m, x near +-1) is formed apart as well.
    const int degree = l < 0 ? -(l + 1) : l;
    if (am <= degree) {
      if (se == 0 && detail::plain_factorial_ratio(degree, am)) {
        const T v = assoc_legendre_core<Policy>(l, m, x, s, u);
        if (std::fabs(v) >= std::numeric_limits<T>::min()) return v;
      }
      return detail::assoc_legendre_negative_order<Policy>(degree, am, x, s, se);
    }
  }
  if (se != 0 && m > 0) {
    // The power factor alone is below the normal range (close to x = +-1, large m): the recurrence runs
    // with its exponent apart, and the value is formed once at the end. Here 0 < y < 1, so |x| < 1.
    const int degree = l < 0 ? -(l + 1) : l;
    if (m > degree) return T(0);
    std::int64_t e = 0;
    const T r = detail::assoc_legendre_parts<Policy>(degree, m, x, s, se, e, u);
    const T v = detail::times_power_of_two(r, e);
    // Rounded to 0 from a non-zero value: an underflow.
    if (v == 0 && r != 0) Policy::template underflow_error<T>(detail::assoc_legendre_function, nullptr);
    return v;
  }
  return assoc_legendre_core<Policy>(l, m, x, s, u);
}

}  // namespace zarvo::math
