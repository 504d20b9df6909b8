// Bessel functions of the second kind of orders 0 and 1, Y0(x) and Y1(x), for x > 0.
//
// Method, by region of x (each upper bound inclusive), with R a rational function in t = x^2 and the
// interval's zero xk factored out, and the logarithmic part of Y taken from J of the same order:
//   Y0, x <= 3, 3 < x <= 5.5, 5.5 < x <= 8 (zeros 0.8935..., 3.9576..., 7.0860...):
//       R(t) (x - xk)(x + xk) + 2 log(x/xk) J0(x) / pi
//   Y1, x <= 4, 4 < x <= 8 (zeros 2.1971..., 5.4296...):
//       R(t) (x - xk)(x + xk) / x + 2 log(x/xk) J1(x) / pi
//   x > 8: the amplitude-phase form shared with J0 and J1 (fixed_order_amplitude_phase.hpp).
// Each zero is held as in cyl_j0_j1.hpp: x - xk is formed as (x - main) - correction, x + xk uses the
// binary64 value nearest the zero. Within xk/2 of the zero the logarithm is log1p((x - xk)/xk) of that
// same split difference: log(x/xk) would round the quotient first, an error of up to 2^-53 that is all
// the digits Y has next to its zero (66 % at the double nearest the first zero of Y0). Farther out
// log(x/xk) is kept; its quotient's rounding is then small against the logarithm.
// main + correction is the zero to within 1.5e-19 (Y0's first; the rounding of the correction), which
// leaves a relative error of about 1.5e-19 / |x - xk| next to a zero: 5.3e-3 at the double nearest the
// first zero of Y0, 2e-3 at Y1's. Beside each table, the relative error of the fit R against
// (Y - 2 log(x/xk) J / pi) / (x^2 - xk^2) (times x for Y1), measured by tools/table_errors.py.
//
// Special cases:
//   cyl_y0: x < 0 (-inf included) domain error (EDOM, NaN); x = +-0 overflow (ERANGE, -infinity).
//   cyl_y1: x <= 0, zero included, domain error (EDOM, NaN).
//   cyl_y0 for subnormal x: the logarithm of x / x1 is taken as log x - log x1, the quotient being
//   subnormal.
//   cyl_y1 for x below about 3.5e-309: -infinity (the true value is beyond the range), no report here.
//   Both: x = +inf gives 0 (the limit); NaN gives NaN without a report.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

#include "bessel/cyl_j0_j1.hpp"
#include "bessel/fixed_order_amplitude_phase.hpp"
#include "core/constants.hpp"
#include "core/evaluation.hpp"
#include "policies/policies.hpp"
#include "zarvo/math/config.hpp"

