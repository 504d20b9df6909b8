// n! and n!! for unsigned n.
//
// factorial(n): n <= 170 from the table (each entry k! correctly rounded, so exact up to 22!); beyond,
// tgamma(n + 1), which overflows: +infinity with ERANGE.
// double_factorial(n): odd n < 170 as n! / (2^((n-1)/2) ((n-1)/2)!) from the table (these quotients held
// in a table of their own, formed at compile time), odd n >= 170 as
// 2^((n+1)/2) Gamma(n/2 + 1) / sqrt(pi), even n as 2^(n/2) (n/2)!; each rounded to the nearest integer
// where it is formed in floating point. An overflowing result is an overflow error (ERANGE, +infinity);
// the first is 301!! (299!! ~ 3.8e306 is the largest representable odd one, 300!! ~ 8.2e307 the largest
// even one).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/constants.hpp"
#include "core/factorial_table.hpp"
#include "core/gamma.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

namespace detail {
// 2^k for -1022 <= k <= 1023, built from its exponent field: the value ldexp(1, k) returns, without the
// library call.
constexpr eval_type power_of_two(int k) {
  const std::uint64_t field = std::uint64_t(constants::binary64_exponent_bias + k);
  return std::bit_cast<eval_type>(field << constants::binary64_fraction_bits);
}

// ceil(t) for 0 <= t < 2^63, at compile time.
constexpr eval_type ceil_nonnegative(eval_type t) {
  if (!(t < 0x1p52)) return t;  // already a whole number
  const eval_type r = eval_type(std::int64_t(t));
  return r < t ? r + 1 : r;
}

// n!! for odd n < 170, entry (n - 1)/2, each formed at compile time by the same operations as
// double_factorial forms it: n! / (2^((n-1)/2) ((n-1)/2)!), rounded to the nearest integer.
inline constexpr struct odd_double_factorial_table {
  eval_type value[(constants::factorial_max + 1) / 2];
  constexpr odd_double_factorial_table() : value{} {
    for (unsigned k = 0; 2 * k + 1 < constants::factorial_max; ++k)
      value[k] = ceil_nonnegative(factorial_table[2 * k + 1] / (power_of_two(int(k)) * factorial_table[k]) - 0.5);
  }
} odd_double_factorials{};
}  // namespace detail

template <class Policy>
eval_type factorial(unsigned n) {
  using T = eval_type;
  if (n <= constants::factorial_max) return factorial_table[n];
  // n + 1 is formed in floating point, so that n = 4294967295 does not wrap around to 0.
  const T t = zarvo::math::tgamma<Policy>(T(n) + 1);
  if (t > std::numeric_limits<T>::max()) return t;
  return std::floor(t + T(0.5));
}

// double_factorial (below) beyond the odd numbers below 170.
template <class Policy>
eval_type double_factorial_beyond_table(unsigned n) {
  using T = eval_type;
  constexpr T max_value = std::numeric_limits<T>::max();
  constexpr const char* function = "zarvo::math::tgamma<%1%>(%1%)";
  // The power of two below is capped: every exponent beyond 1100 or so gives the same outcome.
  constexpr unsigned exponent_cap = 4096;
  if (n & 1u) {
    const unsigned k = n / 2;  // (n - 1) / 2
    // n!! = 2^((n+1)/2) Gamma(n/2 + 1) / sqrt(pi); (n + 1) / 2 is written k + 1 so that it cannot wrap.
    const T t = zarvo::math::tgamma<Policy>(T(n) * T(0.5) + 1) / std::sqrt(T(constants::pi));
    const int e = k < exponent_cap ? int(k + 1) : int(exponent_cap + 1);
    if (std::ldexp(max_value, -e) > t) return std::ceil(std::ldexp(T(1), e) * t - T(0.5));
    return Policy::template overflow_error<T>(function, "Result of double_factorial is too large to represent.");
  }
  const unsigned k = n / 2;
  if (k <= constants::factorial_max) {
    // Within the table both scalings are exact powers of two (max_value * 2^-k stays normal).
    const T t = factorial_table[k];
    if (max_value * detail::power_of_two(-int(k)) > t) return detail::power_of_two(int(k)) * t;
    return Policy::template overflow_error<T>(function, "Result of double_factorial is too large to represent.");
  }
  const T t = zarvo::math::factorial<Policy>(k);
  const int e = k < exponent_cap ? int(k) : int(exponent_cap);
  if (std::ldexp(max_value, -e) > t) return std::ldexp(T(1), e) * t;
  return Policy::template overflow_error<T>(function, "Result of double_factorial is too large to represent.");
}

// The odd numbers below 170, the common case, come from the table, inline.
template <class Policy>
inline eval_type double_factorial(unsigned n) {
  if ((n & 1u) && n < constants::factorial_max) [[likely]]
    return detail::odd_double_factorials.value[n / 2];
  return double_factorial_beyond_table<Policy>(n);
}

}  // namespace zarvo::math
