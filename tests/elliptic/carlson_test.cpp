// Carlson's symmetric integrals RF, RD, RJ and RC, called directly under c_error_policy.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "elliptic/carlson_pairs.hpp"
#include "elliptic/ellint_rc.hpp"
#include "elliptic/ellint_rd.hpp"
#include "elliptic/ellint_rf.hpp"
#include "elliptic/ellint_rj.hpp"
#include "reference.hpp"

namespace {

namespace zm = zarvo::math;
using zm::c_error_policy;

// Accuracy bounds in ulps (against the sensitivity scale where the data file writes one), from the
// measured worst errors: RF 2.6 at RF(0.001, 0.5, 1), RD 4.2 at RD(3, 1000, 0.001), RC 2.3 at
// RC(3, -0.5), RJ 5.5 at RJ(1, 2, 3, 1e100). The principal value of RJ subtracts terms several times
// larger than the result (3 RF against 3 sqrt(...) RC when y = x): 40.8 ulp at RJ(0.5, 0.5, 1000, -1).
constexpr double rf_bound = 4;
constexpr double rd_bound = 6;
constexpr double rc_bound = 4;
constexpr double rj_bound = 8;
constexpr double rj_pv_bound = 48;

TEST(Carlson, ReferenceData) {
  zarvo::test::check_reference(
      "ellint_rf", [](std::span<const double> a) { return zm::ellint_rf<c_error_policy>(a[0], a[1], a[2]); },
      rf_bound);
  zarvo::test::check_reference(
      "ellint_rd", [](std::span<const double> a) { return zm::ellint_rd<c_error_policy>(a[0], a[1], a[2]); },
      rd_bound);
  zarvo::test::check_reference(
      "ellint_rc", [](std::span<const double> a) { return zm::ellint_rc<c_error_policy>(a[0], a[1]); }, rc_bound);
  zarvo::test::check_reference(
      "ellint_rj",
      [](std::span<const double> a) { return zm::ellint_rj<c_error_policy>(a[0], a[1], a[2], a[3]); }, rj_bound);
  zarvo::test::check_reference(
      "ellint_rj_pv",
      [](std::span<const double> a) { return zm::ellint_rj<c_error_policy>(a[0], a[1], a[2], a[3]); },
      rj_pv_bound);
}

// The stopping tolerances are held as constants; they must be the values the power function gives.
TEST(Carlson, TolerancesArePowersOfEpsilon) {
  constexpr double eps = std::numeric_limits<double>::epsilon();
  EXPECT_EQ(zm::detail::carlson_tolerance_rf_rc<double>(), std::pow(4 * eps, 0.16666666666666666));
  EXPECT_EQ(zm::detail::carlson_tolerance_rd_rj<double>(), std::pow(eps / 3, 0.16666666666666666));
}

// Equal arguments stop at the first test with zero deviations: the series is exactly 1.
TEST(Carlson, EqualArgumentsAreExact) {
  for (double x : {0.25, 1.0, 4.0, 0x1p-600, 0x1p+600}) {
    SCOPED_TRACE(x);
    errno = 0;
    EXPECT_EQ(zm::ellint_rf<c_error_policy>(x, x, x), 1 / std::sqrt(x));
    EXPECT_EQ(zm::ellint_rc<c_error_policy>(x, x), 1 / std::sqrt(x));
    EXPECT_EQ(zm::ellint_rd<c_error_policy>(x, x, x), 1 / (x * std::sqrt(x)));
    EXPECT_EQ(zm::ellint_rj<c_error_policy>(x, x, x, x), 1 / (x * std::sqrt(x)));
    EXPECT_EQ(errno, 0);
  }
}

// A negative p is first reduced to x <= y <= z, so every order of the first three arguments gives the
// same bits.
TEST(Carlson, PrincipalValueOfRjSortsItsArguments) {
  const std::array<std::array<double, 4>, 4> cases = {{
      {3.0, 2.0, 1.0, -1.0}, {0.0, 0.5, 7.5, -2.0}, {1e-3, 1e3, 2.0, -1e-3}, {4.0, 4.0, 1.0, -3.0}}};
  for (const auto& c : cases) {
    std::array<double, 3> xyz = {c[0], c[1], c[2]};
    std::sort(xyz.begin(), xyz.end());
    const double sorted = zm::ellint_rj<c_error_policy>(xyz[0], xyz[1], xyz[2], c[3]);
    do {
      SCOPED_TRACE(testing::Message() << xyz[0] << ", " << xyz[1] << ", " << xyz[2] << ", " << c[3]);
      const double v = zm::ellint_rj<c_error_policy>(xyz[0], xyz[1], xyz[2], c[3]);
      EXPECT_EQ(std::memcmp(&v, &sorted, sizeof v), 0) << v << " vs " << sorted;
    } while (std::next_permutation(xyz.begin(), xyz.end()));
  }
}

// Arguments that the duplication can never bring together give NaN with EDOM, the outcome of a loop that
// used its whole budget, whether the trouble is there from the start (NaN, infinity) or arises on the
// way (a sum that overflows to infinity, subnormal arguments that the rounded steps shrink to zero).
TEST(Carlson, ArgumentsThatNeverConvergeGiveNanWithEdom) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double big = std::numeric_limits<double>::max();
  constexpr double tiny = std::numeric_limits<double>::denorm_min();
  struct row {
    const char* what;
    double (*f)(double, double, double, double);
    std::array<double, 4> a;
  };
  const row rows[] = {
      {"RF(nan, 1, 2)", [](double x, double y, double z, double) { return zm::ellint_rf<c_error_policy>(x, y, z); },
       {nan, 1, 2, 0}},
      {"RF(big, big, big)",
       [](double x, double y, double z, double) { return zm::ellint_rf<c_error_policy>(x, y, z); },
       {big, big, big, 0}},
      {"RF(0, tiny, tiny)",
       [](double x, double y, double z, double) { return zm::ellint_rf<c_error_policy>(x, y, z); },
       {0, tiny, tiny, 0}},
      {"RD(inf, 1, 1)", [](double x, double y, double z, double) { return zm::ellint_rd<c_error_policy>(x, y, z); },
       {inf, 1, 1, 0}},
      {"RD(0, tiny, tiny)",
       [](double x, double y, double z, double) { return zm::ellint_rd<c_error_policy>(x, y, z); },
       {0, tiny, tiny, 0}},
      {"RC(inf, 1)", [](double x, double y, double, double) { return zm::ellint_rc<c_error_policy>(x, y); },
       {inf, 1, 0, 0}},
      {"RC(1, nan)", [](double x, double y, double, double) { return zm::ellint_rc<c_error_policy>(x, y); },
       {1, nan, 0, 0}},
      {"RJ(1, 2, 3, nan)", [](double x, double y, double z, double p) { return zm::ellint_rj<c_error_policy>(x, y, z, p); },
       {1, 2, 3, nan}},
      {"RJ(1, 2, 3, -inf)", [](double x, double y, double z, double p) { return zm::ellint_rj<c_error_policy>(x, y, z, p); },
       {1, 2, 3, -inf}},
      {"RJ(0, tiny, tiny, tiny)",
       [](double x, double y, double z, double p) { return zm::ellint_rj<c_error_policy>(x, y, z, p); },
       {0, tiny, tiny, tiny}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    errno = 0;
    EXPECT_TRUE(std::isnan(r.f(r.a[0], r.a[1], r.a[2], r.a[3])));
    EXPECT_EQ(errno, EDOM);
  }
}

// RF taken beside RD or RJ in one loop gives the bits and errno of the separate calls RF then RD (RJ):
// on the shared path (z equal to x or y or apart, p on either side of the mean or far from it) and where
// the separate calls are taken instead (settled subnormal steps, a sum that overflows, the principal
// value, the domain errors, NaN and infinite arguments).
TEST(Carlson, RfBesideRdAndRjIsTheSeparateCalls) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double big = std::numeric_limits<double>::max();
  constexpr double tiny = std::numeric_limits<double>::denorm_min();
  const std::array<double, 4> cases[] = {
      {0, 0.36, 1, 0.7},     {0.81, 0.19, 1, 0.25}, {1e-300, 1, 1, 1e300}, {0.5, 0.5, 0.5, 0.5},
      {2, 3, 4, 1e-12},      {0, 1e-9, 1, 4},       {0.3, 1e-300, 1, 0.5}, {7, 0, 1e30, 3e-5},
      {0, tiny, tiny, tiny}, {big, big, big, big},  {1, 2, 3, -0.5},       {0, 0.5, 1, -inf},
      {-1, 2, 3, 1},         {0, 0, 1, 1},          {1, 2, 3, 0},          {nan, 1, 2, 3},
      {1, inf, 2, 3},        {1, 2, 3, nan},
  };
  auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c[0] << ", " << c[1] << ", " << c[2] << ", " << c[3]);
    errno = 0;
    const double rf = zm::ellint_rf<c_error_policy>(c[0], c[1], c[2]);
    const double rj = zm::ellint_rj<c_error_policy>(c[0], c[1], c[2], c[3]);
    const int rj_errno = errno;
    errno = 0;
    double rf_pair = 0;
    const double rj_pair = zm::ellint_rj_beside_rf<c_error_policy>(c[0], c[1], c[2], c[3], rf_pair);
    EXPECT_TRUE(same(rf, rf_pair) && same(rj, rj_pair)) << rf << " " << rj << " vs " << rf_pair << " " << rj_pair;
    EXPECT_EQ(errno, rj_errno);

    errno = 0;
    (void)zm::ellint_rf<c_error_policy>(c[0], c[1], c[2]);
    const double rd = zm::ellint_rd<c_error_policy>(c[0], c[1], c[2]);
    const int rd_errno = errno;
    errno = 0;
    const double rd_pair = zm::ellint_rd_beside_rf<c_error_policy>(c[0], c[1], c[2], rf_pair);
    EXPECT_TRUE(same(rf, rf_pair) && same(rd, rd_pair)) << rf << " " << rd << " vs " << rf_pair << " " << rd_pair;
    EXPECT_EQ(errno, rd_errno);
  }
}

