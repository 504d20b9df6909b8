// Error-free transformations of binary64 operations, for the double-length steps of the library:
//   two_sum(a, b, e)        s = round(a + b) and e with s + e = a + b exactly (Knuth; any order of |a|, |b|)
//   fast_two_sum(a, b, e)   the same for |a| >= |b| or a = 0 (Dekker), three operations
//   split(a, hi, lo)        Veltkamp's split a = hi + lo, each part of 26 bits or fewer, so that products
//                           of parts are exact
//   product_error(p, ...)   Dekker's exact rounding error of p = round(a b) from the splits of a and b
// They take no fma: on the x86-64 baseline std::fma is a library call, several times the cost of the four
// multiplications and three additions of a split product. Valid while no intermediate overflows (a
// split multiplies its operand by 2^27 + 1).
#pragma once

namespace zarvo::math {

template <class T>
inline T two_sum(T a, T b, T& e) {
  const T s = a + b;
  const T bb = s - a;
  e = (a - (s - bb)) + (b - bb);
  return s;
}

template <class T>
inline T fast_two_sum(T a, T b, T& e) {
  const T s = a + b;
  e = b - (s - a);
  return s;
}

template <class T>
inline void split(T a, T& hi, T& lo) {
  constexpr T splitter = T(134217729);  // 2^27 + 1
  const T c = splitter * a;
  hi = c - (c - a);
  lo = a - hi;
}

template <class T>
inline T product_error(T p, T a_hi, T a_lo, T b_hi, T b_lo) {
  return ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo;
}

}  // namespace zarvo::math
