// Evaluation primitives: table evaluators, series and continued fractions, rounding, sin(pi x), log1p,
// expm1 and exp, under the policies where they differ.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/constants.hpp"
#include "core/evaluation.hpp"
#include "core/exp.hpp"
#include "core/log1p_expm1.hpp"
#include "core/rounding.hpp"
#include "core/sin_pi.hpp"
#include "reference.hpp"
#include "zarvo/exception.hpp"

namespace {

namespace zm = zarvo::math;
using zm::c_error_policy;
using zm::throwing_policy;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double big = std::numeric_limits<double>::max();

// Accuracy bounds (ulp), about twice the worst errors measured over the reference sets: log1p 0.86
// (log(u) times the correction factor), expm1 0.87 (exp(x) - 1 just above 0.5), sin_pi_x 0.81 (exact
// reduction, one sin), x_sin_pi_x 1.08 (one product more).
constexpr double log1p_bound = 2;
constexpr double expm1_bound = 2;
constexpr double sin_pi_bound = 1.5;
constexpr double x_sin_pi_bound = 2;

// The message a throwing call composes as the expected class, or a note of what happened instead.
template <class E, class F>
std::string message_of(F f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  } catch (...) {
    return "(other exception)";
  }
  return "(no exception)";
}

// ---- poly_eval and rational_eval ---------------------------------------------------------------------

// Exact sum of a[k] x^k for small integers, independent of the evaluation order.
template <std::size_t N>
double exact_poly(const double (&a)[N], long long x) {
  long long sum = 0, power = 1;
  for (std::size_t k = 0; k < N; ++k, power *= x) sum += static_cast<long long>(a[k]) * power;
  return static_cast<double>(sum);
}

template <std::size_t N>
void expect_poly_exact() {
  double a[N];
  for (std::size_t k = 0; k < N; ++k) a[k] = double((k * 7 + 3) % 11) - 5;  // distinct small integers
  for (long long x : {-3, -1, 0, 1, 2}) EXPECT_EQ(zm::poly_eval(a, double(x)), exact_poly(a, x)) << "N=" << N << " x=" << x;
}

TEST(PolyEval, EveryTableSizeGivesTheExactPolynomialOnIntegers) {
  // Integer coefficients at small integer x: every operation is exact, so any misplaced coefficient in
  // the even/odd split shows.
  expect_poly_exact<1>();
  expect_poly_exact<2>();
  expect_poly_exact<3>();
  expect_poly_exact<4>();
  expect_poly_exact<5>();
  expect_poly_exact<6>();
  expect_poly_exact<7>();
  expect_poly_exact<8>();
  expect_poly_exact<9>();
  expect_poly_exact<10>();
  expect_poly_exact<11>();
  expect_poly_exact<15>();
}

TEST(PolyEval, OperationOrderOfEachForm) {
  // At x = 1 (t = 1) only the order of the additions matters: with e = 2^-53, 1 + e rounds to 1 while
  // e + e then 1 gives 1 + 2^-52, so each row tells the form used.
  const double e = 0x1p-53;
  const double h4[4] = {0.0, 1.0, e, e};            // Horner: ((e + e) + 1) + 0
  const double s5[5] = {e, 1.0, e, 0.0, 0.0};       // even chain (0 + e) + e, plus odd chain 1
  const double s6[6] = {0.0, 1.0, 0.0, 0.0, e, e};  // odd chain (e + 0) + 1 = 1, plus even' e, plus 0
  EXPECT_EQ(zm::poly_eval(h4, 1.0), 1.0 + 2 * e);
  EXPECT_EQ(zm::poly_eval(s5, 1.0), 1.0 + 2 * e);
  EXPECT_EQ(zm::poly_eval(s6, 1.0), 1.0);
}

