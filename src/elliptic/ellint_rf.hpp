// Carlson's symmetric elliptic integral of the first kind,
//   RF(x, y, z) = 1/2 * integral from 0 to infinity of dt / sqrt((t + x)(t + y)(t + z)).
//
// Method: duplication (the loop of carlson_duplication.hpp) with
// lambda = sqrt(y)(sqrt(x) + sqrt(z)) + sqrt(z)sqrt(x) until the deviations X, Y, Z from u = (x + y + z)/3 are below (4 epsilon)^(1/6), then the Taylor
// series in E2 = XY - Z^2 and E3 = XYZ:
//   RF = (1 + E2 (E2/24 - 3 E3/44 - 1/10) + E3/14) / sqrt(u).
//
// Special cases: a negative argument, or two zero arguments, is a domain error (EDOM, NaN). A NaN or an
// infinite argument never meets the stopping test: NaN with EDOM, as from an exhausted budget (found at
// once, see carlson_common.hpp).
// RF(x, x, x) = 1/sqrt(x) without a duplication step.
#pragma once

#include <algorithm>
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

namespace detail {

// The duplication state of RF: the symmetric state of x, y, z with RF's mean and stopping test.
template <class T>
struct rf_duplication : symmetric_duplication<T> {
  using base = symmetric_duplication<T>;
  using base::x, base::y, base::z, base::tau, base::u;
  rf_duplication(T x0, T y0, T z0) : base(x0, y0, z0, carlson_tolerance_rf_rc<T>()) {}
  [[gnu::always_inline]] bool converged() {
    u = (x + y + z) / 3;
    return deviations_below(tau, u, x, y, z);
  }
  [[gnu::always_inline]] bool step() { return base::step_xyz(); }
  static void settle(std::uint64_t& k) { k = iteration_limit; }
};

// RF from the state at the end of its loop: the series in the deviations of the last test.
template <class T>
[[gnu::always_inline]] inline T rf_value(const rf_duplication<T>& s) {
  const T u = s.u;
  T X, Y, Z;
  s.deviations(X, Y, Z);
  const T E2 = X * Y - Z * Z;
  const T E3 = X * Y * Z;
  return (1 + E2 * (E2 / 24 - 3 * E3 / 44 - T(0.1)) + E3 / 14) / sqrt_nonnegative(u);
}

}  // namespace detail

template <class Policy, class T>
T ellint_rf(T x, T y, T z) {
  constexpr const char* function = "zarvo::math::ellint_rf<%1%>(%1%,%1%,%1%)";
  if (x < 0 || y < 0 || z < 0)
    return Policy::domain_error(function, "domain error, all arguments must be non-negative, but got %1%",
                                std::min({x, y, z}));
  if (x + y == 0 || y + z == 0 || z + x == 0)
    return Policy::domain_error(function, "domain error, at most one argument can be zero", T(0));

  detail::rf_duplication<T> s(x, y, z);
  check_iteration_count<Policy>(function, detail::duplicate(s));
  return detail::rf_value(s);
}

namespace detail {

// An argument of RF that its loop takes in the lanes of ellint_rf_pair: 0 or within [2^-900, 2^900].
template <class T>
inline bool rf_argument_ordinary(T a) {
  return a == 0 || (a >= T(0x1p-900) && a <= T(0x1p900));
}

}  // namespace detail

