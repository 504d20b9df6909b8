// message_format: positional message formatting, as used to compose the library's exception messages.
//
//   std::string s = (message_format("Value %1% is %2%") % 3 % "odd").str();
//
// The format string is parsed once, in the constructor, into literal text and directives. Arguments are
// fed one after the other (feed or operator%); each is rendered with the standard stream output under
// the state its directive asks for, into every directive that carries its index. str() joins prefix,
// rendered texts and trailing texts; after it the next feed starts a new pass at argument 0.
//
// Directives: "%N%" (positional), "%%" (a percent sign) and a printf-like grammar
//   %[N$][flags][width][.precision][length]conversion     and the bracketed form %|...|
//   flags ' ' '#' '+' '-' '0' '=' (centre) '_' (internal); "'", 'h', 'l' are accepted and ignored
//   width and precision "*" forms are skipped (never taken from an argument)
//   conversions d i u f e E g G x X p o c C s S, t / Tc (tabulate to the width, fill blank / c),
//   n (dropped, takes no argument)
// Unnumbered and positional directives cannot be mixed.
//
// Errors (all thrown through throw_wrapped, catchable as format_error):
//   bad_format_string (position, length)   ill-formed format string; (largest index, 0) when
//                                          positional and unnumbered directives are mixed
//   too_many_args (fed, expected)          an argument fed when all were already fed
//   too_few_args (fed, expected)           str() before all arguments were fed
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "format/arg_group.hpp"
#include "format/basic_oaltstringstream.hpp"
#include "format/format_directive.hpp"
#include "zarvo/exception.hpp"

namespace zarvo::io {

namespace detail {

// A fed argument seen through two functions, so that rendering is written once for every type.
struct argument_ref {
  const void* object;
  void (*manipulate)(std::ostream&, const void*);  // applies an arg_group's manipulators, else nothing
  void (*write)(std::ostream&, const void*);       // writes the value
};

template <class T>
argument_ref make_argument_ref(const T& x) {
  if constexpr (is_arg_group_v<T>) {
    return {&x, [](std::ostream& os, const void* p) { static_cast<const T*>(p)->apply_manipulators(os); },
            [](std::ostream& os, const void* p) { static_cast<const T*>(p)->put_value(os); }};
  } else {
    return {&x, [](std::ostream&, const void*) {},
            [](std::ostream& os, const void* p) { os << *static_cast<const T*>(p); }};
  }
}

// Renders one argument into d.rendered, using buf for the stream output (rewound afterwards).
void render(const argument_ref& arg, format_directive& d, altstringbuf& buf);

}  // namespace detail

class message_format {
 public:
  // A null pointer gives a format without directives and with an empty text.
  explicit message_format(const char* text);
  explicit message_format(const std::string& text);
  message_format(const message_format&) = delete;
  message_format& operator=(const message_format&) = delete;

  template <class T>
  message_format& feed(const T& x) {
    feed_argument(detail::make_argument_ref(x));
    return *this;
  }
  template <class T>
  message_format& operator%(const T& x) {
    return feed(x);
  }

  // The composed text. Does not change the directives, so it may be asked for again.
  std::string str() const;

 private:
  void parse(const std::string& text);
  void feed_argument(const detail::argument_ref& arg);

  std::vector<format_directive> directives_;
  std::int32_t cur_arg_ = 0;
  std::int32_t num_args_ = 0;
  mutable bool dumped_ = false;
  std::string prefix_;
  altstringbuf buffer_;
};

}  // namespace zarvo::io