TEST(RationalEval, DirectFormUpToOneAndReciprocalFormAbove) {
  const double e = 0x1p-53;
  // At z = 1 the direct form sums from the highest coefficient: (e + e) + 1 = 1 + 2^-52; the reciprocal
  // form would give (1 + e) + e = 1.
  const double p[3] = {1.0, e, e};
  const double q[3] = {1.0, 0.0, 0.0};
  EXPECT_EQ(zm::rational_eval(p, q, 1.0), 1.0 + 2 * e);
  // At z = 2 both forms give 17/7 within rounding; the reciprocal form is the one taken.
  const double p2[3] = {1.0, 2.0, 3.0};
  const unsigned q2[3] = {1u, 1u, 1u};
  EXPECT_EQ(zm::rational_eval(p2, q2, 1.0), 2.0);
  EXPECT_NEAR(zm::rational_eval(p2, q2, 2.0), 17.0 / 7.0, 2 * std::numeric_limits<double>::epsilon());
  // Far above 1 only the reciprocal form stays finite (3 z^2 / z^2 -> 3); the test is z > 1, so a large
  // negative z takes the direct form, whose terms overflow to inf / inf.
  EXPECT_EQ(zm::rational_eval(p2, q2, 1e200), 3.0);
  EXPECT_TRUE(std::isnan(zm::rational_eval(p2, q2, -1e200)));
  EXPECT_TRUE(std::isnan(zm::rational_eval(p2, q2, nan)));
}

// Three arguments at a time in every mixture of the two table orders (z <= 1 direct, z = 1 on that side,
// z > 1 reciprocal): each result is rational_eval's, bit for bit. double takes the two-lane form, float
// the scalar one.
template <class T>
void expect_side_by_side_is_rational_eval() {
  const T p[6] = {T(3.25), T(-1.5), T(0.875), T(2.0625), T(-0.34375), T(0.1)};
  const unsigned q[6] = {7u, 11u, 5u, 3u, 2u, 1u};
  const zm::paired_orders<T, 6> table = zm::make_paired_orders<T>(p, q);
  const T zs[] = {T(1e-3), T(0.3), T(1), T(1.5), T(7), T(1e4)};
  for (T z0 : zs)
    for (T z1 : zs)
      for (T z2 : zs) {
        const T z[3] = {z0, z1, z2};
        T out[3];
        zm::rational_eval_side_by_side(table, z, out);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], zm::rational_eval(p, q, z[i])) << "z = " << z[i];
      }
}

TEST(RationalEval, SideBySideIsTheSingleEvaluationBitForBit) {
  expect_side_by_side_is_rational_eval<double>();
  expect_side_by_side_is_rational_eval<float>();
}

// ---- series_sum --------------------------------------------------------------------------------------

TEST(SeriesSum, BudgetCountsCompletedSteps) {
  const double eps = std::numeric_limits<double>::epsilon();
  struct row {
    const char* what;
    std::uint64_t budget;
    int converge_at;  // index of the first term that meets the test (0: never)
    std::uint64_t expected_count;
    double expected_sum;
  };
  // Terms are 1 until the converging index, where the term is 0 and meets |term| <= |eps sum|.
  const row rows[] = {
      {"stops by the test at its 4th term", 100, 4, 3, 10.0 + 3},
      {"stops by the test at its 1st term", 100, 1, 0, 10.0},
      {"meets the test at its last permitted term", 5, 5, 4, 10.0 + 4},
      {"runs out after 5 terms", 5, 0, 5, 10.0 + 5},
      {"runs out after the full iteration limit", zm::iteration_limit, 0, zm::iteration_limit, 10.0 + 1000000},
      {"meets the test at term 1000000", zm::iteration_limit, 1000000, 999999, 10.0 + 999999},
  };
  for (const row& r : rows) {
    int k = 0;
    auto next = [&] { return ++k == r.converge_at ? 0.0 : 1.0; };
    std::uint64_t budget = r.budget;
    const double sum = zm::series_sum(next, eps, budget, 10.0);
    EXPECT_EQ(budget, r.expected_count) << r.what;
    EXPECT_EQ(sum, r.expected_sum) << r.what;
    EXPECT_EQ(std::uint64_t(k), std::min<std::uint64_t>(r.budget, r.converge_at ? r.converge_at : r.budget)) << r.what;
  }
}

TEST(SeriesSum, ConvergentSeriesReachesItsValue) {
  // exp(1) = sum 1/k!, from the initial value 1.
  double term = 1;
  int k = 0;
  auto next = [&] { return term /= ++k; };
  std::uint64_t budget = zm::iteration_limit;
  const double e = zm::series_sum(next, std::numeric_limits<double>::epsilon(), budget, 1.0);
  EXPECT_NEAR(e, 2.718281828459045, 1e-15);
  EXPECT_EQ(budget, std::uint64_t(k - 1));
  EXPECT_LT(budget, 25u);
}

