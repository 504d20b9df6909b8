// The trigonometric helpers of the amplitude-phase forms: cos and sin as a pair (one call where the
// compiler offers it), the angle sum and difference on such pairs, exact quarter turns, and the order
// term (v/2 + 1/4) pi of the Bessel phase without a rounded argument (as cos and sin, or in units of pi
// modulo 2). They serve the large-argument forms, Hankel's expansion, the fixed orders 0 and 1 beyond
// x = 8 and Debye's expansions: no phase x + phi is ever rounded as a sum.
#pragma once

#include <cmath>
#include <type_traits>

#include "core/constants.hpp"

namespace zarvo::math {

template <class T>
struct cos_sin_pair {
  T c;
  T s;
};

// cos x and sin x from one call where the compiler offers it (the same values as cos and sin apart; the
// compiler merges the two calls itself only where both stay in one block, not after inlining here).
template <class T>
inline cos_sin_pair<T> cos_sin(T x) {
#if defined(__GNUC__) && !defined(__clang__)
  if constexpr (std::is_same_v<T, double>) {
    T s, c;
    __builtin_sincos(x, &s, &c);
    return {c, s};
  }
#endif
  return {std::cos(x), std::sin(x)};
}

// cos(t + a), sin(t + a) and cos(t - a), sin(t - a) from the cosines and sines of t and a.
template <class T>
inline cos_sin_pair<T> angle_sum(cos_sin_pair<T> t, cos_sin_pair<T> a) {
  return {t.c * a.c - t.s * a.s, t.s * a.c + t.c * a.s};
}

template <class T>
inline cos_sin_pair<T> angle_difference(cos_sin_pair<T> t, cos_sin_pair<T> a) {
  return {t.c * a.c + t.s * a.s, t.s * a.c - t.c * a.s};
}

// (v/2 + 1/4) mod 2, exactly (v/2 and its remainder modulo 2 are exact): the order term of the phase in
// units of pi, for orders too large for large_x_order_phase's exact split to pay off.
template <class T>
inline T order_phase_turns(T v) {
  return std::fmod(T(0.5) * v, T(2)) + T(0.25);
}

// (c, s) turned by q quarter turns, exactly.
template <class T>
inline cos_sin_pair<T> turn(int q, T c, T s) {
  switch (((q % 4) + 4) % 4) {
    case 0: return {c, s};
    case 1: return {-s, c};
    case 2: return {-c, -s};
    default: return {s, -c};
  }
}

// cos and sin of the order term (v/2 + 1/4) pi without rounding its argument: v/2 is exact and so is its
// remainder r modulo 2; r = k/2 + f with k integral and |f| <= 1/4 (both exact), cos and sin of pi f taken
// directly, turned by k quarter turns (exact) and by the last quarter pi through
// cos(a + pi/4) = (cos a - sin a)/sqrt(2), sin(a + pi/4) = (sin a + cos a)/sqrt(2). Rounding the product
// (v/2 + 1/4) pi instead would cost about |v| ulps of phase. Infinite or NaN v gives NaN.
template <class T>
inline cos_sin_pair<T> large_x_order_phase(T v) {
  constexpr T pi = T(constants::pi);
  constexpr T sqrt_half = T(constants::one_over_root_two);
  const T r = std::fmod(T(0.5) * v, T(2));  // (-2, 2)
  const T k = std::nearbyint(2 * r);        // -4..4
  const T f = r - T(0.5) * k;               // [-1/4, 1/4]
  int quarter = std::isfinite(k) ? int(k) : 0;
  // Integral orders (f = 0) and half-integral ones (f = +-1/4, the whole angle a multiple of pi/2) take
  // their values exactly, without a call.
  if (f == T(0.25) || f == T(-0.25)) return turn(quarter + (f > 0 ? 1 : 0), T(1), T(0));
  if (f == 0) return turn(quarter, sqrt_half, sqrt_half);
  const cos_sin_pair<T> a = cos_sin(pi * f);
  const cos_sin_pair<T> b = turn(quarter, a.c, a.s);
  return {(b.c - b.s) * sqrt_half, (b.s + b.c) * sqrt_half};
}

}  // namespace zarvo::math