// RC of two argument pairs side by side gives the bits and errno of two calls: lanes that stop at the
// first test or after several steps (each keeping the test it passed first), arguments at the ends of
// the range taken side by side, and the pairs that take the two calls (zero, subnormal, huge, infinite,
// NaN and negative arguments).
TEST(Carlson, RcPairIsTwoCalls) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::array<double, 2> args[] = {
      {1, 1},         {1, 1.001},    {1e-8, 1},       {0.5, 4},          {1e200, 1e-200},    {0x1p-900, 0x1p900},
      {0x1p900, 1},   {3, 2.999},    {0x1p-901, 1},   {1, 0x1p901},      {0, 1},             {1, 1e-320},
      {inf, 1},       {1, nan},      {2, -1},         {-1, 2},           {1, 0},             {1e300, 1e-300},
  };
  auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (const auto& a : args) {
    for (const auto& b : args) {
      SCOPED_TRACE(testing::Message() << "RC(" << a[0] << ", " << a[1] << "), RC(" << b[0] << ", " << b[1] << ")");
      errno = 0;
      const double ra = zm::ellint_rc_checked<c_error_policy>(a[0], a[1]);
      const double rb = zm::ellint_rc_checked<c_error_policy>(b[0], b[1]);
      const int calls_errno = errno;
      errno = 0;
      double r0 = 0, r1 = 0;
      zm::detail::ellint_rc_checked_pair<c_error_policy>(a[0], a[1], b[0], b[1], r0, r1);
      EXPECT_TRUE(same(ra, r0) && same(rb, r1)) << ra << " " << rb << " vs " << r0 << " " << r1;
      EXPECT_EQ(errno, calls_errno);
    }
  }
}

