// zarvo-tr1: evaluate one of the library's functions from the command line.
//
//   zarvo-tr1 FUNCTION ARG...   prints the value with 17 significant digits; when the call set errno,
//                               "errno: EDOM" or "errno: ERANGE" goes to standard error.
//   zarvo-tr1 --list            lists the functions with their parameters.
//
// FUNCTION is the export's name with or without the zarvo_ prefix. Doubles accept decimal and hexadecimal
// floats, nan, inf and -inf; degrees and orders are integers in 0..4294967295. Exit status: 0 on success,
// 1 when the library raised an exception (its message is printed), 2 for a usage error.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "zarvo/math/tr1.h"

namespace {

struct usage_error {
  std::string message;
};

template <class T>
T parse_argument(const char* text, const char* name);

template <>
double parse_argument<double>(const char* text, const char* name) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0') throw usage_error{std::string("argument ") + name + ": '" + text + "' is not a number"};
  return value;
}

template <>
unsigned parse_argument<unsigned>(const char* text, const char* name) {
  const std::string_view s(text);
  bool digits = !s.empty() && s.size() <= 10;
  for (char ch : s) digits = digits && ch >= '0' && ch <= '9';
  const unsigned long long value = digits ? std::strtoull(text, nullptr, 10) : 0;
  if (!digits || value > 4294967295ull)
    throw usage_error{std::string("argument ") + name + ": '" + text + "' is not an integer in 0..4294967295"};
  return unsigned(value);
}

// Splits "n, m, x" into its names, for messages.
std::string parameter_name(const char* params, std::size_t index) {
  std::string_view p(params);
  for (std::size_t i = 0; i < index; ++i) p.remove_prefix(std::min(p.size(), p.find(',') + 1));
  while (!p.empty() && p.front() == ' ') p.remove_prefix(1);
  return std::string(p.substr(0, p.find(',')));
}

template <class... A, std::size_t... I>
double call_with(double (*f)(A...), const char* params, char** argv, std::index_sequence<I...>) {
  const std::tuple<A...> args{parse_argument<A>(argv[I], parameter_name(params, I).c_str())...};
  errno = 0;  // strtod may have set it; only the call itself is reported
  return std::apply(f, args);
}

struct entry {
  const char* name;
  const char* params;
  std::size_t arity;
  double (*invoke)(char** argv);
};

template <class... A>
constexpr std::size_t arity_of(double (*)(A...)) {
  return sizeof...(A);
}

#define ZARVO_EXPORT(name, signature, params)                                                  \
  {#name, params, arity_of(&zarvo_##name), [](char** argv) {                                  \
     return call_with(&zarvo_##name, params, argv,                                            \
                      std::make_index_sequence<arity_of(&zarvo_##name)>{});                   \
   }},
const entry functions[] = {
#include "exports.def"
};
#undef ZARVO_EXPORT

const entry* find(std::string_view name) {
  if (name.starts_with("zarvo_")) name.remove_prefix(6);
  for (const entry& e : functions)
    if (name == e.name) return &e;
  return nullptr;
}

int usage(const std::string& message) {
  std::fprintf(stderr, "zarvo-tr1: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const entry& e : functions) std::printf("%s(%s)\n", e.name, e.params);
    return 0;
  }
  if (argc < 2) return usage("usage: zarvo-tr1 FUNCTION ARG... | zarvo-tr1 --list");
  const entry* e = find(argv[1]);
  if (!e) return usage(std::string("unknown function '") + argv[1] + "' (see zarvo-tr1 --list)");
  if (std::size_t(argc - 2) != e->arity)
    return usage(std::string(e->name) + " takes " + std::to_string(e->arity) + " arguments (" + e->params +
                 "), got " + std::to_string(argc - 2));
  try {
    const double value = e->invoke(argv + 2);
    const int error = errno;
    std::printf("%.17g\n", value);
    if (error == EDOM) std::fprintf(stderr, "errno: EDOM\n");
    else if (error == ERANGE) std::fprintf(stderr, "errno: ERANGE\n");
    else if (error != 0) std::fprintf(stderr, "errno: %d\n", error);
    return 0;
  } catch (const usage_error& u) {
    return usage(u.message);
  } catch (const std::exception& x) {
    std::fprintf(stderr, "zarvo-tr1: %s\n", x.what());
    return 1;
  } catch (...) {
    std::fprintf(stderr, "zarvo-tr1: unknown exception\n");
    return 1;
  }
}
