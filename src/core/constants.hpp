// Mathematical constants and range limits shared by the families, each as the binary64 value the
// routines use: the correctly rounded value of the constant named, or for a name ending in _ulp_low the
// double just below it (tools/check_constants.py compares every one with a high-precision value).
#pragma once

#include <limits>

namespace zarvo::math::constants {

// Multiples and quotients of pi.
inline constexpr double pi = 3.141592653589793;
inline constexpr double half_pi = 1.5707963267948966;  // pi/2, exactly half of pi in binary64
inline constexpr double quarter_pi = 0.7853981633974483;
inline constexpr double three_quarter_pi = 2.356194490192345;
inline constexpr double two_pi = 6.283185307179586;
// What the rounding of pi and 2 pi left out (pi - 3.141592653589793 and 2 pi - 6.283185307179586,
// rounded): (pi - theta) + pi_low is pi - theta to one rounding near theta = pi.
inline constexpr double pi_low = 1.2246467991473532e-16;
inline constexpr double two_pi_low = 2.4492935982947064e-16;
inline constexpr double four_pi = 12.566370614359172;
inline constexpr double one_over_pi = 0.3183098861837907;
inline constexpr double two_over_pi = 0.6366197723675814;

// Roots and logarithms of multiples of pi.
inline constexpr double root_two_over_pi = 0.7978845608028654;  // sqrt(2/pi)
inline constexpr double log_two_pi = 1.8378770664093456;        // log(2 pi)
inline constexpr double half_log_two_pi = 0.9189385332046728;   // log(2 pi)/2 = log sqrt(2 pi)

// The same, 1 ulp below the correctly rounded values, as the Bessel sites that use them have them (their
// results depend on these values): Debye's uniform expansion for I and K and its logarithms, and the
// Stirling estimate of log Gamma that sizes the power series.
inline constexpr double root_half_pi_ulp_low = 1.2533141373155001;     // sqrt(pi/2)
inline constexpr double root_two_pi_ulp_low = 2.5066282746310002;      // sqrt(2 pi)
inline constexpr double log_half_pi_ulp_low = 0.4515827052894548;      // log(pi/2)
inline constexpr double log_two_pi_ulp_low = 1.8378770664093453;       // log(2 pi)
inline constexpr double half_log_two_pi_ulp_low = 0.9189385332046727;  // log(2 pi)/2

// e, logarithms of 2, Euler's constant.
inline constexpr double e = 2.718281828459045;
inline constexpr double ln_two = 0.6931471805599453;
inline constexpr double one_over_ln_two = 1.4426950408889634;
inline constexpr double euler_gamma = 0.5772156649015329;

// Algebraic numbers.
inline constexpr double root_two = 1.4142135623730951;
inline constexpr double one_over_root_two = 0.7071067811865476;
inline constexpr double root_three = 1.7320508075688772;
inline constexpr double cbrt_two = 1.2599210498948732;

// Ai(0) = 1 / (3^(2/3) Gamma(2/3)).
inline constexpr double airy_ai_zero = 0.3550280538878172;

// The binary64 layout: 53 significand bits, of which the 52 below the leading one are stored as the
// fraction field, below an exponent field biased by 1023; is_binary64 tells whether T has that layout.
inline constexpr int binary64_fraction_bits = 52;
inline constexpr int binary64_exponent_bias = 1023;
template <class T>
inline constexpr bool is_binary64 =
    std::numeric_limits<T>::is_iec559 && std::numeric_limits<T>::digits == binary64_fraction_bits + 1;

// The range of exp. log_max_value = log(DBL_MAX), the largest double whose exp is finite; exp_limit, the
// threshold the routines test exponents against, a little below it so that exp of anything up to it is
// finite with room to spare. log_min_value = log(2^-1022), the logarithm of the smallest normal number;
// exp_normal_limit, the threshold short of it: e^-x is a normal number for every x up to it.
// log_half_min_subnormal = log(2^-1075), whose correctly rounded value lies just below it: e^x rounds to 0
// for every x up to it, and to a nonzero value for every x above.
inline constexpr double log_max_value = 709.782712893384;
inline constexpr double exp_limit = 709;
inline constexpr double log_min_value = -708.3964185322641;
inline constexpr double exp_normal_limit = 708;
inline constexpr double log_half_min_subnormal = -745.1332191019412;

// 170! ~ 7.26e306 is the largest factorial in the binary64 range: the last entry of the factorial table.
inline constexpr unsigned factorial_max = 170;

}  // namespace zarvo::math::constants
