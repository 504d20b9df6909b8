// Carlson's degenerate elliptic integral
//   RC(x, y) = RF(x, y, y) = 1/2 * integral from 0 to infinity of dt / ((t + y) sqrt(t + x)).
//
// Method: for y < 0 the Cauchy principal value, RC(x, y) = sqrt(x/(x - y)) RC(x - y, -y). Then
// duplication (the loop of carlson_duplication.hpp) with lambda = 2 sqrt(x) sqrt(y) + y until 2|S| is below
// (4 epsilon)^(1/6), S = y/u - 1 with u = (x + 2y)/3, and the series
//   RC = (1 + S^2 (3/10 + S (1/7 + S (3/8 + 9 S/22)))) / sqrt(u).
//
// Special cases: x < 0 or y == 0 is a domain error (EDOM, NaN). A NaN or an infinite argument never meets
// the stopping test: NaN with EDOM, as from an exhausted budget (found at once, see carlson_common.hpp).
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "elliptic/carlson_common.hpp"
#include "elliptic/carlson_duplication.hpp"
#include "policies/checked_narrowing.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

// Inlined into the duplication loop of RJ, its only caller on the value path, which calls it once per step.
template <class Policy, class T>
[[gnu::always_inline]] inline T ellint_rc(T x, T y) {
  constexpr const char* function = "zarvo::math::ellint_rc<%1%>(%1%,%1%)";
  if (x < 0) return Policy::domain_error(function, "domain error, x must be non-negative, but got %1%", x);
  if (y == 0) return Policy::domain_error(function, "domain error, y can not be zero", y);

  T prefix = 1;
  if (y < 0) {
    prefix = std::sqrt(x / (x - y));
    x = x - y;
    y = -y;
  }

  struct state {
    T x, y;
    T tau;
    T u, S;
    T nx, ny;
    state(T x0, T y0, T tolerance) : x(x0), y(y0), tau(tolerance) {}
    [[gnu::always_inline]] bool converged() {
      u = (x + y + y) / 3;
      S = y / u - 1;
      return 2 * std::fabs(S) < tau;
    }
    // S is finite while y is and u is infinite; one step later y is infinite too.
    bool finite() const { return !(std::isnan(S) && !detail::all_finite(x, y)); }
    [[gnu::always_inline]] bool step() {
      T sx, sy;
      detail::sqrt_nonnegative_pair(x, y, sx, sy);
      const T lambda = 2 * sx * sy + y;
      nx = (x + lambda) * T(0.25);
      ny = (y + lambda) * T(0.25);
      return detail::same_bits(x, nx) && detail::same_bits(y, ny);
    }
    static void settle(std::uint64_t& k) { k = iteration_limit; }
    void advance() {
      x = nx;
      y = ny;
    }
  } s(x, y, detail::carlson_tolerance_rf_rc<T>());
  check_iteration_count<Policy>(function, detail::duplicate(s));

  const T u = s.u;
  const T S = s.S;
  // 0.14285714285714285 is 1/7.
  return prefix * (1 + S * S * (T(0.3) + S * (T(0.14285714285714285) + S * (T(0.375) + 9 * S / 22)))) /
         detail::sqrt_nonnegative(u);
}

// RC followed by the range check of its result (ERANGE for an infinite or subnormal value). A normal
// value passes the check unchanged, and is returned at once: in RJ's loop the check would otherwise be
// a call once per step.
template <class Policy, class T>
[[gnu::always_inline]] inline T ellint_rc_checked(T x, T y) {
  const T value = ellint_rc<Policy>(x, y);
  if (std::isnormal(value)) return value;
  return checked_narrowing<Policy>(value, "zarvo::math::ellint_rc<%1%>(%1%,%1%)");
}

