// Laguerre, associated Laguerre and Hermite polynomials through their exports.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>

#include "polynomials/hermite.hpp"
#include "polynomials/laguerre.hpp"
#include "reference.hpp"
#include "zarvo/math/tr1.h"

namespace {

// Error bounds in ulps, by degree n (the measure is in tests/support/reference.hpp; where the terms of the
// recurrence cancel it is taken against the largest term, see tools/refgen/polynomials.py).
// The forward recurrences are used as they are, and their error grows with the degree. Measured worst
// cases: Laguerre grows like n^2 / 8 for small x (9.7 ulp at n = 10, 981 at n = 100, 119649 at n = 1000,
// all at x of 1e-3 or below; the associated form is the same with 79 ulp at n = 10, m = 40 near a root);
// Hermite stays below n (79 ulp at n = 100, 11 at n = 200). The bounds are about twice those growths plus
// a margin for small degrees: far below what a wrong coefficient, a wrapped 32-bit product or a lost
// rescaling would cause (errors of 1e15 ulp and more, or a wrong infinity).
double laguerre_bound(std::span<const double> a) {
  const double n = a[0];
  return 16 + 8 * n + n * n / 4;
}
double hermite_bound(std::span<const double> a) { return 16 + a[0]; }

// From degree 16 on with |x| < 100 the difference form serves, and its error grows only slowly with the
// degree: measured worst 63 ulps of the local envelope, at orders comparable to the degree and x from 40
// to 100 (701, 406, 87.0), 35 elsewhere over these rows; over 85,000 random points with n up to 5000 and m
// up to 2e4 also 63, and 27 below degree 32 (the three-term recurrence reached 3e6 there, and 104 at degree
// 16). The other rows keep the three-term bound.
double laguerre_small_x_bound(double n, double x) {
  if (n >= 16 && std::fabs(x) < 100) return n < 32 ? 32 : 64;
  return laguerre_bound(std::span<const double>(&n, 1));
}

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Laguerre, ReferenceData) {
  zarvo::test::check_reference(
      "laguerre", [](std::span<const double> a) { return zarvo_laguerre(unsigned(a[0]), a[1]); },
      [](std::span<const double> a) { return laguerre_bound(a); });
}

TEST(AssocLaguerre, ReferenceData) {
  zarvo::test::check_reference(
      "assoc_laguerre",
      [](std::span<const double> a) { return zarvo_assoc_laguerre(unsigned(a[0]), unsigned(a[1]), a[2]); },
      [](std::span<const double> a) { return laguerre_bound(a); });
}

// Small |x| and large degrees: the scale of each row is the local envelope (tools/refgen/polynomials.py).
TEST(Laguerre, SmallArgumentLargeDegree) {
  zarvo::test::check_reference(
      "laguerre_small_x", [](std::span<const double> a) { return zarvo_laguerre(unsigned(a[0]), a[1]); },
      [](std::span<const double> a) { return laguerre_small_x_bound(a[0], a[1]); });
}

TEST(AssocLaguerre, SmallArgumentLargeDegree) {
  zarvo::test::check_reference(
      "assoc_laguerre_small_x",
      [](std::span<const double> a) { return zarvo_assoc_laguerre(unsigned(a[0]), unsigned(a[1]), a[2]); },
      [](std::span<const double> a) { return laguerre_small_x_bound(a[0], a[2]); });
}

TEST(Hermite, ReferenceData) {
  zarvo::test::check_reference(
      "hermite", [](std::span<const double> a) { return zarvo_hermite(unsigned(a[0]), a[1]); },
      [](std::span<const double> a) { return hermite_bound(a); });
}

