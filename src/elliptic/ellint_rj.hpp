// Carlson's symmetric elliptic integral of the third kind,
//   RJ(x, y, z, p) = 3/2 * integral from 0 to infinity of dt / ((t + p) sqrt((t + x)(t + y)(t + z))).
//
// Method:
//   p < 0   the Cauchy principal value from one evaluation at a positive p: with x <= y <= z (sorted),
//           q = -p, t = (z - y)(y - x)/(y + q) and p' = y + t,
//             (y + q) RJ(x, y, z, p) = t RJ(x, y, z, p') - 3 RF(x, y, z)
//                                      + 3 sqrt(xyz / (xz + p'q)) RC(xz + p'q, p'q).
//   p > 0   duplication (the loop of carlson_duplication.hpp) with the RF lambda, collecting
//           sigma = sum of 4^-k RC(alpha_k, beta_k), alpha = (p (sx + sy + sz) + sx sy sz)^2,
//           beta = p (p + lambda)^2, until the deviations from u = (x + y + z + 2p)/5 are below
//           (epsilon/3)^(1/6); then, with EA = XY + YZ + ZX, EB = XYZ, EC = P^2,
//           E2 = EA - 3 EC, E3 = EB + 2P (EA - EC),
//             RJ = 3 sigma + 4^-n (S1 + S2 + S3) / (u sqrt(u)),
//             S1 = 1 + E2 (9 E2/88 - 9 E3/52 - 3/14),  S2 = EB (1/6 + P (3P/26 - 6/22)),
//             S3 = P ((EA - EC)/3 - 3 P EA/22).
//   The inner RJ, RF and RC values pass the range check (ERANGE for infinite or subnormal values).
//
// Special cases: a negative x, y or z, p == 0, or two zero arguments among x, y, z is a domain error
// (EDOM, NaN). A NaN or an infinite argument never meets the stopping test: NaN with EDOM, as from an
// exhausted budget (found at once, see carlson_common.hpp).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "elliptic/carlson_common.hpp"
#include "elliptic/carlson_duplication.hpp"
#include "elliptic/ellint_rc.hpp"
#include "elliptic/ellint_rf.hpp"
#include "policies/checked_narrowing.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

template <class Policy, class T>
T ellint_rj_checked(T x, T y, T z, T p);

