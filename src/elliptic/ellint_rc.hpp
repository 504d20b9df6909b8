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

}  // namespace zarvo::math
