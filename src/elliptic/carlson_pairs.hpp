// RF beside RD or RJ of the same x, y, z, in one duplication loop.
//
// E(k), E(phi, k), Pi(v, k) and Pi(v, phi, k) need RF(x, y, z) and RD(x, y, z) or RJ(x, y, z, p) of the
// same x, y, z. The loops of the three integrals take identical steps on x, y, z (the same square roots,
// lambda and next arguments, symmetric_duplication::step_xyz) and differ only in their means, stopping
// tests and running sums. So the loop of RD or RJ carries RF's test beside its own: RF's state is that of
// the pass at which its test first passes, where its own loop would have stopped. RF's test passes no
// later than the other: where all arguments of RD or RJ lie within their tolerance 0.0020 of their mean,
// x, y, z lie within 4/3 of that (0.0027) of theirs, below RF's tolerance 0.0031.
//
// The pair is then the value of the two calls RF, RD (or RJ) bit for bit, and so are the reports: the
// shared loop is taken only for finite arguments inside both domains (p > 0 for RJ, whose principal value
// takes other arguments), and kept only where both loops end by their tests and no step is settled, so
// that RF reports nothing and the reports (RJ's RC terms) come in the order of the two calls. Anything
// else gives the two calls as written, which repeat any report the shared loop made, in their own order
// (errno then holds the last of their reports, as it would without the shared loop).
#pragma once

#include <cstdint>

#include "core/evaluation.hpp"
#include "elliptic/carlson_common.hpp"
#include "elliptic/carlson_duplication.hpp"
#include "elliptic/ellint_rd.hpp"
#include "elliptic/ellint_rf.hpp"
#include "elliptic/ellint_rj.hpp"

namespace zarvo::math {

namespace detail {

// The loop of s (RD's or RJ's state) with RF's test on the same arguments into f; true where both
// ended by their tests with no settled step (see the head of this file).
template <class State, class T>
[[gnu::always_inline]] inline bool duplicate_beside_rf(State& s, rf_duplication<T>& f) {
  std::uint64_t k = 1;
  bool rf_open = true;
  for (;;) {
    if (rf_open) {
      f.x = s.x;
      f.y = s.y;
      f.z = s.z;
      rf_open = !f.converged();
    }
    if (s.converged()) return !rf_open;
    if (!s.finite()) return false;
    s.step();
    ++k;
    if (s.xyz_settled() || k >= iteration_limit) return false;
    s.advance();
  }
}

}  // namespace detail

// RD(x, y, z), with RF(x, y, z) into rf.
template <class Policy, class T>
T ellint_rd_beside_rf(T x, T y, T z, T& rf) {
  if (detail::all_finite(x, y, z) && x >= 0 && y >= 0 && z > 0 && x + y != 0) {
    detail::rd_duplication<T> s(x, y, z);
    detail::rf_duplication<T> f(x, y, z);
    if (detail::duplicate_beside_rf(s, f)) {
      rf = detail::rf_value(f);
      return detail::rd_value(s);
    }
  }
  rf = ellint_rf<Policy>(x, y, z);
  return ellint_rd<Policy>(x, y, z);
}

// RJ(x, y, z, p), with RF(x, y, z) into rf.
template <class Policy, class T>
T ellint_rj_beside_rf(T x, T y, T z, T p, T& rf) {
  if (detail::all_finite(x, y, z, p) && x >= 0 && y >= 0 && z >= 0 && p > 0 && x + y != 0 && y + z != 0 &&
      z + x != 0) {
    detail::rj_duplication<Policy, T, true> s(x, y, z, p);
    detail::rf_duplication<T> f(x, y, z);
    if (detail::duplicate_beside_rf(s, f)) {
      s.sum_terms();
      rf = detail::rf_value(f);
      return detail::rj_value(s);
    }
  }
  rf = ellint_rf<Policy>(x, y, z);
  return ellint_rj<Policy>(x, y, z, p);
}

}  // namespace zarvo::math