namespace detail {

// The Cauchy principal value for p < 0 from one evaluation at p' = y + t > 0, after the checks (see the
// head of this file).
template <class Policy, class T>
T ellint_rj_principal_value(T x, T y, T z, T p) {
  if (x > y) std::swap(x, y);
  if (y > z) std::swap(y, z);
  if (x > y) std::swap(x, y);
  const T q = -p;
  const T t = (z - y) * (y - x) / (y + q);
  const T pp = y + t;  // positive, since y > 0 once at most one argument is zero
  const T xz_ppq = x * z + pp * q;
  // One statement each, so that their errno reports come in this order.
  const T rj = ellint_rj_checked<Policy>(x, y, z, pp);
  const T rf = ellint_rf_checked<Policy>(x, y, z);
  const T rc = ellint_rc_checked<Policy>(xz_ppq, pp * q);
  const T value = t * rj - 3 * rf + 3 * std::sqrt(x * y * z / xz_ppq) * rc;
  return value / (y + q);
}

// The duplication state of RJ for p > 0: the symmetric state of x, y, z with p beside it, and the sum of
// the RC terms. With Deferred, a step keeps the arguments of its RC term and its factor instead of
// evaluating it: the terms do not feed the steps, so they can be evaluated later, two at a time
// (ellint_rc_checked_pair), and added to sigma in their order (sum_terms, which also runs when the
// store is full). The settled ending (settle) needs the last term evaluated and is not for that form.
template <class Policy, class T, bool Deferred = false>
struct rj_duplication : symmetric_duplication<T> {
  using base = symmetric_duplication<T>;
  using base::x, base::y, base::z, base::tau, base::u, base::sx, base::sy, base::sz, base::lambda;
  T p, np;
  T sigma = 0;
  T factor = 1;
  T rc;
  static constexpr int capacity = Deferred ? 16 : 0;
  std::array<T, capacity> alphas, betas, factors;
  int pending = 0;
  rj_duplication(T x0, T y0, T z0, T p0) : base(x0, y0, z0, carlson_tolerance_rd_rj<T>()), p(p0) {}
  [[gnu::always_inline]] bool converged() {
    u = (x + y + z + p + p) / 5;
    return deviations_below(tau, u, x, y, z, p);
  }
  bool finite() const { return all_finite(x, y, z, p); }
  [[gnu::always_inline]] bool step() {
    const bool settled = base::step_xyz();
    const T a = p * (sx + sy + sz) + sx * sy * sz;
    const T alpha = a * a;
    const T b = p + lambda;
    const T beta = p * (b * b);
    if constexpr (Deferred) {
      if (pending == capacity) sum_terms();
      alphas[pending] = alpha;
      betas[pending] = beta;
      factors[pending] = factor;
      ++pending;
    } else {
      rc = ellint_rc_checked<Policy>(alpha, beta);
      sigma = sigma + factor * rc;
    }
    factor = factor * T(0.25);
    np = (p + lambda) * T(0.25);
    return settled && same_bits(p, np);
  }
  // The kept terms, evaluated in pairs and added to sigma in their order.
  void sum_terms() {
    for (int i = 0; i < pending; i += 2) {
      const int j = i + 1 < pending ? i + 1 : i;
      T r0, r1;
      ellint_rc_checked_pair<Policy>(alphas[i], betas[i], alphas[j], betas[j], r0, r1);
      sigma = sigma + factors[i] * r0;
      if (j != i) sigma = sigma + factors[j] * r1;
    }
    pending = 0;
  }
  // Settled arguments: the same RC value is added on every later pass.
  [[gnu::always_inline]] void settle(std::uint64_t& k) {
    static_assert(!Deferred, "the settled ending needs the last term evaluated");
    base::settle_sum(k, sigma, factor, [r = rc](T f) { return f * r; }, p);
  }
  void advance() {
    base::advance();
    p = np;
  }
};

// RJ for p > 0 from the state at the end of its loop.
template <class State>
[[gnu::always_inline]] inline auto rj_value(const State& s) {
  using T = decltype(s.u);
  const T u = s.u;
  T X, Y, Z;
  s.deviations(X, Y, Z);
  const T P = s.deviation(s.p);
  const T sigma = s.sigma;
  const T factor = s.factor;
  const T EA = X * Y + Y * Z + Z * X;
  const T EB = X * Y * Z;
  const T EC = P * P;
  const T E2 = EA - 3 * EC;
  const T E3 = EB + 2 * P * (EA - EC);
  // 0.2727272727272727 is 6/22.
  const T S1 = 1 + E2 * (9 * E2 / 88 - 9 * E3 / 52 - T(three_fourteenths));
  const T S2 = EB * (T(one_sixth) + P * (3 * P / 26 - T(0.2727272727272727)));
  const T S3 = P * ((EA - EC) / 3 - 3 * P * EA / 22);
  return 3 * sigma + factor * (S1 + S2 + S3) / (u * sqrt_nonnegative(u));
}

}  // namespace detail

template <class Policy, class T>
T ellint_rj(T x, T y, T z, T p) {
  // The literal of the iteration check; the checked form carries the four-argument one.
  constexpr const char* function = "zarvo::math::ellint_rj<%1%>(%1%,%1%,%1%)";
  if (x < 0 || y < 0 || z < 0)
    return Policy::domain_error(function, "domain error, x, y and z must be non-negative, but got %1%",
                                std::min({x, y, z}));
  if (p == 0) return Policy::domain_error(function, "domain error, p can not be zero", p);
  if (x + y == 0 || y + z == 0 || x + z == 0)
    return Policy::domain_error(function, "domain error, at most one of x, y and z can be zero", T(0));
  if (p < 0) return detail::ellint_rj_principal_value<Policy>(x, y, z, p);

  detail::rj_duplication<Policy, T> s(x, y, z, p);
  check_iteration_count<Policy>(function, detail::duplicate(s));
  return detail::rj_value(s);
}

// RJ followed by the range check of its result (ERANGE for an infinite or subnormal value).
template <class Policy, class T>
T ellint_rj_checked(T x, T y, T z, T p) {
  return checked_narrowing<Policy>(ellint_rj<Policy>(x, y, z, p), "zarvo::math::ellint_rj<%1%>(%1%,%1%,%1%,%1%)");
}

}  // namespace zarvo::math
