// The gamma function and its relatives: tgamma, tgamma1pm1, lgamma_small_arg, tgamma_delta_ratio and
// gamma_quotient. Everything rests on one 13-term Lanczos approximation and on the factorial table.
//
// tgamma(z):
//   z a non-positive integer (0, -inf included)  pole error: EDOM, NaN
//   z <= -20                                     reflection Gamma(z) = -pi / (Gamma(-z) * z sin(pi z));
//                                                a result of 0 is an underflow (ERANGE, 0), a subnormal
//                                                result a denormal error (ERANGE, the value)
//   -20 < z < 0                                  shifted up to (0, 1) by Gamma(z) = Gamma(z + 1) / z
//   integer 1 <= z < 170                         factorial_table[z - 1], exact
//   0 < z < ~3.3e-306                            1/z, where the Lanczos sum L(z) ~ 589/z overflows
//                                                (+infinity with ERANGE below 2^-1024)
//   otherwise                                    Lanczos: L(z) (z + g - 1/2)^(z - 1/2) / e^(z + g - 1/2);
//                                                where z log z > 709 (or the power itself would pass
//                                                e^709) it is taken as two half powers so that
//                                                nothing overflows before the test;
//                                                overflow (z > ~171.6, +inf) is ERANGE and +infinity.
//   NaN gives NaN without a report. The result passes checked_narrowing.
//
// tgamma1pm1(dz) = Gamma(1 + dz) - 1: for -0.5 <= dz < 2 through expm1 of log Gamma near 1 and 2
// (lgamma_small_arg, rational fits around the zeros of log Gamma), elsewhere tgamma(1 + dz) - 1.
//
// tgamma_delta_ratio(z, delta) = Gamma(z) / Gamma(z + delta), for z > 0 and z + delta > 0 (else a domain
// error, EDOM, NaN): table quotient for integers within the table, a finite product for integral
// |delta| < 20, otherwise the quotient of the two Lanczos forms with the powers combined.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "core/constants.hpp"
#include "core/evaluation.hpp"
#include "core/factorial_table.hpp"
#include "core/log1p_expm1.hpp"
#include "core/rounding.hpp"
#include "core/sin_pi.hpp"
#include "policies/checked_narrowing.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

// ---- Lanczos approximation, 13 terms ----------------------------------------------------------------
// Gamma(z) ~ lanczos_rational(z) * (z + g - 1/2)^(z - 1/2) / e^(z + g - 1/2), z > 0.

inline constexpr eval_type lanczos_g = 6.02468004077673;
inline constexpr std::size_t lanczos_terms = 13;

// z (z + 1) (z + 2) ... (z + 11) in ascending powers of z.
inline constexpr std::uint32_t lanczos_denominators[lanczos_terms] = {
    0u, 39916800u, 120543840u, 150917976u, 105258076u, 45995730u, 13339535u,
    2637558u, 357423u, 32670u, 1925u, 66u, 1u};

// The Lanczos sum as a rational function of z, z > 0. |relative error of the approximation of Gamma(z)|
// < 2^-53.0 on [2^-30, 2^30] (tools/table_errors.py), largest as z grows: the sum tends to num[12], which
// is sqrt(2 pi) 1 ulp low.
template <class T>
inline T lanczos_rational(T z) {
  static constexpr T num[lanczos_terms] = {
      23531376880.41076,  42919803642.6491,   35711959237.35567,  17921034426.03721,
      6039542586.352028,  1439720407.3117216, 248874557.86205417, 31426415.585400194,
      2876370.6289353725, 186056.26539522348, 8071.672002365816,  210.82427775157936,
      2.5066282746310002};
  return rational_eval(num, lanczos_denominators, z);
}

// The same sum times exp(-g), for forms that divide by e^(z + g - 1/2) themselves (beta), z > 0.
// |relative error of the approximation of Gamma(z)| < 2^-53.9 on [2^-30, 2^30] (tools/table_errors.py).
inline constexpr eval_type lanczos_scaled_numerators[lanczos_terms] = {
    56906521.913471565, 103794043.11634454, 86363131.2881386,   43338889.32467614,
    14605578.087685067, 3481712.154980646,  601859.6171681099,  75999.29304014542,
    6955.999602515376,  449.9445569063168,  19.519927882476175, 0.5098416655656676,
    0.006061842346248907};

