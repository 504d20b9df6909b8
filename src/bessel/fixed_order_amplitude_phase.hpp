// The amplitude-phase form of J and Y of orders 0 and 1 for x > 8, shared by cyl_j0, cyl_j1, cyl_y0 and
// cyl_y1.
//
// With y = 8/x, t = y^2 and the phase z = x - pi/4 (order 0) or x - 3pi/4 (order 1):
//   J = sqrt(2/(pi x)) (p cos z - y q sin z),   Y = sqrt(2/(pi x)) (p sin z + y q cos z),
// where p and q are rational in t, one pair of tables per order (the cosine and the sine part).
//
// The phase: z is never formed as x - shift in binary64, which would round by up to ulp(x)/2 and cost up
// to x/2 ulps of the amplitude (and flip the sign of results next to a zero). cos z and sin z are formed
// from cos x and sin x (exactly reduced by the library) and the cosine and sine of the stored shift:
//   cos z = cos x cos(shift) + sin x sin(shift),   sin z = sin x cos(shift) - cos x sin(shift).
// The amplitude sqrt(2/(pi x)) is formed as sqrt(2/pi)/sqrt(x) where 2/(pi x) falls below the normal range
// (x above about 2.9e307), so that J and Y neither lose digits to a subnormal nor collapse to 0 there. At x = +inf both are 0 (their limit); a NaN propagates.
#pragma once

#include <cmath>
#include <limits>

#include "bessel/phase.hpp"
#include "core/constants.hpp"
#include "core/evaluation.hpp"
#include "zarvo/math/config.hpp"

namespace zarvo::math::detail {

template <class T>
struct fixed_order_jy {
  T j;
  T y;
};

// The shared tail of the two orders: amplitude, phase and the combination of p and q.
template <class T>
inline fixed_order_jy<T> fixed_order_combine(T x, T y, T p, T q, T shift) {
  constexpr T pi = T(constants::pi);
  const cos_sin_pair<T> z = angle_difference(cos_sin(x), cos_sin_pair<T>{std::cos(shift), std::sin(shift)});
  const T cz = z.c;
  const T sz = z.s;
  const T w = 2 / (pi * x);
  const T factor = w < std::numeric_limits<T>::min() ? std::sqrt(2 / pi) / std::sqrt(x) : std::sqrt(w);
  return {factor * (p * cz - y * q * sz), factor * (p * sz + y * q * cz)};
}

// Order 0, x > 8 (or NaN).
template <class T>
inline fixed_order_jy<T> fixed_order_large_x0(T x) {
  if (x == std::numeric_limits<T>::infinity()) return {T(0), T(0)};
  // Cosine part p and sine part q, t = (8/x)^2 in (0, 1]. |relative error of the fits| against Hankel's
  // P0(x) and Q0(x) x/8: p < 2^-53.2, q < 2^-53.7 (tools/table_errors.py).
  static constexpr eval_type PC[] = {22779.090197304686, 41345.38663958076, 21170.523380864943,
                                     3480.648644324927,  153.76201909008356, 0.8896154842421046};
  static constexpr eval_type QC[] = {22779.090197304686, 41370.41249551042,  21215.350561880117,
                                     3502.8735138235606, 157.11159858080893, 1.0};
  static constexpr eval_type PS[] = {-89.22660020080009, -185.91953644342993, -111.83429920482737,
                                     -22.300261666214197, -1.244102674583564, -0.008803330304868075};
  static constexpr eval_type QS[] = {5710.502412851206,  11951.131543434614, 7264.278016921102,
                                     1488.7231232283757, 90.59376959499312,  1.0};
  static constexpr eval_type pi_4 = constants::quarter_pi;
  const T y = 8 / x;
  const T t = y * y;
  return fixed_order_combine(x, y, rational_eval(PC, QC, t), rational_eval(PS, QS, t), T(pi_4));
}

// Order 1, x > 8 (or NaN).
template <class T>
inline fixed_order_jy<T> fixed_order_large_x1(T x) {
  if (x == std::numeric_limits<T>::infinity()) return {T(0), T(0)};
  // Cosine part p and sine part q, t = (8/x)^2 in (0, 1]; both numerators end in 0.0 (one degree lower).
  // |relative error of the fits| against Hankel's P1(x) and Q1(x) x/8: p < 2^-54.9, q < 2^-53.9
  // (tools/table_errors.py).
  static constexpr eval_type PC[] = {-4435757.816794128,  -9942246.505077641,  -6603373.248364939,
                                     -1523529.3511811374, -109824.05543459347, -1611.6166443246102,
                                     0.0};
  static constexpr eval_type QC[] = {-4435757.816794128,  -9934124.389934586, -6585339.4797230875,
                                     -1511809.5066341609, -107263.8599110382, -1455.0094401904962,
                                     1.0};
  static constexpr eval_type PS[] = {33220.913409857225, 85145.1606753357,  66178.83658127084,
                                     18494.262873223866, 1706.375429020768, 35.26513384663603,
                                     0.0};
  static constexpr eval_type QS[] = {708712.8194102874,  1819458.0422439973, 1419460.669603721,
                                     400294.43582266977, 37890.2297457722,   863.8367769604992,
                                     1.0};
  static constexpr eval_type three_pi_4 = constants::three_quarter_pi;
  const T y = 8 / x;
  const T t = y * y;
  return fixed_order_combine(x, y, rational_eval(PC, QC, t), rational_eval(PS, QS, t), T(three_pi_4));
}

}  // namespace zarvo::math::detail
