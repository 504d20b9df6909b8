// The forward recurrences of the Bessel functions, with their overflow handling:
//   J/Y:  C_{u+k+1} = 2(u + k) C_{u+k}/x - C_{u+k-1}, plain (an infinite term kept for every later
//         order) and with the exponent apart (one exact rescaling by 2^-600);
//   K:    K_{k+1} = K_{k-1} + 2(u + k)/x K_k on terms kept as value * 2^scale.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "bessel/scaled_value.hpp"
#include "core/constants.hpp"

namespace zarvo::math {

namespace detail {

// The Y forward recurrence Y_{u+k+1} = 2(u + k) Y_{u+k}/x - Y_{u+k-1}, k = 1..n, from prev = Y_u and
// cur = Y_{u+1}; leaves prev = Y_{u+n}, cur = Y_{u+n+1}. Also serves J for orders below x.
template <class T>
inline void bessel_forward_recurrence(T u, T x, unsigned n, T& prev, T& cur) {
  for (unsigned k = 1; k <= n; ++k) {
    const T c = 2 * (u + T(k));
    T scaled = c * cur / x;
    if (!std::isfinite(scaled) && std::isfinite(cur)) scaled = (c / x) * cur;
    const T next = scaled - prev;
    prev = cur;
    cur = next;
    if (!std::isfinite(cur)) {
      // Every later term grows past this one with its sign.
      if (k < n) prev = cur;
      break;
    }
  }
}

// The same recurrence with the exponent apart: while the terms stay finite it computes exactly what
// bessel_forward_recurrence does; where a term would overflow, prev and cur are scaled by 2^-600 (exact,
// cur is far above the normal range) and the step redone, once: the true values are prev 2^e, cur 2^e.
// A term that overflows again (above 2^1624) is kept infinite, as there. e is 0 or 600 on entry (the
// starting values may already be scaled) and on return.
// (Powers of two are applied by multiplication: ldexp would set errno on an intermediate underflow.)
inline constexpr int forward_rescale_exponent = 600;
inline constexpr double forward_rescale_down = 0x1p-600;
inline constexpr double forward_rescale_up = 0x1p600;

template <class T>
inline void bessel_forward_recurrence_scaled(T u, T x, unsigned n, T& prev, T& cur, int& e) {
  for (unsigned k = 1; k <= n; ++k) {
    const T c = 2 * (u + T(k));
    T scaled = c * cur / x;
    if (!std::isfinite(scaled) && std::isfinite(cur)) scaled = (c / x) * cur;
    T next = scaled - prev;
    if (!std::isfinite(next) && std::isfinite(cur) && e == 0) {
      e = forward_rescale_exponent;
      prev *= T(forward_rescale_down);
      cur *= T(forward_rescale_down);
      scaled = c * cur / x;
      if (!std::isfinite(scaled)) scaled = (c / x) * cur;
      next = scaled - prev;
    }
    prev = cur;
    cur = next;
    if (!std::isfinite(cur)) {
      if (k < n) prev = cur;
      break;
    }
  }
}

// The forward recurrence K_{u+k+1} = K_{u+k-1} + (2(u + k) K_{u+k}) / x, k = 1..n, from prev = K_u and
// cur = K_{u+1}; leaves prev = K_{u+n}, cur = K_{u+n+1}. Once a term is infinite all later ones are: the
// loop stops with both infinite (prev only where steps were left).
template <class T>
inline void k_forward_recurrence(T u, T x, std::int64_t n, T& prev, T& cur) {
  for (std::int64_t k = 1; k <= n; ++k) {
    const T next = prev + (2 * (u + T(k)) * cur) / x;
    prev = cur;
    cur = next;
    if (std::isinf(cur) && k < n) {
      prev = cur;
      break;
    }
  }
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
