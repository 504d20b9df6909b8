// Evaluation of constant coefficient tables and of series (the continued fractions live with the Bessel
// functions that use them, bessel/continued_fractions.hpp).
//
// Tables are stored in ascending powers (element k multiplies x^k); their length is a template parameter,
// so every evaluator below is unrolled at compile time and no loop runs over a runtime length.
//
//   poly_eval       N <= 4: Horner's rule from the highest coefficient.
//                   N >= 5: the even and odd parts, each by Horner's rule in t = x^2; the two chains
//                   are independent, so their multiply-adds can overlap.
//   rational_eval   z <= 1 (and NaN): P and Q by Horner's rule in z. z > 1: both by Horner's rule in
//                   w = 1/z from the lowest coefficient, which equals P(z)/Q(z) after cancelling z^(N-1)
//                   and stays finite for large z. The test is z > 1, not |z| > 1.
//   rational_eval_side_by_side
//                   rational_eval at K arguments at once: the same operations on each argument, the
//                   K Horner chains advanced step by step together so that they overlap in the pipeline;
//                   for double on SSE2, P and Q of one argument as the two lanes of one register.
//   series_sum      adds terms until |term| <= |tolerance * sum| or the budget is used up.
//
// series_sum reports nothing: it replaces the budget by the number of budget steps it used,
// and the caller raises the evaluation error when that count reaches iteration_limit (a computation that
// met its stopping test at the last permitted term is not an error).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarvo::math {

// The iteration budget of every series and continued fraction in the library.
inline constexpr std::uint64_t iteration_limit = 1000000;

namespace detail {

// Horner's rule over a[first], a[first + stride], ..., a[first + (M - 1) * stride] in x, starting from
// the highest of these coefficients.
template <std::size_t First, std::size_t Stride, class T, class U, std::size_t N, std::size_t... I>
inline T horner_down(const U (&a)[N], [[maybe_unused]] T x, std::index_sequence<I...>) {
  constexpr std::size_t M = sizeof...(I) + 1;
  T r = T(a[First + (M - 1) * Stride]);
  ((r = r * x + T(a[First + (M - 2 - I) * Stride])), ...);
  return r;
}

template <std::size_t First, std::size_t Stride, std::size_t M, class T, class U, std::size_t N>
inline T horner_down(const U (&a)[N], T x) {
  static_assert(M >= 1 && First + (M - 1) * Stride < N);
  return horner_down<First, Stride>(a, x, std::make_index_sequence<M - 1>{});
}

// Horner's rule in w from the lowest coefficient up: (...((a[0] w + a[1]) w + ...) w + a[N-1].
template <class T, class U, std::size_t N, std::size_t... I>
inline T horner_up(const U (&a)[N], [[maybe_unused]] T w, std::index_sequence<I...>) {
  T r = T(a[0]);
  ((r = r * w + T(a[I + 1])), ...);
  return r;
}

}  // namespace detail

// sum of a[k] * x^k.
template <class T, std::size_t N>
inline T poly_eval(const T (&a)[N], T x) {
  static_assert(N >= 1);
  if constexpr (N <= 4) {
    return detail::horner_down<0, 1, N>(a, x);
  } else if constexpr (N % 2 == 1) {
    const T t = x * x;
    const T even = detail::horner_down<0, 2, (N + 1) / 2>(a, t);  // a[N-1], a[N-3], ..., a[0]
    const T odd = detail::horner_down<1, 2, (N - 1) / 2>(a, t);   // a[N-2], ..., a[1]
    return even + x * odd;
  } else {
    const T t = x * x;
    const T odd = detail::horner_down<1, 2, N / 2>(a, t);       // a[N-1], a[N-3], ..., a[1]
    const T even = detail::horner_down<2, 2, N / 2 - 1>(a, t);  // a[N-2], ..., a[2]
    return (x * odd + t * even) + a[0];
  }
}

// P(z)/Q(z). The denominator table may hold unsigned integers (the Lanczos denominators); each element
// is converted to T where it is used.
template <class T, class U, std::size_t N>
inline T rational_eval(const T (&p)[N], const U (&q)[N], T z) {
  static_assert(N >= 1);
  if (z > 1) {
    const T w = T(1) / z;
    const T num = detail::horner_up(p, w, std::make_index_sequence<N - 1>{});
    const T den = detail::horner_up(q, w, std::make_index_sequence<N - 1>{});
    return num / den;
  }
  const T num = detail::horner_down<0, 1, N>(p, z);
  const T den = detail::horner_down<0, 1, N>(q, z);
  return num / den;
}

