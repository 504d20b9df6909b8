// Bessel functions of the first kind of orders 0 and 1, J0(x) and J1(x), for real x.
//
// Method, by region of |x| (each upper bound inclusive):
//   J0, x <= 4:      R(x^2) (x - x1)(x + x1), x1 = 2.4048... the first zero.
//   J0, 4 < x <= 8:  R(1 - x^2/64) (x - x2)(x + x2), x2 = 5.5200... the second zero.
//   J1, w < 2^-1017: x/2 rounded once. J1(x) = x/2 (1 - x^2/8 + ...), and x^2/8 is far below eps: where
//                    x/2 is a tie between two subnormals the true value lies just below it in magnitude,
//                    so the tie goes toward zero. (The rational form would round R(0) w ~ -0.034 w, itself
//                    subnormal below 6.5e-307, and lose whole units.)
//   J1, w <= 4:      R(w^2) w (w - x1)(w + x1), x1 = 3.8317...; 4 < w <= 8 the same with x2 = 7.0155...
//   x > 8:           the amplitude-phase form with rational corrections in (8/x)^2
//                    (fixed_order_amplitude_phase.hpp), the phase reduced exactly.
// R is a rational function of fixed degree; beside each table, the relative error of the fit against the
// function it stands for, measured by tools/table_errors.py. Each factored zero is held as a main part a
// (a multiple of 1/256, so x - a is exact next to the zero), a correction b and r, the binary64 value
// nearest the zero: x - zero is formed as (x - a) - b, x + zero as x + r. a + b is the zero to within
// 7.6e-20 (the rounding of b), so that next to a zero the relative error is about 7.6e-20 / |x - zero|:
// 6.4e-4 at the double nearest the first zero of J0.
//
// Special cases: J0 is even, J1 odd; J0(+-0) = 1, J1(+-0) = 0, J0(+-inf) = J1(+-inf) = 0; NaN gives NaN.
// Neither routine reports an error.
#pragma once

#include <cmath>
#include <limits>

#include "bessel/fixed_order_amplitude_phase.hpp"
#include "core/evaluation.hpp"
#include "zarvo/math/config.hpp"

namespace zarvo::math {

template <class T>
T cyl_j0(T x) {
  x = std::fabs(x);
  if (x == 0) return 1;

  if (x <= 4) {
    // 0 < x <= 4, t = x^2; the first zero factored out.
    // |relative error of P/Q against J0(x) / (x^2 - x1^2)| < 2^-52.0 on (0, 4] (tools/table_errors.py)
    static constexpr eval_type P[] = {-412986685009.9087, 27282507878.60594,   -621407004.2354012,
                                      6630299.79048338,   -36629.81465510709,  103.44222815443189,
                                      -0.12117036164593528};
    static constexpr eval_type Q[] = {2388378799633.229,  26328198300.85965, 139850973.72263435,
                                      456126.9622421994,  936.1402239233771, 1.0,
                                      0.0};
    static constexpr eval_type x1_main = 2.40625;
    static constexpr eval_type x1_correction = -0.0014244423042272315;
    static constexpr eval_type x1 = 2.404825557695773;
    const T t = x * x;
    return rational_eval(P, Q, t) * ((x - x1_main) - x1_correction) * (x + x1);
  }

  if (x <= 8) {
    // 4 < x <= 8, t = 1 - x^2/64 in [0, 0.75); the second zero factored out.
    // |relative error of P/Q against J0(x) / (x^2 - x2^2)| < 2^-52.7 on (4, 8] (tools/table_errors.py)
    static constexpr eval_type P[] = {-1831.9397969392085, -12254.07816137899, -7287.970246446462,
                                      10341.910641583727,  11725.046279757104, 4417.670702532509,
                                      743.2119668062425,   48.5917033559165};
    static constexpr eval_type Q[] = {-357834.78026152303, 245991.0226258631,   -84055.06259116957,
                                      18680.99000835919,   -2945.876654550934,  333.07310774649073,
                                      -25.258076240801554, 1.0};
    static constexpr eval_type x2_main = 5.51953125;
    static constexpr eval_type x2_correction = 0.0005468602863106496;
    static constexpr eval_type x2 = 5.520078110286311;
    const T t = 1 - x * x * T(0.015625);
    return rational_eval(P, Q, t) * ((x - x2_main) - x2_correction) * (x + x2);
  }

  return detail::fixed_order_large_x0(x).j;
}

template <class T>
T cyl_j1(T x) {
  const T w = std::fabs(x);
  if (x == 0) return 0;

  T value;
  if (w < T(0x1p-1017)) {
    // w/2 is exact unless w is an odd multiple of the smallest subnormal; then (w - 2^-1074)/2 is.
    const T half = w / 2;
    value = half + half == w ? half : (w - std::numeric_limits<T>::denorm_min()) / 2;
  } else if (w <= 4) {
    // 0 < w <= 4, t = w^2; the first zero factored out.
    // |relative error of P/Q against J1(w) / (w (w^2 - x1^2))| < 2^-51.9 on (0, 4] (tools/table_errors.py)
    static constexpr eval_type P[] = {-142585098013.66644, 6678104126.14924,   -115486967.64841276,
                                      980629.0409895825,   -4461.579298277507, 10.650724020080236,
                                      -0.010767857011487301};
    static constexpr eval_type Q[] = {4186860446082.0176, 42091902282.58013, 202283751.40097034,
                                      591176.1449417479,  1074.227223951738, 1.0,
                                      0.0};
    static constexpr eval_type x1_main = 3.83203125;
    static constexpr eval_type x1_correction = -0.0003252797924876844;
    static constexpr eval_type x1 = 3.8317059702075125;
    const T t = w * w;
    value = rational_eval(P, Q, t) * w * ((w - x1_main) - x1_correction) * (w + x1);
  } else if (w <= 8) {
    // 4 < w <= 8, t = w^2 (unlike J0, not shifted); the second zero factored out.
    // |relative error of P/Q against J1(w) / (w (w^2 - x2^2))| < 2^-48.5 on (4, 8] (tools/table_errors.py): the weakest
    // of these fits (J1(4.05) comes out 7.1 ulps off).
    static constexpr eval_type P[] = {-1.7527881995806512e+16, 1660853173129901.8, -36658018905416.664,
                                      355806656709.1062,       -1811393126.9860668, 5079326.614801118,
                                      -7502.334222078161,      4.6179191852758255};
    static constexpr eval_type Q[] = {1.725390588844768e+18, 1.7128800897135812e+16, 84899346165481.42,
                                      276227772862.44086,    648725028.9959639,      1126712.5065029138,
                                      1388.6978985861358,    1.0};
    static constexpr eval_type x2_main = 7.015625;
    static constexpr eval_type x2_correction = -3.8330184381246464e-05;
    static constexpr eval_type x2 = 7.015586669815619;
    const T t = w * w;
    value = rational_eval(P, Q, t) * w * ((w - x2_main) - x2_correction) * (w + x2);
  } else {
    value = detail::fixed_order_large_x1(w).j;
  }
  return x < 0 ? -value : value;
}

}  // namespace zarvo::math
