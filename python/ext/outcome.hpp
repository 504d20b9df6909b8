// How the Python package reads the library's errno after one element, shared by the ufunc loops
// (_ufuncs) and the list loops of the package without numpy (libzarvo_math_kernels.so):
//   EDOM                                      -> invalid
//   ERANGE with an infinite value at a pole   -> divide   (the last argument +-0, or |k| = 1 for K(k))
//   ERANGE with an infinite value otherwise   -> overflow
//   ERANGE with a subnormal value or 0        -> underflow
// the four kinds of numpy's error state. A NaN order of I and K gives NaN without a call: some of their
// NaN-order paths throw.
#ifndef ZARVO_PYTHON_OUTCOME_HPP
#define ZARVO_PYTHON_OUTCOME_HPP

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace zarvo::python {

enum flag : unsigned { flag_invalid = 1, flag_divide = 2, flag_overflow = 4, flag_underflow = 8 };

inline constexpr std::uint64_t unsigned_max = 4294967295u;

constexpr bool nan_order_is_nan(std::string_view name) {
  return name == "cyl_bessel_i" || name == "cyl_bessel_k";
}

// |last argument| at the poles where the library returns an infinity with ERANGE: x = 0 for Ei, Y, K,
// I of a negative order and the spherical Neumann function, k = +-1 for the complete integral of the
// first kind; -1 for the functions without such a pole.
constexpr double pole_of(std::string_view name) {
  if (name == "comp_ellint_1") return 1.0;
  if (name == "expint" || name == "cyl_neumann" || name == "cyl_bessel_k" || name == "cyl_bessel_i" ||
      name == "sph_neumann")
    return 0.0;
  return -1.0;
}

// The flag of one element from errno after the call, its value and its last argument.
inline unsigned outcome(int error, double value, double last, double pole_at) {
  if (error == EDOM) return flag_invalid;
  if (error != ERANGE) return 0;
  if (std::isinf(value)) return std::fabs(last) == pole_at ? flag_divide : flag_overflow;
  return flag_underflow;
}

}  // namespace zarvo::python

#endif
