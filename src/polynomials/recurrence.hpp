// Forward three-term recurrences with overflow rescaling, shared by the polynomial families.
//
// Each family runs its recurrence p_{c+1} = step(c, p_{c-1}, p_c), c = 1, ..., n - 1, first as a plain loop
// of its own, without any test in it, with its integer coefficients counted in floating point (whole
// numbers far below 2^53, so exact, and no conversion on the loop). Once a term is infinite or NaN no
// later term is finite again (a coefficient times a non-finite term is non-finite, 0 * inf being NaN, and
// so is any sum with it), so a finite result means nothing overflowed and it is returned as it is.
// Otherwise, when the starting terms were finite, the overflow was spurious or real, and the family hands
// over to the rescaled pass here, which runs the recurrence again keeping the terms as p * 2^scale: when a
// step overflows from finite terms (inf, or inf - inf = NaN), the two previous terms are brought to
// magnitude about 2^-8 by an exact power of two (scaling by 2^k commutes with rounding) and the step is
// redone; the headroom keeps every product of a coefficient below 2^1024 with a term below 1 finite. The
// result is p_n * 2^scale: a representable value comes back finite, one beyond the range as the infinity
// of its sign instead of the NaN the plain recurrence runs into.
//
// The difference form runs the same kind of recurrence on the terms and their differences
// d_c = p_c - p_{c-1}: d_{c+1} = d_c + step(c, d_c, p_c), p_{c+1} = p_c + d_{c+1}. Where the two
// characteristic roots of a recurrence meet at 1 (the Legendre recurrences at x = +-1), p_{c+1} is the
// small difference of two large products in the plain form and the rounding of every step is amplified;
// the differences carry that small part by themselves. The sum of the differences is compensated (Kahan):
// the rounding error of each addition enters the next one, so that the terms do not drift where the
// differences lie far below them. Its rescaled pass, difference_recurrence_parts, scales the difference,
// the term and the compensation together.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zarvo::math::detail {

// v * 2^e for any 64-bit e. Beyond 2^+-100000 the result is out of range for every non-zero v; the clamp
// only keeps the exponent an int.
template <class T>
inline T times_power_of_two(T v, std::int64_t e) {
  constexpr std::int64_t limit = 100000;
  return std::ldexp(v, int(std::clamp<std::int64_t>(e, -limit, limit)));
}

// The recurrence on terms kept as p * 2^scale, from p0 * 2^scale and p1 * 2^scale; returns p_n / 2^scale
// with scale updated, the exponent left apart.
template <class T, class Step>
inline T rescaled_recurrence_parts(unsigned n, T p0, T p1, Step step, std::int64_t& scale) {
  constexpr int headroom = 8;
  for (std::int64_t c = 1; c < n; ++c) {
    T next = step(c, p0, p1);
    if (!std::isfinite(next) && std::isfinite(p0) && std::isfinite(p1)) [[unlikely]] {
      const int e = std::ilogb(std::max(std::fabs(p0), std::fabs(p1))) + headroom;
      p0 = std::ldexp(p0, -e);
      p1 = std::ldexp(p1, -e);
      scale += e;
      next = step(c, p0, p1);
    }
    p0 = p1;
    p1 = next;
  }
  return p1;
}

// The same, with the result scaled back: p_n.
template <class T, class Step>
inline T rescaled_recurrence(unsigned n, T p0, T p1, Step step, std::int64_t scale = 0) {
  const T p = rescaled_recurrence_parts(n, p0, p1, step, scale);
  return scale == 0 ? p : times_power_of_two(p, scale);
}

// The difference form on terms kept as p * 2^scale (see the file comment); returns p_n / 2^scale with
// scale updated. step(c, d_c, p_c) gives the increment d_{c+1} - d_c.
template <class T, class Step>
inline T difference_recurrence_parts(unsigned n, T d, T p, Step step, std::int64_t& scale) {
  constexpr int headroom = 8;
  T c = 0;  // the compensation: minus the part of the sum that the last addition lost
  for (std::int64_t k = 1; k < n; ++k) {
    T dn = d + step(k, d, p);
    T y = dn - c;
    T t = p + y;
    if (!std::isfinite(t) && std::isfinite(p) && std::isfinite(d)) [[unlikely]] {
      const int e = std::ilogb(std::max(std::fabs(p), std::fabs(d))) + headroom;
      p = std::ldexp(p, -e);
      d = std::ldexp(d, -e);
      c = std::ldexp(c, -e);
      scale += e;
      dn = d + step(k, d, p);
      y = dn - c;
      t = p + y;
    }
    c = (t - p) - y;
    p = t;
    d = dn;
  }
  return p - c;
}

}  // namespace zarvo::math::detail
