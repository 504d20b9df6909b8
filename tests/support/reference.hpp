// Accuracy checks against committed high-precision reference data (tests/data/<dataset>.tsv, written by
// tools/refgen from mpmath).
//
// A row holds the arguments (exact binary64 values: hexadecimal floats or integers), the reference value
// (40 significant digits, or inf / -inf / nan), the errno the call must leave (0, EDOM, ERANGE, or '-' for
// not checked; errno is set to 0 before each call) and an optional error scale.
//
// Error measure, in units in the last place of binary64:
//   err = |computed - reference| / ulp(max(|reference|, scale))
// where ulp(y) = 2^(max(exponent(y), -1022) - 52), so a zero or subnormal reference is measured in the
// smallest subnormal step, and a result of the wrong sign counts its whole distance. An infinite or NaN
// reference must be matched exactly (same infinity, or any NaN); any other mismatch of class is infinite
// error. The scale is written by the generator only where relative error is ill-posed (close to a root,
// where a half-ulp change of the argument alone moves the value by many of its own ulps); each generator
// says what scale it writes.
#pragma once

#include <cerrno>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zarvo::test {

struct reference_row {
  std::vector<double> args;
  long double value = 0;
  int expected_errno = 0;  // -1: not checked
  long double scale = 0;   // 0: relative to the value
  int line = 0;
};

struct reference_set {
  std::string name;
  std::vector<std::string> parameters;
  std::vector<reference_row> rows;
};

// Reads tests/data/<dataset>.tsv; a missing or malformed file fails the calling test.
reference_set load_reference(std::string_view dataset);

// The error of a computed double against a reference, in ulps (see above).
long double ulp_error(double computed, long double reference, long double scale = 0);

// Formats "name(arg, arg)" with integers as integers and other values to 17 digits.
std::string describe_call(std::string_view name, std::span<const double> args);

struct accuracy_summary {
  long double worst = 0;
  std::string worst_call;
  std::size_t rows = 0;
  std::size_t failures = 0;
};

using reference_function = double (*)(std::span<const double>);
// A bound that depends on the arguments (for methods whose error grows with a degree, say).
using bound_function = double (*)(std::span<const double>);

// Evaluates every row and fails the current test for each row whose error exceeds its bound or whose
// errno differs (up to 20 rows are listed). Prints the worst error with its arguments, for example
// "laguerre: worst 3.1 ulp at laguerre(50, 12.5) over 212 points (bound 16)"; with a bound function, the
// worst is the row nearest its bound, shown with the bound there.
accuracy_summary check_reference_rows(const reference_set& set, reference_function f, double bound_ulps,
                                      bound_function bound_at = nullptr);

// check_reference("dataset", [](std::span<const double> a) { return zarvo_f(a[0], a[1]); }, 8);
// The bound is a number of ulps, or a capture-less lambda of the arguments giving one.
template <class F, class B>
accuracy_summary check_reference(std::string_view dataset, F, B bound) {
  static_assert(std::is_empty_v<F>, "pass a capture-less lambda");
  constexpr reference_function f = [](std::span<const double> a) { return double(F{}(a)); };
  if constexpr (std::is_arithmetic_v<B>) {
    return check_reference_rows(load_reference(dataset), f, double(bound));
  } else {
    static_assert(std::is_empty_v<B>, "pass a capture-less lambda as the bound");
    constexpr bound_function at = [](std::span<const double> a) { return double(B{}(a)); };
    return check_reference_rows(load_reference(dataset), f, 0, at);
  }
}

}  // namespace zarvo::test
