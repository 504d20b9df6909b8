// The exponential integral Ei and the Riemann zeta function through their exports: accuracy against
// mpmath on every interval and branch, the special arguments and their errno, and the exception of the
// reflection beyond the int range.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <string>

#include "expint_zeta/expint.hpp"
#include "reference.hpp"
#include "zarvo/exception.hpp"
#include "zarvo/math/tr1.h"

namespace {

using std::span;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double denorm_min = std::numeric_limits<double>::denorm_min();

// Accuracy bounds (ulp), each set a little above the worst error measured over its reference set.
// expint: the rational fits and the final exp/log give at most a few ulp (measured 4.2, at the top of
//   the first interval), the root and the split exponential included.
constexpr double expint_bound = 6;
// riemann_zeta, s > 0: the fits are accurate to about 1.5 ulp (measured 1.4).
constexpr double zeta_bound = 3;
// s < 0 with 1 - s exact: the reflection corrects the rounding of 2 pi (0.35 (1 - s) ulp before, 92 at
//   s = -260) and of the Lanczos base (up to 10 ulp); what is left is the Lanczos sum and the products,
//   measured 7.3 ulp (at s = -5.3; 7.3 also over 13,400 random s in (-170, 0)). For -2 < s < 0 Gamma comes
//   from the exact -s instead: measured 3.2 (4.8 over 6,900 random s there; 7.2 with the Lanczos form).
double zeta_negative_bound(span<const double> a) { return a[0] > -2 ? 5 : 8; }
// s < 0 with 1 - s rounded (just above -2^k, down to -256): the rounding error of 1 - s, up to
//   ulp(1 - s)/2, would move the result by |psi(1 - s) - log(2 pi)| times that (950 ulp just above
//   s = -256); the reflection corrects it to first order (measured 2.6).
constexpr double zeta_negative_rounded_bound = 4;

double expint_of(span<const double> a) { return zarvo_expint(a[0]); }
double zeta_of(span<const double> a) { return zarvo_riemann_zeta(a[0]); }

TEST(Expint, ReferenceData) {
  zarvo::test::check_reference("expint", [](span<const double> a) { return expint_of(a); }, expint_bound);
}

// The special arguments, whose results are fixed by convention rather than by a reference value.
TEST(Expint, SpecialArguments) {
  struct row {
    double x;
    double expected;  // compared bit for bit (the sign of zero and of infinity included); NaN: any NaN
    int expected_errno;
  };
  const row rows[] = {
      {0.0, -inf, ERANGE},     // the logarithmic singularity
      {-0.0, -inf, ERANGE},
      {inf, inf, ERANGE},
      {-inf, -0.0, 0},         // -E1(+inf), the limit itself
      {-739.0, -0.0, ERANGE},  // |Ei| below half the smallest subnormal: an underflow to -0
      {-745.2, -0.0, ERANGE},  // from z = 745.2 on E1 is taken as 0
      {-1e300, -0.0, ERANGE},
      {nan, nan, 0},
      {-nan, nan, 0},
  };
  for (const row& r : rows) {
    errno = 0;
    const double got = zarvo_expint(r.x);
    if (std::isnan(r.expected)) {
      EXPECT_TRUE(std::isnan(got)) << "expint(" << r.x << ") = " << got;
    } else {
      EXPECT_EQ(got, r.expected) << "expint(" << r.x << ")";
      EXPECT_EQ(std::signbit(got), std::signbit(r.expected)) << "expint(" << r.x << ") = " << got;
    }
    EXPECT_EQ(errno, r.expected_errno) << "expint(" << r.x << ")";
  }
}

// E_n, of which the exponential integral needs only E_1 for z > 0; E_0 is immediate and every other order
// or z <= 0 is refused as a domain error.
TEST(ExpintEn, ProvidedOrdersAndRefusedArguments) {
  using zarvo::math::expint_en;
  using zarvo::math::c_error_policy;
  struct row {
    unsigned n;
    double z;
    double expected;  // mpmath's E_n(z); NaN: refused
    int expected_errno;
  };
  const row rows[] = {
      {0, 2.5, 0.0328339994495595180678, 0},
      {1, 2.5, 0.0249149178702697354956, 0},
      {1, 0.25, 1.04428263444373819454, 0},
      {2, 2.5, nan, EDOM},
      {1, 0.0, nan, EDOM},
      {1, -1.0, nan, EDOM},
      {1, nan, nan, 0},
  };
  for (const row& r : rows) {
    errno = 0;
    const double got = expint_en<c_error_policy>(r.n, r.z);
    if (std::isnan(r.expected)) {
      EXPECT_TRUE(std::isnan(got)) << "E_" << r.n << "(" << r.z << ") = " << got;
    } else {
      EXPECT_NEAR(got, r.expected, 4 * std::numeric_limits<double>::epsilon() * r.expected)
          << "E_" << r.n << "(" << r.z << ")";
    }
    EXPECT_EQ(errno, r.expected_errno) << "E_" << r.n << "(" << r.z << ")";
  }
}

TEST(RiemannZeta, ReferenceDataPositive) {
  zarvo::test::check_reference("riemann_zeta", [](span<const double> a) { return zeta_of(a); }, zeta_bound);
}

TEST(RiemannZeta, ReferenceDataNegative) {
  zarvo::test::check_reference("riemann_zeta_negative", [](span<const double> a) { return zeta_of(a); },
                               [](span<const double> a) { return zeta_negative_bound(a); });
}

TEST(RiemannZeta, ReferenceDataNegativeRoundedComplement) {
  zarvo::test::check_reference("riemann_zeta_negative_rounded", [](span<const double> a) { return zeta_of(a); },
                               zeta_negative_rounded_bound);
}

// The edge of the range near s = -260.17: finite values down to about -1.74e308, -inf with ERANGE beyond.
TEST(RiemannZeta, EdgeOfTheRange) {
  zarvo::test::check_reference("riemann_zeta_switches", [](span<const double> a) { return zeta_of(a); },
                               [](span<const double> a) { return zeta_negative_bound(a); });
}

// Values that are exact by construction, and the conventions of the pole and of NaN.
TEST(RiemannZeta, ExactValuesAndConventions) {
  struct row {
    double s;
    double expected;  // compared bit for bit; NaN: any NaN
    int expected_errno;
  };
  const row rows[] = {
      {0.0, -0.5, 0},
      {-0.0, -0.5, 0},
      {1.0, nan, EDOM},                 // the pole
      {nan, nan, 0},                    // no value but NaN, and no report
      {-nan, nan, 0},
      {inf, 1.0, 0},
      {56.0, 1.0, 0},                   // 2^-56 is below half an ulp of 1
      {40.0, 1 + 0x1p-40, 0},           // 1 + 2^-s exactly; 3^-40 is below half an ulp
      {-2.0, 0.0, 0},                   // trivial zeros, exactly
      {-4.0, 0.0, 0},
      {-1000.0, 0.0, 0},
      {-4294967296.0, 0.0, 0},          // even: no sin(pi s/2) is taken, so nothing is thrown
      {-5000000000.0, 0.0, 0},
      {-1e300, 0.0, 0},
      {-inf, 0.0, 0},
      {-denorm_min, -0.5, 0},           // s/2 underflows to -0: not a trivial zero
      {-0x1p-60, -0.5, 0},              // 1 - s rounds to 1: not the pole of zeta(1 - s)
  };
  for (const row& r : rows) {
    errno = 0;
    const double got = zarvo_riemann_zeta(r.s);
    if (std::isnan(r.expected)) {
      EXPECT_TRUE(std::isnan(got)) << "riemann_zeta(" << r.s << ") = " << got;
    } else {
      EXPECT_EQ(got, r.expected) << "riemann_zeta(" << r.s << ")";
    }
    EXPECT_EQ(errno, r.expected_errno) << "riemann_zeta(" << r.s << ")";
  }
}

// Beyond the int range the throwing sin_pi_x of the reflection cannot hold the integer part of -s/2:
// every argument at or below -4294967296 that is not an even integer throws, with floor(-s/2) in the
// message (-4294967295 still fits: it is a row of the reference data, an infinity).
TEST(RiemannZeta, ReflectionBeyondIntRangeThrows) {
  struct row {
    double s;
    const char* shown;
  };
  const row rows[] = {
      {-5000000001.0, "2500000000"},
      {-4294967297.0, "2147483648"},
      {-4294967296.5, "2147483648"},
      {-1000000000000001.0, "500000000000000"},
  };
  for (const row& r : rows) {
    const std::string expected = std::string("Error in function zarvo::math::itrunc<long double>(long double): Value ") +
                                 r.shown + " can not be represented in the target integer type.";
    try {
      const double got = zarvo_riemann_zeta(r.s);
      ADD_FAILURE() << "riemann_zeta(" << r.s << ") returned " << got;
    } catch (const zarvo::math::rounding_error& e) {
      EXPECT_EQ(std::string(e.what()), expected) << "riemann_zeta(" << r.s << ")";
    }
  }
}

}  // namespace