// RF of two triples side by side gives the bits and errno of two calls: lanes that stop at the first
// test or many steps later, a zero argument, the ends of the range, and the triples that take the two
// calls (subnormal, huge, infinite, NaN and negative arguments, two zeros).
TEST(Carlson, RfPairIsTwoCalls) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::array<double, 3> args[] = {
      {1, 1, 1},          {0, 0.36, 1},     {0, 1e-12, 1},   {0.81, 0.19, 1},   {0x1p-900, 1, 0x1p900},
      {2, 3, 4},          {0x1p-901, 1, 1}, {1, 1, 0x1p901}, {1e-320, 1, 1},    {1e300, 1e-300, 1},
      {inf, 1, 1},        {1, nan, 1},      {-1, 1, 1},      {0, 0, 1},
  };
  auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (const auto& a : args) {
    for (const auto& b : args) {
      SCOPED_TRACE(testing::Message() << "RF(" << a[0] << ", " << a[1] << ", " << a[2] << "), RF(" << b[0] << ", "
                                      << b[1] << ", " << b[2] << ")");
      errno = 0;
      const double ra = zm::ellint_rf<c_error_policy>(a[0], a[1], a[2]);
      const double rb = zm::ellint_rf<c_error_policy>(b[0], b[1], b[2]);
      const int calls_errno = errno;
      errno = 0;
      double r0 = 0, r1 = 0;
      zm::ellint_rf_pair<c_error_policy>(a[0], a[1], a[2], b[0], b[1], b[2], r0, r1);
      EXPECT_TRUE(same(ra, r0) && same(rb, r1)) << ra << " " << rb << " vs " << r0 << " " << r1;
      EXPECT_EQ(errno, calls_errno);
    }
  }
}

}  // namespace
