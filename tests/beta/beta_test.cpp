// The beta function through its export: accuracy against mpmath over every branch (tools/refgen,
// family legendre: beta and beta_large), the exact shortcuts and the errno convention.
#include <gtest/gtest.h>

#include <cerrno>
#include <span>
#include <utility>

#include "reference.hpp"
#include "zarvo/math/tr1.h"

namespace {

// Error bounds in ulps. The powers of the Lanczos form carry a relative error of their exponent times
// that of their base: measured 52 ulp at B(99.5, 1e-5) (pow of agh / cgh to the power 99, just below the
// log1p form) and at most 36 elsewhere; with both arguments above 100 up to 402 ulp (B(1000, 150)), 357 at
// B(300, 300).
constexpr double beta_bound = 64;
constexpr double beta_large_bound = 1024;

constexpr auto beta_of = [](std::span<const double> a) { return zarvo_beta(a[0], a[1]); };

TEST(Beta, ReferenceData) { zarvo::test::check_reference("beta", beta_of, beta_bound); }

TEST(Beta, LargeArguments) { zarvo::test::check_reference("beta_large", beta_of, beta_large_bound); }

// a + b rounding to a with b exactly epsilon: the general form, not Gamma(b) (690 units apart at a = 1e300).
TEST(Beta, SmallArgumentAtEpsilon) { zarvo::test::check_reference("beta_switches", beta_of, beta_bound); }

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