// RF(x0, y0, z0) and RF(x1, y1, z1), each exactly as ellint_rf gives it. Where each triple holds at most
// one zero and otherwise arguments within [2^-900, 2^900], RF reports nothing: the steps keep every
// argument within the range of the previous ones (x + lambda = (sqrt x + sqrt y)(sqrt x + sqrt z)), none
// settles (that needs x, y, z within rounding of each other, which meets the test first), and the value
// is of a normal size. The two loops then run as one, on x86-64 in the two lanes of SSE2 registers, each
// lane taking the scalar operations in their order (a lane of a division or square root is correctly
// rounded, as divsd or sqrtsd rounds it; maxpd of two numbers is the larger, as std::max), and a lane
// keeps the arguments and the mean of the test it first passed while the other one goes on. Elsewhere,
// and for other arguments, the two calls.
template <class Policy, class T>
inline void ellint_rf_pair(T x0, T y0, T z0, T x1, T y1, T z1, T& r0, T& r1) {
#if defined(__SSE2__)
  if constexpr (std::is_same_v<T, double>) {
    using detail::rf_argument_ordinary;
    if (rf_argument_ordinary(x0) && rf_argument_ordinary(y0) && rf_argument_ordinary(z0) && x0 + y0 != 0 &&
        y0 + z0 != 0 && z0 + x0 != 0 && rf_argument_ordinary(x1) && rf_argument_ordinary(y1) &&
        rf_argument_ordinary(z1) && x1 + y1 != 0 && y1 + z1 != 0 && z1 + x1 != 0) {
      // Arguments of that range meet the test within a few steps (RF(2^-900, 2^-900, 2^900) takes 15: the
      // ratio's root is taken about once a step); the cap only bounds the loop, past it the two calls.
      constexpr int step_cap = 100;
      const __m128d tau = _mm_set1_pd(detail::carlson_tolerance_rf_rc<T>());
      const __m128d quarter = _mm_set1_pd(0.25);
      const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
      __m128d x = _mm_set_pd(x1, x0), y = _mm_set_pd(y1, y0), z = _mm_set_pd(z1, z0);
      __m128d u_kept = _mm_setzero_pd(), x_kept = u_kept, y_kept = u_kept, z_kept = u_kept;
      __m128d done = _mm_setzero_pd();  // all ones in a lane whose test has passed
      const auto keep = [](__m128d now, __m128d value, __m128d& kept) {
        kept = _mm_or_pd(_mm_and_pd(now, value), _mm_andnot_pd(now, kept));
      };
      int steps = 0;
      for (;;) {
        const __m128d u = _mm_div_pd(_mm_add_pd(_mm_add_pd(x, y), z), _mm_set1_pd(3));
        __m128d m = _mm_and_pd(_mm_sub_pd(u, x), magnitude);
        m = _mm_max_pd(m, _mm_and_pd(_mm_sub_pd(u, y), magnitude));
        m = _mm_max_pd(m, _mm_and_pd(_mm_sub_pd(u, z), magnitude));
        const __m128d passed = _mm_cmplt_pd(_mm_div_pd(m, u), tau);
        const __m128d now = _mm_andnot_pd(done, passed);
        keep(now, u, u_kept);
        keep(now, x, x_kept);
        keep(now, y, y_kept);
        keep(now, z, z_kept);
        done = _mm_or_pd(done, passed);
        if (_mm_movemask_pd(done) == 3) break;
        if (++steps > step_cap) {
          r0 = ellint_rf<Policy>(x0, y0, z0);
          r1 = ellint_rf<Policy>(x1, y1, z1);
          return;
        }
        const __m128d sx = _mm_sqrt_pd(x), sy = _mm_sqrt_pd(y), sz = _mm_sqrt_pd(z);
        const __m128d lambda = _mm_add_pd(_mm_mul_pd(sy, _mm_add_pd(sx, sz)), _mm_mul_pd(sz, sx));
        x = _mm_mul_pd(_mm_add_pd(x, lambda), quarter);
        y = _mm_mul_pd(_mm_add_pd(y, lambda), quarter);
        z = _mm_mul_pd(_mm_add_pd(z, lambda), quarter);
      }
      // The series of rf_value in both lanes.
      const __m128d u = u_kept;
      const __m128d X = _mm_div_pd(_mm_sub_pd(u, x_kept), u);
      const __m128d Y = _mm_div_pd(_mm_sub_pd(u, y_kept), u);
      const __m128d Z = _mm_div_pd(_mm_sub_pd(u, z_kept), u);
      const __m128d E2 = _mm_sub_pd(_mm_mul_pd(X, Y), _mm_mul_pd(Z, Z));
      const __m128d E3 = _mm_mul_pd(_mm_mul_pd(X, Y), Z);
      __m128d t = _mm_sub_pd(_mm_div_pd(E2, _mm_set1_pd(24)), _mm_div_pd(_mm_mul_pd(_mm_set1_pd(3), E3), _mm_set1_pd(44)));
      t = _mm_add_pd(_mm_set1_pd(1), _mm_mul_pd(E2, _mm_sub_pd(t, _mm_set1_pd(0.1))));
      t = _mm_add_pd(t, _mm_div_pd(E3, _mm_set1_pd(14)));
      const __m128d r = _mm_div_pd(t, _mm_sqrt_pd(u));
      r0 = _mm_cvtsd_f64(r);
      r1 = _mm_cvtsd_f64(_mm_unpackhi_pd(r, r));
      return;
    }
  }
#endif
  r0 = ellint_rf<Policy>(x0, y0, z0);
  r1 = ellint_rf<Policy>(x1, y1, z1);
}

// RF followed by the range check of its result (ERANGE for an infinite or subnormal value).
template <class Policy, class T>
T ellint_rf_checked(T x, T y, T z) {
  return checked_narrowing<Policy>(ellint_rf<Policy>(x, y, z), "zarvo::math::ellint_rf<%1%>(%1%,%1%,%1%)");
}

}  // namespace zarvo::math
