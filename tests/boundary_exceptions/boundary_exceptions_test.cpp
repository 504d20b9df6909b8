// The exception of zarvo_riemann_zeta beyond the int range, caught across the shared-library boundary:
// this program sees only libzarvo_math_tr1-mt.so and the public headers, so each handler below matches
// only if the type information of the thrown classes is shared with the library.
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "special_rows.hpp"
#include "zarvo/exception.hpp"
#include "zarvo/math/tr1.h"

namespace {

constexpr const char* expected_message =
    "Error in function zarvo::math::itrunc<long double>(long double): Value 2500000000 can not be represented "
    "in the target integer type.";

// zarvo_riemann_zeta beyond the int range, run under a handler for one class at a time.
double zeta_beyond_int_range() { return zarvo_riemann_zeta(-5000000001.0); }
using zarvo::test::caught_as;

TEST(BoundaryExceptions, RiemannZetaBeyondIntRangeIsCaughtByEachClass) {
  EXPECT_EQ(caught_as<zarvo::math::rounding_error>(zeta_beyond_int_range), expected_message);
  EXPECT_EQ(caught_as<std::runtime_error>(zeta_beyond_int_range), expected_message);
  EXPECT_EQ(caught_as<std::exception>(zeta_beyond_int_range), expected_message);
  EXPECT_EQ(caught_as<zarvo::exception>(zeta_beyond_int_range), expected_message);
  EXPECT_EQ(caught_as<zarvo::exception_detail::clone_base>(zeta_beyond_int_range), expected_message);
}

// The object caught through clone_base can be copied and thrown again as the same class.
TEST(BoundaryExceptions, CaughtObjectClonesAndRethrows) {
  zarvo::exception_detail::clone_base* copy = nullptr;
  try {
    zarvo_riemann_zeta(-5000000001.0);
  } catch (const zarvo::exception_detail::clone_base& e) {
    copy = e.clone();
  }
  ASSERT_NE(copy, nullptr);
  try {
    copy->rethrow();
  } catch (const zarvo::math::rounding_error& e) {
    EXPECT_STREQ(e.what(), expected_message);
  } catch (...) {
    ADD_FAILURE() << "the rethrown copy is not a zarvo::math::rounding_error";
  }
  delete copy;
}

}  // namespace
