/*
 * Loads tab-separated reference data, runs a function over its rows and reports each result's
 * error in ulps through GoogleTest. Rows flow from the loader into the checker, which calls the
 * function, measures the error, compares it with a bound and checks errno. Problems are recorded
 * with ADD_FAILURE, which does not stop the test, so the loader can still return a partly filled
 * or empty set and the checker still returns its summary.
 */
#include "reference.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <limits>
#include <sstream>

#ifndef ZARVO_TEST_DATA_DIR
#error "ZARVO_TEST_DATA_DIR must name the directory of the reference data"
#endif

namespace zarvo::test {
namespace {

// Keeps empty fields, so that the column count stays meaningful: "a\t\tb" gives three fields,
// "a\t" gives "a" and "", and an empty line gives one empty field.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// Succeeds only if strtod consumed the whole text. Empty text needs its own test, because there
// the end pointer already stands at the terminator.
bool parse_double(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0';
}

bool parse_long_double(const std::string& text, long double& out) {
  char* end = nullptr;
  out = std::strtold(text.c_str(), &end);
  return !text.empty() && *end == '\0';
}

// An unknown name returns false and leaves out unchanged; -1 stands for a row whose errno is not
// checked.
bool parse_errno(const std::string& text, int& out) {
  if (text == "-") out = -1;
  else if (text == "0") out = 0;
  else if (text == "EDOM") out = EDOM;
  else if (text == "ERANGE") out = ERANGE;
  else return false;
  return true;
}

const char* errno_name(int e) {
  switch (e) {
    case 0: return "0";
    case EDOM: return "EDOM";
    case ERANGE: return "ERANGE";
    default: return "other";
  }
}

}  // namespace

reference_set load_reference(std::string_view dataset) {
  reference_set set;
  set.name = std::string(dataset);
  const std::string path = std::string(ZARVO_TEST_DATA_DIR) + "/" + set.name + ".tsv";
  std::ifstream in(path);
  if (!in) {
    ADD_FAILURE() << "cannot open reference data " << path;
    return set;
  }
  std::string line;
  int number = 0;
  bool have_header = false;
  while (std::getline(in, line)) {
    // Counts blank and comment lines too, so that messages and row.line give the position in the
    // file.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = split_tabs(line);
    if (!have_header) {
      // Header: parameter names, then value, errno, scale.
      if (fields.size() < 4 || fields[fields.size() - 3] != "value") {
        ADD_FAILURE() << path << ":" << number << ": bad header";
        return set;
      }
      // With the header "n x value errno scale" (tab-separated), the parameters are n and x; the
      // last three columns are never arguments.
      set.parameters.assign(fields.begin(), fields.end() - 3);
      have_header = true;
      continue;
    }
    reference_row row;
    row.line = number;
    // Two parameters require exactly five fields. Once ok is false, the short-circuits below keep
    // a short row from being indexed past its end.
    bool ok = fields.size() == set.parameters.size() + 3;
    for (std::size_t i = 0; ok && i < set.parameters.size(); ++i) {
      double a = 0;
      ok = parse_double(fields[i], a);
      row.args.push_back(a);
    }
    const std::size_t k = set.parameters.size();
    ok = ok && parse_long_double(fields[k], row.value) && parse_errno(fields[k + 1], row.expected_errno);
    // A "-" leaves the scale at 0, so the error is relative to the value alone.
    if (ok && fields[k + 2] != "-") ok = parse_long_double(fields[k + 2], row.scale);
    if (!ok) {
      ADD_FAILURE() << path << ":" << number << ": malformed row";
      continue;
    }
    set.rows.push_back(std::move(row));
  }
  if (set.rows.empty()) ADD_FAILURE() << path << ": no rows";
  return set;
}

long double ulp_error(double computed, long double reference, long double scale) {
  constexpr long double infinite = std::numeric_limits<long double>::infinity();
  if (std::isnan(reference)) return std::isnan(computed) ? 0 : infinite;
  if (std::isnan(computed)) return infinite;
  // Infinities must be settled before the subtraction, since inf - inf would give NaN instead of
  // an error of 0.
  if (std::isinf(reference) || std::isinf(computed)) return (long double)computed == reference ? 0 : infinite;
  const long double magnitude = std::fmax(std::fabs(reference), scale);
  // Zero has no usable exponent, so it takes the floor of -1022 and a step of 2^-1074. For a
  // reference of 1.5 with no scale the exponent is 0 and the step 2^-52.
  const int exponent = magnitude == 0 ? -1022 : std::max(std::ilogb(magnitude), -1022);
  const long double ulp = std::ldexp(1.0L, exponent - 52);
  return std::fabs((long double)computed - reference) / ulp;
}

std::string describe_call(std::string_view name, std::span<const double> args) {
  std::string text(name);
  text += '(';
  for (std::size_t i = 0; i < args.size(); ++i) {
    char buffer[40];
    const double a = args[i];
    // The limit keeps "%.0f" to 17 digits at most, well within the buffer. Infinity fails the
    // limit and NaN the equality, so both take the other format.
    if (a == std::floor(a) && std::fabs(a) < 1e17) std::snprintf(buffer, sizeof buffer, "%.0f", a);
    else std::snprintf(buffer, sizeof buffer, "%.17g", a);
    text += i ? ", " : "";
    text += buffer;
  }
  return text + ')';
}

accuracy_summary check_reference_rows(const reference_set& set, reference_function f, double bound_ulps,
                                      bound_function bound_at) {
  accuracy_summary summary;
  // Starts below zero so that a first row with no error, under a positive bound, is still recorded
  // as the worst.
  long double worst_ratio = -1;
  double worst_bound = bound_ulps;
  std::ostringstream failures;
  // ZARVO_ROW_ERRORS=file appends every row's error, its bound and whether errno was right
  // ("dataset<TAB>line<TAB>ulps<TAB>bound<TAB>errno ok"), so that two builds can be compared point by point,
  // and one build's errors judged against another's bounds (tools/mutate.py uses it).
  std::FILE* row_log = nullptr;
  // Append mode lets successive calls add to one file. If it cannot be opened, row_log stays null
  // and the check runs without a log.
  if (const char* path = std::getenv("ZARVO_ROW_ERRORS")) row_log = std::fopen(path, "a");
  for (const reference_row& row : set.rows) {
    errno = 0;
    const double computed = f(row.args);
    // Saved at once, because the math and formatting calls that follow may change errno.
    const int error = errno;
    const long double err = ulp_error(computed, row.value, row.scale);
    const double bound = bound_at ? bound_at(row.args) : bound_ulps;
    ++summary.rows;
    // Rows are ranked by their share of the bound: 2 ulps under a bound of 4 (0.5) outranks 3
    // under 16 (0.1875).
    const long double ratio = err / bound;
    if (!(ratio <= worst_ratio)) {
      worst_ratio = ratio;
      worst_bound = bound;
      summary.worst = err;
      summary.worst_call = describe_call(set.name, row.args);
    }
    const bool errno_ok = row.expected_errno < 0 || error == row.expected_errno;
    if (row_log) std::fprintf(row_log, "%s\t%d\t%.6Lg\t%.6g\t%d\n", set.name.c_str(), row.line, err, bound, int(errno_ok));
    if (err <= bound && errno_ok) continue;
    // The count goes on past 20 although the listing stops, so the final message gives the full
    // number.
    if (++summary.failures <= 20) {
      char value[64];
      std::snprintf(value, sizeof value, "%.21Lg", row.value);
      failures << "  " << describe_call(set.name, row.args) << " = " << std::setprecision(17) << computed
               << ", reference " << value << ": " << std::setprecision(4) << double(err) << " ulp";
      if (bound_at) failures << " (bound " << bound << ")";
      if (!errno_ok)
        failures << ", errno " << errno_name(error) << " (expected " << errno_name(row.expected_errno) << ")";
      failures << "  [line " << row.line << "]\n";
    }
  }
  if (row_log) std::fclose(row_log);
  std::printf("[ accuracy ] %s: worst %.3Lg ulp at %s over %zu points (bound %s%g)\n", set.name.c_str(),
              summary.worst, summary.worst_call.c_str(), summary.rows, bound_at ? "there " : "", worst_bound);
  if (summary.failures)
    ADD_FAILURE() << set.name << ": " << summary.failures << " of " << summary.rows
                  << " points beyond their bound or with the wrong errno:\n"
                  << failures.str();
  return summary;
}

}  // namespace zarvo::test
