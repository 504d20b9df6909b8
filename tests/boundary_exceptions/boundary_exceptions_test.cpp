// The exception of zarvo_riemann_zeta beyond the int range, caught across the shared-library boundary:
// this program sees only libzarvo_math_tr1-mt.so and the public headers, so each handler below matches
// only if the type information of the thrown classes is shared with the library.
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "zarvo/exception.hpp"
#include "zarvo/math/tr1.h"

namespace {

constexpr const char* expected_message =
    "Error in function zarvo::math::itrunc<long double>(long double): Value 2500000000 can not be represented "
    "in the target integer type.";

// Calls zarvo_riemann_zeta(-5000000001) under a handler for E alone; returns the message of what was
// caught there (through std::exception for the bases that have no what()), or a note of what happened.
template <class E>
std::string caught_as() {
  try {
    const double value = zarvo_riemann_zeta(-5000000001.0);
    return "no exception, returned " + std::to_string(value);
  } catch (const E& e) {
    if (const auto* s = dynamic_cast<const std::exception*>(&e)) return s->what();
    return "caught, but not a std::exception";
  } catch (...) {
    return "caught only by catch (...)";
  }
}

TEST(BoundaryExceptions, RiemannZetaBeyondIntRangeIsCaughtByEachClass) {
  EXPECT_EQ(caught_as<zarvo::math::rounding_error>(), expected_message);
  EXPECT_EQ(caught_as<std::runtime_error>(), expected_message);
  EXPECT_EQ(caught_as<std::exception>(), expected_message);
  EXPECT_EQ(caught_as<zarvo::exception>(), expected_message);
  EXPECT_EQ(caught_as<zarvo::exception_detail::clone_base>(), expected_message);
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
