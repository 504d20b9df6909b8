// Two values carried side by side, for loops whose divisions come in independent pairs (the I ratio's
// Lentz steps, the reciprocals of Laguerre's difference form): on x86-64 the two lanes of one SSE2
// register, so that one divpd serves where two divsd would hold the divider twice (each lane is rounded
// as the scalar operation would round it: the same bits); elsewhere two scalars.
#pragma once

#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarvo::math {

namespace detail {

template <class T>
struct lane_pair {
  T lo;
  T hi;
  static lane_pair of(T lo, T hi) { return {lo, hi}; }
  T low() const { return lo; }
  T high() const { return hi; }
  friend lane_pair operator+(lane_pair a, lane_pair b) { return {a.lo + b.lo, a.hi + b.hi}; }
  friend lane_pair operator/(lane_pair a, lane_pair b) { return {a.lo / b.lo, a.hi / b.hi}; }
  bool any_zero() const { return lo == 0 || hi == 0; }
  // Each lane equal to zero replaced by t.
  lane_pair zeros_replaced(T t) const { return {lo == 0 ? t : lo, hi == 0 ? t : hi}; }
};

#if defined(__SSE2__)
template <>
struct lane_pair<double> {
  __m128d r;
  [[gnu::always_inline]] static lane_pair of(double lo, double hi) { return {_mm_set_pd(hi, lo)}; }
  [[gnu::always_inline]] double low() const { return _mm_cvtsd_f64(r); }
  [[gnu::always_inline]] double high() const { return _mm_cvtsd_f64(_mm_unpackhi_pd(r, r)); }
  [[gnu::always_inline]] friend lane_pair operator+(lane_pair a, lane_pair b) { return {_mm_add_pd(a.r, b.r)}; }
  [[gnu::always_inline]] friend lane_pair operator/(lane_pair a, lane_pair b) { return {_mm_div_pd(a.r, b.r)}; }
  [[gnu::always_inline]] bool any_zero() const { return _mm_movemask_pd(_mm_cmpeq_pd(r, _mm_setzero_pd())) != 0; }
  [[gnu::always_inline]] lane_pair zeros_replaced(double t) const {
    const __m128d zero = _mm_cmpeq_pd(r, _mm_setzero_pd());
    return {_mm_or_pd(_mm_andnot_pd(zero, r), _mm_and_pd(zero, _mm_set1_pd(t)))};
  }
};
#endif

}  // namespace detail

}  // namespace zarvo::math
