// The Bessel functions J and Y of real order and the spherical Bessel and Neumann functions through their
// exports: accuracy against mpmath in every region, the error conventions of x = 0, x < 0, overflow and
// underflow, NaN arguments, and the bounded treatment of huge orders.
#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "bessel/continued_fractions.hpp"
#include "bessel/jy_engine.hpp"
#include "bessel/temme_series.hpp"
#include "reference.hpp"
#include "special_rows.hpp"
#include "steed_band.hpp"
#include "zarvo/math/tr1.h"

namespace {

using std::span;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Accuracy bounds (ulp), each a little above the worst error measured over its reference set; near zeros
// and cancelling reflections the generator measures in ulps of the local envelope (see tools/refgen).
// Beyond x = 8 the bounds add the allowance of Steed's band or of the forward start (steed_band.hpp);
// elsewhere the phase is reduced exactly and the error does not grow with x.
// Measured worst errors, x <= 8 / beyond 8 outside Steed's band (and below x = 1e-100 where given):
//   cyl_bessel_j_int 13.0 (x = 5.52) / 36.5 (the backward recurrence at (-150, 112.8)); one bound.
//   cyl_bessel_j_real 13.9 ((7.87, 0.018)) / 33.6 (the forward recurrence from the large-argument forms,
//     (20000.5, 1e7)); below 1e-100 (negative x included) 7.3 ((250, -400)).
//   cyl_neumann_int 14.2 (Y1 just below 8) / 13.7 (the recurrence from Y0, Y1 at (500, 304)); one bound.
//   cyl_neumann_real 9.7 ((-101.5, 1)) / 24.5 (from the large-argument forms at u, u + 1 and 1000
//     forward steps, (1000.5, 800)); below 1e-100 1.6 (Temme at (-0.2, 1e-323)).
//   sph_bessel 3.9 / 2.0; sph_neumann 49 (the series at (150, 1 - 2^-53)) / 32 (as Y, (1000, 900)).
constexpr double j_int_bound = 40;
constexpr double j_real_tiny = 8;
constexpr double j_real_small = 18;
constexpr double j_real_far = 48;
constexpr double y_int_bound = 20;
constexpr double y_real_tiny = 2;
constexpr double y_real_small = 12;
constexpr double y_real_far = 32;
constexpr double sph_j_small = 6;
constexpr double sph_j_far = 4;
constexpr double sph_y_small = 64;
constexpr double sph_y_far = 40;

using zarvo::test::jy_bound;

TEST(CylBesselJ, IntegerOrders) {
  zarvo::test::check_reference("cyl_bessel_j_int", [](span<const double> a) { return zarvo_cyl_bessel_j(a[0], a[1]); },
      j_int_bound);
}

// Small orders at x from 1e-10 down to 2^-1074 (tools/refgen bessel_temme_tiny): Y of orders within 1/2 of 0
// and 1 and of negative orders, J of negative orders through the reflection, and x on both sides of
// |u log(x/2)| = 2: Temme's series with e^-sigma = (x/2)^u from pow (measured 7.6 at Y_-0.45(1e-30), 4.5
// at positive orders, 4.0 for J; cosh and sinh of the rounded sigma gave up to 363).
constexpr double jy_tiny_x_bound = 8;
TEST(CylBesselJY, TemmeAtTinyArguments) {
  zarvo::test::check_reference("cyl_neumann_tiny_x", [](span<const double> a) { return zarvo_cyl_neumann(a[0], a[1]); },
      jy_tiny_x_bound);
  zarvo::test::check_reference("cyl_bessel_j_tiny_x", [](span<const double> a) { return zarvo_cyl_bessel_j(a[0], a[1]); },
      jy_tiny_x_bound);
}

TEST(CylBesselJ, RealOrders) {
  zarvo::test::check_reference("cyl_bessel_j_real", [](span<const double> a) { return zarvo_cyl_bessel_j(a[0], a[1]); },
      [](span<const double> a) { return a[1] < 1e-100 ? j_real_tiny : jy_bound(a[0], a[1], j_real_small, j_real_far, false); });
}

TEST(CylNeumann, IntegerOrders) {
  zarvo::test::check_reference("cyl_neumann_int", [](span<const double> a) { return zarvo_cyl_neumann(a[0], a[1]); },
      y_int_bound);
}

TEST(CylNeumann, RealOrders) {
  zarvo::test::check_reference("cyl_neumann_real", [](span<const double> a) { return zarvo_cyl_neumann(a[0], a[1]); },
      [](span<const double> a) { return a[1] < 1e-100 ? y_real_tiny : jy_bound(a[0], a[1], y_real_small, y_real_far, true); });
}

TEST(SphBessel, ReferenceData) {
  zarvo::test::check_reference("sph_bessel", [](span<const double> a) { return zarvo_sph_bessel(unsigned(a[0]), a[1]); },
      [](span<const double> a) { return jy_bound(a[0] + 0.5, a[1], sph_j_small, sph_j_far, false); });
}

TEST(SphNeumann, ReferenceData) {
  zarvo::test::check_reference("sph_neumann", [](span<const double> a) { return zarvo_sph_neumann(unsigned(a[0]), a[1]); },
      [](span<const double> a) { return jy_bound(a[0] + 0.5, a[1], sph_y_small, sph_y_far, true); });
}

// x from 7e307 to the largest double, where pi/(2x) is subnormal and beyond DBL_MAX/2 2x overflows: the
// values, near 1/x and mostly subnormal, must come back with ERANGE, not as 0 (y_0(9e307) is about
// 1.07e-308). Measured against the envelope, with the phase term (v/2 + 1/4) pi reduced exactly: j_n and
// y_n within 0.98 ulp at every order up to 10^5.
TEST(SphBessel, HugeArguments) {
  zarvo::test::check_reference("sph_bessel_huge_x",
      [](span<const double> a) { return zarvo_sph_bessel(unsigned(a[0]), a[1]); },
      2);
}

TEST(SphNeumann, HugeArguments) {
  zarvo::test::check_reference("sph_neumann_huge_x",
      [](span<const double> a) { return zarvo_sph_neumann(unsigned(a[0]), a[1]); }, 2);
}

using zarvo::test::special_row;

double j_of(double v, double x) { return zarvo_cyl_bessel_j(v, x); }
double y_of(double v, double x) { return zarvo_cyl_neumann(v, x); }
double sj_of(double n, double x) { return zarvo_sph_bessel(unsigned(n), x); }
double sy_of(double n, double x) { return zarvo_sph_neumann(unsigned(n), x); }

void check_rows(span<const special_row> rows) { zarvo::test::check_special_rows(rows); }

TEST(Bessel, ZeroAndNegativeArguments) {
  const special_row rows[] = {
      {"J", j_of, 0, 0, 1, 0},
      {"J", j_of, 3, 0, 0, 0},
      {"J", j_of, 0.5, 0, 0, 0},
      {"J", j_of, 250, 0, 0, 0},
      {"J", j_of, -0.5, 0, nan, EDOM},     // J_-1/2 is unbounded at 0
      {"J", j_of, -2.25, 0, nan, EDOM},
      {"J", j_of, -200, 0, 0, 0},          // every integral order gives 0
      {"J", j_of, -1e9, 0, 0, 0},
      {"J", j_of, 0.5, -1, nan, EDOM},     // x < 0 needs an integral order
      {"J", j_of, -3.5, -1e-300, nan, EDOM},
      {"Y", y_of, 0, 0, -inf, ERANGE},
      {"Y", y_of, 1, 0, nan, EDOM},
      {"Y", y_of, 0.5, 0, nan, EDOM},
      {"Y", y_of, 2, -1, nan, EDOM},
      {"Y", y_of, 2, -1000, nan, EDOM},
      {"Y", y_of, 2.5, -1, nan, EDOM},
      {"Y", y_of, 3e9, 0, nan, EDOM},
      {"j", sj_of, 0, 0, 1, 0},
      {"j", sj_of, 5, 0, 0, 0},
      {"j", sj_of, 0, -1, nan, EDOM},
      {"j", sj_of, 4, -1e-300, nan, EDOM},
      {"y", sy_of, 0, 0, -inf, ERANGE},
      {"y", sy_of, 7, 0, -inf, ERANGE},
      {"y", sy_of, 2, -1, nan, EDOM},
  };
  check_rows(rows);
  // Parity of integral orders for negative x, on both paths (|v| < 200 and beyond).
  for (double x : {0.7, 13.0, 200.0, 1e5}) {
    EXPECT_EQ(zarvo_cyl_bessel_j(2, -x), zarvo_cyl_bessel_j(2, x)) << x;
    EXPECT_EQ(zarvo_cyl_bessel_j(3, -x), -zarvo_cyl_bessel_j(3, x)) << x;
    EXPECT_EQ(zarvo_cyl_bessel_j(200, -x), zarvo_cyl_bessel_j(200, x)) << x;
    EXPECT_EQ(zarvo_cyl_bessel_j(201, -x), -zarvo_cyl_bessel_j(201, x)) << x;
    EXPECT_EQ(zarvo_cyl_bessel_j(-3, x), -zarvo_cyl_bessel_j(3, x)) << x;
    EXPECT_EQ(zarvo_cyl_neumann(-3, x), -zarvo_cyl_neumann(3, x)) << x;
    EXPECT_EQ(zarvo_cyl_neumann(-2, x), zarvo_cyl_neumann(2, x)) << x;
  }
}

// Overflow is the signed infinity with ERANGE; a value that underflows entirely is 0 with ERANGE.
TEST(Bessel, OverflowAndUnderflow) {
  const special_row rows[] = {
      {"Y", y_of, 4, 1.77e-255, -inf, ERANGE},   // the recurrence keeps its infinite term (no inf - inf)
      {"Y", y_of, 1000, 1, -inf, ERANGE},
      {"Y", y_of, -3, 1e-200, inf, ERANGE},      // (-1)^3 Y_3
      {"Y", y_of, 2.5, 1e-300, -inf, ERANGE},
      {"Y", y_of, -1.3, 1e-300, inf, ERANGE},    // true value +4.1e389
      {"Y", y_of, 1e6 + 0.5, 3, -inf, ERANGE},
      {"J", j_of, 16, 1.05e-228, 0, ERANGE},     // the backward proxy overflows
      {"J", j_of, 1e6 + 0.5, 3, 0, ERANGE},
      {"J", j_of, -1.5, 1e-300, -inf, ERANGE},  // -sqrt(2/(pi x)) cos(x)/x
      {"J", j_of, -232, 2, 0, ERANGE},           // no 0 * inf in the reflection of an integral order
      {"j", sj_of, 800, 88, 0, ERANGE},
      {"j", sj_of, 1000, 0.5, 0, ERANGE},
      {"y", sy_of, 5, 1e-100, -inf, ERANGE},
      {"y", sy_of, 300, 1, -inf, ERANGE},
      {"y", sy_of, 1, 4e-308, -inf, ERANGE},     // below twice the smallest normal value
      {"y", sy_of, 0, 5e-309, -inf, ERANGE},     // -cos(x)/x itself overflows
      {"Y", y_of, 1, 5e-324, -inf, ERANGE},      // -2/(pi x) beyond the range at the smallest x
      {"Y", y_of, -1, 5e-324, inf, ERANGE},
      {"Y", y_of, 7, 5e-324, -inf, ERANGE},
      {"J", j_of, -128.5, 5e-324, inf, ERANGE},  // x/2 would round to 0 in Temme's series
  };
  check_rows(rows);
  errno = 0;
  EXPECT_EQ(zarvo_sph_neumann(0, 1e-308), -1e308);  // -cos(x)/x, finite although below the threshold
  EXPECT_EQ(errno, 0);
}

// NaN in gives NaN out at once, errno untouched; x = +inf gives the limit 0.
TEST(Bessel, NaNAndInfiniteArguments) {
  const special_row rows[] = {
      {"J", j_of, nan, 1, nan, 0},    {"J", j_of, 1, nan, nan, 0},      {"J", j_of, 2.5, nan, nan, 0},
      {"J", j_of, nan, 0, nan, 0},    {"J", j_of, nan, -1, nan, 0},     {"Y", y_of, nan, 1, nan, 0},
      {"Y", y_of, 0, nan, nan, 0},    {"Y", y_of, 2.5, nan, nan, 0},    {"Y", y_of, nan, -1, nan, 0},
      {"j", sj_of, 0, nan, nan, 0},   {"j", sj_of, 3, nan, nan, 0},     {"y", sy_of, 0, nan, nan, 0},
      {"y", sy_of, 3, nan, nan, 0},   {"J", j_of, 2.5, inf, 0, 0},      {"J", j_of, 3, inf, 0, 0},
      {"J", j_of, 3, -inf, -0.0, 0},  // odd order: -J_3(+inf)
      {"Y", y_of, 2.5, inf, 0, 0},    {"Y", y_of, 0, inf, 0, 0},
      {"j", sj_of, 0, inf, 0, 0},     {"j", sj_of, 4, inf, 0, 0},       {"y", sy_of, 4, inf, 0, 0},
      {"J", j_of, 2.5, -inf, nan, EDOM},
      {"J", j_of, inf, -1, 0, ERANGE},  // an infinite order has no parity: the limit 0 for either sign of x
  };
  check_rows(rows);
}

// Orders so small that Gamma(1 +- u) - 1 is subnormal: Temme's g1 takes its limit (the quotient gave
// -1 instead of -0.577 at the smallest order, 36 % off in Y), and that subnormal is no range error.
// Reference values: mpmath bessely / besselj at 50 digits; within 4 ulp, as the Temme region measures.
TEST(Bessel, SubnormalOrders) {
  struct row {
    double (*f)(double, double);
    double v, x, expected;
  };
  const row rows[] = {
      {y_of, 0x1p-1074, 1.5, 0.38244892379775884396},
      {y_of, -0x1p-1074, 2, 0.5103756726497451196},
      {y_of, 1e-310, 0.25, -0.93157302493005868695},
      {j_of, -1.0592058032797432e-314, 6.4195758271300223e-95, 1.0},
  };
  for (const row& r : rows) {
    errno = 0;
    const double got = r.f(r.v, r.x);
    EXPECT_LE(std::fabs(got - r.expected), 4 * std::numeric_limits<double>::epsilon() * std::fabs(r.expected))
        << "(" << r.v << ", " << r.x << ") = " << got;
    EXPECT_EQ(errno, 0) << "(" << r.v << ", " << r.x << ")";
  }
}

// Orders beyond the reach of the recurrences: 0 and -inf where the order is far above x, the
// large-argument forms beyond 33 v^2; every call returns promptly (the values in between: HugeOrderBand).
TEST(Bessel, HugeOrders) {
  const special_row rows[] = {
      {"J", j_of, 3e9, 1e9, 0, ERANGE},
      {"J", j_of, 1e300, 1e299, 0, ERANGE},
      {"J", j_of, -3e9, 1e9, 0, ERANGE},          // even integer: (-1)^n J_n
      {"J", j_of, inf, 5, 0, ERANGE},
      {"J", j_of, -inf, 5, 0, ERANGE},
      {"Y", y_of, 3e9, 1e9, -inf, ERANGE},
      {"Y", y_of, 3e9 + 1, 1e9, -inf, ERANGE},
      {"Y", y_of, -(3e9 + 1), 1e9, inf, ERANGE},  // odd integer
      {"Y", y_of, 1e300, 1e299, -inf, ERANGE},
      {"Y", y_of, inf, 5, -inf, ERANGE},
      {"Y", y_of, -inf, 5, nan, EDOM},            // no limit: the sign alternates with the order
      {"Y", y_of, 2147483648.5, 1, -inf, ERANGE},
      {"Y", y_of, -2147483648.5, 1, 0, ERANGE},   // sin(pi v) J_v, J_v below the range
      {"J", j_of, -2147483648.5, 1, inf, ERANGE},  // -sin(pi v) Y_v
      {"j", sj_of, 4000000000.0, 1e9, 0, ERANGE},
      {"y", sy_of, 4000000000.0, 1e9, -inf, ERANGE},
  };
  check_rows(rows);
  // Beyond 33 v^2 the large-argument form at the order itself, with the phase term reduced exactly:
  // J_v(x) ~ sqrt(2/(pi x)) cos(x - (v/2 + 1/4) pi) to about v^2/x.
  for (double v : {2e7, 3e9, 1e12, -3e9 - 1, 1e100}) {
    const double x = 1e6 * v * v;
    const double lead = std::sqrt(2 / (3.141592653589793 * x));
    errno = 0;
    const double j = zarvo_cyl_bessel_j(v, x);
    const double y = zarvo_cyl_neumann(v, x);
    EXPECT_EQ(errno, 0) << v;
    EXPECT_NEAR(std::hypot(j, y), lead, 1e-12 * lead) << v;
  }
  // Orders up to the limit of the recurrences still run them, in bounded time.
  errno = 0;
  EXPECT_TRUE(std::isfinite(zarvo_cyl_bessel_j(1e7, 1.2e7)));
  EXPECT_TRUE(std::isfinite(zarvo_cyl_neumann(1e7 - 0.5, 1.2e7)));
  EXPECT_TRUE(std::isfinite(zarvo_cyl_neumann(9999999, 1.2e7)));
  EXPECT_EQ(errno, 0);
}

// Orders above 1e7 between the underflow and the large-argument regions: Debye's expansions and, within
// 20 |v|^(1/3) of x = |v|, the uniform Airy-type expansion. Measured: at most 4414 ulps (1.0e-12
// relative) where the phase below is under 100, all of it the rounding of exponents w (a - tanh a) up
// to 760 on the side x < |v| ((2147483648.5, 2147393337.36)); beyond, at most 13 ulps of the envelope
// per radian of phase (the phase w (tan b - b) is rounded relative to itself; (2147483648.5,
// 2362232013.35)). The phase allowance grows to noise where w eps is no longer small: there the value
// is as uncertain as the function's own response to one rounding of x.
double huge_order_phase(double v, double x) {
  const double w = std::fabs(v);
  if (x <= w) return 0;
  const double t = std::sqrt((x / w - 1) * (x / w + 1));
  return std::min(t > 1e-3 ? w * (t - std::atan(t)) : w * t * t * t / 3, w);
}
constexpr double huge_order_base = 6000;
constexpr double huge_order_per_radian = 16;

TEST(Bessel, HugeOrderBand) {
  zarvo::test::check_reference("cyl_bessel_j_huge_order",
      [](span<const double> a) { return zarvo_cyl_bessel_j(a[0], a[1]); },
      [](span<const double> a) { return huge_order_base + huge_order_per_radian * huge_order_phase(a[0], a[1]); });
  zarvo::test::check_reference("cyl_neumann_huge_order",
      [](span<const double> a) { return zarvo_cyl_neumann(a[0], a[1]); },
      [](span<const double> a) { return huge_order_base + huge_order_per_radian * huge_order_phase(a[0], a[1]); });
  zarvo::test::check_reference("sph_bessel_huge_order",
      [](span<const double> a) { return zarvo_sph_bessel(unsigned(a[0]), a[1]); },
      [](span<const double> a) { return huge_order_base + huge_order_per_radian * huge_order_phase(a[0] + 0.5, a[1]); });
  zarvo::test::check_reference("sph_neumann_huge_order",
      [](span<const double> a) { return zarvo_sph_neumann(unsigned(a[0]), a[1]); },
      [](span<const double> a) { return huge_order_base + huge_order_per_radian * huge_order_phase(a[0] + 0.5, a[1]); });
}

// Identities at orders where no reference exists, each order computed by the band's methods: the
// Wronskian J_{v+1} Y_v - J_v Y_{v+1} = 2/(pi x) and the recurrence J_{v-1} + J_{v+1} = (2v/x) J_v
// (and Y likewise), across the transition zone and both Debye regions. Errors are taken against the
// magnitudes of the terms; measured at most 4.9e-13 where the phase is below 100 radians, and beyond
// at most 34 eps per radian of phase (the phase's own rounding, as in HugeOrderBand).
TEST(Bessel, HugeOrderIdentities) {
  constexpr double pi = 3.141592653589793;
  double worst_w = 0, worst_r = 0;
  for (double v : {1.5e7 + 0.25, 3e8, 2147483650.5, 7e10, 3e12 + 0.5}) {
    const double c = std::cbrt(v);
    for (double C : {-60.0, -35.0, -21.0, -19.0, -8.0, -1.0, 0.0, 0.6, 4.0, 19.0, 21.0, 45.0, 300.0, 5000.0}) {
      const double x = v + C * c;
      const double j0 = zarvo_cyl_bessel_j(v - 1, x), j1 = zarvo_cyl_bessel_j(v, x), j2 = zarvo_cyl_bessel_j(v + 1, x);
      const double y0 = zarvo_cyl_neumann(v - 1, x), y1 = zarvo_cyl_neumann(v, x), y2 = zarvo_cyl_neumann(v + 1, x);
      if (!(std::isfinite(y0) && std::isfinite(y2) && std::isnormal(j2))) continue;
      const double w = 2 / (pi * x);
      const double wr = (j2 * y1 - j1 * y2 - w) / (std::fabs(j2 * y1) + std::fabs(j1 * y2));
      const double k = 2 * v / x;
      const double rj = (j0 + j2 - k * j1) / (std::fabs(j0) + std::fabs(j2) + std::fabs(k * j1));
      const double ry = (y0 + y2 - k * y1) / (std::fabs(y0) + std::fabs(y2) + std::fabs(k * y1));
      // The residuals beyond the base, per radian of phase, in units of eps.
      const double per = 2.220446049250313e-16 * std::max(huge_order_phase(v - 1, x), 1.0);
      const double res = std::max({std::fabs(wr), std::fabs(rj), std::fabs(ry)});
      if (huge_order_phase(v - 1, x) < 100)
        worst_w = std::max(worst_w, res);
      else
        worst_r = std::max(worst_r, res / per);
      EXPECT_LT(std::fabs(wr), 1e-12 + 40 * per) << v << " " << x;
      EXPECT_LT(std::fabs(rj), 1e-12 + 40 * per) << v << " " << x;
      EXPECT_LT(std::fabs(ry), 1e-12 + 40 * per) << v << " " << x;
    }
  }
  std::printf("huge orders: worst identity residual %.3g where the phase is below 100, %.3g eps per radian beyond\n", worst_w, worst_r);
}

// The kernels where the engine's repairs rest on them.
TEST(BesselKernels, FractionsAndTemme) {
  using zarvo::math::c_error_policy;
  errno = 0;
  // 2(v + 1)/x finite, 2(v + 2)/x not: the fraction is still its first term, returned at once (not after
  // a budget of 10^8 steps on inf - inf, which ended in NaN with EDOM).
  for (double x : {6.0032882215002883e-308, -6.0032882215002883e-308}) {
    const auto q = zarvo::math::cf_j_ratio<c_error_policy>(4.0, x);
    EXPECT_EQ(q.fv, x / 10) << x;
    EXPECT_EQ(errno, 0) << x;
  }
  // Temme at u = -1/2 and tiny x: the sum cancels to 0; the series stops on its vanished coefficient.
  const auto t = zarvo::math::temme_y_pair<c_error_policy>(-0.5, 2.274151767715963e-202);
  EXPECT_EQ(errno, 0);
  EXPECT_TRUE(std::isfinite(t.y_u1));
  // Temme at u = 0 takes its limit branches (g1 = -Euler's constant, e = 0, u / sin(pi u) = 1/pi): it must
  // agree with the rational forms of Y0 and Y1, an independent method, to a few ulp (away from Y0's zero).
  for (double x : {1e-12, 0.1, 0.5, 1.5, 2.0}) {
    const auto y = zarvo::math::temme_y_pair<c_error_policy>(0.0, x);
    const double y0 = zarvo_cyl_neumann(0, x);
    const double y1 = zarvo_cyl_neumann(1, x);
    EXPECT_NEAR(y.y_u, y0, 8 * std::numeric_limits<double>::epsilon() * std::fabs(y0)) << x;
    EXPECT_NEAR(y.y_u1, y1, 8 * std::numeric_limits<double>::epsilon() * std::fabs(y1)) << x;
  }
  // cf_complex_pq at v = 1/2 is -1/(2x) + i exactly.
  const auto pq = zarvo::math::cf_complex_pq<c_error_policy>(0.5, 7.0);
  EXPECT_NEAR(pq.p, -1 / 14.0, 1e-16);
  EXPECT_NEAR(pq.q, 1.0, 1e-16);
  EXPECT_EQ(zarvo::math::cos_pi_x<c_error_policy>(0.5), 0.0);
  EXPECT_EQ(zarvo::math::cos_pi_x<c_error_policy>(1.5), 0.0);
  EXPECT_EQ(zarvo::math::cos_pi_x<c_error_policy>(1.0), -1.0);
}

}  // namespace