// The scaled sum at three arguments at once (the three sums of beta): the three evaluations are
// independent, and side by side their chains of multiply-adds overlap.
template <class T>
inline void lanczos_rational_scaled3(const T (&z)[3], T (&out)[3]) {
  static constexpr paired_orders<T, lanczos_terms> table =
      make_paired_orders<T>(lanczos_scaled_numerators, lanczos_denominators);
  rational_eval_side_by_side(table, z, out);
}

// ---- tgamma -------------------------------------------------------------------------------------------

namespace detail {

inline constexpr const char* tgamma_literal = "zarvo::math::tgamma<%1%>(%1%)";

// Up to this argument the Lanczos power (z + g - 1/2)^(z - 1/2) is always taken whole.
inline constexpr double split_power_min = 140;

// Gamma(z) without the final range check.
template <class Policy, class T>
T tgamma_core(T z) {
  constexpr T max_value = std::numeric_limits<T>::max();
  constexpr T pi_value = T(constants::pi);
  T result = 1;
  if (z <= 0) {
    if (std::floor(z) == z) return Policy::pole_error(tgamma_literal, "Evaluation of tgamma at a negative integer %1%.", z);
    if (z <= -20) {
      // Reflection; Gamma(-z) may itself overflow to +inf, and then the quotient underflows to 0.
      T r = tgamma_core<Policy>(-z) * x_sin_pi_x(z);
      if (std::fabs(r) < 1 && max_value * std::fabs(r) < pi_value)
        return Policy::template overflow_error<T>(tgamma_literal, "Result of tgamma is too large to represent.");
      r = -pi_value / r;
      if (r == 0) return Policy::template underflow_error<T>(tgamma_literal, "Result of tgamma is too small to represent.");
      if (std::fpclassify(r) == FP_SUBNORMAL)
        return Policy::denormal_error(tgamma_literal, "Result of tgamma is denormalized.", r);
      return r;
    }
    // -20 < z < 0: Gamma(z) = Gamma(z + n) / (z (z + 1) ... (z + n - 1)), ending with z in [0, 1).
    while (z < 0) {
      result /= z;
      z += 1;
    }
  }
  // Here z is an integer in [1, 170), so the plain conversion is exact.
  if (std::floor(z) == z && z < constants::factorial_max) return result * factorial_table[int(z) - 1];
  const T L = lanczos_rational(z);
  // L(z) ~ 589 / z passes the range below z ~ 3.3e-306, while Gamma(z) ~ 1/z does not until 2^-1024:
  // there Gamma(z) = Gamma(1 + z) / z, and Gamma(1 + z) = 1 - 0.577 z is 1 to far below rounding.
  if (std::isinf(L)) return result / z;
  result *= L;
  const T zgh = z + lanczos_g - T(0.5);
  // Near the overflow threshold the power is taken as (zgh^(z/2 - 1/4))^2 with a test before the second
  // factor. z log z > 709 alone misses 142.53 < z < 142.9, where zgh^(z - 1/2) itself overflows although
  // Gamma(z) ~ 1e245 does not; the second test sends that band (from z ~ 142.4) to the split form too.
  // Both tests are false up to z = 140 (694.8 at most there), where the two logarithms are not taken.
  if (z > T(split_power_min) &&
      (z * std::log(z) > constants::exp_limit || (z - T(0.5)) * std::log(zgh) > constants::exp_limit)) {
    if (z * std::log(zgh) * T(0.5) > constants::exp_limit)
      return Policy::template overflow_error<T>(tgamma_literal, "Result of tgamma is too large to represent.");
    const T hp = std::pow(zgh, z * T(0.5) - T(0.25));
    result *= hp / std::exp(zgh);
    if (max_value / hp < result)
      return Policy::template overflow_error<T>(tgamma_literal, "Result of tgamma is too large to represent.");
    result *= hp;
  } else {
    result *= std::pow(zgh, z - T(0.5)) / std::exp(zgh);
  }
  return result;
}

}  // namespace detail

template <class Policy, class T>
T tgamma(T z) {
  return checked_narrowing<Policy>(detail::tgamma_core<Policy>(z), detail::tgamma_literal);
}

// ---- log Gamma near 1 and 2 ---------------------------------------------------------------------------

