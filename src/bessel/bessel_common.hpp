// What the Bessel files share: the request flags of the two engines, the function-name literals and
// messages their error reports name, the floor of the Lentz fractions, the order limit of the
// recurrences, the range margins on logarithms, the odd-integer test and the signed overflow and underflow
// reports.
#pragma once

#include <cmath>
#include <cstdint>

namespace zarvo::math {

// Request flags of the J/Y engine (jy_general) and of the I/K engine (ik_general).
inline constexpr int want_j = 1;
inline constexpr int want_y = 2;
inline constexpr int want_i = 1;
inline constexpr int want_k = 2;

// Orders above this magnitude take the bounded methods (Debye's and Olver's expansions) instead of the
// recurrences, whose |v| steps (about 6.5 ns each for K) would take about 70 ms at the limit.
inline constexpr std::int64_t recurrence_order_limit = 10000000;

namespace detail {

// Function-name literals of the error reports.
inline constexpr const char* cyl_bessel_j_literal = "zarvo::math::cyl_bessel_j<%1%>(%1%,%1%)";
inline constexpr const char* cyl_neumann_literal = "zarvo::math::cyl_neumann<%1%>(%1%,%1%)";
inline constexpr const char* cyl_bessel_i_literal = "zarvo::math::cyl_bessel_i<%1%>(%1%,%1%)";
inline constexpr const char* cyl_bessel_k_literal = "zarvo::math::cyl_bessel_k<%1%>(%1%,%1%)";
inline constexpr const char* sph_bessel_literal = "zarvo::math::sph_bessel<%1%>(%1%,%1%)";
inline constexpr const char* sph_neumann_literal = "zarvo::math::sph_neumann<%1%>(%1%,%1%)";
inline constexpr const char* bessel_jy_literal = "zarvo::math::bessel_jy<%1%>(%1%,%1%)";
inline constexpr const char* ik_literal = "zarvo::math::bessel_ik<%1%>(%1%,%1%)";
inline constexpr const char* j_power_series_literal = "zarvo::math::bessel_j_small_z_series<%1%>(%1%,%1%)";

// Messages of an exhausted iteration budget.
inline constexpr const char* series_message = "Series evaluation exceeded %1% iterations.";
inline constexpr const char* ik_series_message = "Series evaluation exceeded %1% iterations, giving up now.";

// sqrt of the smallest normal binary64 value.
inline constexpr double bessel_tiny = 0x1p-511;

// Range margins on natural logarithms. A value whose logarithm exceeds log_beyond_range = 760 is beyond
// the largest double (log 2^1024 = 709.8) and one below -760 under half the smallest subnormal
// (log 2^-1075 = -745.1), with room for the error of the estimates they are tested on;
// log_far_below_range = -800 is the bound for the smaller of two values tested together; the lower bound
// of log|Y| at huge orders is tested against log_y_beyond_range = 750, 40 units above the largest double,
// which also cover the factor sin(pi v) >= 1e-8 that the reflection of a non-integral order multiplies it by.
inline constexpr double log_beyond_range = 760;
inline constexpr double log_far_below_range = -800;
inline constexpr double log_y_beyond_range = 750;

// Below this x, x/2 rounds (it falls below the normal range).
inline constexpr double half_exact_min = 0x1p-1021;

// 2^31, the first double beyond the int range (the order split of the I/K engine works within it).
inline constexpr double int_range_end = 2147483648.0;

// v is an odd integer (v integral; exact for every finite magnitude). An infinite order has no parity
// (and fmod(inf, 2) would set EDOM): its J and Y are their limits 0 and -inf, whose sign is moot.
template <class T>
inline bool is_odd_integer(T v) {
  return std::isfinite(v) && std::fmod(v, T(2)) != 0;
}

// The overflow report for an infinite value, keeping its sign.
template <class Policy, class T>
inline T signed_overflow(T value, const char* function) {
  const T r = Policy::template overflow_error<T>(function, nullptr);
  return value < 0 ? -r : r;
}

// A requested result of the I/K engine that the scaled forms have taken below the subnormal range (the
// true value is positive, or for a reflected I of either sign) is an underflow, reported by the policy
// (ERANGE, as the platform's exp reports it); the value itself is kept.
template <class Policy, class T>
inline void report_underflow(bool k_requested, T K, bool i_requested, T I) {
  if ((k_requested && K == 0) || (i_requested && I == 0))
    (void)Policy::template underflow_error<T>(ik_literal, nullptr);
}

}  // namespace detail

}  // namespace zarvo::math