namespace {

// Where two extremes meet: integral orders with x near the underflow threshold (every call returns
// promptly, 0 with ERANGE), negative orders next to integers and half-integers at small x whose small
// factor sin(pi v) or cos(pi v) brings a Y_v beyond the range back into it, negative half-integral orders
// of Y that underflow (ERANGE), orders above 1e7 likewise, and the power series at orders whose v + 1
// rounds. Measured up to 1e7: J at most 22.6 ulp (the power series' own cancellation at (1/3, 4.9)), 14.6
// next to negative integers ((-139.000001, 0.557)); Y at most 15.6 ulp ((-500.5, 93.4)); above 1e7 up to
// 3.8e3 ulp, the rounding of Debye's exponents near 720 (as in HugeOrderBand).
// Above 1e7 the huge-order methods' own bound applies (the rounding of Debye's exponents near 720).
double faults_bound(span<const double> a) { return std::fabs(a[0]) > 1e7 ? huge_order_base : 32; }

TEST(BesselFaults, ExtremesCombined) {
  zarvo::test::check_reference("cyl_bessel_j_faults", [](span<const double> a) { return zarvo_cyl_bessel_j(a[0], a[1]); },
                               [](span<const double> a) { return faults_bound(a); });
  zarvo::test::check_reference("cyl_neumann_faults", [](span<const double> a) { return zarvo_cyl_neumann(a[0], a[1]); },
                               [](span<const double> a) { return faults_bound(a); });
}

// J1(x) = x/2 (1 - x^2/8 + ...) at subnormal x and just above: x/2 rounded once, a tie between two
// subnormals going toward zero (the true value lies just below it).
TEST(BesselFaults, J1AtTinyArguments) {
  zarvo::test::check_reference("cyl_bessel_j1_tiny", [](span<const double> a) { return zarvo_cyl_bessel_j(a[0], a[1]); },
                               0.5);
}

}  // namespace
