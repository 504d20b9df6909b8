// The phase of J and Y beyond x = 8 through the exports: orders 0 and 1, the integer-order recurrences
// started from them, Hankel's branch, the large-argument forms on both sides of their threshold and far
// above the order, the spherical functions; and Y0, Y1 next to their zeros below 8. Errors are in ulps of
// the envelope sqrt(J^2 + Y^2) of the same order (tools/refgen/bessel_phase.py), so that a zero of the
// function itself is not counted; next to the zeros of Y0 and Y1 they are relative.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "reference.hpp"
#include "zarvo/math/tr1.h"

namespace {

using std::span;

// Bounds, a little above the worst error measured on each set with the phase reduced exactly: J 3.6
// (J_56(48164.6)), Y 4.5 (Y_27(31.3)), j_n 1.8 (j_7(35.65)), y_n 2.3 (y_18(24780.8)). A phase formed as
// a rounded difference x - (v/2 + 1/4) pi, or a rounded product (v/2 + 1/4) pi, would cost up to x/2 (or
// |v|) ulps here.
constexpr double j_bound = 5;
constexpr double y_bound = 6;
constexpr double sph_j_bound = 3;
constexpr double sph_y_bound = 3;

TEST(BesselPhase, CylBesselJ) {
  zarvo::test::check_reference("bessel_phase_j", [](span<const double> a) { return zarvo_cyl_bessel_j(a[0], a[1]); },
                               j_bound);
}

TEST(BesselPhase, CylNeumann) {
  zarvo::test::check_reference("bessel_phase_y", [](span<const double> a) { return zarvo_cyl_neumann(a[0], a[1]); },
                               y_bound);
}

TEST(BesselPhase, SphBessel) {
  zarvo::test::check_reference("bessel_phase_sph_j",
                               [](span<const double> a) { return zarvo_sph_bessel(unsigned(a[0]), a[1]); },
                               sph_j_bound);
}

TEST(BesselPhase, SphNeumann) {
  zarvo::test::check_reference("bessel_phase_sph_y",
                               [](span<const double> a) { return zarvo_sph_neumann(unsigned(a[0]), a[1]); },
                               sph_y_bound);
}

// Relative error of Y0 and Y1 at the doubles nearest their zeros below 8 (at most 2 steps away) and 1000
// steps away. The logarithm log(x/xk) of a rounded quotient gives 66 % at the first zero of Y0 and still
// 1e-4 at 1000 steps; from the split difference x - xk it keeps the digits the factored zero holds.
TEST(BesselPhase, Y0AndY1NextToTheirZeros) {
  constexpr double zeros[2][3] = {{0.8935769662791675, 3.957678419314858, 7.086051060301773},
                                  {2.197141326031017, 5.429681040794135, 0}};
  const auto data = zarvo::test::load_reference("bessel_phase_y_zeros");
  double worst_near = 0, worst_far = 0;
  for (const auto& row : data.rows) {
    const int order = int(row.args[0]);
    const double x = row.args[1];
    double steps = 1e300;
    for (double r : zeros[order])
      if (r != 0) steps = std::fmin(steps, std::fabs(x - r) / std::ldexp(1.0, std::ilogb(r) - 52));
    ASSERT_TRUE(steps <= 2 || steps == 1000) << "Y" << order << "(" << x << ") is " << steps << " steps from a zero";
    const double rel = double(std::fabs((long double)zarvo_cyl_neumann(order, x) - row.value) / std::fabs(row.value));
    const double bound = steps <= 2 ? 0.01 : 1e-5;
    EXPECT_LE(rel, bound) << "Y" << order << "(" << x << "), " << steps << " steps from its zero";
    (steps <= 2 ? worst_near : worst_far) = std::fmax(steps <= 2 ? worst_near : worst_far, rel);
  }
  std::printf("Y0, Y1 next to their zeros: worst relative error %.3g within 2 steps, %.3g at 1000 steps\n",
              worst_near, worst_far);
}

}  // namespace
