// Modified Bessel functions of the first kind of orders 0 and 1, I0(x) and I1(x), for x > 0.
//
// Method:
//   x <= 15:  I0 = P1(y)/Q1(y), I1 = x P1(y)/Q1(y), rational in y = x^2; below 2^-1021, where x/2 is
//             subnormal, I1 is x/2 rounded once (a tie, at an odd multiple of 2^-1074, goes up).
//   x > 15:   (e^x / sqrt(x)) P2(y)/Q2(y), rational in y = 1/x - 1/15. Where e^x itself overflows
//             (x above 709.78, while I0 and I1 stay finite up to about 713.98), e^(x/2) is applied
//             twice around the rational factor instead.
//
// Special cases: the callers pass x > 0 or NaN. NaN gives NaN; x beyond about 713.98 gives +infinity
// (reported by the caller's final range check). Nothing is reported here.
#pragma once

#include <cmath>
#include <limits>

#include "bessel/bessel_common.hpp"
#include "core/constants.hpp"
#include "core/evaluation.hpp"

namespace zarvo::math {

namespace detail {

// 1/15: the x > 15 fits are rational in 1/x - 1/15.
inline constexpr double i01_large_x_origin = 0.06666666666666667;

// e^x / sqrt(x) times the rational factor r of the large-argument form, without overflowing before
// the result does.
template <class T>
inline T exp_over_sqrt_times(T x, T r) {
  // exp(x) is finite up to log(DBL_MAX).
  if (!(x > T(constants::log_max_value))) return (std::exp(x) / std::sqrt(x)) * r;
  const T half = std::exp(x / 2);
  return ((half / std::sqrt(x)) * r) * half;
}

}  // namespace detail

template <class T>
inline T cyl_i0(T x) {
  if (x <= 15) {
    // 0 < x <= 15, y = x^2. |relative error of the fit| < 2^-52.7 (tools/table_errors.py).
    static constexpr T P1[15] = {
        -2233558263947437.5,     -550503696730184.25,     -32940087627407.75,    -849251012471.1416,
        -11912746104.985237,     -103130667.08737981,     -595456.2601984789,    -2412.51958760419,
        -7.093534744921055,      -0.01545397779178685,    -2.5172644670688976e-05, -3.051722645045107e-08,
        -2.6843448573468484e-11, -1.5982226675653185e-14, -5.24878666279457e-18};
    static constexpr T Q1[6] = {-2233558263947437.5, 7885869256675.101,   -12207067397.808979,
                                10377081.058062166,  -4852.7560179962775, 1.0};
    const T y = x * x;
    return poly_eval(P1, y) / poly_eval(Q1, y);
  }
  // x > 15, y = 1/x - 1/15. |relative error of the fit against I0(x) e^-x sqrt(x)| < 2^-53.4
  // (tools/table_errors.py).
  static constexpr T P2[7] = {-0.00022210262233306573, 0.013067392038106924, -0.4470080572117445,
                              5.567451837124076,       -23.51794567923948,   31.61132281870113,
                              -9.609002196865617};
  static constexpr T Q2[8] = {-0.0005519433023100548, 0.03254769759481962, -1.1151759188741313,
                              13.982595353892851,     -60.22800206674334,  85.53956325801293,
                              -31.44669027513549,     1.0};
  const T y = 1 / x - T(detail::i01_large_x_origin);
  return detail::exp_over_sqrt_times(x, poly_eval(P2, y) / poly_eval(Q2, y));
}

template <class T>
inline T cyl_i1(T x) {
  if (x < T(detail::half_exact_min)) {
    // I1 = x/2 (1 + x^2/8 + ...) with x/2 below the normal range. x/2 is exact for an even multiple of the
    // smallest subnormal; for an odd one it lies halfway between two subnormals, and the positive x^3/16,
    // far below a unit, decides the tie upward (x * 0.5 would round it to even, 2^-1074 to 0).
    T h = x * T(0.5);
    if (h + h < x) h += std::numeric_limits<T>::denorm_min();
    return h;
  }
  if (x <= 15) {
    // 0 < x <= 15, y = x^2. |relative error of the fit| < 2^-53.2 (tools/table_errors.py).
    static constexpr T P1[15] = {
        -1457718027814346.2,    -177320378407915.9,     -6987677964801.009,     -133574376822.75493,
        -1482826760.6612365,    -10588550.724769346,    -51894.09198230802,     -182.25946631657317,
        -0.4720709082731016,    -0.000917464432878175,  -1.3466829827635153e-06, -1.4831904935994647e-09,
        -1.192878890360324e-12, -6.52455155831519e-16,  -1.970529180253514e-19};
    static constexpr T Q1[6] = {-2915436055628692.5, 9788750137754.764,  -14386907088.588284,
                                11594225.856856884,  -5132.686467990419, 1.0};
    const T y = x * x;
    return x * (poly_eval(P1, y) / poly_eval(Q1, y));
  }
  // x > 15, y = 1/x - 1/15. |relative error of the fit against I1(x) e^-x sqrt(x)| < 2^-54.7
  // (tools/table_errors.py).
  static constexpr T P2[8] = {1.4582087408985667e-05, -0.0008935982513857765, 0.02920489541125779,
                              -0.3419872801805805,    1.3960118277609543,     -1.9746376087200685,
                              0.8559187290193346,     -0.0604371590561376};
  static constexpr T Q2[7] = {3.751043311192282e-05, -0.0022835624489492513, 0.07421201081318653,
                              -0.8501747646321792,   3.2593714889036995,     -3.8806586721556595,
                              1.0};
  const T y = 1 / x - T(detail::i01_large_x_origin);
  return detail::exp_over_sqrt_times(x, poly_eval(P2, y) / poly_eval(Q2, y));
}

}  // namespace zarvo::math
