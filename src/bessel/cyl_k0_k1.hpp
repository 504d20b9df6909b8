// Modified Bessel functions of the second kind of orders 0 and 1, K0(x) and K1(x), for x > 0.
//
// Method:
//   x <= 1:  K0 = P1(y)/Q1(y) - log(x) P2(y)/Q2(y),  K1 = (P1(y)/Q1(y) + log(x) P2(y)/Q2(y)) / x,
//            rationals in y = x^2 (the log(x) I-part of the small-argument expansion kept apart).
//   x > 1:   (e^-x / sqrt(x)) P3(y)/Q3(y), rational in y = 1/x.
// The large-argument forms also exist scaled by e^x (cyl_k0_scaled, cyl_k1_scaled: K e^x, for x > 1),
// for the callers that must not let e^-x underflow before a recurrence has run.
//
// Special cases: the callers pass x > 0 or NaN. NaN gives NaN. Beyond about x = 705 e^-x makes the
// result subnormal, beyond about 745 it is 0. Nothing is reported here.
#pragma once

#include <cmath>

#include "core/evaluation.hpp"

namespace zarvo::math {

namespace detail {

// x > 1, y = 1/x: K0(x) sqrt(x) e^x = P3(y)/Q3(y). |relative error of the fit| < 2^-52.8, largest as
// y -> 0 (tools/table_errors.py).
template <class T>
inline T k0_large_rational(T y) {
  static constexpr T P3[10] = {116.00249425076035, 2344.4738764199315, 18321.525870183537, 71557.06278376403,
                               150976.46353289916, 173988.67902565686, 105770.68948034022, 31075.40898068439,
                               3683.258995734027,  113.94980557384778};
  static constexpr T Q3[11] = {92.55659917730485,  1882.1890840982715, 14847.228371802361, 58824.616785857026,
                               126898.39587977598, 151446.44673520158, 97418.82976226807,  31474.65575029528,
                               4432.962888974641,  200.13443064949243, 1.0};
  return poly_eval(P3, y) / poly_eval(Q3, y);
}

// x > 1, y = 1/x: K1(x) sqrt(x) e^x = P3(y)/Q3(y). |relative error of the fit| < 2^-54.2
// (tools/table_errors.py).
template <class T>
inline T k1_large_rational(T y) {
  static constexpr T P3[11] = {2.219679249687455,  44.137176114230414, 341.2295348680131, 1331.9486433183222,
                               2859.0657697910287, 3454.0675585544586, 2312.374220916887, 810.9425614653741,
                               131.8260991856994,  7.558458463117603,  0.06425774585917314};
  static constexpr T Q3[10] = {1.7710478032601087, 34.55222845275891, 259.51223655579054, 969.2916572680265,
                               1944.8440788918006, 2118.1000487171946, 1208.269231600235, 330.31020088765393,
                               36.00106930686152,  1.0};
  return poly_eval(P3, y) / poly_eval(Q3, y);
}

}  // namespace detail

template <class T>
inline T cyl_k0(T x) {
  if (x <= 1) {
    // 0 < x <= 1, y = x^2. |relative error of the fits| (tools/table_errors.py): P2/Q2 against I0(x)
    // < 2^-56.0, P1/Q1 against K0(x) + log(x) I0(x) < 2^-54.0, K0 from both < 2^-54.5.
    static constexpr T P1[6] = {2470.8152720399553,  5916.905985227051,   468.50901201934835,
                                11.999463724910713,  0.13166052564989572, 0.000585992214128261};
    static constexpr T Q1[3] = {21312.71430384912, -249.94418972832304, 1.0};
    static constexpr T P2[5] = {-1612813.6304458193, -373337.6944484008, -17984.434409411766,
                                -295.01657892958843, -1.6414452837299065};
    static constexpr T Q2[4] = {-1612813.6304458193, 29865.713163054024, -250.64972445877993, 1.0};
    const T y = x * x;
    const T r1 = poly_eval(P1, y) / poly_eval(Q1, y);
    const T r2 = poly_eval(P2, y) / poly_eval(Q2, y);
    return r1 - std::log(x) * r2;
  }
  return (std::exp(-x) / std::sqrt(x)) * detail::k0_large_rational(1 / x);
}

template <class T>
inline T cyl_k1(T x) {
  if (x <= 1) {
    // 0 < x <= 1, y = x^2. |relative error of the fits| (tools/table_errors.py): P2/Q2 against x I1(x)
    // < 2^-58.9, P1/Q1 against x K1(x) - log(x) x I1(x) < 2^-54.8, K1 from both < 2^-54.8.
    static constexpr T P1[6] = {-2214937.4878243306, 719389.2006542059, 177333.24035147016,
                                7188.53826040848,    99.9913735674293,  0.4812707045687844};
    static constexpr T Q1[4] = {-2214937.4878243306, 37264.2986720677, -281.4391575453873, 1.0};
    static constexpr T P2[6] = {0.0,                -1353116.149278542, -147580.69205414222,
                                -4505.162376343609, -53.10391333518027, -0.22795590826955003};
    static constexpr T Q2[4] = {-2706232.298557084, 43117.65321135108, -305.07151578787597, 1.0};
    const T y = x * x;
    const T r1 = poly_eval(P1, y) / poly_eval(Q1, y);
    const T r2 = poly_eval(P2, y) / poly_eval(Q2, y);
    return (r1 + std::log(x) * r2) / x;
  }
  return (std::exp(-x) / std::sqrt(x)) * detail::k1_large_rational(1 / x);
}

// K0(x) e^x and K1(x) e^x, x > 1.
template <class T>
inline T cyl_k0_scaled(T x) {
  return (1 / std::sqrt(x)) * detail::k0_large_rational(1 / x);
}

template <class T>
inline T cyl_k1_scaled(T x) {
  return (1 / std::sqrt(x)) * detail::k1_large_rational(1 / x);
}

}  // namespace zarvo::math
