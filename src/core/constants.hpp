// Mathematical constants and range limits shared by the families, each as the binary64 value the
// routines use: the correctly rounded value of the constant named (tools/check_constants.py compares
// every one with a high-precision value).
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
inline constexpr double root_half_pi = 1.2533141373155003;      // sqrt(pi/2)
inline constexpr double root_two_pi = 2.5066282746310007;       // sqrt(2 pi)
inline constexpr double log_two_pi = 1.8378770664093456;        // log(2 pi)
inline constexpr double half_log_two_pi = 0.9189385332046728;   // log(2 pi)/2 = log sqrt(2 pi)
inline constexpr double log_half_pi = 0.4515827052894549;       // log(pi/2)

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
inline constexpr int binary64_digits = 53;
inline constexpr int binary64_fraction_bits = binary64_digits - 1;
inline constexpr int binary64_exponent_bias = 1023;
template <class T>
inline constexpr bool is_binary64 =
    std::numeric_limits<T>::is_iec559 && std::numeric_limits<T>::digits == binary64_digits;

// The threshold the routines test exponents against: exp(x) overflows above about 709.78, so exp of
// anything up to 709 is finite.
inline constexpr double exp_limit = 709;

// 170! ~ 7.26e306 is the largest factorial in the binary64 range: the last entry of the factorial table.
inline constexpr unsigned factorial_max = 170;

}  // namespace zarvo::math::constants
