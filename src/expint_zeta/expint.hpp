// The exponential integral Ei(x), the principal value of the integral of e^t / t from -infinity to x,
// and the exponential integral E1(z) for z > 0 through which negative x are reduced.
//
// Method, by region of x:
//   x < 0:        Ei(x) = -E1(-x).
//   0 < x <= 6:   rational in t = x/3 - 1 times (x - root), plus log(x / root); within 0.1 of the
//                 positive root 0.37250741078136663... the logarithm is log1p((x - root) / r1), and the
//                 root is held as r1 + r2 so that Ei keeps full relative accuracy across its zero.
//   6 < x <= 40:  x + (e^x / x) * (Y + rational) on three intervals, each in its own reduced variable.
//   x > 40:       the same form in t = 1/x; from 41 on e^x is formed as e^(x - 40) * e^40 so that the
//                 result may exceed e^709 before it overflows.
// E1(z): z <= 1 a rational correction to z - log(z) - Y; z > 1 e^-z / z times a rational in 1/z, from
// 708 on (subnormal values) with e^-z split as e^-(z - 40) e^-40; from 745.2 on E1 is 0.
// Below r1 * 2^-1022 the quotient x / r1 of the first interval would be subnormal: log(x) - log(r1).
//
// Special cases of expint:
//   x = +-0          overflow error: ERANGE, -infinity
//   x = +infinity    overflow error: ERANGE, +infinity (so does every x whose Ei exceeds the range)
//   -745.2 < x <= -708  a negative subnormal, which the export's checked_narrowing flags (ERANGE)
//   x <= -738.5      |Ei| < 2^-1075: an underflow, ERANGE and -0
//   x = -infinity    -0 (the limit), no report
//   NaN              NaN, no report (every comparison fails and the last interval propagates it)
#pragma once

#include <cstddef>
#include <cmath>
#include <limits>

#include "core/constants.hpp"
#include "core/evaluation.hpp"
#include "core/log1p_expm1.hpp"
#include "policies/policies.hpp"
#include "zarvo/math/config.hpp"

