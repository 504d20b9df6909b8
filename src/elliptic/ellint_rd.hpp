// Carlson's symmetric elliptic integral of the second kind,
//   RD(x, y, z) = 3/2 * integral from 0 to infinity of dt / ((t + z) sqrt((t + x)(t + y)(t + z))),
// which is RJ(x, y, z, z).
//
// Method: duplication (see carlson_common.hpp) with the RF lambda, collecting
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
#include "policies/policies.hpp"

namespace zarvo::math {

template <class Policy, class T>
T ellint_rd(T x, T y, T z) {
  // RD has no function-name literal of its own.
  constexpr const char* function = nullptr;
  if (x < 0 || y < 0)
    return Policy::domain_error(function, "domain error, x and y must be non-negative, but got %1%",
                                std::min(x, y));
  if (z <= 0) return Policy::domain_error(function, "domain error, z must be positive, but got %1%", z);
  if (x + y == 0) return Policy::domain_error(function, "domain error, x and y can not both be zero", T(0));

  const T tau = detail::carlson_tolerance_rd_rj<T>();
  T u, X, Y, Z;
  T sigma = 0;
  T factor = 1;
  std::uint64_t k = 1;
  for (;;) {
    u = (x + y + z + z + z) / 5;
    X = (u - x) / u;
    Y = (u - y) / u;
    Z = (u - z) / u;
    if (std::max(std::max(std::fabs(X), std::fabs(Y)), std::fabs(Z)) < tau) break;
    if (!detail::all_finite(x, y, z)) {  // NaN deviations from now on
      k = iteration_limit;
      break;
    }
    const T sx = detail::sqrt_nonnegative(x);
    const T sy = detail::sqrt_nonnegative(y);
    const T sz = detail::sqrt_nonnegative(z);
    const T lambda = sy * (sx + sz) + sz * sx;
    const T denominator = sz * (z + lambda);
    sigma = sigma + factor / denominator;
    factor = factor * T(0.25);
    const T nx = (x + lambda) * T(0.25);
    const T ny = (y + lambda) * T(0.25);
    const T nz = (z + lambda) * T(0.25);
    ++k;
    if (detail::same_bits(x, nx) && detail::same_bits(y, ny) && detail::same_bits(z, nz)) {
      // Settled arguments: a NaN deviation makes the value NaN whatever sigma becomes; otherwise the
      // same denominator comes back on every later pass.
      if (std::isnan(X) || std::isnan(Y) || std::isnan(Z))
        k = iteration_limit;
      else
        detail::settle_sums(sigma, factor, k, [denominator](T f) { return f / denominator; });
    }
    x = nx;
    y = ny;
    z = nz;
    if (k >= iteration_limit) break;
  }
  if (k >= iteration_limit)
    Policy::evaluation_error(function, "Series evaluation exceeded %1% iterations, giving up now.", eval_type(k));

  const T EA = X * Y;
  const T EB = Z * Z;
  const T EC = EA - EB;
  const T ED = EA - 6 * EB;
  const T EE = ED + EC + EC;
  // 0.21428571428571427 is 3/14.
  const T S1 = ED * (9 * ED / 88 - 9 * Z * EE / 52 - T(0.21428571428571427));
  const T S2 = Z * (EE / 6 + Z * (3 * Z * EA / 26 - 9 * EC / 22));
  return 3 * sigma + factor * (1 + S1 + S2) / (u * detail::sqrt_nonnegative(u));
}

}  // namespace zarvo::math