// log(Gamma(z)) for small z (accurate for 0 < z < 3, correct beyond by the recurrence), with zm1 = z - 1
// and zm2 = z - 2 supplied by the caller without cancellation. Each region is written as
// r * (Y + R(x)) with r vanishing at the zero of log Gamma the region contains (z = 1 or z = 2), so the
// relative accuracy holds right up to the zeros.
template <class T>
T lgamma_small_arg(T z, T zm1, T zm2) {
  if (z < std::numeric_limits<T>::epsilon()) return -std::log(z);
  if (zm1 == 0 || zm2 == 0) return T(0);
  T result = 0;
  if (z > 2) {
    if (z >= 3) {
      // Down into [2, 3) by log Gamma(z) = log Gamma(z - 1) + log(z - 1).
      do {
        z -= 1;
        zm2 -= 1;
        result += std::log(z);
      } while (z >= 3);
      zm2 = z - 2;
    }
    // 2 < z < 3, variable zm2 = z - 2; r = (z - 2)(z + 1). |relative error of the fit r (Y + P1/Q1)
    // against log Gamma(z)| < 2^-56.2 on [2, 3] (tools/table_errors.py).
    static constexpr T P1[7] = {-0.01803556856784494,  0.02512664961998968,   0.049410315156753225,
                                0.0172491608709614,    -0.0002594535632054381, -0.0005410098692152044,
                                -3.245886498259485e-05};
    static constexpr T Q1[8] = {1.0,
                                1.962029871977952,
                                1.4801966942423133,
                                0.5413914320717209,
                                0.09885042511280101,
                                0.008213096746488934,
                                0.00022493629192211576,
                                -2.2335276320861708e-07};
    const T r = zm2 * (z + 1);
    const T R = poly_eval(P1, zm2) / poly_eval(Q1, zm2);
    return (r * T(0.15896368026733398) + r * R) + result;
  }
  if (z < 1) {
    // Up into [1, 2) by log Gamma(z) = log Gamma(z + 1) - log(z).
    result = -std::log(z);
    zm2 = zm1;
    zm1 = z;
    z += 1;
  }
  if (z <= T(1.5)) {
    // 1 <= z <= 1.5, variable zm1 = z - 1; r = (z - 1)(z - 2). |relative error of the fit r (Y + P2/Q2)
    // against log Gamma(z)| < 2^-58.0 (tools/table_errors.py).
    static constexpr T P2[7] = {0.04906224540690395,  -0.09691175301595212, -0.4149833583594954,
                                -0.4065671242119384,  -0.1584135863906922,  -0.024014982064857155,
                                -0.0010034668769627955};
    static constexpr T Q2[7] = {1.0,
                                3.0234982984646304,
                                3.4873958536072385,
                                1.9141558827442668,
                                0.5071377386143635,
                                0.05770397226904519,
                                0.001957681026011072};
    const T r = zm1 * zm2;
    const T R = poly_eval(P2, zm1) / poly_eval(Q2, zm1);
    return (r * T(0.5281534194946289) + r * R) + result;
  }
  // 1.5 < z <= 2, variable 2 - z; r = (z - 1)(z - 2). |relative error of the fit r (Y + P3/Q3) against
  // log Gamma(z)| < 2^-55.2 (tools/table_errors.py).
  static constexpr T P3[6] = {-0.029232972183027003, 0.14421626775719232,    -0.14244039073863127,
                              0.05428096940550536,   -0.008505359768683364,  0.0004311713426792973};
  static constexpr T Q3[7] = {1.0,
                              -1.5016935605448505,
                              0.846973248876495,
                              -0.22009515181499575,
                              0.02558279715597587,
                              -0.0010066679553914337,
                              -8.271935218912905e-07};
  const T r = zm1 * zm2;
  const T R = poly_eval(P3, -zm2) / poly_eval(Q3, -zm2);
  return (r * T(0.45201730728149414) + r * R) + result;
}

// ---- Gamma(1 + dz) - 1 --------------------------------------------------------------------------------