// ---- trunc, itrunc, round_half_away, round_to_int ---------------------------------------------------

TEST(Rounding, ValuesAndSentinelsUnderTheCPolicy) {
  struct row {
    const char* what;
    double (*call)();
    double expected;  // compared bitwise, so the sign of zero counts
    int expected_errno;
  };
  const row rows[] = {
      {"trunc(-2.5)", [] { return zm::trunc<c_error_policy>(-2.5); }, -2, 0},
      {"trunc(2.999)", [] { return zm::trunc<c_error_policy>(2.999); }, 2, 0},
      {"trunc(-0.25)", [] { return zm::trunc<c_error_policy>(-0.25); }, -0.0, 0},
      {"trunc(-1e300)", [] { return zm::trunc<c_error_policy>(-1e300); }, -1e300, 0},
      {"trunc(inf)", [] { return zm::trunc<c_error_policy>(inf); }, big, ERANGE},
      {"trunc(-inf)", [] { return zm::trunc<c_error_policy>(-inf); }, -big, ERANGE},
      {"trunc(nan)", [] { return zm::trunc<c_error_policy>(nan); }, -big, ERANGE},
      {"itrunc(-2.5)", [] { return double(zm::itrunc<c_error_policy>(-2.5)); }, -2, 0},
      {"itrunc(2147483647.9)", [] { return double(zm::itrunc<c_error_policy>(2147483647.9)); }, 2147483647, 0},
      {"itrunc(-2147483647.9)", [] { return double(zm::itrunc<c_error_policy>(-2147483647.9)); }, -2147483647, 0},
      {"itrunc(-2147483648)", [] { return double(zm::itrunc<c_error_policy>(-2147483648.0)); }, -2147483647, ERANGE},
      {"itrunc(3e9)", [] { return double(zm::itrunc<c_error_policy>(3e9)); }, -2147483647, ERANGE},
      {"itrunc(-3e9)", [] { return double(zm::itrunc<c_error_policy>(-3e9)); }, -2147483647, ERANGE},
      {"itrunc(inf)", [] { return double(zm::itrunc<c_error_policy>(inf)); }, -2147483647, ERANGE},
      {"round_half_away(2.5)", [] { return zm::round_half_away<c_error_policy>(2.5); }, 3, 0},
      {"round_half_away(-2.5)", [] { return zm::round_half_away<c_error_policy>(-2.5); }, -3, 0},
      {"round_half_away(0.5)", [] { return zm::round_half_away<c_error_policy>(0.5); }, 1, 0},
      {"round_half_away(-0.5)", [] { return zm::round_half_away<c_error_policy>(-0.5); }, -1, 0},
      {"round_half_away(2.4999)", [] { return zm::round_half_away<c_error_policy>(2.4999); }, 2, 0},
      // x + 0.5 rounds up to 1 here; the nearest integer is still 0.
      {"round_half_away(0.49999999999999994)",
       [] { return zm::round_half_away<c_error_policy>(std::nextafter(0.5, 0.0)); }, 0, 0},
      {"round_half_away(-0.49999999999999994)",
       [] { return zm::round_half_away<c_error_policy>(-std::nextafter(0.5, 0.0)); }, -0.0, 0},
      // 2^52 + 1 is already an integer; 2^52 + 1.5 would round to 2^52 + 2.
      {"round_half_away(2^52 + 1)", [] { return zm::round_half_away<c_error_policy>(0x1p52 + 1); }, 0x1p52 + 1, 0},
      {"round_half_away(-2^52 - 1)", [] { return zm::round_half_away<c_error_policy>(-0x1p52 - 1); }, -0x1p52 - 1, 0},
      {"round_half_away(inf)", [] { return zm::round_half_away<c_error_policy>(inf); }, big, ERANGE},
      {"round_half_away(nan)", [] { return zm::round_half_away<c_error_policy>(nan); }, -big, ERANGE},
      {"round_to_int(2.5)", [] { return double(zm::round_to_int<c_error_policy>(2.5)); }, 3, 0},
      {"round_to_int(-2.5)", [] { return double(zm::round_to_int<c_error_policy>(-2.5)); }, -3, 0},
      {"round_to_int(2147483647.4)", [] { return double(zm::round_to_int<c_error_policy>(2147483647.4)); }, 2147483647, 0},
      {"round_to_int(-2147483647.4)", [] { return double(zm::round_to_int<c_error_policy>(-2147483647.4)); }, -2147483647, 0},
      {"round_to_int(2147483647.5)", [] { return double(zm::round_to_int<c_error_policy>(2147483647.5)); }, -2147483648.0, ERANGE},
      {"round_to_int(-2147483647.5)", [] { return double(zm::round_to_int<c_error_policy>(-2147483647.5)); }, -2147483648.0, ERANGE},
      {"round_to_int(3e9)", [] { return double(zm::round_to_int<c_error_policy>(3e9)); }, -2147483648.0, ERANGE},
      {"round_to_int(-3e9)", [] { return double(zm::round_to_int<c_error_policy>(-3e9)); }, -2147483648.0, ERANGE},
  };
  for (const row& r : rows) {
    errno = 0;
    const double v = r.call();
    EXPECT_EQ(errno, r.expected_errno) << r.what;
    EXPECT_EQ(v, r.expected) << r.what;
    EXPECT_EQ(std::signbit(v), std::signbit(r.expected)) << r.what;
  }
}

