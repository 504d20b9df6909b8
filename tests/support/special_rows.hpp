// Checks shared by the tests of functions of two arguments: rows whose results are fixed by convention
// (compared bit for bit) and the message an exception is caught with.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <span>
#include <string>

namespace zarvo::test {

// A result fixed by convention: compared bit for bit (the sign of zero and infinity included; NaN: any
// NaN), and the errno the call must leave (errno is set to 0 before it).
struct special_row {
  const char* what;
  double (*f)(double, double);
  double a;
  double b;
  double expected;
  int expected_errno;
};

inline std::string describe_row(const special_row& r) {
  char text[96];
  std::snprintf(text, sizeof text, "%s(%.17g, %.17g)", r.what, r.a, r.b);
  return text;
}

inline void check_special_rows(std::span<const special_row> rows) {
  for (const special_row& r : rows) {
    errno = 0;
    const double got = r.f(r.a, r.b);
    const int error = errno;
    if (std::isnan(r.expected)) {
      EXPECT_TRUE(std::isnan(got)) << describe_row(r) << " = " << got;
    } else {
      EXPECT_EQ(got, r.expected) << describe_row(r);
      EXPECT_EQ(std::signbit(got), std::signbit(r.expected)) << describe_row(r) << " = " << got;
    }
    EXPECT_EQ(error, r.expected_errno) << describe_row(r);
  }
}

inline void check_special_rows(std::initializer_list<special_row> rows) {
  check_special_rows(std::span<const special_row>(rows.begin(), rows.size()));
}

// Runs call() under a handler for E alone; returns the message of what was caught there (through
// std::exception for bases that have no what()), or a note of what happened instead.
template <class E, class Call>
std::string caught_as(Call call) {
  try {
    const double value = call();
    return "no exception, returned " + std::to_string(value);
  } catch (const E& e) {
    if (const auto* s = dynamic_cast<const std::exception*>(&e)) return s->what();
    return "caught, but not a std::exception";
  } catch (...) {
    return "caught only by catch (...)";
  }
}

}  // namespace zarvo::test
