// The exceptions of zarvo_cyl_bessel_k and zarvo_cyl_bessel_i, caught across the shared-library boundary:
// this program sees only libzarvo_math_tr1-mt.so and the public headers, so each handler matches only if
// the type information of the thrown classes is shared with the library.
#include <gtest/gtest.h>

#include <exception>
#include <limits>
#include <stdexcept>
#include <string>

#include "special_rows.hpp"
#include "zarvo/exception.hpp"
#include "zarvo/math/tr1.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

struct call {
  double (*f)(double, double);
  double nu, x;
  const char* expected;
};

std::string message(const char* routine, const char* shown) {
  return std::string("Error in function zarvo::math::") + routine + "<long double>(long double): Value " + shown +
         " can not be represented in the target integer type.";
}

using zarvo::test::caught_as;

auto call_of(const call& c) {
  return [&c] { return c.f(c.nu, c.x); };
}

TEST(BesselIkBoundary, RoundingErrorsAreCaughtByEachClass) {
  const std::string itrunc_3e9 = message("itrunc", "3000000000");
  const std::string trunc_inf = message("trunc", "inf");
  const std::string trunc_minus_inf = message("trunc", "-inf");
  // Inside the engine: the order split leaves u = nu - 2^31 = 2852516352.5 for Temme's sin(pi u).
  const std::string engine = message("itrunc", "2852516352");
  const call calls[] = {
      {zarvo_cyl_bessel_k, 3000000000.0, 1.0, itrunc_3e9.c_str()},
      {zarvo_cyl_bessel_k, inf, 1.0, trunc_inf.c_str()},
      {zarvo_cyl_bessel_k, -inf, -1.0, trunc_minus_inf.c_str()},
      {zarvo_cyl_bessel_k, 5000000000.5, 1.0, engine.c_str()},
      {zarvo_cyl_bessel_i, 5000000000.5, 1.0, engine.c_str()},
  };
  for (const call& c : calls) {
    SCOPED_TRACE(std::string(c.f == zarvo_cyl_bessel_k ? "cyl_bessel_k(" : "cyl_bessel_i(") + std::to_string(c.nu) +
                 ", " + std::to_string(c.x) + ")");
    EXPECT_EQ(caught_as<zarvo::math::rounding_error>(call_of(c)), c.expected);
    EXPECT_EQ(caught_as<std::runtime_error>(call_of(c)), c.expected);
    EXPECT_EQ(caught_as<std::exception>(call_of(c)), c.expected);
    EXPECT_EQ(caught_as<zarvo::exception>(call_of(c)), c.expected);
    EXPECT_EQ(caught_as<zarvo::exception_detail::clone_base>(call_of(c)), c.expected);
  }
}

}  // namespace
