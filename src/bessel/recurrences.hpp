// The recurrences of the Bessel functions, with their overflow handling:
//   J/Y:  C_{u+k+1} = 2(u + k) C_{u+k}/x - C_{u+k-1}, plain (an infinite term kept for every later
//         order) and with the exponent apart (one exact rescaling by 2^-600);
//   J backward: J_{u+k-1} = 2(u + k) J_{u+k}/x - J_{u+k+1} on proxies, stopping at a term that is not
//         finite;
//   K:    K_{u+k+1} = K_{u+k-1} + 2(u + k)/x K_{u+k}, plain (an infinite term kept for every later
//         order) and on terms kept as value * 2^scale, for the I/K engine and integral K alike.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "bessel/scaled_value.hpp"
#include "core/constants.hpp"

namespace zarvo::math {

namespace detail {

// Powers of two by which the J/Y recurrence with the exponent apart rescales its terms (applied by
// multiplication: ldexp would set errno on an intermediate underflow).
inline constexpr int forward_rescale_exponent = 600;
inline constexpr double forward_rescale_down = 0x1p-600;
inline constexpr double forward_rescale_up = 0x1p600;

// The J/Y forward recurrence C_{u+k+1} = 2(u + k) C_{u+k}/x - C_{u+k-1}, k = 1..n, from prev = C_u and
// cur = C_{u+1}; leaves prev = C_{u+n}, cur = C_{u+n+1}. It forms (2(u + k)/x) C_k where 2(u + k) C_k
// alone would overflow, and keeps an infinite term for every later order (each grows past the one before
// with its sign). With rescale, where a term would overflow prev and cur are scaled by 2^-600 (exact, cur
// is far above the normal range) and the step redone, once: the true values are then prev 2^e, cur 2^e
// (e is 0 or 600 on entry, as the starting values may already be scaled, and on return); a term that
// overflows again (above 2^1624) is kept infinite. Without a rescaling the two compute the same values.
template <bool rescale, class T>
inline void forward_recurrence_steps(T u, T x, unsigned n, T& prev, T& cur, int& e) {
  for (unsigned k = 1; k <= n; ++k) {
    const T c = 2 * (u + T(k));
    T scaled = c * cur / x;
    if (!std::isfinite(scaled) && std::isfinite(cur)) scaled = (c / x) * cur;
    T next = scaled - prev;
    if constexpr (rescale) {
      if (!std::isfinite(next) && std::isfinite(cur) && e == 0) {
        e = forward_rescale_exponent;
        prev *= T(forward_rescale_down);
        cur *= T(forward_rescale_down);
        scaled = c * cur / x;
        if (!std::isfinite(scaled)) scaled = (c / x) * cur;
        next = scaled - prev;
      }
    }
    prev = cur;
    cur = next;
    if (!std::isfinite(cur)) {
      if (k < n) prev = cur;
      break;
    }
  }
}

// The recurrence for Y (and for J at orders below x).
template <class T>
inline void bessel_forward_recurrence(T u, T x, unsigned n, T& prev, T& cur) {
  int e = 0;
  forward_recurrence_steps<false>(u, x, n, prev, cur, e);
}

// The recurrence for Y with its exponent apart: Y = prev 2^e, cur 2^e.
template <class T>
inline void bessel_forward_recurrence_scaled(T u, T x, unsigned n, T& prev, T& cur, int& e) {
  forward_recurrence_steps<true>(u, x, n, prev, cur, e);
}

// The backward recurrence C_{u+k-1} = 2(u + k) C_{u+k}/x - C_{u+k+1}, k = n..1, from prev = C_{u+n+1}
// and cur = C_{u+n}; leaves prev = C_{u+1}, cur = C_u. Run on proxies of J (J_{u+k} / J_{u+n} times a
// small scale), it returns false at the first term that is not finite (prev, cur stop there): the
// proxies then pass the range, and J_{u+n} lies below every subnormal. For integral orders u = 0:
// 2 (0 + k) is the same double as 2k.
template <class T>
inline bool bessel_backward_recurrence(T u, T x, unsigned n, T& prev, T& cur) {
  for (unsigned k = n; k >= 1; --k) {
    const T next = 2 * (u + T(k)) * cur / x - prev;
    prev = cur;
    cur = next;
    if (!std::isfinite(cur)) return false;
  }
  return true;
}

// The forward recurrence K_{u+k+1} = K_{u+k-1} + (2(u + k) K_{u+k}) / x, k = 1..n, from prev = K_u and
// cur = K_{u+1}; leaves prev = K_{u+n}, cur = K_{u+n+1}. Once a term is infinite all later ones are: the
// loop stops with both infinite (prev only where steps were left).
// companion.step_if_active() is called once per step (the I ratio of the I/K engine, which is independent
// of the recurrence: the two chains of divisions overlap).
template <class T, class Companion>
inline void k_forward_recurrence(T u, T x, std::int64_t n, T& prev, T& cur, Companion& companion_out) {
  Companion companion = companion_out;  // a local copy, kept in registers through the loop
  for (std::int64_t k = 1; k <= n; ++k) {
    companion.step_if_active();
    const T next = prev + (2 * (u + T(k)) * cur) / x;
    prev = cur;
    cur = next;
    if (std::isinf(cur) && k < n) {
      prev = cur;
      break;
    }
  }
  companion_out = companion;
}

template <class T>
inline void k_forward_recurrence(T u, T x, std::int64_t n, T& prev, T& cur) {
  struct {
    void step_if_active() {}
  } none;
  k_forward_recurrence(u, x, n, prev, cur, none);
}

// The same recurrence for k = 1..n on terms kept as
// value * 2^scale: when a step overflows, the two terms are brought down by an exact power of two (to
// about 2^-8, lower for tiny x so that one growth step 2^33 / x stays finite) and the step is redone.
// A term that underflows after such a scaling is below the rounding of the next one.
// K grows with the order, so once the scale passes the bound the caller gives (where K is beyond the
// range and I below it, whatever the remaining steps) the loop stops: both terms become +inf and the
// function returns false.
template <class T>
inline bool rescaled_k_recurrence(T u, std::uint64_t n, T x, T& prev, T& current, std::int64_t& scale,
                                  std::int64_t scale_bound) {
  const auto coef = [u](std::uint64_t k) { return 2 * (u + T(k)); };
  const int target = std::min(-8, std::ilogb(x) + 960);
  for (std::uint64_t k = 1; k <= n; ++k) {
    T next = prev + (coef(k) * current) / x;
    if (!std::isfinite(next)) [[unlikely]] {
      const int e = std::ilogb(std::max(std::fabs(prev), std::fabs(current))) - target;
      prev = times_two_to(prev, -e);
      current = times_two_to(current, -e);
      scale += e;
      if (scale > scale_bound) {
        prev = current = std::numeric_limits<T>::infinity();
        return false;
      }
      next = prev + (coef(k) * current) / x;
    }
    prev = current;
    current = next;
  }
  return true;
}

// The scale past which K_n 2^scale e^y overflows and 2^-scale e^-y / (x K_n) underflows for every
// term K_n that the rescaled recurrence can hold (at least 2^-1100 once it has been rescaled).
template <class T>
inline std::int64_t k_scale_bound(T x, bool e_scaled) {
  return 2400 + std::max(0, -std::ilogb(x)) + (e_scaled ? std::int64_t(x * T(constants::one_over_ln_two)) : 0);
}

}  // namespace detail

}  // namespace zarvo::math