// Values that the recurrences produce exactly (or to the nearest double of a simple fraction).
TEST(Polynomials, ExactValues) {
  struct row {
    const char* what;
    double got;
    double expected;
  };
  const row rows[] = {
      {"L_2(0.5)", zarvo_laguerre(2, 0.5), 0.125},
      {"L_3(1)", zarvo_laguerre(3, 1), -2.0 / 3.0},
      {"L_1(x) = 1 - x", zarvo_laguerre(1, 0.25), 0.75},
      {"L_2^1(1)", zarvo_assoc_laguerre(2, 1, 1), 0.5},
      {"L_3^2(0.5)", zarvo_assoc_laguerre(3, 2, 0.5), 269.0 / 48.0},
      {"L_1^m(x) = m + 1 - x", zarvo_assoc_laguerre(1, 7, 0.5), 7.5},
      {"H_1(x) = 2x", zarvo_hermite(1, -1.25), -2.5},
      {"H_3(1)", zarvo_hermite(3, 1), -4},
      {"H_4(0.5)", zarvo_hermite(4, 0.5), 1},
  };
  for (const row& r : rows) {
    errno = 0;
    EXPECT_EQ(r.got, r.expected) << r.what;
  }
}

TEST(Polynomials, DegreeZeroIsOneForEveryArgument) {
  for (double x : {0.0, -3.5, 1e300, inf, -inf, nan}) {
    errno = 0;
    EXPECT_EQ(zarvo_laguerre(0, x), 1) << x;
    EXPECT_EQ(zarvo_assoc_laguerre(0, 3, x), 1) << x;
    EXPECT_EQ(zarvo_hermite(0, x), 1) << x;
    EXPECT_EQ(errno, 0) << x;
  }
}

TEST(Polynomials, NanPropagatesWithoutReport) {
  errno = 0;
  EXPECT_TRUE(std::isnan(zarvo_laguerre(3, nan)));
  EXPECT_TRUE(std::isnan(zarvo_assoc_laguerre(3, 2, nan)));
  EXPECT_TRUE(std::isnan(zarvo_hermite(3, nan)));
  // A NaN returns at once even for the largest degree instead of running 2^32 steps.
  EXPECT_TRUE(std::isnan(zarvo_hermite(4294967295u, nan)));
  EXPECT_EQ(errno, 0);
}

// Results beyond the double range come back as the infinity of the true sign with ERANGE, never NaN: the
// plain recurrence reaches inf - inf on most of these.
TEST(Polynomials, OverflowGivesSignedInfinity) {
  struct row {
    const char* what;
    double (*f)();
    double expected;
  };
  const row rows[] = {
      {"H_3(-1e120)", [] { return zarvo_hermite(3, -1e120); }, -inf},
      {"H_4(-1e120)", [] { return zarvo_hermite(4, -1e120); }, inf},
      {"H_7(1e200)", [] { return zarvo_hermite(7, 1e200); }, inf},
      {"H_5(-1e308), 2x overflows", [] { return zarvo_hermite(5, -1e308); }, -inf},
      {"H_6(-inf)", [] { return zarvo_hermite(6, -inf); }, inf},
      {"L_3(1e200)", [] { return zarvo_laguerre(3, 1e200); }, -inf},
      {"L_4(1e200)", [] { return zarvo_laguerre(4, 1e200); }, inf},
      {"L_3(inf)", [] { return zarvo_laguerre(3, inf); }, -inf},
      {"L_5(-inf)", [] { return zarvo_laguerre(5, -inf); }, inf},
      {"L_9^4(1e300)", [] { return zarvo_assoc_laguerre(9, 4, 1e300); }, -inf},
      {"L_50^4(-1e30)", [] { return zarvo_assoc_laguerre(50, 4, -1e30); }, inf},
  };
  for (const row& r : rows) {
    errno = 0;
    EXPECT_EQ(r.f(), r.expected) << r.what;
    EXPECT_EQ(errno, ERANGE) << r.what;
  }
}

TEST(Polynomials, SubnormalResultSetsErange) {
  errno = 0;
  EXPECT_EQ(zarvo_hermite(1, 1e-310), 2 * 1e-310);
  EXPECT_EQ(errno, ERANGE);
}

TEST(Polynomials, ErrnoIsNeverCleared) {
  errno = EDOM;
  EXPECT_EQ(zarvo_laguerre(2, 0.5), 0.125);
  EXPECT_EQ(zarvo_hermite(3, 1), -4);
  EXPECT_EQ(errno, EDOM);
}

}  // namespace
