// J, Y, I and K on both sides of every switch between two methods (tests/data/bessel_switches_*.tsv): a
// threshold moved far enough to hand a row to the method of the other side fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "reference.hpp"
#include "steed_band.hpp"
#include "zarvo/math/tr1.h"

namespace {

using std::span;

// Bounds (ulp; J and Y in ulps of the envelope next to zeros), a little above the worst error measured
// over each set with the methods in their places. J and Y beyond x = 8 add the allowance of their band
// (steed_band.hpp). Measured, x <= 8 / beyond 8 outside the band: J 17.6 (Steed at (40, 5.6)) / 12.7 (the
// forward recurrence at (3000.5, 3000500)); Y 13.8 (Steed at (0.3, 2.1)) / 4.4 ((61, 3050)).
// In Steed's band J grows by at most 0.027 x ((199, 150)); Y there and both in the forward start's band
// stay within their bases. I 20.7 (Steed's fraction on scaled terms at (150, 2.1); 9.4 elsewhere, the
// K e^x scaling at (5, 705.4)), K 16 (Temme's series at (0.3, 1.99)).
constexpr double j_small = 24;
constexpr double j_far = 16;
constexpr double y_small = 18;
constexpr double y_far = 6;
// Integral Y beyond x = 304 and 100 |n|, by the large-argument form at the order itself: at most 2.4
// ((3, 450)).
constexpr double y_int_far_bound = 3.5;
constexpr double i_bound = 24;
constexpr double k_bound = 20;
using zarvo::test::jy_bound;

TEST(BesselSwitches, J) {
  zarvo::test::check_reference("bessel_switches_j", [](span<const double> a) { return zarvo_cyl_bessel_j(a[0], a[1]); },
      [](span<const double> a) { return jy_bound(a[0], a[1], j_small, j_far, false); });
}

TEST(BesselSwitches, Y) {
  zarvo::test::check_reference("bessel_switches_y", [](span<const double> a) { return zarvo_cyl_neumann(a[0], a[1]); },
      [](span<const double> a) {
        const bool integral_far = a[0] == std::floor(a[0]) && a[1] > 304 && a[1] > 100 * std::fabs(a[0]);
        return integral_far ? y_int_far_bound : jy_bound(a[0], a[1], y_small, y_far, true);
      });
}

// Orders below x beyond Hankel's window at the order (tests/data/bessel_steed_band_*.tsv): both sides
// of the forward start at x = 1.01 v, a little below x (Steed's method, where the forward recurrence nears
// its turning point) and well below it (where Steed's first fraction of about x steps was up to 8472
// ulps of the envelope off, J_15182.42(21357.51)), x just above 8 and about 20, both sides of x = 1000
// and of x = 1.5 v beyond 1e4 (the large-argument start on both sides), negative orders. The bounds of
// the switch sets above.
TEST(BesselSwitches, OrdersBelowX) {
  zarvo::test::check_reference("bessel_steed_band_j", [](span<const double> a) { return zarvo_cyl_bessel_j(a[0], a[1]); },
      [](span<const double> a) { return jy_bound(a[0], a[1], j_small, j_far, false); });
  zarvo::test::check_reference("bessel_steed_band_y", [](span<const double> a) { return zarvo_cyl_neumann(a[0], a[1]); },
      [](span<const double> a) { return jy_bound(a[0], a[1], y_small, y_far, true); });
}

// Orders below x from x = 1000 on (tests/data/bessel_forward_carried_*.tsv): the forward recurrences
// carry their rounding along, at the rows where the plain recurrence's roundings added up to 45-200 ulps
// of the envelope (x from 4800 to 2e4), on both sides of x = 1000 and of x = 5 |v| for integral Y, and of
// x = v for Y alone. Measured: the carried rows at most 3 ulps (Y_1000(5000)); the worst are beside them,
// J 16 at (985.4, 999.9) (the plain recurrence just below x = 1000), Y 11 at (3000.8, 3000.6) (order
// above x). The plain recurrence throughout measured up to 350 (J_18522.83(19521.52), in ulps of the
// value) and 178 (Y_9468.04(9834.85)).
constexpr double forward_carried_j_bound = 18;
constexpr double forward_carried_y_bound = 12;

TEST(BesselSwitches, OrdersBelowXCarried) {
  zarvo::test::check_reference("bessel_forward_carried_j",
                               [](span<const double> a) { return zarvo_cyl_bessel_j(a[0], a[1]); }, forward_carried_j_bound);
  zarvo::test::check_reference("bessel_forward_carried_y",
                               [](span<const double> a) { return zarvo_cyl_neumann(a[0], a[1]); }, forward_carried_y_bound);
}

// J at v beyond max(1e6, 1000 v) and integral Y beyond 100 |v| by the large-argument forms at the order
// itself, where the phase offset v^2/(2x) reaches up to 5e3 radians (tests/data/bessel_phase_offset_*.tsv):
// its rounding error is carried. Measured at most 2.9 (J_1178535.79(4.72e9)) and 1.5 (Y_2000000(6e8));
// with the offset rounded alone, J reached 3342 (J_9999999.5(1e10)) and Y 147 (Y_500000(1.7e8)).
constexpr double phase_offset_j_bound = 4;
constexpr double phase_offset_y_bound = 3;

TEST(BesselSwitches, LargePhaseOffset) {
  zarvo::test::check_reference("bessel_phase_offset_j",
                               [](span<const double> a) { return zarvo_cyl_bessel_j(a[0], a[1]); }, phase_offset_j_bound);
  zarvo::test::check_reference("bessel_phase_offset_y",
                               [](span<const double> a) { return zarvo_cyl_neumann(a[0], a[1]); }, phase_offset_y_bound);
}

// Integral Y from x = 304 on, by the large-argument forms at orders 0 and 1 (with the forward recurrence)
// or at the order itself: their phase takes cos x and sin x of the exact x, so the rounding of x - pi/4
// that the rationals of Y0 and Y1 carry below (up to x/2 ulps of the envelope) does not enter.
// Measured at most 2.6 ulps (Y_7(443.21)).
constexpr double y_exact_phase_bound = 4;

TEST(BesselSwitches, YWithExactPhase) {
  zarvo::test::check_reference("bessel_switches_y_exact_phase",
                               [](span<const double> a) { return zarvo_cyl_neumann(a[0], a[1]); }, y_exact_phase_bound);
}

TEST(BesselSwitches, I) {
  zarvo::test::check_reference("bessel_switches_i", [](span<const double> a) { return zarvo_cyl_bessel_i(a[0], a[1]); }, i_bound);
}

TEST(BesselSwitches, K) {
  zarvo::test::check_reference("bessel_switches_k", [](span<const double> a) { return zarvo_cyl_bessel_k(a[0], a[1]); }, k_bound);
}

// Orders above 1e7 on both sides of the transition zone about x = |v| and of the switches inside Debye's
// expansions. Both methods round an exponent (x < |v|: w (a - tanh a), x = w sech a) or a phase (x > |v|:
// w (tan b - b), x = w sec b) of size E, which the function's own conditioning amplifies: the bound is a
// base plus a multiple of E. Measured: at most 20.5 ulps with E below 30 (the transition zone, J at
// (2147483648.5, 2147473327.23)); beyond a base of 40, at most 11.2 per unit of E (Y at (3e8, 3.1885e8)).
// Within the transition zone |x - |v|| <= 20 |v|^(1/3) (the uniform Airy-type expansion) one bound: at
// most 216 measured, J at (2147483648.5, 2147458490.40), 19.5 |v|^(1/3) below |v|.
double exponent_or_phase(double v, double x) {
  const double w = std::fabs(v);
  if (x < w) {
    const double a = std::acosh(w / x);
    return w * (a < 1e-3 ? a * a * a / 3 : a - std::tanh(a));
  }
  const double t = std::sqrt((x / w - 1) * (x / w + 1));
  return std::min(t > 1e-3 ? w * (t - std::atan(t)) : w * t * t * t / 3, w);
}
constexpr double huge_base = 40;
constexpr double huge_per_unit = 14;
constexpr double transition_zone_bound = 270;
double huge_bound(double v, double x) {
  const double w = std::fabs(v);
  if (std::fabs(x - w) <= 20 * std::cbrt(w)) return transition_zone_bound;
  return huge_base + huge_per_unit * exponent_or_phase(v, x);
}

TEST(BesselSwitches, HugeOrders) {
  zarvo::test::check_reference("bessel_switches_huge_j", [](span<const double> a) { return zarvo_cyl_bessel_j(a[0], a[1]); },
      [](span<const double> a) { return huge_bound(a[0], a[1]); });
  zarvo::test::check_reference("bessel_switches_huge_y", [](span<const double> a) { return zarvo_cyl_neumann(a[0], a[1]); },
      [](span<const double> a) { return huge_bound(a[0], a[1]); });
}

}  // namespace
