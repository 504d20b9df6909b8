// J0, J1, Y0, Y1 and the large-argument forms of J_v and Y_v: accuracy against mpmath on every interval,
// next to the factored zeros and far out, the special arguments with their errno, and the overflow
// guards of the large-argument forms.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>

#include "bessel/cyl_j0_j1.hpp"
#include "bessel/cyl_y0_y1.hpp"
#include "bessel/large_argument.hpp"
#include "reference.hpp"

namespace {

namespace zm = zarvo::math;
using zm::c_error_policy;
using std::span;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Accuracy bounds (ulp; near the zeros and beyond 8 in the scale the data gives, see
// tools/refgen/bessel_fixed.py), one per rational interval, a little above the worst error measured on
// it, so that an interval's form used one point beyond its end is seen:
// - J0: [0, 4] 8.0 (x just below 4), (4, 8] 2.7 (x = 4.46).
// - J1: [0, 4] 5.3 (x = 3.57), (4, 8] 16.1 (x = 7.91).
// - Y0: (0, 3] 4.3 (x = 2.98), (3, 5.5] 5.3 (x = 4.59), (5.5, 8] 7.1 (x just below 8).
// - Y1: (0, 4] 4.6 (x = 3.02), (4, 8] 14.1 (x just below 8).
// - x > 8, the phase reduced exactly: 2.6 (J0 at x = -1048575.9999999997).
struct interval_bound {
  double upper;  // the interval ends here (inclusive)
  double bound;
};
constexpr interval_bound j0_bounds[] = {{4, 10}, {8, 4}};
constexpr interval_bound j1_bounds[] = {{4, 7}, {8, 20}};
constexpr interval_bound y0_bounds[] = {{3, 6}, {5.5, 7}, {8, 9}};
constexpr interval_bound y1_bounds[] = {{4, 6}, {8, 18}};
constexpr double far_bound = 4;

// The bound of a fixed-order function at |x| from the bounds of its rational intervals.
double fixed_bound(span<const double> a, span<const interval_bound> intervals) {
  for (const interval_bound& i : intervals)
    if (std::fabs(a[0]) <= i.upper) return i.bound;
  return far_bound;
}

// The large-argument forms, in ulps of the amplitude M_v(x):
// - with the order term (v/2 + 1/4) pi reduced exactly the phase costs a few ulp at any order: measured
//   5.6 (J_1 at 99.99), 6.1 below the threshold of J (J_100000 at 3.2e8); a rounded product (v/2 + 1/4) pi
//   would cost about 2|v| ulp (1.4e6 for v = 1e6);
// - Y at integral orders v with x above 30 v: the four-term expansions leave a truncation error of about
//   0.2 (v/x)^8 relative, measured 905 ulp at Y_10(307) where (v/x)^8 2^52 = 5.7e3.
double large_x_bound(span<const double> a) {
  const double v = std::fabs(a[0]), x = a[1];
  return 10 + 0.25 * std::pow(v / x, 8) * 0x1p52;
}

TEST(BesselJ0, Accuracy) {
  zarvo::test::check_reference("bessel_j0", [](span<const double> a) { return zm::cyl_j0(a[0]); },
                               [](span<const double> a) { return fixed_bound(a, j0_bounds); });
}
TEST(BesselJ1, Accuracy) {
  zarvo::test::check_reference("bessel_j1", [](span<const double> a) { return zm::cyl_j1(a[0]); },
                               [](span<const double> a) { return fixed_bound(a, j1_bounds); });
}
TEST(BesselY0, Accuracy) {
  zarvo::test::check_reference("bessel_y0", [](span<const double> a) { return zm::cyl_y0<c_error_policy>(a[0]); },
                               [](span<const double> a) { return fixed_bound(a, y0_bounds); });
}
TEST(BesselY1, Accuracy) {
  zarvo::test::check_reference("bessel_y1", [](span<const double> a) { return zm::cyl_y1<c_error_policy>(a[0]); },
                               [](span<const double> a) { return fixed_bound(a, y1_bounds); });
}

TEST(LargeX, AccuracyOfJ) {
  zarvo::test::check_reference("bessel_large_x_j", [](span<const double> a) { return zm::large_x_j(a[0], a[1]); },
                               [](span<const double> a) { return large_x_bound(a); });
}
TEST(LargeX, AccuracyOfY) {
  zarvo::test::check_reference("bessel_large_x_y", [](span<const double> a) { return zm::large_x_y(a[0], a[1]); },
                               [](span<const double> a) { return large_x_bound(a); });
}
// J_v for max(1e6, 1000 v) < x <= 33 v^2, below the threshold of J: the truncation error stays below
// binary64 there.
TEST(LargeX, AccuracyOfJBelowItsThreshold) {
  zarvo::test::check_reference("bessel_large_x_j_wide",
                               [](span<const double> a) { return zm::large_x_j(a[0], a[1]); },
                               [](span<const double> a) { return large_x_bound(a); });
}

// Next to a factored zero, on the 25 binary64 values around it, in ulps of the sensitivity scale |x f'(x)|:
// - J0, J1: the error is that of the stored correction (about 1e-19 absolute): measured at most 1.8e-4,
//   where a factor x - r with the rounded zero would give 0.06 to 0.28. Bound 0.004.
// - Y0, Y1: the same, the logarithm being taken as log1p of the split difference x - xk (the rounded
//   quotient x / xk would cost up to half an ulp of this scale, 0.59 at the first zero of Y0): measured
//   at most 1.1e-3 (Y0 at its first zero). Bound 0.004.
TEST(FixedOrder, ZerosKeepTheirCorrection) {
  struct zero_set {
    const char* dataset;
    double (*f)(double);
    double zeros[3];
    double bound;
  };
  const zero_set sets[] = {
      {"bessel_j0", [](double x) { return zm::cyl_j0(x); }, {2.404825557695773, 5.520078110286311, 0}, 0.004},
      {"bessel_j1", [](double x) { return zm::cyl_j1(x); }, {3.8317059702075125, 7.015586669815619, 0}, 0.004},
      {"bessel_y0", [](double x) { return zm::cyl_y0<c_error_policy>(x); },
       {0.8935769662791675, 3.957678419314858, 7.086051060301773}, 0.004},
      {"bessel_y1", [](double x) { return zm::cyl_y1<c_error_policy>(x); }, {2.197141326031017, 5.429681040794135, 0},
       0.004},
  };
  for (const zero_set& s : sets) {
    const auto data = zarvo::test::load_reference(s.dataset);
    for (double r : s.zeros) {
      if (r == 0) continue;
      int rows = 0;
      long double worst = 0;
      for (const auto& row : data.rows) {
        const double x = row.args[0];
        if (!(std::fabs(x - r) <= 12 * std::ldexp(1.0, std::ilogb(r) - 52))) continue;
        ASSERT_GT(row.scale, 0) << s.dataset << " line " << row.line << ": a row next to a zero needs its scale";
        const long double err = zarvo::test::ulp_error(s.f(x), row.value, row.scale);
        worst = std::max(worst, err);
        ++rows;
        EXPECT_LE(err, s.bound) << s.dataset << "(" << x << ")";
      }
      EXPECT_GE(rows, 25) << s.dataset << " around " << r;
      std::printf("%s around %.17g: worst %.2Lg ulp of the scale over %d points (bound %g)\n", s.dataset, r, worst,
                  rows, s.bound);
    }
  }
}

TEST(FixedOrder, Symmetry) {
  for (const char* name : {"bessel_j0", "bessel_j1"}) {
    for (const auto& row : zarvo::test::load_reference(name).rows) {
      const double x = row.args[0];
      EXPECT_EQ(zm::cyl_j0(-x), zm::cyl_j0(x)) << x;
      EXPECT_EQ(zm::cyl_j1(-x), -zm::cyl_j1(x)) << x;
    }
  }
}

// Results fixed by convention rather than by a reference value, with their errno.
TEST(FixedOrder, SpecialArguments) {
  struct row {
    const char* name;
    double (*f)(double);
    double x;
    double expected;  // compared bit for bit, the sign of zero and of infinity included; NaN: any NaN
    int expected_errno;
  };
  const auto j0 = [](double x) { return zm::cyl_j0(x); };
  const auto j1 = [](double x) { return zm::cyl_j1(x); };
  const auto y0 = [](double x) { return zm::cyl_y0<c_error_policy>(x); };
  const auto y1 = [](double x) { return zm::cyl_y1<c_error_policy>(x); };
  const row rows[] = {
      {"j0", j0, 0.0, 1.0, 0},   {"j0", j0, -0.0, 1.0, 0},  {"j0", j0, inf, 0.0, 0},   {"j0", j0, -inf, 0.0, 0},
      {"j0", j0, nan, nan, 0},   {"j1", j1, 0.0, 0.0, 0},   {"j1", j1, -0.0, 0.0, 0},  {"j1", j1, inf, 0.0, 0},
      {"j1", j1, -inf, -0.0, 0}, {"j1", j1, nan, nan, 0},
      // Y0: the logarithmic singularity at 0 is an overflow, negative x a domain error.
      {"y0", y0, 0.0, -inf, ERANGE}, {"y0", y0, -0.0, -inf, ERANGE}, {"y0", y0, -1.0, nan, EDOM},
      {"y0", y0, -5e-324, nan, EDOM}, {"y0", y0, -inf, nan, EDOM},   {"y0", y0, inf, 0.0, 0},
      {"y0", y0, nan, nan, 0},
      // Y1: zero itself is a domain error, not an overflow.
      {"y1", y1, 0.0, nan, EDOM},   {"y1", y1, -0.0, nan, EDOM},  {"y1", y1, -1.0, nan, EDOM},
      {"y1", y1, -inf, nan, EDOM},  {"y1", y1, inf, 0.0, 0},      {"y1", y1, nan, nan, 0},
      // Below about 3.5e-309 Y1 is beyond the range: -inf (the caller's range check reports it), never
      // the NaN of log(x / x1) = log(0) times J1 = 0.
      {"y1", y1, 5e-324, -inf, 0},  {"y1", y1, 1e-310, -inf, 0},
  };
  for (const row& r : rows) {
    errno = 0;
    const double got = r.f(r.x);
    if (std::isnan(r.expected)) {
      EXPECT_TRUE(std::isnan(got)) << r.name << "(" << r.x << ") = " << got;
    } else {
      EXPECT_EQ(got, r.expected) << r.name << "(" << r.x << ")";
      EXPECT_EQ(std::signbit(got), std::signbit(r.expected)) << r.name << "(" << r.x << ") = " << got;
    }
    EXPECT_EQ(errno, r.expected_errno) << r.name << "(" << r.x << ")";
  }
}

TEST(LargeX, SpecialArguments) {
  for (double v : {0.0, 0.5, 7.25, -3.0}) {
    errno = 0;
    EXPECT_EQ(zm::large_x_j(v, inf), 0.0) << v;
    EXPECT_EQ(zm::large_x_y(v, inf), 0.0) << v;
    EXPECT_TRUE(std::isnan(zm::large_x_j(v, nan))) << v;
    EXPECT_TRUE(std::isnan(zm::large_x_y(v, nan))) << v;
    EXPECT_EQ(errno, 0) << v;
  }
  EXPECT_TRUE(std::isnan(zm::large_x_j(nan, 1e10)));
  EXPECT_TRUE(std::isnan(zm::large_x_y(nan, 1e10)));
}

// Where mu and the powers of 4x^2 and 4x overflow together (huge orders far out) the terms are summed in
// (v/x)^2 and v^2/x: the amplitude and the phase stay finite and the amplitude keeps its leading form
// sqrt(2/(pi x)) (1 + (v/x)^2/2 ...). The phase of such orders is not resolved in binary64 (the term
// (v/2 + 1/4) pi alone is about 1e40), so only finiteness and the amplitude identity are checked there.
TEST(LargeX, HugeOrdersStayFinite) {
  constexpr double pi = 3.141592653589793;
  struct point {
    double v, x;
  };
  for (const point p : {point{1e150, 1e302}, point{1e40, 1e90}, point{3e100, 1e250}, point{1e38, 1e77}}) {
    const double m = zm::large_x_amplitude(p.v, p.x);
    const double leading = std::sqrt(2 / (pi * p.x)) * std::sqrt(1 + (p.v / p.x) * (p.v / p.x) / 2);
    EXPECT_NEAR(m / leading, 1.0, 1e-14) << p.v << ", " << p.x;
    const double phi = zm::large_x_phase_offset(p.v, p.x);
    EXPECT_TRUE(std::isfinite(phi)) << p.v << ", " << p.x;
    const double j = zm::large_x_j(p.v, p.x), y = zm::large_x_y(p.v, p.x);
    ASSERT_TRUE(std::isfinite(j) && std::isfinite(y)) << p.v << ", " << p.x;
    EXPECT_NEAR(std::hypot(j, y) / m, 1.0, 1e-14) << p.v << ", " << p.x;
  }
}

// Beyond about 2.9e307 the factor 2/(pi x) is below the normal range: the amplitude is formed apart so
// that it keeps its digits (the reference rows up to the largest double check the values).
TEST(LargeX, AmplitudeNearTheTopOfTheRange) {
  constexpr double pi = 3.141592653589793;
  for (double x : {3e307, 1e308, 1.7976931348623157e308}) {
    const double expected = std::sqrt(2 / pi) / std::sqrt(x);
    EXPECT_NEAR(zm::large_x_amplitude(0.0, x) / expected, 1.0, 4e-16) << x;
    EXPECT_NEAR(zm::large_x_amplitude(2.5, x) / expected, 1.0, 4e-16) << x;
  }
}

}  // namespace