namespace zarvo::math {

// From here on e^-z / z is far below half the smallest subnormal, 2^-1075 (it is from about 738.5 on):
// E1(z) is 0.
inline constexpr eval_type e1_zero_start = 745.2;

namespace detail {
// Near the ends of the range the exponentials are split at 40, as e^-(z - 40) e^-40 (E1) and
// e^(x - 40) e^40 (Ei), the factor e^+-40 applied last.
inline constexpr eval_type exp_split = 40;
inline constexpr eval_type e_minus_40 = 4.248354255291589e-18;
inline constexpr eval_type e40 = 2.3538526683702e+17;
}  // namespace detail

// E1(z) for z > 0 (and NaN, which gives 0); reports nothing.
template <class T>
T expint_e1(T z) {
  if (z <= 1) {
    // 0 < z <= 1, variable z: E1(z) = z - log(z) - Y + P(z)/Q(z), with Y + P(0) = Euler's constant.
    // |relative error of the fit| < 2^-54.2 (tools/table_errors.py).
    static constexpr eval_type Y = 0.6637353897094727;
    static constexpr eval_type P[] = {
        0.0865197248079398,     0.03209136653035592,   -0.2450882166397615,
        -0.036803173625794376,  -0.003991671060811133, -0.00011150779292119786};
    static constexpr eval_type Q[] = {
        1.0,                    0.3709138765939701,    0.05677067710420753,
        0.004273476000171037,   0.00013104990079843468, -5.286110295202171e-07};
    return ((z - std::log(z)) - Y) + poly_eval(P, z) / poly_eval(Q, z);
  }
  if (z < e1_zero_start) {
    // 1 < z < 745.2, variable r = 1/z: E1(z) = (e^-z / z) * (1 + P(r)/Q(r)). |relative error of the fit
    // 1 + P/Q against E1(z) z e^z| < 2^-55.3 for every z > 1 (tools/table_errors.py).
    static constexpr eval_type P[] = {
        -1.2101319065772557e-19, -0.9999999999999988, -43.3058660811818,   -724.5814827914625,
        -6046.825011271104,      -27182.625446673395, -66598.26523454186,  -86273.15677116495,
        -54844.45872264021,      -14751.489578612845, -1185.4572031520104};
    static constexpr eval_type Q[] = {
        1.0,                45.30586608118015,  809.1932149545503,  7417.376244546896,
        38129.55944848185,  113057.05869159632, 192104.04779022798, 180329.4983805018,
        86722.34034673347,  18455.412473772205, 1229.2078418240305, -0.776491285282331};
    T r = 1 / z;
    const T R = 1 + poly_eval(P, r) / poly_eval(Q, r);
    if (z < T(constants::exp_normal_limit)) return (std::exp(-z) * r) * R;  // e^-z a normal number
    // 708 <= z < 745.2: E1 is subnormal (or rounds to 0 from about z = 738.5 on). e^-z alone would be
    // subnormal already and lose its low bits before the product, so the product is formed at e^-(z - 40),
    // a normal number, and scaled by e^-40 last: the only rounding into the subnormal range is the final
    // one.
    return ((std::exp(-(z - detail::exp_split)) * r) * R) * detail::e_minus_40;
  }
  // z >= 745.2 (or NaN): e^-z / z is below half the smallest subnormal.
  return 0;
}

// E_n(z). The exponential integral reaches E1 only through n = 1 and z > 0, which goes straight to
// expint_e1; E_0(z) = e^-z / z is immediate. Other orders and z <= 0 are not needed by any export and
// are reported as domain errors (NaN) rather than evaluated.
template <class Policy, class T>
T expint_en(unsigned n, T z) {
  constexpr const char* function = "zarvo::math::expint<%1%>(unsigned, %1%)";
  if (std::isnan(z)) return z;
  if (!(z > 0)) return Policy::domain_error(function, "Function requires z > 0 but got z = %1%.", z);
  if (n == 0) return std::exp(-z) / z;
  if (n == 1) return expint_e1(z);
  return Policy::domain_error(function, "Orders other than 0 and 1 are not provided, got order %1%.", T(n));
}

namespace detail {

// Ei(x) = x + (e^x / x) * (Y + P(t)/Q(t)), the form of every region above 6.
template <class T, std::size_t N, std::size_t M>
inline T ei_rational_form(T x, T t, eval_type Y, const eval_type (&P)[N], const eval_type (&Q)[M]) {
  const T R = Y + poly_eval(P, t) / poly_eval(Q, t);
  return x + (std::exp(x) / x) * R;
}

// Ei(x) for x > 40 (and NaN), t = 1/x: Ei(x) = x + (e^x / x) * (Y + P(t)/Q(t)), with Y + P(0) = 1 exactly.
// |relative error of the fit Y + P/Q against (Ei(x) - x) x e^-x| < 2^-54.7 (tools/table_errors.py).
template <class Policy, class T>
T expint_above_40(T x) {
  constexpr const char* function = "zarvo::math::expint<%1%>(%1%)";
  static constexpr eval_type Y = 1.0130653381347656;
  static constexpr eval_type P[] = {
      -0.013065338134765625, 0.19029710559486576, 94.73650945371972,
      -2516.3532367984426,   18932.0850014926,    -38703.14313620567};
  static constexpr eval_type Q[] = {
      1.0,                61.97335928494399,  -2354.562113234202, 22329.14594898931,
      -70126.24514039657, 54738.28331477755,  8297.162963565184};
  T t = 1 / x;
  T R = Y + poly_eval(P, t) / poly_eval(Q, t);
  // From 41 on e^x is split as e^(x - 40) * e^40, so that R * e^x / x is tested against the range
  // before the last factor is applied.
  static constexpr eval_type split_start = 41.0;
  static constexpr eval_type exponent_limit = constants::exp_limit;  // largest x - 40 for which e^(x - 40) is formed
  if (x < split_start) return x + (std::exp(x) / x) * R;
  if (x - exp_split > exponent_limit) return Policy::template overflow_error<T>(function, nullptr);
  T scaled = R * (std::exp(x - exp_split) / x);
  if (scaled > std::numeric_limits<T>::max() / e40) return Policy::template overflow_error<T>(function, nullptr);
  return x + scaled * e40;
}

// Ei(x) for 0 < x <= 6, across the positive root of Ei.
template <class T>
T expint_up_to_6(T x) {
  // 0 < x <= 6, t = x/3 - 1: Ei(x) = (x - root) * P(t)/Q(t) + log(x / root). |relative error of the fit
  // against (Ei(x) - log(x / root)) / (x - root)| < 2^-52.2 (tools/table_errors.py).
  // The positive root of Ei, 0.372507410781366634461991866580..., as a double plus its remainder.
  static constexpr eval_type r1 = 0.3725074107813666;
  static constexpr eval_type r2 = 1.3140183414386028e-17;
  // Below this distance from the root, log(x / r1) would lose the digits of (x - root) / r1.
  static constexpr eval_type log1p_switch = 0.1;
  static constexpr eval_type P[] = {
      2.986772243435986,     0.3563436187693774,  0.7808360762837308,    0.114670926327032,
      0.049943477357651526,  0.007262245933412282, 0.001154782372278043, 0.0001164195236097652,
      7.982963656792697e-06, 2.777056254402009e-07};
  static constexpr eval_type Q[] = {
      1.0,                   -1.170904123654139,    0.6221510984601675,    -0.1951147820694954,
      0.039152343139296726,  -0.005048001586637057, 0.0003890340074360654, -1.389725896017817e-05};
  T t = x / 3 - 1;
  T result = poly_eval(P, t) / poly_eval(Q, t);
  T d = (x - r1) - r2;
  result *= d;
  // |d| < 0.1 keeps |d / r1| below 0.27, so the throwing log1p never reports.
  if (std::fabs(d) < log1p_switch) return result + log1p<throwing_policy>(T(d / r1));
  // Below r1 times the smallest normal number the quotient x / r1 would be subnormal and keep only a
  // few of its bits: the logarithm is then taken apart, log(x) (exact input) minus log(r1).
  const T q = x / r1;
  if (q < std::numeric_limits<T>::min()) return result + (std::log(x) - std::log(r1));
  return result + std::log(q);
}

}  // namespace detail

template <class Policy, class T>
T expint(T x) {
  constexpr const char* function = "zarvo::math::expint<%1%>(%1%)";
  if (x < 0) {
    // E1(-x) below half the smallest subnormal (from about x = -738.5 on) is an underflow: ERANGE and
    // -0; at x = -infinity -0 is the limit itself, without a report.
    const T e1 = expint_en<Policy>(1u, T(-x));
    if (e1 == 0 && x > -std::numeric_limits<T>::infinity())
      return -Policy::template underflow_error<T>(function, "Result of expint is too small to represent.");
    return -e1;
  }
  if (x == 0) return -Policy::template overflow_error<T>(function, nullptr);

  if (x <= 6) return detail::expint_up_to_6(x);

  if (x <= 10) {
    // 6 < x <= 10, t = x/2 - 4: Ei(x) = x + (e^x / x) * (Y + P(t)/Q(t)). |relative error of the fit
    // Y + P/Q against (Ei(x) - x) x e^-x| < 2^-53.9 (tools/table_errors.py).
    static constexpr eval_type Y = 1.1589851379394531;
    static constexpr eval_type P[] = {
        0.001393240861994028,    -0.034992122182388875,   -0.026409552075413484,
        -0.007612240030054764,   -0.0024749620959214364,  -0.00037488591794210025,
        -5.5408627202488183e-05, -3.964876489248045e-06};
    static constexpr eval_type Q[] = {
        1.0,                    0.7446255668232721,    0.32906109501176706,   0.10012862497731387,
        0.022385109912850636,   0.0036533419074231666, 0.0004024534085124768, 2.6364963072025568e-05};
    return detail::ei_rational_form(x, T(x / 2 - 4), Y, P, Q);
  }

  if (x <= 20) {
    // 10 < x <= 20, t = x/5 - 3: Ei(x) = x + (e^x / x) * (Y + P(t)/Q(t)). |relative error of the fit
    // Y + P/Q against (Ei(x) - x) x e^-x| < 2^-53.4 (tools/table_errors.py).
    static constexpr eval_type Y = 1.0869731903076172;
    static constexpr eval_type P[] = {
        -0.008938910943569457,  -0.048460773012713405,  -0.06528104442222368,
        -0.04784475726473097,   -0.02260592189237771,   -0.007206036369174821,
        -0.0015594194703597204, -0.0002097500226602009, -1.386522003491826e-05};
    static constexpr eval_type Q[] = {
        1.0,                  1.970172140390612,   1.8623246504307316,   1.0960143709033752,
        0.4388732857730889,   0.12253773197968611, 0.02334584782757693,  0.002781707691633037,
        0.00015915028116610875};
    return detail::ei_rational_form(x, T(x / 5 - 3), Y, P, Q);
  }

  if (x <= 40) {
    // 20 < x <= 40, t = x/10 - 3: Ei(x) = x + (e^x / x) * (Y + P(t)/Q(t)). The last coefficients are
    // kept as the fit left them: P's is negligible and Q's is exactly 0. |relative error of the fit
    // Y + P/Q against (Ei(x) - x) x e^-x| < 2^-52.7 (tools/table_errors.py).
    static constexpr eval_type Y = 1.0393753051757812;
    static constexpr eval_type P[] = {
        -0.003561651489144476,  -0.022993032035798232,  -0.04498143504822779,
        -0.04537593830481934,   -0.02720508372093807,   -0.009944030598833508,
        -0.002075922678122917,  -0.0001921780458577337, -1.131617847059114e-10};
    static constexpr eval_type Q[] = {
        1.0,                 2.8435440884014858,  3.6599610090072394,   2.750884643442931,
        1.2985244073998399,  0.3832131985107945,  0.06511654554962813,  0.004880710775192278,
        0.0};
    return detail::ei_rational_form(x, T(x / 10 - 3), Y, P, Q);
  }

  return detail::expint_above_40<Policy>(x);
}

}  // namespace zarvo::math