namespace detail {

// RC(x0, y0) and RC(x1, y1), each exactly as ellint_rc_checked gives it, for arguments of ordinary size:
// x and y in [2^-900, 2^900]. Such arguments pass RC's checks (y > 0, so no principal value and a prefix
// of 1, which leaves the series unchanged), stay within that range and finite during the duplication,
// never settle (equal arguments stop at the test), and give a value (1 + O(tau^2)) / sqrt(u) of a normal
// size, so neither RC nor its range check reports anything. The two loops then run as one: on x86-64
// the two arguments sit in the two lanes of SSE2 registers, each lane taking the scalar operations in
// their order (two lanes of a division, a square root, a sum are each correctly rounded, as sqrtsd or
// divsd would round them), and a lane keeps u and S from the test it first passed while the other one
// goes on. Elsewhere, and for other arguments, the two calls.
template <class T>
inline bool rc_argument_ordinary(T x, T y) {
  return x >= T(0x1p-900) && x <= T(0x1p900) && y >= T(0x1p-900) && y <= T(0x1p900);
}

template <class Policy, class T>
inline void ellint_rc_checked_pair(T x0, T y0, T x1, T y1, T& r0, T& r1) {
#if defined(__SSE2__)
  if constexpr (std::is_same_v<T, double>) {
    if (rc_argument_ordinary(x0, y0) && rc_argument_ordinary(x1, y1)) {
      // Arguments of that range meet the test within a few steps (RC(2^900, 2^-900) takes 14: the
      // ratio's root is taken about once a step); the cap only bounds the loop, past it the two calls.
      constexpr int step_cap = 100;
      const __m128d tau = _mm_set1_pd(carlson_tolerance_rf_rc<T>());
      const __m128d three = _mm_set1_pd(3), one = _mm_set1_pd(1), two = _mm_set1_pd(2), quarter = _mm_set1_pd(0.25);
      const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
      __m128d x = _mm_set_pd(x1, x0), y = _mm_set_pd(y1, y0);
      __m128d u_kept = _mm_setzero_pd(), S_kept = _mm_setzero_pd();
      __m128d done = _mm_setzero_pd();  // all ones in a lane whose test has passed
      int steps = 0;
      for (;;) {
        const __m128d u = _mm_div_pd(_mm_add_pd(_mm_add_pd(x, y), y), three);
        const __m128d S = _mm_sub_pd(_mm_div_pd(y, u), one);
        const __m128d passed = _mm_cmplt_pd(_mm_mul_pd(two, _mm_and_pd(S, magnitude)), tau);
        const __m128d now = _mm_andnot_pd(done, passed);
        u_kept = _mm_or_pd(_mm_and_pd(now, u), _mm_andnot_pd(now, u_kept));
        S_kept = _mm_or_pd(_mm_and_pd(now, S), _mm_andnot_pd(now, S_kept));
        done = _mm_or_pd(done, passed);
        if (_mm_movemask_pd(done) == 3) break;
        if (++steps > step_cap) {
          r0 = ellint_rc_checked<Policy>(x0, y0);
          r1 = ellint_rc_checked<Policy>(x1, y1);
          return;
        }
        const __m128d sx = _mm_sqrt_pd(x), sy = _mm_sqrt_pd(y);
        const __m128d lambda = _mm_add_pd(_mm_mul_pd(_mm_mul_pd(two, sx), sy), y);
        x = _mm_mul_pd(_mm_add_pd(x, lambda), quarter);
        y = _mm_mul_pd(_mm_add_pd(y, lambda), quarter);
      }
      // 1 + S^2 (3/10 + S (1/7 + S (3/8 + 9 S/22))), over sqrt(u).
      const __m128d S = S_kept;
      __m128d t = _mm_div_pd(_mm_mul_pd(_mm_set1_pd(9), S), _mm_set1_pd(22));
      t = _mm_mul_pd(S, _mm_add_pd(_mm_set1_pd(0.375), t));
      t = _mm_mul_pd(S, _mm_add_pd(_mm_set1_pd(0.14285714285714285), t));
      t = _mm_mul_pd(_mm_mul_pd(S, S), _mm_add_pd(_mm_set1_pd(0.3), t));
      const __m128d r = _mm_div_pd(_mm_add_pd(one, t), _mm_sqrt_pd(u_kept));
      r0 = _mm_cvtsd_f64(r);
      r1 = _mm_cvtsd_f64(_mm_unpackhi_pd(r, r));
      return;
    }
  }
#endif
  r0 = ellint_rc_checked<Policy>(x0, y0);
  r1 = ellint_rc_checked<Policy>(x1, y1);
}

}  // namespace detail

}  // namespace zarvo::math
