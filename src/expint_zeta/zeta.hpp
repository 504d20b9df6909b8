// The Riemann zeta function zeta(s) for real s, s != 1.
//
// Both routines take s and sc = 1 - s, computed once by the caller, so that s - 1 keeps its digits
// near the pole.
//
// Method:
//   s > 0:   zeta_rational, a chain of rational approximations on fixed intervals:
//            s < 1 and 1 < s <= 2 around the pole (the pole term 1/(s - 1) taken out), (2, 4] with the
//            pole term and a constant offset, (4, 7], (7, 15), [15, 36) as 1 + exp(rational),
//            [36, 56) as 1 + 2^-s, and 1 from 56 on (2^-56 is below half an ulp of 1).
//   s < 0:   the functional equation zeta(s) = 2 sin(pi s/2) (2 pi)^-(1-s) Gamma(1-s) zeta(1-s).
//            Up to 1 - s = 142 the four factors are multiplied as they stand. Beyond it Gamma(1 - s)
//            or the power inside it soon leaves the range (Gamma(1 - s) from s = -170.6 on) although
//            zeta(s) is still representable (down to about s = -260, and further where sin(pi s/2)
//            is small), so Gamma is taken apart into its Lanczos form and the factors are applied in
//            an order that stays in range until the last product; an estimate of log|zeta(s)| first
//            sends the values far beyond the range straight to the overflow.
//            Three inputs of the equation are rounded and their exponents multiply the rounding: 2 pi
//            (its error times sc in (2 pi)^-sc), sc = 1 - s (rounded where 1 - s falls into a higher
//            binade or s has digits below the ulp of 1 - s) and the Lanczos base zgh = sc + g - 1/2
//            (in zgh^(sc - 1/2) e^-zgh). Each error is known exactly, and the result is corrected by the
//            first-order change it causes (every term is below 1e-13, so the second order is below 1e-26).
//            Gamma(sc) is formed here in its Lanczos form for that reason, except at integers, where the
//            factorial is exact, and below sc = 3, where 1 + tgamma1pm1(-s) takes the exact s - 1.
//
// Special cases:
//   s = 1                 pole error: EDOM, NaN
//   s = 0                 -0.5
//   s = -2, -4, ...       0 exactly (trivial zeros, -infinity included)
//   s = +infinity         1
//   NaN                   NaN, no report
//   |zeta(s)| too large   overflow error: ERANGE, the infinity of the sign of zeta(s)
//   s <= -4294967296 and not an even integer: sin(pi s/2) is taken by the throwing sin_pi_x, whose
//                         integer part no longer fits an int: zarvo::math::rounding_error is thrown.
#pragma once

#include <cmath>
#include <limits>

#include "core/constants.hpp"
#include "core/evaluation.hpp"
#include "core/gamma.hpp"
#include "core/sin_pi.hpp"
#include "policies/policies.hpp"
#include "zarvo/math/config.hpp"

