// Mathematical constants and range limits shared by the families, each as the binary64 value the
// routines use.
#pragma once

namespace zarvo::math::constants {

inline constexpr double pi = 3.141592653589793;
inline constexpr double half_pi = 1.5707963267948966;  // pi/2, exactly half of pi in binary64
inline constexpr double two_pi = 6.283185307179586;
inline constexpr double four_pi = 12.566370614359172;
inline constexpr double e = 2.718281828459045;

// The threshold the routines test exponents against: exp(x) overflows above about 709.78, so exp of
// anything up to 709 is finite.
inline constexpr double exp_limit = 709;

// 170! ~ 7.26e306 is the largest factorial in the binary64 range: the last entry of the factorial table.
inline constexpr unsigned factorial_max = 170;

}  // namespace zarvo::math::constants
