// The duplication loop of Carlson's integrals RF, RD, RJ and RC, written once.
//
// A loop holds its current arguments and, during a step, the next ones. Each pass
//   1. forms the mean u of the current arguments and tests them against the tolerance (converged);
//   2. gives up when an argument is NaN or infinite, since the test can then never pass (finite);
//   3. takes one duplication step: the running sums, and the next arguments (step, true when the next
//      arguments equal the current ones bit for bit);
//   4. on settled arguments lets the integral decide how the loop ends (settle, which sets the count);
//   5. stops at the step budget, else makes the next arguments current (advance).
// When the loop stops by the budget the current arguments are still the ones last tested, so the
// deviations the series needs are formed after the loop, from the arguments and the mean of that test.
//
// The three symmetric integrals test the largest deviation with one division: for u > 0 rounding is
// monotonic and symmetric, so max_i |u - a_i| / u rounds to the largest of the rounded |(u - a_i) / u|,
// and the test passes for exactly the same arguments as one on the normalised deviations. (With u = 0,
// infinite or NaN both tests fail: the quotient is infinite or NaN.)
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/evaluation.hpp"
#include "elliptic/carlson_common.hpp"

namespace zarvo::math::detail {

// Runs the duplication loop over the state s (see the head of this file) and returns the step count,
// iteration_limit when the loop used its budget or could not converge.
template <class State>
[[gnu::always_inline]] inline std::uint64_t duplicate(State& s) {
  std::uint64_t k = 1;
  for (;;) {
    if (s.converged()) return k;
    if (!s.finite()) return iteration_limit;  // NaN deviations from now on
    const bool settled = s.step();
    ++k;
    if (settled) s.settle(k);
    if (k >= iteration_limit) return k;
    s.advance();
  }
}

// max(|u - a|, |u - b|, ...) / u < tau.
template <class T, class... A>
[[gnu::always_inline]] inline bool deviations_below(T tau, T u, T a0, A... a) {
  T m = std::fabs(u - a0);
  ((m = std::max(m, std::fabs(u - a))), ...);
  return m / u < tau;
}

// The state shared by RF, RD and RJ: the arguments x, y, z, their square roots and the step's
// lambda = sqrt(y)(sqrt(x) + sqrt(z)) + sqrt(z)sqrt(x).
template <class T>
struct symmetric_duplication {
  T x, y, z;
  T tau;
  T u;
  T sx, sy, sz, lambda;
  T nx, ny, nz;

  symmetric_duplication(T x0, T y0, T z0, T tolerance) : x(x0), y(y0), z(z0), tau(tolerance) {}

  bool finite() const { return all_finite(x, y, z); }
  // lambda and the next x, y and z; true when these equal the current ones.
  [[gnu::always_inline]] bool step_xyz() {
    sqrt_nonnegative_pair(x, y, sx, sy);
    sz = sqrt_nonnegative(z);
    lambda = sy * (sx + sz) + sz * sx;
    nx = (x + lambda) * T(0.25);
    ny = (y + lambda) * T(0.25);
    nz = (z + lambda) * T(0.25);
    return xyz_settled();
  }
  [[gnu::always_inline]] bool xyz_settled() const { return same_bits(x, nx) && same_bits(y, ny) && same_bits(z, nz); }
  void advance() {
    x = nx;
    y = ny;
    z = nz;
  }
  // The normalised deviation (u - a) / u of an argument.
  T deviation(T a) const { return (u - a) / u; }
  // The deviations of x, y and z, for the series after the loop.
  void deviations(T& X, T& Y, T& Z) const {
    X = deviation(x);
    Y = deviation(y);
    Z = deviation(z);
  }
  // How the loops with a running sum (RD, RJ) end on settled arguments: a NaN deviation of x, y, z or of
  // the further arguments makes the value NaN whatever sigma becomes (the budget counts as spent);
  // otherwise the same term comes back on every later pass (settle_sums).
  template <class Term, class... A>
  [[gnu::always_inline]] void settle_sum(std::uint64_t& k, T& sigma, T& factor, Term term, A... further) const {
    if (std::isnan(deviation(x)) || std::isnan(deviation(y)) || std::isnan(deviation(z)) ||
        (std::isnan(deviation(further)) || ...))
      k = iteration_limit;
    else
      settle_sums(sigma, factor, k, term);
  }
};

}  // namespace zarvo::math::detail
