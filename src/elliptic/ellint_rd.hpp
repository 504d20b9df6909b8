// Carlson's symmetric elliptic integral of the second kind,
//   RD(x, y, z) = 3/2 * integral from 0 to infinity of dt / ((t + z) sqrt((t + x)(t + y)(t + z))),
// which is RJ(x, y, z, z).
//
// Method: duplication (the loop of carlson_duplication.hpp) with the RF lambda, collecting
// sigma = sum of 4^-k / (sqrt(z_k) (z_k + lambda_k)), until the deviations from u = (x + y + 3z)/5 are below
// (epsilon/3)^(1/6); then, with EA = XY, EB = Z^2, EC = EA - EB, ED = EA - 6 EB, EE = ED + 2 EC,
//   RD = 3 sigma + 4^-n (1 + S1 + S2) / (u sqrt(u)),
//   S1 = ED (9 ED/88 - 9 Z EE/52 - 3/14),  S2 = Z (EE/6 + Z (3 Z EA/26 - 9 EC/22)).
//
// Special cases: x < 0, y < 0, z <= 0 or x + y == 0 is a domain error (EDOM, NaN). A NaN or an infinite
// argument never meets the stopping test: NaN with EDOM, as from an exhausted budget (found at once, see
// carlson_common.hpp).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "elliptic/carlson_common.hpp"
#include "elliptic/carlson_duplication.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

namespace detail {

// The duplication state of RD: the symmetric state of x, y, z and the sum sigma of the terms
// 4^-k / (sqrt(z_k) (z_k + lambda_k)).
template <class T>
struct rd_duplication : symmetric_duplication<T> {
  using base = symmetric_duplication<T>;
  using base::x, base::y, base::z, base::tau, base::u, base::sz, base::lambda;
  T sigma = 0;
  T factor = 1;
  T denominator;
  rd_duplication(T x0, T y0, T z0) : base(x0, y0, z0, carlson_tolerance_rd_rj<T>()) {}
  [[gnu::always_inline]] bool converged() {
    u = (x + y + z + z + z) / 5;
    return deviations_below(tau, u, x, y, z);
  }
  [[gnu::always_inline]] bool step() {
    const bool settled = base::step_xyz();
    denominator = sz * (z + lambda);
    sigma = sigma + factor / denominator;
    factor = factor * T(0.25);
    return settled;
  }
  // Settled arguments: the same denominator comes back on every later pass.
  [[gnu::always_inline]] void settle(std::uint64_t& k) {
    base::settle_sum(k, sigma, factor, [d = denominator](T f) { return f / d; });
  }
};

// RD from the state at the end of its loop.
template <class T>
[[gnu::always_inline]] inline T rd_value(const rd_duplication<T>& s) {
  const T u = s.u;
  T X, Y, Z;
  s.deviations(X, Y, Z);
  const T sigma = s.sigma;
  const T factor = s.factor;
  const T EA = X * Y;
  const T EB = Z * Z;
  const T EC = EA - EB;
  const T ED = EA - 6 * EB;
  const T EE = ED + EC + EC;
  const T S1 = ED * (9 * ED / 88 - 9 * Z * EE / 52 - T(three_fourteenths));
  const T S2 = Z * (EE / 6 + Z * (3 * Z * EA / 26 - 9 * EC / 22));
  return 3 * sigma + factor * (1 + S1 + S2) / (u * sqrt_nonnegative(u));
}

}  // namespace detail

template <class Policy, class T>
T ellint_rd(T x, T y, T z) {
  // RD has no function-name literal of its own.
  constexpr const char* function = nullptr;
  if (x < 0 || y < 0)
    return Policy::domain_error(function, "domain error, x and y must be non-negative, but got %1%",
                                std::min(x, y));
  if (z <= 0) return Policy::domain_error(function, "domain error, z must be positive, but got %1%", z);
  if (x + y == 0) return Policy::domain_error(function, "domain error, x and y can not both be zero", T(0));

  detail::rd_duplication<T> s(x, y, z);
  check_iteration_count<Policy>(function, detail::duplicate(s));
  return detail::rd_value(s);
}

}  // namespace zarvo::math
