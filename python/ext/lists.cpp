// libzarvo_math_kernels.so: the element loops of the Python package where numpy is missing (called
// through ctypes). One C entry per export, zarvo_list_<name>(n, data, strides, out, report, message,
// size), evaluates n elements: argument a of element i is read at data[a] + i * strides[a] (stride 0
// for a value used by every element), doubles as double and degrees and orders as uint32, each with
// memcpy (no alignment is assumed); the result goes to out[i].
//
// report[0] is the union of the flags of outcome.hpp over the elements; report[1] is the index of the
// first element for which the library threw (its message, cut to size - 1 characters, goes to
// message), -1 when none did. The loop stops at that element. errno is as it was on entry.
#include <dlfcn.h>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <tuple>
#include <type_traits>
#include <utility>

#include "outcome.hpp"
#include "zarvo/math/tr1.h"

namespace {

using namespace zarvo::python;

template <class T>
T load(const char* p) {
  if constexpr (std::is_same_v<T, unsigned>) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  } else {
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
}

template <class... A>
constexpr std::size_t arity(double (*)(A...)) {
  return sizeof...(A);
}

template <class... A, std::size_t... I>
void run(double (*f)(A...), bool nan_order, double pole_at, std::int64_t n, const void* const* data,
         const std::int64_t* strides, double* out, std::int64_t* report, char* message, std::size_t size,
         std::index_sequence<I...>) {
  constexpr std::size_t k = sizeof...(A);
  report[0] = 0;
  report[1] = -1;
  const int saved = errno;
  const char* p[k] = {static_cast<const char*>(data[I])...};
  for (std::int64_t i = 0; i < n; ++i) {
    const std::tuple<A...> args{load<A>(p[I])...};
    for (std::size_t a = 0; a < k; ++a) p[a] += strides[a];
    if constexpr (std::is_same_v<std::tuple_element_t<0, std::tuple<A...>>, double>) {
      if (nan_order && std::get<0>(args) != std::get<0>(args)) {
        out[i] = std::get<0>(args);
        continue;
      }
    }
    errno = 0;
    double value;
    try {
      value = f(std::get<I>(args)...);
    } catch (const std::exception& e) {
      report[1] = i;
      if (size) {
        std::strncpy(message, e.what(), size - 1);
        message[size - 1] = '\0';
      }
      break;
    } catch (...) {
      report[1] = i;
      if (size) {
        std::strncpy(message, "an exception of unknown type", size - 1);
        message[size - 1] = '\0';
      }
      break;
    }
    report[0] |= outcome(errno, value, static_cast<double>(std::get<k - 1>(args)), pole_at);
    out[i] = value;
  }
  errno = saved;
}

}  // namespace

#define ZARVO_EXPORT(fn, signature, params)                                                                \
  extern "C" __attribute__((visibility("default"))) void zarvo_list_##fn(                                  \
      std::int64_t n, const void* const* data, const std::int64_t* strides, double* out,                    \
      std::int64_t* report, char* message, std::size_t size) {                                             \
    run(&zarvo_##fn, nan_order_is_nan(#fn), pole_of(#fn), n, data, strides, out, report, message, size,    \
        std::make_index_sequence<arity(&zarvo_##fn)>{});                                                 \
  }
#include "exports.def"
#undef ZARVO_EXPORT

// The file of the TR1 library these loops call, as the dynamic linker found it.
extern "C" __attribute__((visibility("default"))) const char* zarvo_list_library_path() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&zarvo_beta), &info) && info.dli_fname) return info.dli_fname;
  return nullptr;
}
