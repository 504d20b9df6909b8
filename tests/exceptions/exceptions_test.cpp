// The exception path: every class the library throws is caught by each of its bases and cloned, and
// the throwing policy's messages are composed exactly.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "policies/checked_narrowing.hpp"
#include "policies/compose_and_throw.hpp"
#include "exception/throw_wrapped.hpp"
#include "zarvo/exception.hpp"

namespace {

using zarvo::exception_detail::clone_base;
using zarvo::exception_detail::clone_impl;
using zarvo::exception_detail::error_info_injector;

// Empty tag that carries a list of types. An object of it costs nothing to pass, and it lets a
// function template deduce the whole pack B... from one argument.
template <class... B>
struct bases_of {};

// For each thrown class: a sample object, its bases below itself, and what makes two objects equal.
template <class E>
struct sample;

// Equality for classes whose state is just their message. The left text is turned into a
// std::string so that == compares characters; comparing the two what() pointers would fail for a
// copy that stores its text elsewhere.
template <class E>
struct message_sample {
  static bool same(const E& a, const E& b) { return std::string(a.what()) == b.what(); }
};
// The bases are listed by hand, from the nearest up to std::exception. The class itself is left
// out because the tests check it separately.
template <>
struct sample<std::domain_error> : message_sample<std::domain_error> {
  static std::domain_error make() { return std::domain_error("a domain error"); }
  using bases = bases_of<std::logic_error, std::exception>;
};
template <>
struct sample<std::overflow_error> : message_sample<std::overflow_error> {
  static std::overflow_error make() { return std::overflow_error("an overflow error"); }
  using bases = bases_of<std::runtime_error, std::exception>;
};
// This class sits under std::runtime_error beside std::overflow_error, so neither of the two is
// caught by a handler for the other. catch_composed relies on that to tell them apart.
template <>
struct sample<zarvo::math::rounding_error> : message_sample<zarvo::math::rounding_error> {
  static zarvo::math::rounding_error make() { return zarvo::math::rounding_error("a rounding error"); }
  using bases = bases_of<std::runtime_error, std::exception>;
};
// The format errors have a fixed what() text, so two objects with different positions would look
// equal by message. Their samples therefore compare the stored numbers and do not use
// message_sample.
template <>
struct sample<zarvo::io::bad_format_string> {
  // The two numbers differ from each other and from zero, so a copy that swapped the fields or
  // reset them to zero would not compare equal. The same holds for the pairs {1, 4} and {5, 2}
  // below.
  static zarvo::io::bad_format_string make() { return {3, 7}; }
  static bool same(const zarvo::io::bad_format_string& a, const zarvo::io::bad_format_string& b) {
    return a.get_pos() == b.get_pos() && a.get_size() == b.get_size();
  }
  using bases = bases_of<zarvo::io::format_error, std::exception>;
};
template <>
struct sample<zarvo::io::too_few_args> {
  static zarvo::io::too_few_args make() { return {1, 4}; }
  static bool same(const zarvo::io::too_few_args& a, const zarvo::io::too_few_args& b) {
    return a.get_cur() == b.get_cur() && a.get_expected() == b.get_expected();
  }
  using bases = bases_of<zarvo::io::format_error, std::exception>;
};
template <>
struct sample<zarvo::io::too_many_args> {
  static zarvo::io::too_many_args make() { return {5, 2}; }
  static bool same(const zarvo::io::too_many_args& a, const zarvo::io::too_many_args& b) {
    return a.get_cur() == b.get_cur() && a.get_expected() == b.get_expected();
  }
  using bases = bases_of<zarvo::io::format_error, std::exception>;
};

// Throws e through throw_wrapped and tells whether a handler for Catch takes it. Handlers are
// tried in order, so Catch gets the first chance and the catch-all turns a mismatch into false
// instead of letting it escape. A base that was inherited ambiguously or privately would not match
// either, so true also proves that the base is reachable. For example, a std::domain_error gives
// true for std::logic_error and false for std::bad_alloc.
template <class Catch, class E>
bool caught_as(const E& e) {
  try {
    zarvo::throw_wrapped(e);
  } catch (const Catch&) {
    return true;
  } catch (...) {
    return false;
  }
  // Reached when throw_wrapped returns without throwing, which counts as not caught and so fails
  // the expectations that want true.
  return false;
}

// A separate function gives the failure message the name of the base that was missed.
// typeid(B).name() is implementation-defined and may be a mangled name.
template <class B, class E>
void expect_caught_by(const E& e) {
  EXPECT_TRUE(caught_as<B>(e)) << typeid(B).name();
}
// B... is deduced from the unnamed tag argument, and the comma fold runs one check per base, left
// to right. The checks are non-fatal, so one missed base does not hide the result for those after
// it.
template <class E, class... B>
void expect_caught_by_each(const E& e, bases_of<B...>) {
  (expect_caught_by<B>(e), ...);
}

template <class E>
class ThrownClass : public ::testing::Test {};
using thrown_classes = ::testing::Types<std::domain_error, std::overflow_error, zarvo::math::rounding_error,
                                        zarvo::io::bad_format_string, zarvo::io::too_few_args,
                                        zarvo::io::too_many_args>;
// This must come before the TYPED_TESTs that use the fixture. A class added to the list also needs
// its own sample specialization: the primary template is only declared, so a missing one stops the
// build.
TYPED_TEST_SUITE(ThrownClass, thrown_classes);

// Goes from the most derived wrapper type inwards to E, then to E's own bases, and last to the two
// interfaces that the wrapping adds.
TYPED_TEST(ThrownClass, IsCaughtAsItselfAndEachBase) {
  using E = TypeParam;
  const E e = sample<E>::make();
  EXPECT_TRUE((caught_as<clone_impl<error_info_injector<E>>>(e)));
  EXPECT_TRUE(caught_as<error_info_injector<E>>(e));
  EXPECT_TRUE(caught_as<E>(e));
  expect_caught_by_each(e, typename sample<E>::bases{});
  EXPECT_TRUE(caught_as<zarvo::exception>(e));
  EXPECT_TRUE(caught_as<clone_base>(e));
  // Not by an unrelated class.
  EXPECT_FALSE(caught_as<std::bad_alloc>(e));
}

// Throws without giving a location, so the fields must still hold their "not set" values: null for
// function and file, and -1 for the line.
TYPED_TEST(ThrownClass, CarriesTheMessageAndEmptyLocationFields) {
  using E = TypeParam;
  const E e = sample<E>::make();
  try {
    zarvo::throw_wrapped(e);
  } catch (const E& caught) {
    EXPECT_TRUE(sample<E>::same(caught, e));
    // Calls what() through std::exception, the way a general handler would, to show that the
    // message survives virtual dispatch on the wrapped object.
    EXPECT_STREQ(static_cast<const std::exception&>(caught).what(), e.what());
    // A cross-cast: the standard classes have no relation to zarvo::exception, so it succeeds
    // through the dynamic type of the thrown object. The reference form throws std::bad_cast on
    // failure, which fails the test before z is used.
    const auto& z = dynamic_cast<const zarvo::exception&>(caught);
    EXPECT_EQ(z.throw_function(), nullptr);
    EXPECT_EQ(z.throw_file(), nullptr);
    EXPECT_EQ(z.throw_line(), -1);
    EXPECT_FALSE(z.has_error_info());
  }
}

TYPED_TEST(ThrownClass, CloneRethrowsAnEqualObject) {
  using E = TypeParam;
  const E e = sample<E>::make();
  // Declared outside the try block because the clone has to live on after the handler ends and the
  // caught object is destroyed.
  std::unique_ptr<clone_base> copy;
  try {
    zarvo::throw_wrapped(e);
  } catch (const clone_base& c) {
    // clone() hands back a raw pointer that the caller owns, so it goes straight into the
    // unique_ptr.
    copy.reset(c.clone());
  }
  // A fatal assertion, since the next statement dereferences copy.
  ASSERT_NE(copy, nullptr);
  // The heap copy outlives the handled exception; a copy of the copy is as good.
  const std::unique_ptr<clone_base> second(copy->clone());
  for (const clone_base* c : {copy.get(), second.get()}) {
    // Tells a rethrow that reached the handler from one that simply returned, in which case the
    // checks inside the handler would be skipped unnoticed. An object of another type leaves the
    // loop as an unexpected exception and fails the test as well.
    bool rethrown = false;
    try {
      c->rethrow();
    } catch (const E& r) {
      rethrown = true;
      EXPECT_TRUE(sample<E>::same(r, e));
      // Both wrapper interfaces must still be found from the E reference, so the rethrown object
      // is the full wrapped type and not a sliced E. The pointer form yields null on failure, so
      // both checks get to run.
      EXPECT_NE(dynamic_cast<const zarvo::exception*>(&r), nullptr);
      EXPECT_NE(dynamic_cast<const clone_base*>(&r), nullptr);
    }
    EXPECT_TRUE(rethrown);
  }
}

// The fixed what() texts of the format errors.
TEST(FormatErrors, WhatTexts) {
  // The numbers passed to the constructors below do not show up in these texts, so zeros serve as
  // well as any.
  EXPECT_STREQ(zarvo::io::format_error().what(), "zarvo::format_error: format generic failure");
  EXPECT_STREQ(zarvo::io::bad_format_string(0, 0).what(), "zarvo::bad_format_string: format-string is ill-formed");
  EXPECT_STREQ(zarvo::io::too_few_args(0, 0).what(),
               "zarvo::too_few_args: format-string referred to more arguments than were passed");
  EXPECT_STREQ(zarvo::io::too_many_args(0, 0).what(),
               "zarvo::too_many_args: format-string referred to less arguments than were passed");
}

// ---- composition -------------------------------------------------------------------------------

using zarvo::math::error_kind;
using zarvo::math::detail::compose_and_throw;

// In a function template %1% stands for the type name, and in a cause it stands for the value. The
// type is shown as "long double" although the tests pass a double, so this one reads
// zarvo::math::itrunc<long double>(long double).
constexpr const char* itrunc_name = "zarvo::math::itrunc<%1%>(%1%)";
constexpr const char* trunc_name = "zarvo::math::trunc<%1%>(%1%)";
constexpr const char* not_integer = "Value %1% can not be represented in the target integer type.";
constexpr double inf = std::numeric_limits<double>::infinity();

struct composed {
  std::string kind;  // class of the caught object, "" when nothing or something else was thrown
  std::string text;
};

// Runs call and reduces what it throws to a class name and a text that can be compared with a
// table row. The names are literals written here, so they do not depend on the wrapper type that
// is really thrown; the handlers match it through its base.
template <class Call>
composed catch_composed(Call call) {
  try {
    call();
  } catch (const zarvo::math::rounding_error& e) {
    return {"rounding_error", e.what()};
  } catch (const std::overflow_error& e) {
    return {"overflow_error", e.what()};
  } catch (const std::domain_error& e) {
    return {"domain_error", e.what()};
  } catch (...) {
  }
  // Reached after a normal return and after the catch-all. Both strings are empty, which matches
  // no row, so a call that does not throw fails the comparison.
  return {};
}

// printf's %.17g text of a value: the reference for how the value is shown.
std::string g17(double v) {
  // Large enough: a finite double at 17 digits takes at most 24 characters, as in
  // -2.2250738585072014e-308, plus the terminator.
  char s[64];
  std::snprintf(s, sizeof s, "%.17g", v);
  return s;
}

TEST(ComposeAndThrow, WithValue) {
  // expected_text is a std::string here because some rows build it at run time from g17. The table
  // in WithoutValue holds plain literals and can keep const char*.
  struct row {
    error_kind kind;
    const char* function;
    const char* cause;
    double value;
    const char* expected_class;
    std::string expected_text;
  };
  // As a std::string it lets the rows join literals and g17 results with +, which two bare
  // literals would not allow.
  const std::string head = "Error in function ";
  // The value is shown with 17 significant digits in general notation. So 0.1 becomes
  // 0.10000000000000001 while 2.5 stays 2.5, and 3e9 is written out as 3000000000 while 1e17
  // becomes 1e+17, because its exponent reaches the precision. Rows for infinities, NaN and long
  // fractions take their text from g17, as the C library decides how infinity and NaN are spelled.
  // A pole is expected as a domain error.
  const row rows[] = {
      {error_kind::rounding, itrunc_name, not_integer, 3e9, "rounding_error",
       "Error in function zarvo::math::itrunc<long double>(long double): Value 3000000000 can not be "
       "represented in the target integer type."},
      {error_kind::rounding, trunc_name, not_integer, inf, "rounding_error",
       head + "zarvo::math::trunc<long double>(long double): Value " + g17(inf) +
           " can not be represented in the target integer type."},
      {error_kind::rounding, trunc_name, not_integer, -inf, "rounding_error",
       head + "zarvo::math::trunc<long double>(long double): Value " + g17(-inf) +
           " can not be represented in the target integer type."},
      {error_kind::rounding, trunc_name, not_integer, std::numeric_limits<double>::quiet_NaN(), "rounding_error",
       head + "zarvo::math::trunc<long double>(long double): Value " +
           g17(std::numeric_limits<double>::quiet_NaN()) + " can not be represented in the target integer type."},
      {error_kind::domain, "log1p<%1%>(%1%)", "log1p(x) requires x > -1, but got x = %1%.", -2.0, "domain_error",
       "Error in function log1p<long double>(long double): log1p(x) requires x > -1, but got x = -2."},
      {error_kind::pole, "zarvo::math::tgamma<%1%>(%1%)", "Pole at %1%.", -3.0, "domain_error",
       "Error in function zarvo::math::tgamma<long double>(long double): Pole at -3."},
      {error_kind::domain, "zarvo::math::f<%1%>(%1%)", "x = %1%", 0.1, "domain_error",
       "Error in function zarvo::math::f<long double>(long double): x = 0.10000000000000001"},
      {error_kind::domain, "zarvo::math::f<%1%>(%1%)", "x = %1%", 2.5, "domain_error",
       "Error in function zarvo::math::f<long double>(long double): x = 2.5"},
      {error_kind::rounding, "zarvo::math::f<%1%>(%1%)", "x = %1%", -1.0 / 3, "rounding_error",
       head + "zarvo::math::f<long double>(long double): x = " + g17(-1.0 / 3)},
      {error_kind::rounding, "zarvo::math::f<%1%>(%1%)", "x = %1%", 4.9406564584124654e-324, "rounding_error",
       head + "zarvo::math::f<long double>(long double): x = " + g17(4.9406564584124654e-324)},
      {error_kind::domain, "zarv::math::legendre_p<%1%>(int, int, %1%)", "x = %1%, again %1%", 1e17, "domain_error",
       "Error in function zarv::math::legendre_p<long double>(int, int, long double): x = 1e+17, again 1e+17"},
      // The null-template and null-cause defaults.
      {error_kind::domain, nullptr, "x = %1%", 2.5, "domain_error",
       "Error in function Unknown function operating on type long double: x = 2.5"},
      {error_kind::domain, "zarvo::math::f<%1%>(%1%)", nullptr, 0.1, "domain_error",
       "Error in function zarvo::math::f<long double>(long double): Cause unknown: error caused by bad "
       "argument with value 0.10000000000000001"},
      {error_kind::rounding, nullptr, nullptr, 2.5, "rounding_error",
       "Error in function Unknown function operating on type long double: Cause unknown: error caused by "
       "bad argument with value 2.5"},
      // Kinds without a throwing path are reported as domain errors.
      {error_kind::evaluation, "zarvo::math::f<%1%>(%1%)", "x = %1%", 2.5, "domain_error",
       "Error in function zarvo::math::f<long double>(long double): x = 2.5"},
  };
  for (const row& r : rows) {
    // The lambda delays the call until it runs inside the try block of catch_composed.
    const composed c = catch_composed([&] { compose_and_throw(r.kind, r.function, r.cause, r.value); });
    // The expected text is added to the message to identify the row, since several rows share the
    // same class.
    EXPECT_EQ(c.kind, r.expected_class) << r.expected_text;
    EXPECT_EQ(c.text, r.expected_text);
  }
}

TEST(ComposeAndThrow, WithoutValue) {
  struct row {
    error_kind kind;
    const char* function;
    const char* cause;
    const char* expected_class;
    const char* expected_text;
  };
  // Covers the call without a value. A null cause then gives just "Cause unknown", without the
  // "error caused by bad argument" part that the form with a value adds.
  const row rows[] = {
      {error_kind::overflow, "zarvo::math::expm1<%1%>(%1%)", "Overflow Error", "overflow_error",
       "Error in function zarvo::math::expm1<long double>(long double): Overflow Error"},
      {error_kind::overflow, "zarvo::math::expm1<%1%>(%1%)", "numeric overflow", "overflow_error",
       "Error in function zarvo::math::expm1<long double>(long double): numeric overflow"},
      {error_kind::overflow, "log1p<%1%>(%1%)", "Overflow Error", "overflow_error",
       "Error in function log1p<long double>(long double): Overflow Error"},
      {error_kind::overflow, nullptr, "Overflow Error", "overflow_error",
       "Error in function Unknown function operating on type long double: Overflow Error"},
      {error_kind::overflow, "zarvo::math::f<%1%>(%1%)", nullptr, "overflow_error",
       "Error in function zarvo::math::f<long double>(long double): Cause unknown"},
      // Without a value the cause is not parsed: its '%' signs stay as they are.
      {error_kind::overflow, "zarvo::math::f<%1%>(%1%)", "100% sure, %1% and %", "overflow_error",
       "Error in function zarvo::math::f<long double>(long double): 100% sure, %1% and %"},
      {error_kind::rounding, "zarvo::math::f<%1%>(%1%)", "r", "rounding_error",
       "Error in function zarvo::math::f<long double>(long double): r"},
      {error_kind::domain, "zarvo::math::f<%1%>(%1%)", "d", "domain_error",
       "Error in function zarvo::math::f<long double>(long double): d"},
  };
  for (const row& r : rows) {
    const composed c = catch_composed([&] { compose_and_throw(r.kind, r.function, r.cause); });
    EXPECT_EQ(c.kind, r.expected_class) << r.expected_text;
    EXPECT_EQ(c.text, r.expected_text);
  }
}

// The composed exceptions travel wrapped like every other.
TEST(ComposeAndThrow, ThrowsTheWrappedClass) {
  // The four checks cover both sides of the wrapping: the two added interfaces first, then the
  // standard bases by which ordinary callers catch. Null templates are valid here because defaults
  // take their place.
  EXPECT_THROW(compose_and_throw(error_kind::rounding, itrunc_name, not_integer, 3e9), zarvo::exception);
  EXPECT_THROW(compose_and_throw(error_kind::overflow, nullptr, nullptr), clone_base);
  EXPECT_THROW(compose_and_throw(error_kind::pole, nullptr, nullptr, 0.0), std::logic_error);
  EXPECT_THROW(compose_and_throw(error_kind::rounding, nullptr, nullptr, 0.0), std::runtime_error);
}

// The throwing policy raises through the composition with its own literals.
TEST(ThrowingPolicy, RaisesTheKindsThatHaveAThrowingPath) {
  using zarvo::math::throwing_policy;
  using P = throwing_policy;
  // The last argument, -2147483647, must leave no trace in the message. The next check leaves it
  // out, and both forms have to throw.
  EXPECT_EQ(catch_composed([] { P::rounding_error(itrunc_name, not_integer, 3e9, -2147483647); }).text,
            "Error in function zarvo::math::itrunc<long double>(long double): Value 3000000000 can not be "
            "represented in the target integer type.");
  EXPECT_EQ(catch_composed([] { P::rounding_error(trunc_name, not_integer, 2.5); }).kind, "rounding_error");
  EXPECT_EQ(catch_composed([] { P::domain_error("f<%1%>", "x = %1%", -2.0); }).text,
            "Error in function f<long double>: x = -2");
  EXPECT_EQ(catch_composed([] { P::pole_error("f<%1%>", "x = %1%", 0.0); }).kind, "domain_error");
  // The result type is given explicitly because the two text arguments do not carry it. The
  // message still says "long double", although double is named here.
  EXPECT_EQ(catch_composed([] { P::overflow_error<double>("f<%1%>", "Overflow Error"); }).text,
            "Error in function f<long double>: Overflow Error");
  // The throwing range check: an infinity is an overflow, a subnormal passes without a report.
  EXPECT_EQ(catch_composed([] { zarvo::math::checked_narrowing<P>(-inf, "zarvo::math::expm1<%1%>(%1%)"); }).text,
            "Error in function zarvo::math::expm1<long double>(long double): numeric overflow");
  // The value is the smallest positive subnormal. It must come back unchanged, not flushed to
  // zero, so exact equality is the right test. The function name is left out, as no report is
  // expected.
  EXPECT_EQ(zarvo::math::checked_narrowing<P>(4.9406564584124654e-324), 4.9406564584124654e-324);
}

}  // namespace
