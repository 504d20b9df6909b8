// Array kernels of the Python package: one C entry per export, zarvo_array_<name>, that evaluates the
// export over a broadcast N-dimensional set of arguments in one call (ctypes releases the GIL around
// it). Each argument is a base pointer with one byte stride per dimension (0 for a broadcast
// dimension); doubles are read as double, degrees and orders as uint32. The result is written C-ordered
// and contiguous.
//
// The report counts the elements that set EDOM, that set ERANGE and that threw a C++ exception (which
// must not unwind into the interpreter; the element is NaN), and gives the flat index of the first of
// each (-1 when none): report[0..2] counts, report[3..5] first indices.
//
// cyl_bessel_i and cyl_bessel_k give NaN for a NaN order without calling the library, as the package's
// scalar path does (some of their NaN-order paths throw).
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "zarvo/math/tr1.h"

namespace {

enum report_slot { edom_count, erange_count, thrown_count, edom_first, erange_first, thrown_first, slots };

template <class T>
using stored_t = std::conditional_t<std::is_same_v<T, unsigned>, std::uint32_t, double>;

template <std::size_t K>
struct cursor {
  const char* p[K];
};

constexpr bool nan_order_is_nan(std::string_view name) {
  return name == "cyl_bessel_i" || name == "cyl_bessel_k";
}

inline void note(std::int64_t* report, int count_slot, int first_slot, std::int64_t index) {
  if (report[count_slot]++ == 0) report[first_slot] = index;
}

// One element: errno is cleared before the call and read after it, since the library only sets it.
template <bool NanOrder, class... A, std::size_t... I>
inline double element(double (*f)(A...), const char* const* p, std::int64_t index, std::int64_t* report,
                      std::index_sequence<I...>) {
  if constexpr (NanOrder) {
    const double order = *reinterpret_cast<const double*>(p[0]);
    if (std::isnan(order)) return order;
  }
  errno = 0;
  double r;
  try {
    r = f(*reinterpret_cast<const stored_t<A>*>(p[I])...);
  } catch (...) {
    note(report, thrown_count, thrown_first, index);
    return std::nan("");
  }
  const int e = errno;
  if (e == EDOM) note(report, edom_count, edom_first, index);
  else if (e == ERANGE) note(report, erange_count, erange_first, index);
  return r;
}

template <bool NanOrder, class... A>
void run(double (*f)(A...), int ndim, const std::int64_t* shape, const void* const* data,
         const std::int64_t* strides, double* out, std::int64_t* report) {
  constexpr std::size_t k = sizeof...(A);
  for (int s = 0; s < slots; ++s) report[s] = s < edom_first ? 0 : -1;
  std::int64_t total = 1;
  for (int d = 0; d < ndim; ++d) total *= shape[d];
  if (total == 0) return;
  const int saved = errno;
  // The last dimension is the inner loop; the outer dimensions advance an odometer.
  const std::int64_t inner = ndim > 0 ? shape[ndim - 1] : 1;
  std::int64_t step[k];
  for (std::size_t a = 0; a < k; ++a) step[a] = ndim > 0 ? strides[a * ndim + ndim - 1] : 0;
  std::int64_t counter[64] = {};
  const char* base[k];
  for (std::size_t a = 0; a < k; ++a) base[a] = static_cast<const char*>(data[a]);
  std::int64_t index = 0;
  for (;;) {
    const char* p[k];
    for (std::size_t a = 0; a < k; ++a) p[a] = base[a];
    for (std::int64_t i = 0; i < inner; ++i, ++index) {
      out[index] = element<NanOrder>(f, p, index, report, std::index_sequence_for<A...>{});
      for (std::size_t a = 0; a < k; ++a) p[a] += step[a];
    }
    int d = ndim - 2;
    for (; d >= 0; --d) {
      for (std::size_t a = 0; a < k; ++a) base[a] += strides[a * ndim + d];
      if (++counter[d] < shape[d]) break;
      for (std::size_t a = 0; a < k; ++a) base[a] -= strides[a * ndim + d] * shape[d];
      counter[d] = 0;
    }
    if (d < 0) break;
  }
  errno = saved;
}

}  // namespace

#define ZARVO_EXPORT(name, signature, params)                                                              \
  extern "C" __attribute__((visibility("default"))) int zarvo_array_##name(                                \
      int ndim, const std::int64_t* shape, const void* const* data, const std::int64_t* strides, double* out, \
      std::int64_t* report) {                                                                              \
    if (ndim < 0 || ndim > 64) return -1;                                                                  \
    run<nan_order_is_nan(#name)>(&zarvo_##name, ndim, shape, data, strides, out, report);                  \
    return 0;                                                                                              \
  }
#include "exports.def"
#undef ZARVO_EXPORT
