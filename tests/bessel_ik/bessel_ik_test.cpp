// The modified Bessel functions I and K through their exports: accuracy against mpmath on every region
// of the method, the error table and the special arguments, the rounding errors, and the orders beyond
// the int range and NaN arguments.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "bessel/ik_engine.hpp"
#include "reference.hpp"
#include "special_rows.hpp"
#include "zarvo/exception.hpp"
#include "zarvo/math/tr1.h"

namespace {

using std::span;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

double i_of(span<const double> a) { return zarvo_cyl_bessel_i(a[0], a[1]); }
double k_of(span<const double> a) { return zarvo_cyl_bessel_k(a[0], a[1]); }

// Accuracy bounds (ulp), each a little above the worst error measured over its reference set.
struct bounds {
  // I0, I1: the rationals and the final exp/sqrt (measured 3.8).
  static constexpr double i_fixed = 5;
  // I_1/2: sinh and the square root, e^(x/2) twice beyond 709 (measured 1.7).
  static constexpr double i_half = 3;
  // Temme's series for x <= 2 and the Wronskian with the ratio fraction (measured 8.7, at nu = 26.7
  // with x = 0.011, after 26 recurrence steps).
  static constexpr double i_temme = 12;
  // Steed's fraction for x > 2: just above x = 2 it needs its most terms and its sums lose most
  // (measured 16.8 at nu = 2.3, x = 2 + 2^-51).
  static constexpr double i_steed = 20;
  // Hundreds to thousands of recurrence steps each add their rounding (measured 28.9).
  static constexpr double i_large_order = 36;
  // The reflection I_v + (2/pi) sin(pi v) K_v cancels where the two nearly cancel: I_-1.3(1) = -0.0059
  // from terms of size 0.1 (measured 139 there, 33 elsewhere).
  static constexpr double i_negative = 160;
  // Integral orders at -x: I_n(|x|) and a sign (measured 4.4).
  static constexpr double i_negative_x = 6;
  // Tiny x through Temme's series (measured 3.7 at x = 1e-310) and the long recurrences near
  // x = 700..850 (measured 10.4 at nu = 329, x = 742.17).
  static constexpr double i_extremes = 12;
  // K0, K1 and integral orders by their recurrence (measured 8.2 after 99 steps).
  static constexpr double k_int = 10;
  // Temme's series up to x = 2, whose terms grow most there (measured 37.2 at nu = 0.1, x = 1.99).
  static constexpr double k_temme = 48;
  // Steed's fraction from x = 2 on (measured 13.5 just above 2).
  static constexpr double k_steed = 18;
  static constexpr double k_large_order = 22;  // measured 17.5
  static constexpr double k_negative = 8;      // K_-v = K_v (measured 6.4)
  static constexpr double k_extremes = 24;     // measured 21.9 at (1500, 1001), 1.3 at x = 1e-310
  // Orders beyond 2^31, relative: the uniform expansion with v eta formed about its zero (measured
  // 5.6e-16, 2.5 ulp, at nu = 3000000000.25; the direct difference of two terms of size v gave 7.7e-6).
  static constexpr double huge_order_relative = 1e-15;
  // Orders just below the recurrence limit 10^7 (n = 10^7 recurrence steps, each adding its rounding;
  // measured 1980 ulp = 4.4e-13 relative at nu = 10000000.25, x = 6627534.36).
  static constexpr double recurrence_limit = 2500;
  // Above it, Debye's uniform expansion with v eta formed about its zero at x = 0.6627 nu (measured 2.9
  // ulp for I and for K, |nu eta| up to 706).
  static constexpr double uniform = 4;
};

// The orders beyond 2^31 are measured relative to the value instead, against the bound above.
bool huge(span<const double> a) { return std::fabs(a[0]) >= 2147483648.0; }
// Orders above the recurrence limit (n = round(|nu|) > 10^7) take the uniform expansion.
bool expansion(span<const double> a) { return std::fabs(a[0]) >= 10000000.5; }

TEST(CylBesselI, ReferenceData) {
  using zarvo::test::check_reference;
  check_reference("cyl_bessel_i_fixed", [](span<const double> a) { return i_of(a); }, bounds::i_fixed);
  check_reference("cyl_bessel_i_half", [](span<const double> a) { return i_of(a); }, bounds::i_half);
  check_reference("cyl_bessel_i_temme", [](span<const double> a) { return i_of(a); }, bounds::i_temme);
  check_reference("cyl_bessel_i_steed", [](span<const double> a) { return i_of(a); }, bounds::i_steed);
  check_reference("cyl_bessel_i_large_order", [](span<const double> a) { return i_of(a); }, bounds::i_large_order);
  check_reference("cyl_bessel_i_asymptotic", [](span<const double> a) { return i_of(a); }, 0);
  check_reference("cyl_bessel_i_negative", [](span<const double> a) { return i_of(a); }, bounds::i_negative);
  check_reference("cyl_bessel_i_negative_x", [](span<const double> a) { return i_of(a); }, bounds::i_negative_x);
  check_reference(
      "cyl_bessel_i_extremes", [](span<const double> a) { return i_of(a); },
      [](span<const double> a) { return huge(a) ? 1e300 : bounds::i_extremes; });
}

// Small orders at subnormal x and at 2^-1022: values below the normal range with ERANGE (I_1(2^-1074)
// is 2^-1074, not 0), K large but finite (measured 3.03 at I_-0.02(3 2^-1074), 2.14 for K).
constexpr double subnormal_x_bound = 4;
TEST(CylBesselIk, SubnormalArguments) {
  using zarvo::test::check_reference;
  check_reference("cyl_bessel_i_subnormal", [](span<const double> a) { return i_of(a); }, subnormal_x_bound);
  check_reference("cyl_bessel_k_subnormal", [](span<const double> a) { return k_of(a); }, subnormal_x_bound);
}

// Orders within 1/2 of 0 and 1 for x from 1e-10 down to 2^-1074, and x on both sides of |u log(x/2)| = 2
// (tools/refgen bessel_temme_tiny): Temme's series with e^-sigma = (x/2)^u from pow (measured 4.05 at
// I_-0.1(4.4e-250), 3.2 at K_0.01(6.7e-277); exp, cosh and sinh of the rounded sigma gave up to 470).
constexpr double tiny_x_bound = 5;
TEST(CylBesselIk, TinyArguments) {
  using zarvo::test::check_reference;
  check_reference("cyl_bessel_i_tiny_x", [](span<const double> a) { return i_of(a); }, tiny_x_bound);
  check_reference("cyl_bessel_k_tiny_x", [](span<const double> a) { return k_of(a); }, tiny_x_bound);
}

// Below 2^-1021, I_1(x) = x/2 (1 + x^2/8 + ...) is x/2 rounded once. At an odd multiple k of 2^-1074, x/2
// lies halfway between two doubles and the positive remainder decides for (k + 1)/2 steps, which an error
// measure against the reference cannot tell from (k - 1)/2; x * 0.5 would round half of these ties down,
// and 2^-1074 to 0 without a report. I_-1 = I_1 and I_1(-x) = -I_1(x) take the same value.
TEST(CylBesselI, OrderOneBelowTheNormalRange) {
  for (const std::uint64_t k : {1ull, 2ull, 3ull, 5ull, 6ull, 7ull, 9ull, 1025ull, (1ull << 20) + 1, (1ull << 52) - 1,
                                (1ull << 52) + 1, (1ull << 53) - 1}) {
    const double x = double(k) * 0x1p-1074;
    const double expected = double((k + 1) / 2) * 0x1p-1074;
    const int expected_errno = expected < std::numeric_limits<double>::min() ? ERANGE : 0;
    for (const double v : {1.0, -1.0}) {
      for (const double sign : {1.0, -1.0}) {
        errno = 0;
        EXPECT_EQ(zarvo_cyl_bessel_i(v, sign * x), sign * expected) << "k = " << k << ", v = " << v;
        EXPECT_EQ(errno, expected_errno) << "k = " << k << ", v = " << v;
      }
    }
  }
}

TEST(CylBesselK, ReferenceData) {
  using zarvo::test::check_reference;
  check_reference("cyl_bessel_k_int", [](span<const double> a) { return k_of(a); }, bounds::k_int);
  check_reference("cyl_bessel_k_temme", [](span<const double> a) { return k_of(a); }, bounds::k_temme);
  check_reference("cyl_bessel_k_steed", [](span<const double> a) { return k_of(a); }, bounds::k_steed);
  check_reference("cyl_bessel_k_large_order", [](span<const double> a) { return k_of(a); }, bounds::k_large_order);
  check_reference("cyl_bessel_k_negative", [](span<const double> a) { return k_of(a); }, bounds::k_negative);
  check_reference(
      "cyl_bessel_k_extremes", [](span<const double> a) { return k_of(a); },
      [](span<const double> a) { return huge(a) ? 1e300 : bounds::k_extremes; });
}

// Orders around the recurrence limit, 1e8, 1e9 and just below 2^31 across the window where the values
// are representable.
TEST(CylBesselIk, UniformExpansionBelowIntRange) {
  using zarvo::test::check_reference;
  check_reference(
      "cyl_bessel_i_uniform", [](span<const double> a) { return i_of(a); },
      [](span<const double> a) { return expansion(a) ? bounds::uniform : bounds::recurrence_limit; });
  check_reference(
      "cyl_bessel_k_uniform", [](span<const double> a) { return k_of(a); },
      [](span<const double> a) { return expansion(a) ? bounds::uniform : bounds::recurrence_limit; });
}

// Beyond 2^31 the uniform expansion is checked by its relative error, on the rows of the extreme sets.
TEST(CylBesselIk, HugeOrdersRelativeError) {
  int rows = 0;
  for (const char* set : {"cyl_bessel_i_extremes", "cyl_bessel_k_extremes"}) {
    const bool is_i = std::string(set).starts_with("cyl_bessel_i");
    for (const auto& r : zarvo::test::load_reference(set).rows) {
      if (!huge(r.args)) continue;
      ++rows;
      const double got = is_i ? i_of(r.args) : k_of(r.args);
      const long double rel = std::fabs((got - r.value) / r.value);
      EXPECT_LE(rel, bounds::huge_order_relative) << set << " line " << r.line << ": " << got;
    }
  }
  EXPECT_GT(rows, 0);
}

// The engine on its own: both results at once, the request flags, the order split at a half.
TEST(IkGeneral, RequestsAndReflection) {
  using zarvo::math::ik_general;
  using zarvo::math::want_i;
  using zarvo::math::want_k;
  double I = 0, K = 0;
  ik_general<zarvo::math::c_error_policy>(0.5, 1.0, want_i | want_k, I, K);
  EXPECT_NEAR(I, std::sqrt(2 / M_PI) * std::sinh(1.0), 4e-16 * I);
  EXPECT_NEAR(K, std::sqrt(M_PI / 2) * std::exp(-1.0), 4e-16 * K);
  ik_general<zarvo::math::c_error_policy>(0.5, 1.0, want_k, I, K);
  EXPECT_TRUE(std::isnan(I));
  EXPECT_NEAR(K, std::sqrt(M_PI / 2) * std::exp(-1.0), 4e-16 * K);
  // 7.5 splits as 8 - 1/2: K_7.5 and I_7.5 have closed forms in sinh, cosh and powers of 1/x; checked
  // here against the reference data of both functions through the exports instead.
  ik_general<zarvo::math::c_error_policy>(7.5, 3.0, want_i, I, K);
  EXPECT_EQ(I, zarvo_cyl_bessel_i(7.5, 3.0));
  EXPECT_EQ(K, zarvo_cyl_bessel_k(7.5, 3.0));
  // I_-v = I_v + (2/pi) sin(pi v) K_v, K_-v = K_v.
  double Ip = 0, Kp = 0;
  ik_general<zarvo::math::c_error_policy>(0.3, 1.5, want_i, Ip, Kp);
  ik_general<zarvo::math::c_error_policy>(-0.3, 1.5, want_i, I, K);
  EXPECT_EQ(K, Kp);
  EXPECT_NEAR(I, Ip + 2 / M_PI * std::sin(0.3 * M_PI) * Kp, 4e-16 * I);
}

double i_call(double v, double x) { return zarvo_cyl_bessel_i(v, x); }
double k_call(double v, double x) { return zarvo_cyl_bessel_k(v, x); }
void check_rows(std::initializer_list<zarvo::test::special_row> rows) { zarvo::test::check_special_rows(rows); }

// The error table and the conventions at x = 0, x < 0, x = +inf.
TEST(CylBesselIk, ErrorTableAndSpecialArguments) {
  check_rows({
      {"I", i_call, 0.5, -1.0, nan, EDOM},     // x < 0, order not an integer
      {"K", k_call, 2.0, -1.0, nan, EDOM},    // x < 0, integral order
      {"K", k_call, 2.5, -1.0, nan, EDOM},    // x < 0, other order
      {"K", k_call, 1.0, 0.0, inf, ERANGE},   // x = 0, integral order: overflow
      {"K", k_call, 0.0, 0.0, inf, ERANGE},
      {"K", k_call, -3.0, -0.0, inf, ERANGE},
      {"K", k_call, 0.5, 0.0, nan, EDOM},     // x = 0, order not an integer: domain error
      {"I", i_call, 0.0, 0.0, 1.0, 0},         // I_0(0) = 1, I_v(0) = 0 for v > 0 and integral v < 0
      {"I", i_call, 2.5, 0.0, 0.0, 0},
      {"I", i_call, -2.0, 0.0, 0.0, 0},
      {"I", i_call, -0.5, 0.0, inf, ERANGE},   // I_v ~ (x/2)^v / Gamma(1 + v): a pole for non-integral v < 0
      {"I", i_call, -1.5, 0.0, -inf, ERANGE},  // of the sign of 1/Gamma(1 + v)
      {"I", i_call, -2.5, 0.0, inf, ERANGE},
      {"I", i_call, 0.0, inf, inf, ERANGE},    // I_v(+inf) = +inf, K_v(+inf) = 0
      {"I", i_call, 0.5, inf, inf, ERANGE},
      {"I", i_call, 2.5, inf, inf, ERANGE},
      {"I", i_call, -2.5, inf, inf, ERANGE},
      {"I", i_call, 3.0, -inf, -inf, ERANGE},
      {"K", k_call, 0.0, inf, 0.0, 0},
      {"K", k_call, 5.0, inf, 0.0, 0},
      {"K", k_call, 5.5, inf, 0.0, 0},
      {"I", i_call, 0.5, 1.7976931348623157e308, inf, ERANGE},  // e^(x/2) overflows: no inf/inf
  });
  // Symmetries that are exact.
  for (double x : {0.25, 1.0, 3.5, 17.0}) {
    EXPECT_EQ(zarvo_cyl_bessel_i(2, -x), zarvo_cyl_bessel_i(2, x));
    EXPECT_EQ(zarvo_cyl_bessel_i(3, -x), -zarvo_cyl_bessel_i(3, x));
    EXPECT_EQ(zarvo_cyl_bessel_k(-3, x), zarvo_cyl_bessel_k(3, x));
    EXPECT_EQ(zarvo_cyl_bessel_k(-2.5, x), zarvo_cyl_bessel_k(2.5, x));
    // I_-n = I_n exactly: a negative integral order is folded before any method is chosen.
    EXPECT_EQ(zarvo_cyl_bessel_i(-1, x), zarvo_cyl_bessel_i(1, x));
    EXPECT_EQ(zarvo_cyl_bessel_i(-4, x), zarvo_cyl_bessel_i(4, x));
  }
}

// NaN arguments: NaN without a report (a NaN x at once, whatever the order), except the documented
// rounding error of Temme's method for a NaN order.
TEST(CylBesselIk, NaNArguments) {
  check_rows({
      {"I", i_call, 0.3, nan, nan, 0},
      {"I", i_call, 0.0, nan, nan, 0},
      {"I", i_call, 1e9 + 0.5, nan, nan, 0},
      {"I", i_call, -1e12 - 0.5, nan, nan, 0},
      {"K", k_call, 0.3, nan, nan, 0},
      {"K", k_call, 3.0, nan, nan, 0},
      {"K", k_call, 2000000000.0, nan, nan, 0},
      {"I", i_call, nan, 3.0, nan, 0},
      {"K", k_call, nan, 3.0, nan, 0},
      {"I", i_call, nan, 0.0, nan, 0},
      {"I", i_call, nan, -3.0, nan, 0},  // no domain error for the sign of x when the order is NaN
      {"K", k_call, nan, -3.0, nan, 0},
      {"K", k_call, nan, 0.0, nan, 0},
  });
  for (const auto f : {zarvo_cyl_bessel_i, zarvo_cyl_bessel_k}) {
    try {
      const double got = f(nan, 1.5);
      ADD_FAILURE() << "NaN order at x = 1.5 returned " << got;
    } catch (const zarvo::math::rounding_error& e) {
      EXPECT_EQ(std::string(e.what()),
                "Error in function zarvo::math::trunc<long double>(long double): Value nan can not be represented "
                "in the target integer type.");
    }
  }
}

// Orders beyond the int range where nothing throws: no 2^31-step recurrence, and the values the
// mathematics gives: for orders far above x, K overflows and I underflows (for negative orders I is
// dominated by sin(pi v) K_|v|).
TEST(CylBesselIk, OrdersBeyondIntRange) {
  check_rows({
      {"I", i_call, 2500000000.5, 3.0, 0.0, ERANGE},
      {"K", k_call, 2500000000.5, 3.0, inf, ERANGE},
      {"I", i_call, 2500000000.5, 1.0, 0.0, ERANGE},   // Temme's region, u = nu - 2^31 still within the int range
      {"K", k_call, 2500000000.5, 1.0, inf, ERANGE},
      {"K", k_call, -2500000000.5, 1.0, inf, ERANGE},
      {"I", i_call, 3000000000.0, 1.0, 0.0, ERANGE},   // an integral order (I only), u = 852516352
      {"I", i_call, 2147483647.5, 1.0, 0.0, ERANGE},   // the first order the split cannot hold
      {"I", i_call, -2500000000.5, 3.0, inf, ERANGE},  // sin(pi v) = 1
      {"I", i_call, -2500000001.5, 3.0, -inf, ERANGE},
      {"I", i_call, 1e15 + 0.5, 1e9, 0.0, ERANGE},
      {"K", k_call, 1e15 + 0.5, 1e9, inf, ERANGE},
      {"K", k_call, 3e9 + 0.5, 1e300, 0.0, ERANGE},   // x far above the order: K underflows, I overflows
      {"I", i_call, 3e9 + 0.5, 1e300, inf, ERANGE},
      {"I", i_call, inf, 3.0, 0.0, ERANGE},            // I_v(x) -> 0 as v -> +inf
  });
  // The parity of an integral order beyond 2^31 at x < 0, where the value is representable.
  const double v = 2147483649.0;
  const double x = 0.6627434193491816 * v;
  const double at_x = zarvo_cyl_bessel_i(v, x);
  EXPECT_TRUE(std::isnormal(at_x)) << at_x;
  EXPECT_EQ(zarvo_cyl_bessel_i(v, -x), -at_x);
  EXPECT_EQ(zarvo_cyl_bessel_i(v + 1, -x), zarvo_cyl_bessel_i(v + 1, x));
}

// The rounding errors that leave zarvo_cyl_bessel_k and the engine (the class hierarchy across the
// shared library is the boundary test's): the exact message, whatever x is for the order test.
TEST(CylBesselIk, RoundingErrors) {
  struct row {
    bool is_i;
    double nu, x;
    const char* routine;
    const char* shown;
  };
  const row rows[] = {
      {false, 3000000000.0, 1.0, "itrunc", "3000000000"},
      {false, -3000000000.0, 50.0, "itrunc", "-3000000000"},
      {false, 2147483648.0, -1.0, "itrunc", "2147483648"},
      {false, 1e300, 0.0, "itrunc", "1.0000000000000001e+300"},
      {false, inf, 1.0, "trunc", "inf"},
      {false, -inf, -1.0, "trunc", "-inf"},
      {false, inf, nan, "trunc", "inf"},
      {false, 5000000000.5, 1.0, "itrunc", "2852516352"},   // Temme's sin(pi u), u = nu - 2^31
      {true, 5000000000.5, 1.0, "itrunc", "2852516352"},
      {true, -5000000000.5, 10.0, "itrunc", "2852516352"},  // the reflection
      {true, 4294967296.0, 2.0, "itrunc", "2147483648"},
      {true, inf, 1.0, "trunc", "inf"},
      {true, -inf, 10.0, "trunc", "inf"},
  };
  for (const row& r : rows) {
    const std::string expected = std::string("Error in function zarvo::math::") + r.routine +
                                 "<long double>(long double): Value " + r.shown +
                                 " can not be represented in the target integer type.";
    try {
      const double got = r.is_i ? zarvo_cyl_bessel_i(r.nu, r.x) : zarvo_cyl_bessel_k(r.nu, r.x);
      ADD_FAILURE() << (r.is_i ? "I(" : "K(") << r.nu << ", " << r.x << ") returned " << got;
    } catch (const zarvo::math::rounding_error& e) {
      EXPECT_EQ(std::string(e.what()), expected) << (r.is_i ? "I(" : "K(") << r.nu << ", " << r.x << ")";
    }
  }
  // Just below 4294967296 the part above the split still fits: no exception, the values are out of range.
  errno = 0;
  EXPECT_EQ(zarvo_cyl_bessel_k(4294967295.5, 1.0), inf);
  EXPECT_EQ(errno, ERANGE);
}

}  // namespace
