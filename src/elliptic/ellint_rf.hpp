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

// RF followed by the range check of its result (ERANGE for an infinite or subnormal value).
template <class Policy, class T>
T ellint_rf_checked(T x, T y, T z) {
  return checked_narrowing<Policy>(ellint_rf<Policy>(x, y, z), "zarvo::math::ellint_rf<%1%>(%1%,%1%,%1%)");
}

}  // namespace zarvo::math