namespace zarvo::math {

namespace detail {

// log(x/xk) from d = x - xk, formed exactly to the correction's precision by the caller: log1p(d/xk) next
// to the zero, log of the quotient elsewhere.
template <class T>
inline T log_over_zero(T x, T d, T xk) {
  if (std::fabs(d) < T(0.5) * xk) return std::log1p(d / xk);
  return std::log(x / xk);
}

// Y0 (Y1 with over_x) on an interval around its zero xk = main + correction: the interval's fitted
// quotient P/Q in t = x^2 times (x - xk)(x + xk), over x for Y1, plus 2 log(x/xk) J / pi with J = J0(x)
// or J1(x); x - xk is formed as (x - main) - correction.
template <bool over_x, class T, std::size_t N, std::size_t M>
inline T y_near_zero(const eval_type (&P)[N], const eval_type (&Q)[M], T x, eval_type main, eval_type correction,
                     eval_type xk, T j) {
  constexpr T pi = T(constants::pi);
  const T t = x * x;
  const T d = (x - main) - correction;
  T r = rational_eval(P, Q, t) * d * (x + xk);
  if constexpr (over_x) r = r / x;
  return r + (2 * log_over_zero(x, d, xk) * j) / pi;
}

}  // namespace detail

template <class Policy, class T>
T cyl_y0(T x) {
  constexpr const char* function = "zarvo::math::cyl_y0<%1%>(%1%)";
  constexpr T pi = T(constants::pi);
  if (x < 0) return Policy::domain_error(function, "Got x = %1% but x must be non-negative, complex result not supported.", x);
  if (x == 0) return -Policy::template overflow_error<T>(function, nullptr);

  if (x <= 3) {
    // 0 < x <= 3, t = x^2; the first zero factored out.
    // |relative error of the fit| < 2^-53.3 (tools/table_errors.py).
    static constexpr eval_type P[] = {107235387820.03177, -8371625545.12605,  204222743.5737662,
                                      -2128754.84744018,  10102.532948020907, -18.402381979244993};
    static constexpr eval_type Q[] = {588738657389.9703,  8161718777.729036, 55662956.624278255,
                                      238893.93209447255, 664.7598668924019, 1.0};
    static constexpr eval_type x1_main = 0.890625;
    static constexpr eval_type x1_correction = 0.0029519662791675214;
    static constexpr eval_type x1 = 0.8935769662791675;
    const T t = x * x;
    const T d = (x - x1_main) - x1_correction;
    // Below 2^-1022 x1 the quotient x / x1 is subnormal and loses digits: log x - log x1 instead.
    const T q = x / x1;
    const T log_q = q < std::numeric_limits<T>::min() ? std::log(x) - std::log(x1) : detail::log_over_zero(x, d, x1);
    return rational_eval(P, Q, t) * d * (x + x1) + (2 * log_q * cyl_j0(x)) / pi;
  }

  if (x <= 5.5) {
    // 3 < x <= 5.5, t = x^2; the second zero factored out.
    // |relative error of the fit| < 2^-51.9 (tools/table_errors.py).
    static constexpr eval_type P[] = {-22213976967566.19, -551074352067.2264,  43600098638.60306,
                                      -695904393.9461962, 4690528.861167863,   -14566.865832663636,
                                      17.427031242901595};
    static constexpr eval_type Q[] = {433861465807072.6, 5426682441941.234,  34015103849.97124,
                                      139602027.7098683, 406699.82352539554, 830.3085761207029,
                                      1.0};
    static constexpr eval_type x2_main = 3.95703125;
    static constexpr eval_type x2_correction = 0.0006471693148578684;
    static constexpr eval_type x2 = 3.957678419314858;
    return detail::y_near_zero<false>(P, Q, x, x2_main, x2_correction, x2, cyl_j0(x));
  }

  if (x <= 8) {
    // 5.5 < x <= 8, t = x^2; the third zero factored out.
    // |relative error of the fit| < 2^-50.6 (tools/table_errors.py).
    static constexpr eval_type P[] = {-8072872690515021.0, 670166418691732.4,  -128299123640.88687,
                                      -193630512667.72083, 2195882717.0518103, -10085539.923498211,
                                      21363.5341693139,    -17.439661319197498};
    static constexpr eval_type Q[] = {3.456372462884646e+17, 3927242556964031.0, 22598377924042.9,
                                      86926121104.20982,     247272194.75672302, 539247.3920976806,
                                      879.0336216812844,     1.0};
    static constexpr eval_type x3_main = 7.0859375;
    static constexpr eval_type x3_correction = 0.00011356030177269763;
    static constexpr eval_type x3 = 7.086051060301773;
    return detail::y_near_zero<false>(P, Q, x, x3_main, x3_correction, x3, cyl_j0(x));
  }

  return detail::fixed_order_large_x0(x).y;
}

template <class Policy, class T>
T cyl_y1(T x) {
  constexpr const char* function = "zarvo::math::cyl_y1<%1%>(%1%)";
  constexpr T pi = T(constants::pi);
  if (x <= 0) return Policy::domain_error(function, "Got x = %1% but x must be positive, complex result not supported.", x);

  if (x <= 4) {
    // 0 < x <= 4, t = x^2; the first zero factored out.
    // |relative error of the fit| < 2^-53.0 (tools/table_errors.py).
    static constexpr eval_type P[] = {40535726612579.55,  5470861171652.543,  -375959744978.196,
                                      7214454821.450256,  -59157479.9974084,  221579.5322228026,
                                      -317.1442466004613};
    static constexpr eval_type Q[] = {307378739210792.9,  4127228620040.646,  27800352738.690586,
                                      122504351.22182964, 381364.70753052575, 820.7990816839387,
                                      1.0};
    static constexpr eval_type x1_main = 2.1953125;
    static constexpr eval_type x1_correction = 0.001828826031017035;
    static constexpr eval_type x1 = 2.197141326031017;
    const T t = x * x;
    const T d = (x - x1_main) - x1_correction;
    const T rational_part = rational_eval(P, Q, t) * d * (x + x1) / x;
    // Below about 3.5e-309 the -2/(pi x) behaviour overflows; the logarithmic part is then negligible, and
    // for the smallest subnormals x / x1 underflows to 0, so that it would give log(0) * 0 = NaN.
    if (std::isinf(rational_part)) return rational_part;
    return rational_part + (2 * detail::log_over_zero(x, d, x1) * cyl_j1(x)) / pi;
  }

  if (x <= 8) {
    // 4 < x <= 8, t = x^2; the second zero factored out.
    // |relative error of the fit| < 2^-49.2 (tools/table_errors.py).
    static constexpr eval_type P[] = {1.1514276357909012e+19, -5.680809457472421e+18, -2.3638408497043136e+16,
                                      4068627528980474.5,     -59530713129741.984,    374536739624.3849,
                                      -1195796191.2070618,    1915380.6858264203,     -1233.7180442012952};
    static constexpr eval_type Q[] = {5.332184431331618e+20, 5.696819882285718e+18, 3.083717954811288e+16,
                                      111870100658569.7,     302217668529.60406,    635503180.8708892,
                                      1045374.8201934079,    1285.516484932161,     1.0};
    static constexpr eval_type x2_main = 5.4296875;
    static constexpr eval_type x2_correction = -6.459205864867228e-06;
    static constexpr eval_type x2 = 5.429681040794135;
    return detail::y_near_zero<true>(P, Q, x, x2_main, x2_correction, x2, cyl_j1(x));
  }

  return detail::fixed_order_large_x1(x).y;
}

}  // namespace zarvo::math
