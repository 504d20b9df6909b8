// Legendre, associated Legendre and spherical associated Legendre functions through their exports.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <span>

#include "polynomials/legendre.hpp"
#include "polynomials/spherical_harmonic.hpp"
#include "reference.hpp"
#include "zarvo/math/tr1.h"

namespace {

// Error bounds in ulps (the measure is in tests/support/reference.hpp; where relative error is ill-posed it
// is taken against a larger magnitude, see tools/refgen/legendre.py).
//
// Legendre functions: the forward recurrences are used as they are. Measured away from +-1 (|x| <= 0.99)
// at most 0.6 l ulp (587 at l = 10000, x = 0.9) and 10 for l < 20; the associated functions with m > 0 at
// most 35 (l = 500, m = 2, x = 0.9). Close to +-1, before P_l begins to oscillate (l^2 (1 - |x|) below 1
// or so), the recurrence amplifies the rounding of every step by its second solution
// Q_l ~ log(2 / (1 - x)) / 2 and the error grows like l^2 / 18: 558 ulp at l = 100, 5.4e6 at l = 10000,
// 5.7e8 at l = 100000, all at x = 1 - 2^-53; 5857 at l = 1000, x = 0.999999 (l^2 (1 - x) = 1). The bound
// is 2l plus l^2/8, the latter fading as 1 / (8 (1 - |x|)) away from +-1. The spherical function adds the
// Lanczos ratio (l - m)!/(l + m)! and |sin theta|^m: 104 ulp at l = m = 85, theta = 3 (bound 16 + 2l). A
// wrong coefficient, a wrapped 32-bit product or a wrong sign gives errors far beyond these bounds.

// The exports on a reference row's arguments: (l, x) and (l, m, x or theta).
constexpr auto legendre_of = [](std::span<const double> a) { return zarvo_legendre(unsigned(a[0]), a[1]); };
constexpr auto assoc_legendre_of = [](std::span<const double> a) {
  return zarvo_assoc_legendre(unsigned(a[0]), unsigned(a[1]), a[2]);
};
constexpr auto sph_legendre_of = [](std::span<const double> a) {
  return zarvo_sph_legendre(unsigned(a[0]), unsigned(a[1]), a[2]);
};

// Degrees above 2^31 - 1 are evaluated as 2^32 - 1 - l.
double degree(double l) { return l > 2147483647 ? 4294967295 - l : l; }
double legendre_bound(double l, double x) {
  const double l2 = l * l;
  if (!(std::fabs(x) <= 1)) return 16 + 2 * l;  // NaN and |x| > 1: the result must be NaN exactly
  return 16 + 2 * l + l2 / (8 * (1 + l2 * (1 - std::fabs(x))));
}
double sph_legendre_bound(double l) { return 16 + 2 * l; }

TEST(Legendre, ReferenceData) {
  zarvo::test::check_reference("legendre", legendre_of,
                               [](std::span<const double> a) { return legendre_bound(degree(a[0]), a[1]); });
}

TEST(AssocLegendre, ReferenceData) {
  zarvo::test::check_reference("assoc_legendre", assoc_legendre_of,
                               [](std::span<const double> a) { return legendre_bound(degree(a[0]), a[2]); });
}

// Orders above 150, where (2m - 1)!! alone overflows: the product of the odd factors and the power factor
// is formed with its exponent apart and the degree recurrence runs on scaled terms, so a representable
// value (P_200^200(0.99) ~ 3.9e263) is not lost to infinity, nor one beyond the range to NaN.
TEST(AssocLegendre, LargeOrders) {
  zarvo::test::check_reference("assoc_legendre_large_order", assoc_legendre_of,
                               [](std::span<const double> a) { return legendre_bound(degree(a[0]), a[2]); });
}

// Orders 1000 to 5000, where (1 - x^2)^(m/2) lies far below the range and is formed in chunks: values
// from 1e-300 to 1e300 and beyond the range on both sides.
TEST(AssocLegendre, HighOrders) {
  zarvo::test::check_reference("assoc_legendre_high_order", assoc_legendre_of,
                               [](std::span<const double> a) { return legendre_bound(degree(a[0]), a[2]); });
}

// Orders above 2^31 - 1 arrive as the negative order -k: (l - k)!/(l + k)! far below the range and P_l^k
// far beyond it (100000, -96, 0: 2.5e-483, 0 with ERANGE; 100, -96, 0: 1.0e-183), power factors below
// the range near +-1, products below the range from normal factors (l = k = 60 near 1), exact zeros
// (x = 0 with l - k odd, x = +-1: no report), and the largest orders, whose value the addition theorem
// puts below 2^-1080 (0 with ERANGE, from a few hundred factors of the ratio, not 2^31 recurrence steps).
TEST(AssocLegendre, NegativeOrdersAtTheRangeEdges) {
  zarvo::test::check_reference("assoc_legendre_negative_order", assoc_legendre_of,
                               [](std::span<const double> a) { return legendre_bound(degree(a[0]), a[2]); });
}

TEST(SphLegendre, ReferenceData) {
  zarvo::test::check_reference("sph_legendre", sph_legendre_of,
                               [](std::span<const double> a) { return sph_legendre_bound(degree(a[0])); });
}

// Near x = +-1 (1/2 < |x| < 1) the recurrences run on the differences of successive terms, and near the
// poles the spherical function takes 1 - |cos theta| and sin^2 theta from the angle itself; the rows lie
// on both sides of |x| = 1/2 and |cos theta| = 1/2, up to degree 5000 and order 3064, and the error is
// in ulps of the envelope of the oscillation (tools/refgen/legendre_near_one.py). The plain recurrence
// lost about l^2 ulps there (5.4e6 at P_5000(1 - 2^-53), 1.5e5 at P_1861(-0.9999999163970642)). Measured
// on these rows with |x| > 1/2: up to 128 steps (l - m), in binary64, at most 10.0 (P_100^50(0.99999985));
// beyond, to double length, 0.49 for P_l and 2.8 for m > 0 (P_246^115(0.864), the start value), where
// the rounding of the (2m - 1)!! product had added up to 11.3 (P_2982^1390(0.99999999)). The binary64 steps
// reached 137 there (P_4834(-0.5433)), 177 at P_700^30(0.99739), near a zero before the oscillation, and
// 36 at P_248^119(0.7807), one step past the switch. The spherical function with |cos theta| > 1/2: at
// most 8.0 up to degree 1000 (l = 100, m = 40, theta = 2 pi - 0.01), 15.0 above (l = 4000, m = 20,
// theta = 2.0944), with the ratio (l - m)!/(l + m)! as a compensated product; its Lanczos form reached 92
// (l = 1000, m = 700) and 438 (l = 4000, m = 20, theta = pi + 0.05). Where |x| <= 1/2 (|cos theta| <= 1/2)
// the plain forms and the bounds above serve.
double near_one_bound(double l, double m, double x) {
  if (!(std::fabs(x) > 0.5 && std::fabs(x) <= 1)) return legendre_bound(l, x);
  const double order = m > 2147483647 ? 4294967296 - m : m;  // an order read as negative: -(2^32 - m)
  return l - order <= 128 ? 12 : 4;
}
double poles_bound(double l, double theta) {
  if (std::fabs(std::cos(theta)) <= 0.5) return sph_legendre_bound(l);
  return l <= 1000 ? 10 : 16;
}

TEST(Legendre, NearPlusMinusOne) {
  zarvo::test::check_reference("legendre_near_one", legendre_of,
                               [](std::span<const double> a) { return near_one_bound(degree(a[0]), 0, a[1]); });
}

TEST(AssocLegendre, NearPlusMinusOne) {
  zarvo::test::check_reference("assoc_legendre_near_one", assoc_legendre_of,
                               [](std::span<const double> a) { return near_one_bound(degree(a[0]), a[1], a[2]); });
}

TEST(SphLegendre, NearThePoles) {
  zarvo::test::check_reference("sph_legendre_poles", sph_legendre_of,
                               [](std::span<const double> a) { return poles_bound(degree(a[0]), a[2]); });
}

// Values that the steps produce exactly.
TEST(LegendreFamily, ExactValues) {
  struct row {
    const char* what;
    double got;
    double expected;
  };
  const row rows[] = {
      {"P_2(0.5)", zarvo_legendre(2, 0.5), -0.125},
      {"P_1(x) = x", zarvo_legendre(1, -0.3), -0.3},
      {"P_0(x) = 1", zarvo_legendre(0, 0.7), 1},
      {"P_2(1)", zarvo_legendre(2, 1), 1},
      {"P_1001(1)", zarvo_legendre(1001, 1), 1},
      {"P_10(-1)", zarvo_legendre(10, -1), 1},
      {"P_1001(-1)", zarvo_legendre(1001, -1), -1},
      {"degree 2^32 - 3 is degree 2", zarvo_legendre(4294967293u, 0.3), zarvo_legendre(2, 0.3)},
      {"degree 2^32 - 1 is degree 0", zarvo_legendre(4294967295u, -0.9), 1},
  };
  for (const row& r : rows) EXPECT_EQ(r.got, r.expected) << r.what;
}

// The routines carry the Condon-Shortley factor (-1)^m, which the exports leave out (their values are
// the reference rows); for the spherical harmonic of odd order the sign follows sin(theta).
TEST(LegendreFamily, SignConventionOfRoutinesAndExports) {
  using zarvo::math::c_error_policy;
  constexpr double half_pi = 1.5707963267948966;
  EXPECT_LT(zarvo::math::legendre_p<c_error_policy>(1, 1, 0.5), 0);
  EXPECT_GT(zarvo_assoc_legendre(1, 1, 0.5), 0);
  const double y11 = zarvo_sph_legendre(1, 1, half_pi);
  EXPECT_GT(y11, 0);
  EXPECT_EQ(zarvo_sph_legendre(1, 1, 3 * half_pi), -y11);
  EXPECT_EQ(zarvo::math::spherical_harmonic_r<c_error_policy>(1u, 1, half_pi, 0.0), -y11);
  EXPECT_EQ(zarvo::math::spherical_harmonic_r<c_error_policy>(1u, -1, half_pi, 0.0), y11);
}

// A successful call leaves errno as it was.
TEST(LegendreFamily, ErrnoIsNeverCleared) {
  const double results[] = {zarvo_legendre(7, 0.3), zarvo_assoc_legendre(7, 3, 0.3), zarvo_sph_legendre(7, 3, 2.0)};
  errno = ERANGE;
  EXPECT_EQ(zarvo_legendre(7, 0.3), results[0]);
  EXPECT_EQ(zarvo_assoc_legendre(7, 3, 0.3), results[1]);
  EXPECT_EQ(zarvo_sph_legendre(7, 3, 2.0), results[2]);
  EXPECT_EQ(errno, ERANGE);
}

}  // namespace
