// Composition of the throwing policy's messages, in two passes through the format engine:
//   1. "Error in function " + the function template with every "%1%" replaced by "long double" (a
//      message_format fed the type name) + ": " + the cause as it stands;
//   2. with a value only: the whole text is parsed again as a format string and fed the value in
//      general notation with 17 significant digits, so the "%1%" of the cause shows the value.
// The text is complete before the exception is built; the exception keeps its own copy and leaves
// through throw_wrapped.
#include "policies/compose_and_throw.hpp"

#include <iomanip>
#include <stdexcept>
#include <string>

#include "format/message_format.hpp"
#include "exception/throw_wrapped.hpp"

namespace zarvo::math::detail {
namespace {

constexpr const char* type_name = "long double";
constexpr const char* unknown_function = "Unknown function operating on type %1%";
constexpr const char* unknown_cause = "Cause unknown";
constexpr const char* unknown_cause_with_value = "Cause unknown: error caused by bad argument with value %1%";
// Enough digits to tell every binary64 value apart.
constexpr int value_precision = 17;

std::string compose(const char* function, const char* cause) {
  std::string text = "Error in function ";
  text += (io::message_format(function != nullptr ? function : unknown_function) % type_name).str();
  text += ": ";
  text += cause;
  return text;
}

std::string compose(const char* function, const char* cause, eval_type value) {
  const std::string head = compose(function, cause != nullptr ? cause : unknown_cause_with_value);
  return (io::message_format(head) % io::arg_group(std::setprecision(value_precision), value)).str();
}

// Builds the exception of the kind from the text (a temporary that is gone before the throw) and
// throws it. Underflow, denormal and evaluation errors have no throwing path; should one arrive here,
// it is reported as a domain error so that the caller still never returns.
template <class Compose>
[[noreturn]] void throw_of_kind(error_kind kind, Compose&& text) {
  switch (kind) {
    case error_kind::overflow: {
      const std::overflow_error e(text());
      throw_wrapped(e);
    }
    case error_kind::rounding: {
      const rounding_error e(text());
      throw_wrapped(e);
    }
    case error_kind::domain:
    case error_kind::pole:
    default: {
      const std::domain_error e(text());
      throw_wrapped(e);
    }
  }
}

}  // namespace

void compose_and_throw(error_kind kind, const char* function, const char* cause) {
  throw_of_kind(kind, [&] { return compose(function, cause != nullptr ? cause : unknown_cause); });
}

void compose_and_throw(error_kind kind, const char* function, const char* cause, eval_type value) {
  throw_of_kind(kind, [&] { return compose(function, cause, value); });
}

}  // namespace zarvo::math::detail