TEST(Rounding, ThrowingPolicyRaisesRoundingErrors) {
  EXPECT_EQ(zm::trunc<throwing_policy>(-2.5), -2.0);
  EXPECT_EQ(zm::itrunc<throwing_policy>(-2147483647.5), -2147483647);
  EXPECT_EQ(message_of<zm::rounding_error>([] { zm::itrunc<throwing_policy>(3e9); }),
            "Error in function zarvo::math::itrunc<long double>(long double): Value 3000000000 can not be "
            "represented in the target integer type.");
  EXPECT_EQ(message_of<zm::rounding_error>([] { zm::itrunc<throwing_policy>(-2147483648.0); }),
            "Error in function zarvo::math::itrunc<long double>(long double): Value -2147483648 can not be "
            "represented in the target integer type.");
  const std::string m = message_of<zm::rounding_error>([] { zm::trunc<throwing_policy>(inf); });
  EXPECT_EQ(m.rfind("Error in function zarvo::math::trunc<long double>(long double): Value ", 0), 0u) << m;
}

// ---- sin_pi_x and x_sin_pi_x --------------------------------------------------------------------------

TEST(SinPi, ExactValuesAndSignsOfZero) {
  struct row {
    double x;
    double expected;  // compared bitwise, so the sign of zero counts
  };
  const row rows[] = {
      {0.5, 1.0},  {1.5, -1.0}, {-0.5, -1.0}, {-1.5, 1.0}, {2.5, 1.0},   {1.0, -0.0}, {2.0, 0.0},
      {3.0, -0.0}, {-1.0, 0.0}, {-2.0, -0.0}, {0.0, 0.0},  {-0.0, -0.0}, {1e9, 0.0}, {-1e9, -0.0},
  };
  for (const row& r : rows) {
    for (int policy = 0; policy < 2; ++policy) {
      errno = 0;
      const double v = policy ? zm::sin_pi_x<throwing_policy>(r.x) : zm::sin_pi_x<c_error_policy>(r.x);
      EXPECT_EQ(v, r.expected) << "sin_pi_x(" << r.x << ") policy " << policy;
      EXPECT_EQ(std::signbit(v), std::signbit(r.expected)) << "sin_pi_x(" << r.x << ") policy " << policy;
      EXPECT_EQ(errno, 0) << "sin_pi_x(" << r.x << ")";
    }
  }
}

TEST(SinPi, Accuracy) {
  zarvo::test::check_reference(
      "sin_pi_x", [](std::span<const double> a) { return zm::sin_pi_x<c_error_policy>(a[0]); }, sin_pi_bound);
  zarvo::test::check_reference(
      "x_sin_pi_x", [](std::span<const double> a) { return zm::x_sin_pi_x(a[0]); }, x_sin_pi_bound);
}

