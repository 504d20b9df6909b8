// Pieces shared by the duplication loops of Carlson's integrals RF, RD, RJ and RC.
//
// Every loop forms the mean u of its arguments and their normalised deviations (u - argument)/u, stops
// once the largest deviation is below the tolerance tau, and otherwise replaces every argument by
// (argument + lambda) * 0.25. The step counter starts at 1 and the loop goes on while it is below
// iteration_limit, so at most 999,999 steps are taken; a loop that ends by the limit still forms its
// value from the last tested deviations and reports an evaluation error (EDOM).
//
// Some arguments can never meet the test, and the loops recognise them instead of running the million
// steps; they stop as if the budget had run out, with the same value and errno:
//  - a NaN or infinite argument: it stays NaN or infinite (inf + lambda is inf or NaN), so the mean is
//    not finite and the deviations are NaN at every later test; the value is NaN;
//  - arguments so small that the rounded steps no longer move them: once a step has reproduced every
//    argument bit for bit, each later pass would repeat the same test on the same values.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/constants.hpp"
#include "core/evaluation.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

// Raises the evaluation error (EDOM under c_error_policy) when a duplication loop used its whole budget;
// the caller forms its value either way.
template <class Policy>
inline void check_iteration_count(const char* function, std::uint64_t count) {
  if (count >= iteration_limit)
    Policy::evaluation_error(function, "Series evaluation exceeded %1% iterations, giving up now.",
                             eval_type(count));
}

namespace detail {

// 1/6 and 3/14 as the series and tolerances below use them (the binary64 values nearest to each).
inline constexpr double one_sixth = 0.16666666666666666;
inline constexpr double three_fourteenths = 0.21428571428571427;

// Stopping tolerances, (4 epsilon)^(1/6) for RF and RC and (epsilon / 3)^(1/6) for RD and RJ, with the
// exponent one_sixth, held as the binary64 constants std::pow returns (both correctly rounded, about
// 0.0031 and 0.0020). The integrals are instantiated for binary64 only.
template <class T>
inline T carlson_tolerance_rf_rc() {
  static_assert(constants::is_binary64<T>, "the tolerance is held for binary64");
  return T(0x1.965fea53d6e3fp-9);
}

template <class T>
inline T carlson_tolerance_rd_rj() {
  static_assert(constants::is_binary64<T>, "the tolerance is held for binary64");
  return T(0x1.0c92ce07230efp-9);
}

// Square root of an argument that is never negative (but may be NaN or infinite), so that std::sqrt
// could never set errno. Keeping errno semantics, the compiler guards each std::sqrt with a library call
// for negative arguments, and inside the larger duplication loops (RJ, RC) it calls the library
// outright, once per square root and step. The instruction gives the same correctly rounded value, NaN
// included; it is applied in place, so that it waits on no other register.
template <class T>
inline T sqrt_nonnegative(T a) {
#if defined(__x86_64__) && defined(__GNUC__)
  if constexpr (std::is_same_v<T, double>) {
    __asm__("sqrtsd %0, %0" : "+x"(a));
    return a;
  }
#endif
  return std::sqrt(a);
}

// The square roots of two arguments that are never negative, taken together where the platform has them
// as one instruction (SSE2's sqrtpd: two lanes, each correctly rounded as sqrtsd or std::sqrt would give
// it, NaN included, no errno). The duplication steps' roots are independent of each other, and one
// instruction for two of them halves the time they hold the square-root unit.
template <class T>
inline void sqrt_nonnegative_pair(T a, T b, T& ra, T& rb) {
#if defined(__SSE2__)
  if constexpr (std::is_same_v<T, double>) {
    const __m128d r = _mm_sqrt_pd(_mm_set_pd(b, a));
    ra = _mm_cvtsd_f64(r);
    rb = _mm_cvtsd_f64(_mm_unpackhi_pd(r, r));
    return;
  }
#endif
  ra = sqrt_nonnegative(a);
  rb = sqrt_nonnegative(b);
}

template <class... T>
inline bool all_finite(T... a) {
  return (std::isfinite(a) && ...);
}

template <class T>
inline bool same_bits(T a, T b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The two loops with a running sum, RD and RJ, go on adding sigma += term(factor) and multiplying
// factor *= 0.25 after their arguments have settled, with a term that changes only through the factor.
// Once a pass with factor zero (a power of 4, it underflows within about 540 steps) has left sigma
// unchanged, every later pass is a repetition and the rest of the budget is skipped. A NaN sigma makes
// the value NaN whatever follows, so it ends the wait at once.
template <class T, class Term>
inline void settle_sums(T& sigma, T& factor, std::uint64_t& k, Term term) {
  while (k < iteration_limit && !std::isnan(sigma)) {
    const T before = sigma;
    const bool last_factor_zero = factor == 0;
    sigma = sigma + term(factor);
    factor = factor * T(0.25);
    ++k;
    if (last_factor_zero && same_bits(before, sigma)) break;
  }
  k = iteration_limit;
}

}  // namespace detail

}  // namespace zarvo::math
