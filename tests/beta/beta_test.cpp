// The beta function through its export: accuracy against mpmath over every branch (tools/refgen,
// families legendre: beta and beta_large, and beta_powers), the exact shortcuts and the errno convention.
#include <gtest/gtest.h>

#include <cerrno>
#include <span>
#include <utility>

#include "reference.hpp"
#include "zarvo/math/tr1.h"

namespace {

// Error bounds in ulps, as measured. What is left is the rounding of the three Lanczos sums and of the
// few products: the powers are pow of exact bases up to a relative part that a single factor applies
// (rounded bases are kept only up to a larger argument of 2, with exponents below 2). Worst measured:
// 4.84 at B(7.5, 7.5), 3.62 at B(10000, 99.5) with both arguments large, 13.97 at B(5.803, 5.899) (the
// worst of a sweep of 160,000 pairs, kept among the wide ones) and 14.0 at B(1.386, 2.505) on the
// switches; beyond the switch at 2 the rounded bases reach 18.4 at B(3.387, 2.145) and 32.5 at
// B(9.913, 9.338).
constexpr double beta_bound = 5;
constexpr double beta_large_bound = 4;
constexpr double beta_wide_bound = 14;
constexpr double beta_switches_bound = 14;

constexpr auto beta_of = [](std::span<const double> a) { return zarvo_beta(a[0], a[1]); };

TEST(Beta, ReferenceData) { zarvo::test::check_reference("beta", beta_of, beta_bound); }

TEST(Beta, LargeArguments) { zarvo::test::check_reference("beta_large", beta_of, beta_large_bound); }

TEST(Beta, WideArguments) { zarvo::test::check_reference("beta_wide", beta_of, beta_wide_bound); }

TEST(Beta, Switches) { zarvo::test::check_reference("beta_switches", beta_of, beta_switches_bound); }

// a + b rounding to a with b exactly epsilon: the general form, not Gamma(b) (690 units apart at a = 1e300).
TEST(Beta, SmallArgumentAtEpsilon) { zarvo::test::check_reference("beta_epsilon", beta_of, beta_bound); }

// B(a, 1) = 1/a and B(1, b) = 1/b, one correctly rounded division; B(a, b) = B(b, a) bit for bit, since
// the arguments are ordered before the evaluation.
TEST(Beta, ExactValues) {
  EXPECT_EQ(zarvo_beta(1, 3), 1.0 / 3.0);
  EXPECT_EQ(zarvo_beta(2, 1), 0.5);
  for (const auto& [a, b] : {std::pair{2.5, 3.5}, {1e-5, 99.5}, {0.3, 1e-310}, {150.0, 1000.0}})
    EXPECT_EQ(zarvo_beta(a, b), zarvo_beta(b, a)) << a << ", " << b;
}

// A successful call leaves errno as it was.
TEST(Beta, ErrnoIsNeverCleared) {
  const double value = zarvo_beta(2.5, 3.5);
  errno = ERANGE;
  EXPECT_EQ(zarvo_beta(2.5, 3.5), value);
  EXPECT_EQ(errno, ERANGE);
}

}  // namespace