// The inner calls are c_error_policy instances (none of them can fail for these arguments; a result
// near dz = 0 may be subnormal), silent_policy ones under silent_policy, except the expm1 of the negative
// branch, which is the throwing instance; otherwise Policy only selects the final check, so the routine
// can be instantiated with any policy, and under silent_policy it records nothing.
template <class Policy, class T>
T tgamma1pm1(T dz) {
  using inner = std::conditional_t<std::is_same_v<Policy, silent_policy>, silent_policy, c_error_policy>;
  constexpr const char* function = "zarvo::math::tgamma1pm1<%!%>(%1%)";
  T result;
  if (dz < 0) {
    if (dz < T(-0.5)) {
      result = zarvo::math::tgamma<inner>(1 + dz) - 1;
    } else {
      // log Gamma(1 + dz) = log Gamma(2 + dz) - log1p(dz), with 2 + dz in [1.5, 2).
      result = zarvo::math::expm1<throwing_policy>(lgamma_small_arg(dz + 2, dz + 1, dz) -
                                                   zarvo::math::log1p<inner>(dz));
    }
  } else if (dz < 2) {
    result = checked_narrowing<inner>(zarvo::math::expm1<inner>(lgamma_small_arg(dz + 1, dz, dz - 1)));
  } else {  // dz >= 2, and NaN
    result = zarvo::math::tgamma<inner>(1 + dz) - 1;
  }
  return checked_narrowing<Policy>(result, function);
}

// ---- Gamma(z) / Gamma(z + delta) ----------------------------------------------------------------------

namespace detail {

inline constexpr const char* tgamma_delta_ratio_literal = "zarvo::math::tgamma_delta_ratio<%1%>(%1%, %1%)";

template <class Policy, class T>
T tgamma_delta_ratio_core(T z, T delta) {
  if (z <= 0)
    return Policy::domain_error(tgamma_delta_ratio_literal, "Gamma(z) is not defined for z = %1%; z must be > 0.", z);
  if (z + delta <= 0)
    return Policy::domain_error(tgamma_delta_ratio_literal,
                                "Gamma(z + delta) is not defined for z + delta = %1%; it must be > 0.", z + delta);
  if (std::floor(delta) == delta) {
    // Both arguments are then integers in [1, 170] (z + delta, a sum of integers below 2^53, is exact),
    // so the plain conversions are exact.
    if (std::floor(z) == z && z <= constants::factorial_max && z + delta <= constants::factorial_max)
      return factorial_table[int(z) - 1] / factorial_table[int(z + delta) - 1];
    if (std::fabs(delta) < 20) {
      // Finite product: Gamma(z) / Gamma(z + delta) = (z - 1)(z - 2)...(z + delta) for delta < 0,
      // 1 / (z (z + 1) ... (z + delta - 1)) for delta > 0.
      if (delta == 0) return T(1);
      if (delta < 0) {
        z -= 1;
        T result = z;
        for (;;) {
          delta += 1;
          if (delta == 0) break;
          z -= 1;
          result *= z;
        }
        return result;
      }
      T result = 1 / z;
      for (;;) {
        delta -= 1;
        if (delta == 0) break;
        z += 1;
        result /= z;
      }
      return result;
    }
  }
  // Quotient of the Lanczos forms: (zgh / (zgh + delta))^(z - 1/2) * L(z) / L(z + delta)
  // * (e / (zgh + delta))^delta, zgh = z + g - 1/2.
  const T zgh = z + lanczos_g - T(0.5);
  T result;
  if (std::fabs(delta) < 10)
    result = std::exp((T(0.5) - z) * zarvo::math::log1p<Policy>(delta / zgh));
  else
    result = std::pow(zgh / (zgh + delta), z - T(0.5));
  result *= lanczos_rational(z) / lanczos_rational(z + delta);
  result *= std::pow(T(constants::e) / (zgh + delta), delta);
  return result;
}

}  // namespace detail

template <class Policy, class T>
T tgamma_delta_ratio(T z, T delta) {
  return checked_narrowing<Policy>(detail::tgamma_delta_ratio_core<Policy>(z, delta),
                                   detail::tgamma_delta_ratio_literal);
}

// Gamma(a) / Gamma(b); a <= 0 or b <= 0 is a domain error (EDOM, NaN).
template <class Policy, class T>
T gamma_quotient(T a, T b) {
  return checked_narrowing<Policy>(detail::tgamma_delta_ratio_core<Policy>(a, b - a),
                                   detail::tgamma_delta_ratio_literal);
}

}  // namespace zarvo::math