TEST(SinPi, IntegerPartBeyondIntRange) {
  // Non-negative arguments under the C policy: itrunc's ERANGE, and its sentinel counts as odd.
  errno = 0;
  const double v = zm::sin_pi_x<c_error_policy>(3e9);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(v, 0.0);
  // The sentinel's parity decides the sign, whatever the true integer part: 2147483648 is even, yet the
  // result is -sin(pi * 0.5).
  for (double x : {2147483648.5, 0x1p40 + 0.5}) {
    errno = 0;
    EXPECT_EQ(zm::sin_pi_x<c_error_policy>(x), -1.0) << x;
    EXPECT_EQ(errno, ERANGE) << x;
  }
  errno = 0;
  EXPECT_TRUE(std::isnan(zm::sin_pi_x<c_error_policy>(inf)));
  EXPECT_EQ(errno, ERANGE);
  // The negative branch always runs under the throwing policy, even when called under the C policy.
  const std::string itrunc_message =
      "Error in function zarvo::math::itrunc<long double>(long double): Value 3000000000 can not be "
      "represented in the target integer type.";
  EXPECT_EQ(message_of<zm::rounding_error>([] { zm::sin_pi_x<c_error_policy>(-3e9); }), itrunc_message);
  EXPECT_EQ(message_of<zm::rounding_error>([] { zm::sin_pi_x<throwing_policy>(-3e9); }), itrunc_message);
  EXPECT_EQ(message_of<zm::rounding_error>([] { zm::sin_pi_x<throwing_policy>(3e9); }), itrunc_message);
  for (double x : {-inf, nan}) {
    const std::string m = message_of<zm::rounding_error>([x] { zm::sin_pi_x<throwing_policy>(x); });
    EXPECT_EQ(m.rfind("Error in function zarvo::math::trunc<long double>(long double): ", 0), 0u) << m;
  }
  const std::string m = message_of<zm::rounding_error>([] { zm::sin_pi_x<c_error_policy>(-inf); });
  EXPECT_EQ(m.rfind("Error in function zarvo::math::trunc<long double>(long double): ", 0), 0u) << m;
}

// ---- log1p and expm1 ----------------------------------------------------------------------------------

TEST(Log1pExpm1, Accuracy) {
  zarvo::test::check_reference(
      "log1p", [](std::span<const double> a) { return zm::log1p<c_error_policy>(a[0]); }, log1p_bound);
  zarvo::test::check_reference(
      "expm1", [](std::span<const double> a) { return zm::expm1<c_error_policy>(a[0]); }, expm1_bound);
}

TEST(Log1pExpm1, ExactValuesUnderBothPolicies) {
  struct row {
    const char* what;
    double c_value, throwing_value, expected;  // compared bitwise
  };
  const row rows[] = {
      {"log1p(1e-20)", zm::log1p<c_error_policy>(1e-20), zm::log1p<throwing_policy>(1e-20), 1e-20},
      {"log1p(-0)", zm::log1p<c_error_policy>(-0.0), zm::log1p<throwing_policy>(-0.0), -0.0},
      {"log1p(inf)", zm::log1p<c_error_policy>(inf), zm::log1p<throwing_policy>(inf), inf},
      {"expm1(1e-17)", zm::expm1<c_error_policy>(1e-17), zm::expm1<throwing_policy>(1e-17), 1e-17},
      {"expm1(0)", zm::expm1<c_error_policy>(0.0), zm::expm1<throwing_policy>(0.0), 0.0},
      {"expm1(-0)", zm::expm1<c_error_policy>(-0.0), zm::expm1<throwing_policy>(-0.0), -0.0},
      {"expm1(-709)", zm::expm1<c_error_policy>(-709.0), zm::expm1<throwing_policy>(-709.0), -1.0},
      {"expm1(-800)", zm::expm1<c_error_policy>(-800.0), zm::expm1<throwing_policy>(-800.0), -1.0},
      {"expm1(-inf)", zm::expm1<c_error_policy>(-inf), zm::expm1<throwing_policy>(-inf), -1.0},
  };
  for (const row& r : rows) {
    EXPECT_EQ(r.c_value, r.expected) << r.what;
    EXPECT_EQ(std::signbit(r.c_value), std::signbit(r.expected)) << r.what;
    EXPECT_EQ(r.throwing_value, r.expected) << r.what << " (throwing policy)";
    EXPECT_EQ(std::signbit(r.throwing_value), std::signbit(r.expected)) << r.what << " (throwing policy)";
  }
  // The throwing instance computes the same values as the C one on its whole finite range.
  for (double x : {-708.9, -3.0, -0.5, -0.3, 1e-10, 0.25, 0.5, 0.7, 708.9})
    EXPECT_EQ(zm::expm1<throwing_policy>(x), zm::expm1<c_error_policy>(x)) << x;
  for (double x : {-0.999, -0.3, 1e-10, 0.25, 1e300})
    EXPECT_EQ(zm::log1p<throwing_policy>(x), zm::log1p<c_error_policy>(x)) << x;
  errno = 0;
  EXPECT_TRUE(std::isnan(zm::expm1<c_error_policy>(nan)));
  EXPECT_TRUE(std::isnan(zm::log1p<c_error_policy>(nan)));
  EXPECT_TRUE(std::isnan(zm::expm1<throwing_policy>(nan)));
  EXPECT_TRUE(std::isnan(zm::log1p<throwing_policy>(nan)));
  EXPECT_EQ(errno, 0);
}

