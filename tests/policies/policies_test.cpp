// The C error convention: what each error kind yields under c_error_policy (and, with nothing recorded,
// under silent_policy), and the final range check.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "policies/checked_narrowing.hpp"
#include "policies/policies.hpp"

namespace {

using zarvo::math::c_error_policy;
using zarvo::math::checked_narrowing;
using zarvo::math::silent_policy;
using zarvo::math::throwing_policy;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double big = std::numeric_limits<double>::max();
constexpr double tiny = std::numeric_limits<double>::min();
// The smallest subnormal. Small multiples such as 3 * denorm are exact, so the tests can compare
// them with plain equality.
constexpr double denorm = std::numeric_limits<double>::denorm_min();
const char* const fn = "zarvo::math::f<%1%>(%1%)";

TEST(CErrorPolicy, EachKindSetsItsErrnoAndValue) {
  // Each row stores a function instead of a result, so the error is raised inside the loop, after
  // errno is cleared. The lambdas capture nothing, which lets them convert to a plain function
  // pointer.
  struct row {
    const char* kind;
    double (*raise)();
    int expected_errno;
    double expected;  // NaN: any NaN
  };
  // In the rounding rows the sign picks the limit: 3e9 gives big, -3e9 gives -big, and a NaN lands
  // with the negatives at -big. A fourth argument replaces that limit as the result.
  const row rows[] = {
      {"domain", [] { return c_error_policy::domain_error(fn, "m", 2.0); }, EDOM, NAN},
      {"pole", [] { return c_error_policy::pole_error(fn, "m", 0.0); }, EDOM, NAN},
      {"overflow", [] { return c_error_policy::overflow_error<double>(fn, "m"); }, ERANGE, inf},
      {"underflow", [] { return c_error_policy::underflow_error<double>(fn, "m"); }, ERANGE, 0.0},
      {"denormal", [] { return c_error_policy::denormal_error(fn, "m", 3 * denorm); }, ERANGE, 3 * denorm},
      {"evaluation", [] { return c_error_policy::evaluation_error(fn, "m", 1.5); }, EDOM, 1.5},
      {"rounding of a positive value", [] { return c_error_policy::rounding_error(fn, "m", 3e9); }, ERANGE, big},
      {"rounding of a negative value", [] { return c_error_policy::rounding_error(fn, "m", -3e9); }, ERANGE, -big},
      {"rounding of a NaN", [] { return c_error_policy::rounding_error(fn, "m", double(NAN)); }, ERANGE, -big},
      {"rounding to an int sentinel",
       [] { return double(c_error_policy::rounding_error(fn, "m", 3e9, -2147483647)); }, ERANGE, -2147483647.0},
  };
  for (const row& r : rows) {
    errno = 0;
    const double v = r.raise();
    EXPECT_EQ(errno, r.expected_errno) << r.kind;
    // NaN compares unequal even to itself, so a NaN expectation needs its own branch.
    if (std::isnan(r.expected)) EXPECT_TRUE(std::isnan(v)) << r.kind;
    else EXPECT_EQ(v, r.expected) << r.kind;
  }
}

// Raises one error, picked by number, under policy P, so two policies can be compared on identical
// arguments. A new kind needs its own case and a higher loop bound in the caller, since default
// takes every number from 7 up.
template <class P>
double raise_kind(int kind) {
  switch (kind) {
    case 0: return P::domain_error(fn, "m", 2.0);
    case 1: return P::pole_error(fn, "m", 0.0);
    // P is a template parameter, so the template keyword is needed for the < to open an argument
    // list.
    case 2: return P::template overflow_error<double>(fn, "m");
    case 3: return P::template underflow_error<double>(fn, "m");
    case 4: return P::denormal_error(fn, "m", 3 * denorm);
    case 5: return P::evaluation_error(fn, "m", 1.5);
    case 6: return P::rounding_error(fn, "m", -3e9);
    default: return double(P::rounding_error(fn, "m", 3e9, -2147483647));
  }
}

TEST(SilentPolicy, EachKindYieldsTheCValueAndRecordsNothing) {
  for (int kind = 0; kind < 8; ++kind) {
    errno = 0;
    const double c = raise_kind<c_error_policy>(kind);
    // The C policy call has just set errno; without this second reset its code would be blamed on
    // the silent policy.
    errno = 0;
    const double s = raise_kind<silent_policy>(kind);
    EXPECT_EQ(errno, 0) << "kind " << kind;
    if (std::isnan(c)) EXPECT_TRUE(std::isnan(s)) << "kind " << kind;
    else EXPECT_EQ(s, c) << "kind " << kind;
  }
  // NaN is left out because the equality check below would fail on it.
  for (double v : {inf, -inf, tiny / 2, -denorm, 1.5}) {
    errno = 0;
    EXPECT_EQ(checked_narrowing<silent_policy>(v), checked_narrowing<c_error_policy>(v)) << v;
    // The comparison above also ran the C policy, which sets ERANGE for the first four values, so
    // the silent form runs again alone before errno is checked.
    errno = 0;
    (void)checked_narrowing<silent_policy>(v);
    EXPECT_EQ(errno, 0) << v;
  }
}

TEST(CheckedNarrowing, RangeCheckUnderTheCPolicy) {
  struct row {
    double in;
    double out;
    int expected_errno;
  };
  // The limits big and tiny themselves pass without a report, while tiny / 2, already subnormal,
  // comes back unchanged but with ERANGE.
  const row rows[] = {
      {inf, inf, ERANGE},          {-inf, -inf, ERANGE},         {big, big, 0},
      {-big, -big, 0},             {tiny, tiny, 0},              {-tiny, -tiny, 0},
      {tiny / 2, tiny / 2, ERANGE}, {-denorm, -denorm, ERANGE},   {0.0, 0.0, 0},
      {1.5, 1.5, 0},
  };
  for (const row& r : rows) {
    errno = 0;
    const double v = checked_narrowing<c_error_policy>(r.in);
    EXPECT_EQ(v, r.out) << r.in;
    // Equality treats 0.0 and -0.0 as the same, so the sign is compared separately.
    EXPECT_EQ(std::signbit(v), std::signbit(r.out)) << r.in;
    // Checked before the second pass below, which may set errno again.
    EXPECT_EQ(errno, r.expected_errno) << r.in;
    // Idempotent: a second pass changes neither the value nor the outcome.
    EXPECT_EQ(checked_narrowing<c_error_policy>(v), v) << r.in;
  }
  errno = 0;
  EXPECT_TRUE(std::signbit(checked_narrowing<c_error_policy>(-0.0)));
  EXPECT_TRUE(std::isnan(checked_narrowing<c_error_policy>(double(NAN))));
  EXPECT_EQ(errno, 0) << "zero and NaN pass without a report";
}

TEST(CheckedNarrowing, ErrnoIsNeverCleared) {
  // EDOM differs from the ERANGE of the range check, so both a cleared errno and a false report
  // would show.
  errno = EDOM;
  EXPECT_EQ(checked_narrowing<c_error_policy>(2.0), 2.0);
  EXPECT_EQ(errno, EDOM);
}

TEST(CheckedNarrowing, ThrowingFormReportsOnlyOverflow) {
  EXPECT_THROW(checked_narrowing<throwing_policy>(inf, "zarvo::math::expm1<%1%>(%1%)"), std::overflow_error);
  EXPECT_THROW(checked_narrowing<throwing_policy>(-inf, "zarvo::math::expm1<%1%>(%1%)"), std::overflow_error);
  errno = 0;
  // The C policy reports this same subnormal with ERANGE; here it neither throws nor touches
  // errno.
  EXPECT_EQ(checked_narrowing<throwing_policy>(denorm, "f"), denorm);
  EXPECT_TRUE(std::isnan(checked_narrowing<throwing_policy>(double(NAN), "f")));
  EXPECT_EQ(errno, 0);
}

}  // namespace