// The coefficients of two tables p and q of one length side by side, as T, in both orders:
// up[j] = {p[j], q[j]}, down[j] = {p[N - 1 - j], q[N - 1 - j]}.
template <class T, std::size_t N>
struct paired_orders {
  alignas(2 * sizeof(T)) T up[N][2];
  alignas(2 * sizeof(T)) T down[N][2];
};

template <class T, class U, class V, std::size_t N>
constexpr paired_orders<T, N> make_paired_orders(const U (&p)[N], const V (&q)[N]) {
  paired_orders<T, N> r{};
  for (std::size_t j = 0; j < N; ++j) {
    r.up[j][0] = T(p[j]);
    r.up[j][1] = T(q[j]);
    r.down[j][0] = T(p[N - 1 - j]);
    r.down[j][1] = T(q[N - 1 - j]);
  }
  return r;
}

// out[i] = rational_eval(p, q, z[i]) for i < K, bit for bit, with p and q given as paired_orders t.
// Either form of rational_eval is Horner's rule (c_0 x + c_1) x + ... from one end of the tables: from
// p[0] in w = 1/z for z > 1, from p[N-1] in z otherwise. So every argument runs the same steps on its
// own variable and table order, without a branch between them, and the K chains advance together. For
// double on SSE2 the numerator and denominator of one argument are the two lanes of one register
// (mulpd, addpd: each lane rounded as a scalar operation): half the instructions, so that more of the
// caller's independent work fits beside the chains in the scheduler.
template <std::size_t K, class T, std::size_t N>
inline void rational_eval_side_by_side(const paired_orders<T, N>& t, const T (&z)[K], T (&out)[K]) {
  static_assert(N >= 1 && K >= 1);
  const T (*c[K])[2];
  T x[K];
#pragma GCC unroll 4
  for (std::size_t i = 0; i < K; ++i) {
    const bool up = z[i] > 1;
    c[i] = up ? t.up : t.down;
#if defined(__GNUC__)
    // Kept as a table address: otherwise the compiler splits the steps by order and copies coefficients.
    __asm__("" : "+r"(c[i]));
#endif
    x[i] = up ? T(1) / z[i] : z[i];
  }
#if defined(__SSE2__)
  if constexpr (std::is_same_v<T, double>) {
    __m128d v[K], xv[K];
#pragma GCC unroll 4
    for (std::size_t i = 0; i < K; ++i) {
      xv[i] = _mm_set1_pd(x[i]);
      v[i] = _mm_load_pd(c[i][0]);
    }
#pragma GCC unroll 16
    for (std::size_t j = 1; j < N; ++j) {
#pragma GCC unroll 4
      for (std::size_t i = 0; i < K; ++i) v[i] = _mm_add_pd(_mm_mul_pd(v[i], xv[i]), _mm_load_pd(c[i][j]));
    }
#pragma GCC unroll 4
    for (std::size_t i = 0; i < K; ++i) out[i] = _mm_cvtsd_f64(v[i]) / _mm_cvtsd_f64(_mm_unpackhi_pd(v[i], v[i]));
    return;
  }
#endif
  T num[K], den[K];
#pragma GCC unroll 4
  for (std::size_t i = 0; i < K; ++i) {
    num[i] = c[i][0][0];
    den[i] = c[i][0][1];
  }
#pragma GCC unroll 16
  for (std::size_t j = 1; j < N; ++j) {
#pragma GCC unroll 4
    for (std::size_t i = 0; i < K; ++i) {
      num[i] = num[i] * x[i] + c[i][j][0];
      den[i] = den[i] * x[i] + c[i][j][1];
    }
  }
#pragma GCC unroll 4
  for (std::size_t i = 0; i < K; ++i) out[i] = num[i] / den[i];
}

// sum = initial + term_1 + term_2 + ..., each term from next(). Stops when |term| <= |tolerance * sum|
// or when the budget is used up; on return the budget holds the count of completed budget steps: k - 1
// for a series stopped by the test at its k-th term, the whole budget for one that ran out. A budget of
// 0 is taken as one term, so that the loop stays bounded.
template <class Gen, class T>
inline T series_sum(Gen& next, T tolerance, std::uint64_t& budget, T initial) {
  T sum = initial;
  std::uint64_t counter = budget;
  for (;;) {
    const T term = next();
    sum += term;
    if (std::fabs(term) <= std::fabs(tolerance * sum)) break;
    if (counter == 0 || --counter == 0) break;
  }
  budget -= counter;
  return sum;
}

}  // namespace zarvo::math
