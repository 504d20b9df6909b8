// The gamma family and the factorials: accuracy against mpmath over every branch, the exact table paths
// and the error conventions.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <iterator>
#include <limits>

#include "core/factorials.hpp"
#include "core/gamma.hpp"
#include "reference.hpp"

namespace {

namespace zm = zarvo::math;
using zm::c_error_policy;
using zm::throwing_policy;
using std::span;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Accuracy bounds (ulp). Measured worst errors, on the reference sets and on random scans against mpmath
// (300000 points of tgamma, 30000 per region elsewhere):
// - tgamma: 13.8 at z = 1.1528 (a scan point kept in the data): the 13-term Horner sums in 1/z near 1
//   carry up to ~7 ulp each, on top of pow and exp.
// - tgamma1pm1 through log Gamma (-0.5 <= dz < 2): data 3.6, scans 5.1.
// - tgamma1pm1 as tgamma(1 + dz) - 1: tgamma's error times Gamma(1 + dz) / |Gamma(1 + dz) - 1| (data 15.1
//   at dz = -0.52, where the result is half of Gamma(0.48)) while 1 + dz is exact, as for all the data;
//   where 1 + dz rounds, that rounding adds about psi(1 + dz) |1 + dz| / 2 ulp (scans: 620 at dz = 127).
// - tgamma_delta_ratio: data 31 at (91.8, -9.0): exp((0.5 - z) log1p(delta / zgh)) and the power of
//   e / (zgh + delta) carry their argument's rounding times |exponent|.
// - its plain power (zgh / (zgh + delta))^(z - 1/2), |delta| >= 10: grows like z; data 368 at (132.3, 124),
//   251 at z = 1000.
// - double_factorial: data 2.9 (two rounded table entries and a division, or tgamma's error beyond 170).
constexpr double tgamma_bound = 16;
constexpr double tgamma1pm1_bound = 6;
constexpr double tgamma1pm1_direct_bound = 20;
constexpr double lgamma_small_arg_bound = 4;
constexpr double tgamma_delta_ratio_bound = 40;
constexpr double tgamma_delta_ratio_power_bound = 512;
constexpr double gamma_quotient_bound = 16;
constexpr double factorial_bound = 0.5;  // table entries are correctly rounded; beyond 170 only inf
constexpr double double_factorial_bound = 4;

TEST(Tgamma, Accuracy) {
  zarvo::test::check_reference("tgamma", [](span<const double> a) { return zm::tgamma<c_error_policy>(a[0]); },
                               tgamma_bound);
}

TEST(Tgamma, IntegersAreCorrectlyRounded) {
  // Gamma(n + 1) = n!, against the factorial reference rows: correctly rounded for the table arguments
  // n + 1 < 170 (a wrong table entry or index, or an integer sent down the Lanczos path, fails); from
  // Gamma(170) = 169! on the Lanczos bound, and the overflow (inf, ERANGE).
  zarvo::test::check_reference(
      "factorial", [](span<const double> a) { return zm::tgamma<c_error_policy>(a[0] + 1); },
      [](span<const double> a) { return a[0] + 1 < 170 ? factorial_bound : tgamma_bound; });
}

TEST(Tgamma, LanczosScaledSumIsThePlainOneTimesExpMinusG) {
  // Each scaled numerator coefficient is the plain one times exp(-g), rounded: the two sums agree to a
  // few ulps wherever they are evaluated. The points weight the low coefficients (z <= 1) up to the high
  // ones (z large, reciprocal form); each of the three lanes of the side-by-side evaluation is checked.
  const double scale = std::exp(-zm::lanczos_g);
  const double zs[] = {1e-6, 0.01, 0.3, 1.0, 1.7, 3.0, 6.5, 12.0, 30.0, 80.0, 250.0, 1e3, 1e5, 1e9};
  for (std::size_t i = 0; i + 2 < std::size(zs); ++i) {
    const double z[3] = {zs[i], zs[i + 1], zs[i + 2]};
    double l[3];
    zm::lanczos_rational_scaled3(z, l);
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(l[j] / (zm::lanczos_rational(z[j]) * scale), 1.0, 8 * std::numeric_limits<double>::epsilon())
          << "z = " << z[j];
  }
}

TEST(Tgamma1pm1, Accuracy) {
  zarvo::test::check_reference(
      "tgamma1pm1", [](span<const double> a) { return zm::tgamma1pm1<c_error_policy>(a[0]); }, tgamma1pm1_bound);
  zarvo::test::check_reference(
      "tgamma1pm1_direct", [](span<const double> a) { return zm::tgamma1pm1<c_error_policy>(a[0]); },
      tgamma1pm1_direct_bound);
}

TEST(Tgamma1pm1, BothInstancesAgree) {
  // The Bessel engines may instantiate it with the throwing policy; only the final check differs.
  for (double dz : {-0.75, -0.5, -0.25, -1e-10, 0.0, 1e-10, 0.25, 0.5, 1.0, 1.5, 3.5})
    EXPECT_EQ(zm::tgamma1pm1<throwing_policy>(dz), zm::tgamma1pm1<c_error_policy>(dz)) << dz;
  EXPECT_EQ(zm::tgamma1pm1<c_error_policy>(0.0), 0.0);
}

TEST(Tgamma1pm1, SilentInstanceRecordsNothing) {
  // Next to dz = 0 the result is subnormal: ERANGE under the C policy, the same value and nothing recorded
  // under the silent one (the Bessel engines take it as an inner term); likewise where Gamma overflows.
  for (double dz : {1e-310, -1e-310, 200.0, 0.25}) {
    errno = 0;
    const double c = zm::tgamma1pm1<c_error_policy>(dz);
    const int c_errno = errno;
    errno = 0;
    EXPECT_EQ(zm::tgamma1pm1<zm::silent_policy>(dz), c) << dz;
    EXPECT_EQ(errno, 0) << dz;
    EXPECT_EQ(c_errno, dz == 0.25 ? 0 : ERANGE) << dz;
  }
}

TEST(LgammaSmallArg, Accuracy) {
  // z - 1 and z - 2 are exact for the reference points from 0.5 to 4 (and needed only roughly below).
  zarvo::test::check_reference(
      "lgamma_small_arg", [](span<const double> a) { return zm::lgamma_small_arg(a[0], a[0] - 1, a[0] - 2); },
      lgamma_small_arg_bound);
}

TEST(TgammaDeltaRatio, Accuracy) {
  zarvo::test::check_reference(
      "tgamma_delta_ratio", [](span<const double> a) { return zm::tgamma_delta_ratio<c_error_policy>(a[0], a[1]); },
      tgamma_delta_ratio_bound);
  zarvo::test::check_reference(
      "tgamma_delta_ratio_power",
      [](span<const double> a) { return zm::tgamma_delta_ratio<c_error_policy>(a[0], a[1]); },
      tgamma_delta_ratio_power_bound);
  zarvo::test::check_reference(
      "gamma_quotient", [](span<const double> a) { return zm::gamma_quotient<c_error_policy>(a[0], a[1]); },
      gamma_quotient_bound);
}

TEST(TgammaDeltaRatio, ExactPaths) {
  // Table quotient: 4!/6! = 1/30 as one correctly rounded division.
  EXPECT_EQ(zm::tgamma_delta_ratio<c_error_policy>(5.0, 2.0), 1.0 / 30);
  EXPECT_EQ(zm::tgamma_delta_ratio<c_error_policy>(170.0, -169.0), zm::factorial_table[169]);
  // A zero shift is 1 on the table path and on the finite-product path.
  for (double z : {1.0, 7.0, 170.0, 0.5, 3.7, 1e10}) EXPECT_EQ(zm::tgamma_delta_ratio<c_error_policy>(z, 0.0), 1.0) << z;
  // Finite products of small integers: exact.
  EXPECT_EQ(zm::tgamma_delta_ratio<c_error_policy>(0.5, 1.0), 2.0);
  EXPECT_EQ(zm::tgamma_delta_ratio<c_error_policy>(200.0, -2.0), 199.0 * 198.0);
  EXPECT_EQ(zm::tgamma_delta_ratio<c_error_policy>(180.0, -1.0), 179.0);
}

TEST(Factorials, Accuracy) {
  zarvo::test::check_reference(
      "factorial", [](span<const double> a) { return zm::factorial<c_error_policy>(unsigned(a[0])); }, factorial_bound);
  zarvo::test::check_reference(
      "double_factorial", [](span<const double> a) { return zm::double_factorial<c_error_policy>(unsigned(a[0])); },
      double_factorial_bound);
}

TEST(Factorials, ExactValues) {
  struct row {
    unsigned n;
    double expected;
  };
  const row rows[] = {{0, 1}, {1, 1}, {2, 2}, {7, 105}, {8, 384}, {9, 945}, {20, 3715891200.0}, {21, 13749310575.0}};
  for (const row& r : rows) {
    errno = 0;
    EXPECT_EQ(zm::double_factorial<c_error_policy>(r.n), r.expected) << r.n;
    EXPECT_EQ(errno, 0) << r.n;
  }
  // Exactly representable factorials, 0! .. 22!.
  double f = 1;
  for (unsigned n = 0; n <= 22; f *= ++n) EXPECT_EQ(zm::factorial<c_error_policy>(n), f) << n;
}

TEST(Gamma, NanPropagatesWithoutReport) {
  errno = 0;
  EXPECT_TRUE(std::isnan(zm::tgamma<c_error_policy>(nan)));
  EXPECT_TRUE(std::isnan(zm::tgamma1pm1<c_error_policy>(nan)));
  EXPECT_TRUE(std::isnan(zm::tgamma_delta_ratio<c_error_policy>(2.0, nan)));
  EXPECT_TRUE(std::isnan(zm::gamma_quotient<c_error_policy>(nan, 2.0)));
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(zm::tgamma<c_error_policy>(inf), inf);
}

}  // namespace