namespace zarvo::math {

// zeta(s) for s > 0, and for the 1 - s > 1 of the reflection; sc = 1 - s.
template <class Policy, class T>
T zeta_rational(T s, T sc) {
  if (s < 1) {
    // 0 < s < 1, y = 1 - s: zeta(s) = (P(y)/Q(y) - Y + (1 - s)) / (1 - s), with Y = 1 + P(0).
    // |relative error of the fit against zeta(s)| < 2^-55.4 on (0, 1) (tools/table_errors.py)
    static constexpr eval_type Y = 1.2433929443359375;
    static constexpr eval_type P[] = {
        0.2433929443359375,     -0.4909247051635357,     0.055761621477604675,
        -0.003209124988790859,  0.0004515345286457964,   -9.332412703570615e-06};
    static constexpr eval_type Q[] = {
        1.0,                    -0.27996033431034445,    0.04196762233099861,
        -0.00413421406552171,   0.00024978985622317937,  -1.0185578841856403e-05};
    T y = sc;
    return ((poly_eval(P, y) / poly_eval(Q, y) - Y) + sc) / sc;
  }
  if (s <= 2) {
    // 1 < s <= 2, y = s - 1: zeta(s) = P(y)/Q(y) + 1/y; P(0) is Euler's constant.
    // |relative error of P/Q against zeta(s) - 1/(s - 1)| < 2^-56.0 on (1, 2] (tools/table_errors.py)
    static constexpr eval_type P[] = {
        0.5772156649015329,     0.24321064694010716,     0.04173646739882165,
        0.003902520870728433,   0.0002496063671518772,   1.101084409767329e-05};
    static constexpr eval_type Q[] = {
        1.0,                    0.29520127712663174,     0.043460910607305496,
        0.004349305820858264,   0.0002557842261404885,   1.0991819782396113e-05};
    T y = -sc;
    return poly_eval(P, y) / poly_eval(Q, y) + 1 / y;
  }
  if (s <= 4) {
    // 2 < s <= 4, y = s - 2: zeta(s) = P(y)/Q(y) + (1/(s - 1) + Y).
    // |relative error of Y + P/Q against zeta(s) - 1/(s - 1)| < 2^-57.7 on (2, 4] (tools/table_errors.py)
    static constexpr eval_type Y = 0.6986598968505859;
    static constexpr eval_type P[] = {
        -0.053725830002359504,  0.04451634732923656,     0.012867767353451996,
        0.0009754177045739176,  7.698751015736541e-05,   3.280325100003831e-06};
    static constexpr eval_type Q[] = {
        1.0,                    0.3338319455303405,      0.048779843129140764,
        0.0047903970857355845,  0.00027077670395633634,  1.0695186753205734e-05,
        2.3627662397497864e-08};
    T y = s - 2;
    return poly_eval(P, y) / poly_eval(Q, y) + (1 / (-sc) + Y);
  }
  if (s <= 7) {
    // 4 < s <= 7, y = s - 4: zeta(s) = 1 + exp(P(y)/Q(y)).
    // |relative error of exp(P/Q) against zeta(s) - 1| < 2^-53.5 on (4, 7), of zeta from it < 2^-57.9
    // (tools/table_errors.py)
    static constexpr eval_type P[] = {
        -2.497101906022594,     -2.600133018094757,      -0.9392604353771099,
        -0.13844861799574154,   -0.007017212405498024,   -2.2925731059489392e-05};
    static constexpr eval_type Q[] = {
        1.0,                    0.7060390259377451,      0.15739599649558628,
        0.010611795097684508,   -3.6910273311764616e-05, 4.9340956392759e-06,
        -2.3405548702528722e-07, 7.188337293654598e-09,  -1.1292001134749475e-10};
    T y = s - 4;
    return 1 + std::exp(poly_eval(P, y) / poly_eval(Q, y));
  }
  if (s < 15) {
    // 7 < s < 15, y = s - 7: zeta(s) = 1 + exp(P(y)/Q(y)).
    // |relative error of exp(P/Q) against zeta(s) - 1| < 2^-50.0 on (7, 15), of zeta from it < 2^-57.1
    // (tools/table_errors.py)
    static constexpr eval_type P[] = {
        -4.785580284951356,     -1.8919736488197254,     -0.21140713487441282,
        -0.0001892047582600767, 0.0011514092388917874,   6.399492042131645e-05,
        1.393489324453249e-06};
    static constexpr eval_type Q[] = {
        1.0,                    0.24434533737818856,     0.008733707544922887,
        -0.0011759276533443448, -7.437436828999331e-05,  -2.1750464515767985e-06,
        4.710012640030765e-09,  -8.333784406253855e-11,  6.998415452048457e-13};
    T y = s - 7;
    return 1 + std::exp(poly_eval(P, y) / poly_eval(Q, y));
  }
  if (s < 36) {
    // 15 <= s < 36, y = s - 15: zeta(s) = 1 + exp(P(y)/Q(y)); Q keeps the fit's two trailing zeros.
    // |relative error of exp(P/Q) against zeta(s) - 1| < 2^-46.5 on [15, 36), of zeta from it < 2^-62.2
    // (tools/table_errors.py)
    static constexpr eval_type P[] = {
        -10.39489505733089,     -2.858272196711067,      -0.34772826653924577,
        -0.025115606465534634,  -0.001194591734169687,   -3.825293235079675e-05,
        -7.855236337967234e-07, -8.214657090954655e-09};
    static constexpr eval_type Q[] = {
        1.0,                    0.2081963335726719,      0.019568765731720502,
        0.0011107963810248593,  4.0850774626603926e-05,  9.555611230656935e-07,
        1.185071534740229e-08,  2.226094836273526e-15,   0.0,
        0.0};
    T y = s - 15;
    return 1 + std::exp(poly_eval(P, y) / poly_eval(Q, y));
  }
  // 36 <= s < 56: the terms from 3^-s on are below half an ulp of 1 + 2^-s.
  if (s < 56) return 1 + std::pow(T(2), -s);
  // s >= 56 (and a NaN s, which zeta never passes here): 2^-s is below half an ulp of 1.
  return 1;
}

namespace detail {

// The first-order change of log Gamma(sc) when Gamma is taken of the rounded sc instead of sc + sc_error:
// sc_error psi(sc), with psi(sc) ~ log(sc) - 1/(2 sc) - 1/(12 sc^2), within 0.006 of psi for sc >= 1 and
// so far more than the correction (below 1e-13) needs.
template <class T>
T zeta_gamma_argument_correction(T sc, T sc_error) {
  return sc_error == 0 ? T(0) : sc_error * (std::log(sc) - T(0.5) / sc - 1 / (12 * sc * sc));
}

// Gamma(sc) = L(sc) zgh^(sc - 1/2) e^-zgh (Lanczos, zgh = (sc + g) - 1/2) for the reflection, sc > 1.
// zgh_parts forms zgh and adds to correction the first-order change of the result with the exact errors
// of the rounded inputs: zgh's two roundings (a two-sum, then the exact error of a - 1/2 for |a| > 1/2)
// times (sc - 1/2)/zgh - 1, the slope of log(zgh^(sc - 1/2) e^-zgh), and that of the rounded sc.
template <class T>
void zeta_gamma_lanczos_parts(T sc, T sc_error, T& zgh, T& correction) {
  const T G = T(lanczos_g);
  const T sum = sc + G;
  const T sum_sc = sum - G;
  const T sum_error = (sc - sum_sc) + (G - (sum - sum_sc));
  zgh = sum - T(0.5);
  const T zgh_error = ((sum - zgh) - T(0.5)) + sum_error;
  correction += zgh_error * ((sc - T(0.5)) / zgh - 1) + zeta_gamma_argument_correction(sc, sc_error);
}

// Gamma(sc) for 1 < sc <= 142, sc not an integer: the power in one piece, as tgamma forms it.
template <class T>
T zeta_gamma_lanczos(T sc, T sc_error, T& correction) {
  T zgh;
  zeta_gamma_lanczos_parts(sc, sc_error, zgh, correction);
  return lanczos_rational(sc) * (std::pow(zgh, sc - T(0.5)) / std::exp(zgh));
}

inline constexpr const char* zeta_literal = "zarvo::math::zeta<%1%>(%1%)";

// zeta(s) for s < 0 by the reflection formula (see zeta) where sc = 1 - s exceeds 142 and Gamma(sc) is
// formed in parts: t = sin(pi s/2), correction the relative correction for the rounded inputs so far.
template <class Policy, class T>
T zeta_reflection_beyond_direct(T s, T sc, T sc_error, T t, T correction) {
  constexpr const char* function = zeta_literal;
  static constexpr eval_type two_pi = constants::two_pi;
  T zgh;
  zeta_gamma_lanczos_parts(sc, sc_error, zgh, correction);

  // sc > 142: Gamma(sc) = L(sc) * zgh^(sc - 1/2) * e^-zgh (Lanczos, zgh = sc + g - 1/2), so
  //   zeta(s) = (2 t zeta(sc) L(sc)) * (2 pi)^-sc * zgh^(sc - 1/2) * e^-zgh.
  // First the logarithm of the magnitude: its rounding error (below 1e-4 even at sc = 2^32) is far
  // inside the margin of one unit above log(largest finite), so a value sent to the overflow here is
  // certainly beyond the range. zeta(sc) = 1 and L(sc) ~ sqrt(2 pi) here, and t != 0 since s is not
  // an even integer.
  T lead = ((t + t) * zeta_rational<Policy>(sc, s)) * lanczos_rational(sc);
  T log_magnitude = std::log(std::fabs(lead)) + (sc - T(0.5)) * std::log(zgh) - zgh - sc * std::log(T(two_pi));
  static constexpr eval_type log_overflow_margin = 1;
  if (log_magnitude > std::log(std::numeric_limits<T>::max()) + log_overflow_margin) {
    T inf = Policy::template overflow_error<T>(function, nullptr);
    return t < 0 ? -inf : inf;
  }
  // Now sc < 290 or so. Every partial product lies between e^-600 and e^600: the lead factor is at
  // least 2 sin(pi 2^-46) ~ 9e-14, (2 pi)^-sc is at least e^-535, a quarter power zgh^((sc - 1/2)/4)
  // is at most e^420 and e^-zgh at least e^-300; only the last product can leave the range, when
  // zeta(s) itself does.
  T quarter = std::pow(zgh, (sc - T(0.5)) / 4);
  T result = lead * std::pow(T(two_pi), -sc);
  result *= quarter;
  result *= quarter;
  result *= std::exp(-zgh);
  result *= quarter;
  result *= quarter;
  if (std::isfinite(result)) result += result * correction;  // may still round up to the overflow
  if (std::isinf(result)) {
    T inf = Policy::template overflow_error<T>(function, nullptr);
    return t < 0 ? -inf : inf;
  }
  return result;
}

}  // namespace detail

template <class Policy, class T>
T zeta(T s, T sc) {
  constexpr const char* function = detail::zeta_literal;
  static constexpr eval_type two_pi = constants::two_pi;
  if (std::isnan(s)) return s;  // zeta is not constant: a NaN argument has no value but NaN
  if (s == 1) return Policy::pole_error(function, "zeta has a pole at s = %1%.", s);
  if (s == 0) return T(-0.5);
  if (!(s < 0)) return zeta_rational<Policy>(s, sc);

  // s < 0: zeta(s) = 2 sin(pi s/2) (2 pi)^-sc Gamma(sc) zeta(sc), with sc = 1 - s > 1.
  // For -2^-53 <= s < 0, 1 - s rounds to 1 and the equation would meet the pole of zeta(sc) (and for
  // the smallest subnormal s, s/2 rounds to 0); there zeta(s) = -1/2 - s log(2 pi)/2 + O(s^2), and
  // s^2 < 2^-106 is far below the rounding of the result.
  if (sc == 1) return T(-0.5) - s * T(constants::half_log_two_pi);
  T h = s * T(0.5);
  if (std::floor(h) == h) return 0;  // s = -2, -4, ..., -infinity: a trivial zero
  // h < 0, so sin_pi_x takes its throwing branch: beyond the int range of its integer part it raises
  // the rounding error of itrunc.
  T t = sin_pi_x<Policy>(h);

  // The relative correction for the rounded inputs (see the head comment). 2 pi = two_pi (1 + k), so
  // (2 pi)^-sc = two_pi^-sc (1 - sc k). The true complement is sc + sc_error, sc_error exact (1 - sc is
  // exact, a multiple of ulp(sc) below sc, and the rounding error of 1 - s is representable);
  // d/dsc log (2 pi)^-sc is -log(2 pi), and d/dsc log Gamma(sc) = psi(sc) where Gamma is taken of the
  // rounded sc. zeta(sc) receives the exact s - 1 = -s where its pole term needs it, and beyond sc = 4
  // its slope (below 0.07) times sc_error stays under 0.3 ulp.
  static constexpr eval_type two_pi_rounding = 3.8981718325193755e-17;  // (2 pi - two_pi) / two_pi
  const T sc_error = (1 - sc) - s;
  T correction = -sc * T(two_pi_rounding) - sc_error * T(constants::log_two_pi);

  // Up to sc = 142 every factor is representable: Gamma(sc) < 1e244, including the power
  // zgh^(sc - 1/2) < e^708 formed in one piece, and (2 pi)^-sc keeps the product small.
  static constexpr eval_type gamma_direct_limit = 142;
  if (sc <= gamma_direct_limit) {
    T g;
    if (std::floor(sc) == sc) {
      // (sc - 1)!, exact from the table; sc itself may be rounded (1 - s a tie just below an integer).
      g = tgamma<Policy>(sc);
      correction += detail::zeta_gamma_argument_correction(sc, sc_error);
    } else if (sc < 3) {
      // Gamma(1 + dz) with the exact dz = -s (log Gamma fitted around its zeros at 1 and 2): no rounded
      // argument, and none of the Lanczos sum's rounding (up to 10 ulps at sc ~ 1.1).
      g = 1 + tgamma1pm1<Policy>(-s);
    } else {
      g = detail::zeta_gamma_lanczos(sc, sc_error, correction);
    }
    T p = std::pow(T(two_pi), -sc);
    const T result = zeta_rational<Policy>(sc, s) * (((t + t) * p) * g);
    return result + result * correction;
  }
  return detail::zeta_reflection_beyond_direct<Policy>(s, sc, sc_error, t, correction);
}

}  // namespace zarvo::math
