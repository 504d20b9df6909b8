// zarvo-tr1: evaluate one of the library's functions from the command line.
//
//   zarvo-tr1 [--] FUNCTION [--] ARG...   prints the value as printf's %.17g writes it (17 significant
//                                         digits, trailing zeros dropped: enough to read back the same
//                                         double; a NaN as "nan", whatever its sign); when the call set
//                                         errno, "errno: EDOM" or "errno: ERANGE" goes to standard error.
//   zarvo-tr1 --list | --help | -h | --version
//
// FUNCTION is the export's name with or without the zarvo_ prefix. Doubles accept decimal and hexadecimal
// floats, nan, inf and -inf; a literal whose conversion overflows to an infinity or underflows to zero is
// refused (a subnormal result is accepted). Degrees and orders are integers in 0..4294967295. Blanks
// around any argument are ignored. Exit status: 0 on success, 1 when the library raised an exception (its
// message is printed after the argument it concerns), 2 for a usage error, 3 when standard output could
// not be written (a full device, a closed descriptor: a value or text that did not arrive is no success).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "zarvo/math/tr1.h"

namespace {

struct usage_error {
  std::string message;
};

constexpr std::string_view blanks = " \t\n\v\f\r";

std::string_view trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

template <class T>
T parse_argument(const char* text, const std::string& name);

template <>
double parse_argument<double>(const char* text, const std::string& name) {
  const std::string s(trim(text));
  const std::string what = "argument " + name + ": '" + text + "'";
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(s.c_str(), &end);
  if (s.empty() || end != s.c_str() + s.size()) throw usage_error{what + " is not a number"};
  // strtod reports ERANGE both for an overflow and for a result below the normal range; only the
  // conversions that lose the value entirely (to an infinity, or to zero from a nonzero literal) are
  // refused. A subnormal result is a representable double and is accepted.
  if (errno == ERANGE && std::isinf(value))
    throw usage_error{what + " is beyond the range of double (it would become " + (value < 0 ? "-inf" : "inf") +
                      "; write inf to mean an infinity)"};
  if (errno == ERANGE && value == 0)
    throw usage_error{what + " is too small for a double (it would become 0; write 0 to mean zero)"};
  return value;
}

template <>
unsigned parse_argument<unsigned>(const char* text, const std::string& name) {
  const std::string_view s = trim(text);
  unsigned long long value = 0;
  bool ok = !s.empty();
  for (char ch : s) {
    ok = ok && ch >= '0' && ch <= '9';
    if (!ok) break;
    value = value * 10 + unsigned(ch - '0');
    ok = value <= 4294967295ull;
  }
  if (!ok)
    throw usage_error{"argument " + name + ": '" + text + "' is not an integer in 0..4294967295"};
  return unsigned(value);
}

template <class T>
constexpr const char* type_name() {
  return std::is_same_v<T, unsigned> ? "unsigned" : "double";
}

// The index-th name of a parameter list "n, m, x".
std::string parameter_name(const char* params, std::size_t index) {
  std::string_view p(params);
  for (std::size_t i = 0; i < index; ++i) p.remove_prefix(std::min(p.size(), p.find(',') + 1));
  return std::string(trim(p.substr(0, p.find(','))));
}

// An exception of the library, with the argument it concerns: "argument x: '-4294967297.5'".
struct library_failure {
  std::string arguments;
  std::string message;
};

// The library raises only where a value formed from an argument does not fit an int (an order, or the
// argument of zeta, beyond 2^31 in magnitude or infinite), and its message shows that value, not the
// argument. The argument named is the one such a value comes from: the only one that is not finite or
// lies beyond 2^31 in magnitude; where none or several do, all are named.
template <class... A, std::size_t... I>
std::string concerned_arguments(const std::tuple<A...>& args, const char* params, char** argv,
                                std::index_sequence<I...>) {
  const bool beyond[] = {!(std::fabs(double(std::get<I>(args))) < 2147483648.0)...};
  const std::size_t count = std::count(std::begin(beyond), std::end(beyond), true);
  std::string out;
  for (std::size_t i = 0; i < sizeof...(A); ++i)
    if (count != 1 || beyond[i])
      out += std::string(out.empty() ? "" : ", ") + parameter_name(params, i) + ": '" + argv[i] + "'";
  return (count == 1 || sizeof...(A) == 1 ? "argument " : "arguments ") + out;
}

template <class... A, std::size_t... I>
double call_with(double (*f)(A...), const char* params, char** argv, std::index_sequence<I...> seq) {
  const std::tuple<A...> args{parse_argument<A>(argv[I], parameter_name(params, I))...};
  errno = 0;  // strtod may have set it; only the call itself is reported
  try {
    return std::apply(f, args);
  } catch (const std::exception& x) {
    throw library_failure{concerned_arguments(args, params, argv, seq), x.what()};
  }
}

// "unsigned n, unsigned m, double x"
template <class... A, std::size_t... I>
std::string typed_parameters(double (*)(A...), const char* params, std::index_sequence<I...>) {
  std::string out;
  ((out += std::string(I ? ", " : "") + type_name<A>() + " " + parameter_name(params, I)), ...);
  return out;
}

// What each function computes and where it is defined, for --list, from the table beside the export
// list. Every export must have a line there (checked at compile time below).
struct description {
  std::string_view name, computes, domain;
};
#define ZARVO_DESCRIPTION(name, computes, domain) {#name, computes, domain},
constexpr description descriptions[] = {
#include "descriptions.def"
};
#undef ZARVO_DESCRIPTION

constexpr const description* find_description(std::string_view name) {
  for (const description& d : descriptions)
    if (d.name == name) return &d;
  return nullptr;
}

struct entry {
  const char* name;
  const char* params;
  std::size_t arity;
  double (*invoke)(char** argv);
  std::string (*typed)();
};

template <class... A>
constexpr std::size_t arity_of(double (*)(A...)) {
  return sizeof...(A);
}

#define ZARVO_EXPORT(name, signature, params) \
  static_assert(find_description(#name) != nullptr, "zarvo-tr1 --list has no description of " #name);
#include "exports.def"
#undef ZARVO_EXPORT

#define ZARVO_EXPORT(name, signature, params)                                                            \
  {#name, params, arity_of(&zarvo_##name),                                                              \
   [](char** argv) {                                                                                    \
     return call_with(&zarvo_##name, params, argv, std::make_index_sequence<arity_of(&zarvo_##name)>{}); \
   },                                                                                                   \
   [] { return typed_parameters(&zarvo_##name, params, std::make_index_sequence<arity_of(&zarvo_##name)>{}); }},
const entry functions[] = {
#include "exports.def"
};
#undef ZARVO_EXPORT

const entry* find(std::string_view name) {
  name = trim(name);
  if (name.starts_with("zarvo_")) name.remove_prefix(6);
  for (const entry& e : functions)
    if (name == e.name) return &e;
  return nullptr;
}

constexpr const char* usage_text =
    "usage: zarvo-tr1 [--] FUNCTION [--] ARG...\n"
    "       zarvo-tr1 --list | --help | -h | --version\n"
    "\n"
    "Evaluates a function of zarvo math and prints its value as printf's %.17g writes it: rounded to\n"
    "17 significant digits, trailing zeros dropped (0.125, 0.10000000000000001), so that the printed\n"
    "text reads back as the same double; a NaN prints as nan.\n"
    "When the call sets errno, \"errno: EDOM\" or \"errno: ERANGE\" follows on standard error.\n"
    "\n"
    "  FUNCTION     the function's name, with or without the zarvo_ prefix (see --list)\n"
    "  ARG          unsigned (degrees, orders): an integer in 0..4294967295\n"
    "               double: a decimal or hexadecimal float (0x1p-3), inf, -inf or nan; a literal beyond\n"
    "               the double range (1e400) or one that would become 0 (1e-400) is refused\n"
    "               Blanks around an argument are ignored.\n"
    "\n"
    "  --list       list the functions with their parameters, types and domains\n"
    "  -h, --help   show this help\n"
    "  --version    show the version\n"
    "  --           end of the options (negative numbers need none)\n"
    "\n"
    "Exit status: 0 on success, 1 when the library raised an exception (its message is printed after\n"
    "the argument it concerns), 2 for a usage error, 3 when standard output could not be written.\n";

int usage(const std::string& message) {
  std::fprintf(stderr, "zarvo-tr1: %s\n", message.c_str());
  std::fprintf(stderr, "Try 'zarvo-tr1 --help'.\n");
  return 2;
}

// The exit status of a run that wrote to standard output: status if everything written reached it, else
// 3 with a message (a full device, a closed or broken descriptor).
int flushed(int status) {
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  const int error = errno;
  std::fprintf(stderr, "zarvo-tr1: cannot write to standard output%s%s\n", error ? ": " : "",
               error ? std::strerror(error) : "");
  return 3;
}

void list_functions() {
  std::printf("unsigned: an integer in 0..4294967295; double: a decimal or hexadecimal float, inf, -inf, nan\n");
  for (const entry& e : functions) {
    const description* d = find_description(e.name);
    std::printf("\n%s(%s)\n    %.*s\n    domain: %.*s\n", e.name, e.typed().c_str(), int(d->computes.size()),
                d->computes.data(), int(d->domain.size()), d->domain.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  if (i < argc) {
    const std::string_view option = argv[i];
    const bool alone = argc == 2;
    if (option == "--help" || option == "-h") {
      if (!alone) return usage(std::string(option) + " takes no arguments");
      std::fputs(usage_text, stdout);
      return flushed(0);
    }
    if (option == "--version") {
      if (!alone) return usage("--version takes no arguments");
      std::printf("zarvo-tr1 (zarvo math) %d.%d.%d\n", ZARVO_MATH_VERSION_MAJOR, ZARVO_MATH_VERSION_MINOR,
                  ZARVO_MATH_VERSION_PATCH);
      return flushed(0);
    }
    if (option == "--list") {
      if (!alone) return usage("--list takes no arguments");
      list_functions();
      return flushed(0);
    }
    if (option == "--") ++i;
    else if (option.starts_with("-")) return usage("unknown option '" + std::string(option) + "'");
  }
  if (i >= argc) return usage("usage: zarvo-tr1 [--] FUNCTION [--] ARG... (no function given)");
  const entry* e = find(argv[i]);
  if (!e) return usage(std::string("unknown function '") + argv[i] + "' (see zarvo-tr1 --list)");
  ++i;
  if (i < argc && std::string_view(argv[i]) == "--") ++i;
  if (std::size_t(argc - i) != e->arity)
    return usage(std::string(e->name) + " takes " + std::to_string(e->arity) + " arguments (" + e->params +
                 "), got " + std::to_string(argc - i));
  try {
    const double value = e->invoke(argv + i);
    const int error = errno;
    if (std::isnan(value)) std::printf("nan\n");
    else std::printf("%.17g\n", value);
    if (error == EDOM) std::fprintf(stderr, "errno: EDOM\n");
    else if (error == ERANGE) std::fprintf(stderr, "errno: ERANGE\n");
    else if (error != 0) std::fprintf(stderr, "errno: %d\n", error);
    return flushed(0);
  } catch (const usage_error& u) {
    return usage(u.message);
  } catch (const library_failure& x) {
    std::fprintf(stderr, "zarvo-tr1: %s: %s\n", x.arguments.c_str(), x.message.c_str());
    return 1;
  } catch (const std::exception& x) {
    std::fprintf(stderr, "zarvo-tr1: %s\n", x.what());
    return 1;
  } catch (...) {
    std::fprintf(stderr, "zarvo-tr1: unknown exception\n");
    return 1;
  }
}