// exp<Policy>: the platform's exp, value and errno, under the C policy, including each side of both ends
// of the range (a threshold one ulp off changes a value there); the same values without errno under the
// silent policy.
TEST(Exp, PlatformValuesAndErrnoUnderTheCPolicyNothingUnderTheSilentOne) {
  const double top = zm::constants::log_max_value;
  const double bottom = zm::constants::log_half_min_subnormal;
  for (double x : {top, std::nextafter(top, inf), std::nextafter(top, 0.0), 710.0, inf, bottom,
                   std::nextafter(bottom, 0.0), std::nextafter(bottom, -inf), -740.0, -720.0, -1.0, 0.0, -inf, nan}) {
    errno = 0;
    const double platform = std::exp(x);
    const int platform_errno = errno;
    errno = 0;
    const double c = zm::exp<c_error_policy>(x);
    EXPECT_EQ(errno, platform_errno) << x;
    errno = 0;
    const double s = zm::exp<zm::silent_policy>(x);
    EXPECT_EQ(errno, 0) << x;
    if (std::isnan(platform)) {
      EXPECT_TRUE(std::isnan(c) && std::isnan(s)) << x;
    } else {
      EXPECT_EQ(c, platform) << x;
      EXPECT_EQ(s, platform) << x;
    }
  }
}

TEST(Log1pExpm1, Errors) {
  // C policy: the values and errno of the reference sets; here the throwing policy's exceptions.
  EXPECT_EQ(message_of<std::overflow_error>([] { zm::expm1<throwing_policy>(709.0); }),
            "Error in function zarvo::math::expm1<long double>(long double): Overflow Error");
  EXPECT_EQ(message_of<std::overflow_error>([] { zm::expm1<throwing_policy>(inf); }),
            "Error in function zarvo::math::expm1<long double>(long double): Overflow Error");
  EXPECT_EQ(message_of<std::overflow_error>([] { zm::log1p<throwing_policy>(-1.0); }),
            "Error in function log1p<long double>(long double): Overflow Error");
  EXPECT_EQ(message_of<std::domain_error>([] { zm::log1p<throwing_policy>(-2.0); }),
            "Error in function log1p<long double>(long double): log1p(x) requires x > -1, but got x = -2.");
  EXPECT_EQ(message_of<std::domain_error>([] { zm::log1p<throwing_policy>(-1.25); }),
            "Error in function log1p<long double>(long double): log1p(x) requires x > -1, but got x = -1.25.");
  errno = 0;
  EXPECT_EQ(zm::log1p<c_error_policy>(-1.0), -inf);
  EXPECT_EQ(errno, ERANGE);
  errno = 0;
  EXPECT_EQ(zm::expm1<c_error_policy>(709.0), inf);
  EXPECT_EQ(errno, ERANGE);
}

}  // namespace
