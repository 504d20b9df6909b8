// Elliptic integrals of the third kind in Legendre form, characteristic v, modulus k:
//   comp_ellint_3(v, k, vc)   Pi(v, k)      = RF(0, 1 - k^2, 1) + v RJ(0, 1 - k^2, 1, 1 - v)/3,
//   ellint_3(v, phi, k, vc)   Pi(v, phi, k) = integral from 0 to phi of dt / ((1 - v sin^2 t) sqrt(1 - k^2 sin^2 t)).
// Both take, beside v, its complement vc = 1 - v as the exported function computed it.
//
// Method:
//   v == 0     K(k), or F(phi, k); with k == 0 also pi/2, or phi.
//   v < 0      the transformation to N = (k^2 - v)/(1 - v) in (0, 1) (one recursion, with the complement
//              Nm1 = (1 - k^2)/(1 - v)), p2 = sqrt(-v (k^2 - v)/(1 - v)):
//                Pi(v, k) = (Pi(N, k) sqrt(Nm1 (1 - k^2/N)) + K(k) k^2/p2) / sqrt((1 - v)(1 - k^2/v)),
//              and for the incomplete integral the extra term atan(p2 sin(2 phi)/(2 delta)) in the
//              numerator, delta = sqrt(1 - k^2 sin^2 phi), with F(phi, k) in place of K(k). Where that
//              form cancels (|k| near 1), underflows (|v| tiny) or overflows (|v| or |phi| huge), the
//              same transformation rearranged exactly (see plain_transformation below).
//   k == 0     closed forms: atan(sqrt(vc) tan phi)/sqrt(vc) for vc > 0 (v < 1) and |phi| <= pi/2
//              (larger amplitudes take the general forms), tan phi for v == 1,
//              atanh(sqrt(-vc) tan phi)/sqrt(-vc) (by log1p) for v > 1 (v >= 1 up to |phi| = 1/epsilon);
//              tan phi where sqrt(|vc|) |tan phi| < 2^-27.
//   otherwise  Carlson's form after the reduction of |phi| to the first quadrant
//              (amplitude_reduction.hpp): with x = cos^2 rphi, t = sin^2 rphi, y = 1 - k^2 t,
//                Pi = s sin(rphi) (RF(x, y, 1) + v t RJ(x, y, 1, 1 - v t)/3) + m Pi(v, k),
//              1 - v t being formed as x + vc t when v t >= 0.5 to keep its low bits. The multiple of the
//              complete integral is added only for vc > 0 (for v >= 1 it does not exist).
//
// Special cases:
//   Pi(v, k): |k| >= 1 or vc <= 0 is a domain error (EDOM, NaN).
//   Pi(v, phi, k): |k| > 1 is a domain error; so is v > 1/sin^2 phi (the pole of the integrand lies below
//      phi), and v >= 1 with |phi| > 1/epsilon (k = 0 included). phi equal to +-the stored pi/2 gives
//      +-Pi(v, k). The result is odd in phi; |phi| > 1/epsilon gives 2 |phi| Pi(v, k)/pi, an infinite
//      amplitude (v < 1) the infinity of its sign.
//   A NaN argument is a domain error (NaN with EDOM) whatever the other arguments.
//   1 - k^2 sin^2 phi is formed without cancellation where k^2 sin^2 phi >= 1/2, and 1 - k^2 (in the
//   complete integral and the transformation's complement Nm1) where k^2 >= 1/2 (amplitude_reduction.hpp).
//   v = -infinity gives 0 with the sign of a finite phi.
#pragma once

#include <cmath>
#include <limits>

#include "core/log1p_expm1.hpp"
#include "elliptic/amplitude_reduction.hpp"
#include "elliptic/carlson_pairs.hpp"
#include "elliptic/ellint_1.hpp"
#include "elliptic/ellint_rf.hpp"
#include "elliptic/ellint_rj.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

namespace detail {

// Pi(v, k) = K(k) + v RJ(0, 1 - k^2, 1, vc)/3 for v > 0 (or NaN) after the checks, K(k) = RF(0, 1 - k^2, 1)
// being handed back: the transformation of a negative characteristic needs it beside Pi(N, k). kc2 is
// 1 - k^2 as one_minus_k2 forms it.
template <class Policy, class T>
T ellint_3_positive(T v, T kc2, T vc, T& K) {
  const T rj = ellint_rj_beside_rf<Policy>(T(0), kc2, T(1), vc, K);
  return K + v * rj / 3;
}

// The transformation of a negative characteristic v = -w, with N = (k^2 + w)/(1 + w),
// Nm1 = (1 - k^2)/(1 + w) and p2 = sqrt(w N), has the factors
//   sqrt(Nm1 (1 - k^2/N)) = Nm1 sqrt(w/N)   (N - k^2 = w Nm1),
//   sqrt((1 - v)(1 - k^2/v)) = (1 + w) sqrt(N/w),
// so that, exactly,
//   Pi(v, phi, k) = alpha Nm1 Pi(N, phi, k) + beta F(phi, k) + sqrt(alpha/(1 + w)) atan(p2 sin(2 phi)/(2 delta))
// with alpha = w/(k^2 + w) and beta = k^2/(k^2 + w), which add up to 1 (the complete integral: K(k) in
// place of F and no atan term). The transformation is taken as written while 1 - k^2/N does not cancel
// (k^2/N < 1/2) and w (k^2 + w), the square of p2 times 1 + w, lies well inside the range; elsewhere
// (|k| near 1, |v| below about 1e-150 or above about 1e154, where those factors cancel, underflow or
// overflow) the rearranged form, none of whose intermediates cancels, underflows or overflows where
// the value is a normal number.
template <class T>
inline bool plain_transformation(T k2, T N, T pp) {
  return k2 / N < T(0.5) && pp >= T(0x1p-1000) && pp <= std::numeric_limits<T>::max();
}

// The quantities of the transformation of a negative characteristic v, for the complete and the
// incomplete integral alike: k^2, 1 - k^2 (one_minus_k2), N = (k^2 - v)/(1 - v), its complement
// Nm1 = (1 - k^2)/(1 - v), and pp = -v (k^2 - v), the square of p2 times 1 - v.
template <class T>
struct negative_transformation {
  T k2;
  T kc2;
  T N;
  T Nm1;
  T pp;
};

template <class T>
inline negative_transformation<T> transform_negative(T v, T k) {
  const T k2 = k * k;
  const T kc2 = one_minus_k2(k);
  return {k2, kc2, (k2 - v) / (1 - v), kc2 / (1 - v), -v * (k2 - v)};
}

// Far below 0, with |k| near 1 or not, Nm1 = (1 - k^2)/(1 - v) can be so small (or even 0) that the
// duplication of RJ(0, 1 - k^2, 1, Nm1) meets subnormal terms (its beta ~ Nm1 (1 - k^2)) and loses them.
template <class T>
inline bool tiny_complement(T kc2, T Nm1) {
  return kc2 > 0 && Nm1 * kc2 < T(0x1p-900);  // |k| = 1 (1 - k^2 = 0) is not such a case
}

// Nm1 Pi(N, k) = Nm1 K + N Nm1 RJ(0, 1 - k^2, 1, Nm1)/3 for such a complement, K = K(k) handed back. RJ
// is homogeneous of degree -3/2, so the product is formed from every argument scaled by 2^300:
// Nm1 RJ(0, y, 1, Nm1) = Nm1' RJ(0, 2^300 y, 2^300, Nm1') 2^150 with Nm1' = 2^300 (1 - k^2)/(1 - v), a
// normal number however small Nm1 is (the duplication's beta then stays between 2^-230 and 2^900).
template <class Policy, class T>
T complement_times_complete(T v, T kc2, T N, T Nm1, T& K) {
  constexpr T scale = 0x1p300;       // the factor of every argument of RJ
  constexpr T root_scale = 0x1p150;  // scale^(1/2): RJ of the scaled arguments is RJ / scale^(3/2)
  K = ellint_rf<Policy>(T(0), kc2, T(1));
  const T y = kc2 * scale;
  const T Nm1s = y / (1 - v);
  const T rj = ellint_rj<Policy>(T(0), y, scale, Nm1s);
  return Nm1 * K + N * ((Nm1s * rj) * root_scale) / 3;
}

// F(phi, k) as ellint_1 forms it, from the pieces Pi(v, phi, k) computed on its way (the same reduction,
// sin and cos, RF(cos^2 rphi, 1 - k^2 sin^2 rphi, 1) and, beyond the first quadrant, K(k)), so that the
// transformation of a negative characteristic does not form them twice. valid only where those pieces
// reported nothing: RF here has z = 1 and finite, non-negative x and y, so it reports exactly where its
// value is NaN, and so does K(k).
template <class T>
struct first_kind_pieces {
  bool valid = false;
  T F = 0;
};

// beta F(phi, k) for the transformation of a negative characteristic, F taken from its pieces where
// they were formed. Beyond 1/epsilon, F = 2|phi| K(k)/pi overflows for |phi| above about
// DBL_MAX/(2K(k)/pi) (and reports an overflow at the largest amplitude) while beta F, with
// beta = k^2/(k^2 + w) down to about k^2/|v| or even 0 (k = 0, or k^2 lost beside a huge w), need not:
// 0 times that infinity would be NaN. It is formed there as 2|phi| (beta K(k))/pi.
template <class Policy, class T>
T weighted_first_kind(T beta, T phi, T k, const first_kind_pieces<T>& fp) {
  if (fp.valid) return beta * fp.F;
  const T a = std::fabs(phi);
  if (a > 1 / std::numeric_limits<T>::epsilon() && std::fabs(k) < 1) {
    if (a < std::numeric_limits<T>::max()) {
      const T F = ellint_1<Policy>(phi, k);
      if (std::isfinite(F)) return beta * F;
    }
    const T b = half_periods_times(a, beta * ellint_1<Policy>(k));
    return phi < 0 ? -b : b;
  }
  return beta * ellint_1<Policy>(phi, k);
}

template <class T>
struct weights {
  T alpha;
  T beta;
  T w;
};

// The part of Pi(v, phi, k) over the reduced amplitude of a (|phi| <= 1/epsilon), with vc = 1 - v:
//   sum = s sin(rphi) (RF(x, y, 1) + v t RJ(x, y, 1, 1 - v t)/3),  x = cos^2, t = sin^2 of rphi,
// 1 - v t taken as x + vc t once v t >= 0.5 to keep its low bits. rf and sinp are kept for the callers
// that also need F(phi, k) = s sin(rphi) RF + m K(k).
template <class T>
struct reduced_third_kind {
  reduced_amplitude<T> r;
  T sinp;
  T rf;
  T sum;
};

template <class Policy, class T>
inline reduced_third_kind<T> reduced_part(T a, T k, T v, T vc) {
  const auto r = reduce_amplitude(a);
  const T sinp = r.sinp;
  const T cosp = r.cosp;
  const T x = cosp * cosp;
  const T t = sinp * sinp;
  const T y = one_minus_k2_sin2(k, sinp, cosp);
  const T vt = v * t;
  // For v > 1 at the pole test's edge (v sin^2 phi = 1 within rounding) x + vc t cancels to its own
  // rounding error, epsilon (x + |vc| t), and can come out 0 or negative (RJ's principal value, or a
  // domain error). The value is then ill-conditioned but finite; p is kept at that error.
  const T p_floor = std::numeric_limits<T>::epsilon() * (x + std::fabs(vc) * t);
  const T p = vt < T(0.5) ? 1 - vt : std::fmax(x + vc * t, p_floor);
  T rf;
  const T rj = ellint_rj_beside_rf<Policy>(x, y, T(1), p, rf);
  return {r, sinp, rf, r.s * sinp * (rf + vt * rj / 3)};
}

template <class T>
inline weights<T> transformation_weights(T v, T k2) {
  const T w = -v;
  return {w / (k2 + w), k2 / (k2 + w), w};
}

}  // namespace detail

// Pi(v, k), with vc = 1 - v. Where it is K(k) + v RJ/3 for v > 0, K(k) is also stored in *K_out if given.
template <class Policy, class T>
T comp_ellint_3(T v, T k, T vc, T* K_out = nullptr) {
  constexpr const char* function = "zarvo::math::ellint_3<%1%>(%1%,%1%)";
  if (std::isnan(v) || std::isnan(k)) return Policy::domain_error(function, "Got a NaN argument %1%", v + k);
  if (std::fabs(k) >= 1) return Policy::domain_error(function, "Got k = %1%, function requires |k| < 1", k);
  if (vc <= 0) return Policy::domain_error(function, "Got v = %1%, function requires v < 1", v);
  if (v == 0) return k == 0 ? T(constants::half_pi) : ellint_1<Policy>(k);
  if (v < 0) {
    // Pi(v, k) ~ pi / (2 sqrt(-v)) -> 0 as v -> -infinity.
    if (std::isinf(v)) return T(0);
    const auto [k2, kc2, N, Nm1, pp] = detail::transform_negative(v, k);
    if (detail::tiny_complement(kc2, Nm1)) {
      const auto wt = detail::transformation_weights(v, k2);
      T K;
      const T nm1_pin = detail::complement_times_complete<Policy>(v, kc2, N, Nm1, K);
      return wt.alpha * nm1_pin + wt.beta * K;
    }
    // Pi(N, k) by this routine: N is positive (or NaN with k), so only the check of the complement can
    // fail, and its NaN is then the value (the other terms add no errno: K(k) with |k| < 1 is finite).
    if (Nm1 <= 0) return comp_ellint_3<Policy>(N, k, Nm1);
    // The first term of Pi(N, k) is K(k) = RF(0, 1 - k^2, 1), taken from there: with |k| < 1 its
    // arguments are finite and 1 - k^2 >= 2^-53, so it is finite and reports nothing.
    T Kk;
    const T PiN = detail::ellint_3_positive<Policy>(N, kc2, Nm1, Kk);
    if (detail::plain_transformation(k2, N, pp)) {
      const T p2 = std::sqrt(pp / (1 - v));
      const T r = PiN * std::sqrt(Nm1 * (1 - k2 / N)) + Kk * k2 / p2;
      return r / std::sqrt((1 - v) * (1 - k2 / v));
    }
    const auto wt = detail::transformation_weights(v, k2);
    return wt.alpha * (Nm1 * PiN) + wt.beta * Kk;
  }
  T K;
  const T result = detail::ellint_3_positive<Policy>(v, detail::one_minus_k2(k), vc, K);
  if (K_out) *K_out = K;
  return result;
}

// Pi(v, phi, k), with vc = 1 - v. Where the general form is taken, *f (if given) receives F(phi, k) from
// its pieces.
template <class Policy, class T>
inline T ellint_3(T v, T phi, T k, T vc, detail::first_kind_pieces<T>* f = nullptr);

namespace detail {

// Pi(v, phi, 0) where a closed form holds, into result: atan(sqrt(vc) tan phi)/sqrt(vc) for vc > 0 and
// |phi| <= pi/2, tan phi for v == 1, atanh(sqrt(-vc) tan phi)/sqrt(-vc) (by log1p) for v > 1. False where
// none does, and the general forms are taken: beyond pi/2 the first form lacks the multiples of
// pi/sqrt(vc) that they add (and would even turn negative), and a NaN v meets none of the tests. From the
// exports vc > 0 exactly when v < 1; the transformation of a very negative v can round its N to 1 while
// the complement it passes stays positive, and the complement is the one to follow.
template <class Policy, class T>
bool circular_closed_form(T v, T phi, T vc, T& result) {
  // Where |x| = sqrt(|vc|) |tan phi| < 2^-27, atan x and atanh x are x (1 -+ x^2/3 ...) with x^2/3 below
  // 2^-55: both forms are tan phi to within a rounding. Formed as written, x would be subnormal for a
  // tiny amplitude (or 0, below 2^-1074 / sqrt(|vc|)) and lose the bits that the division by sqrt(|vc|)
  // then magnifies.
  constexpr T tiny_arctangent = 0x1p-27;
  if (vc > 0) {
    if (std::fabs(phi) > T(constants::half_pi)) return false;
    const T vcr = std::sqrt(vc);
    const T tp = std::tan(phi);
    const T arg = vcr * tp;
    result = std::fabs(arg) < tiny_arctangent ? tp : std::atan(arg) / vcr;
    return true;
  }
  // Beyond 1/epsilon, where only the count of half periods is left, v >= 1 is a domain error whatever k
  // (the integral crosses the poles, or Pi(1, k) does not exist): the general forms report it.
  if (std::fabs(phi) > 1 / std::numeric_limits<T>::epsilon()) return false;
  if (v == 1) {
    result = std::tan(phi);
    return true;
  }
  if (v > 1) {
    const T vcr = std::sqrt(-vc);
    const T tp = std::tan(phi);
    const T arg = vcr * tp;
    // At the pole test's edge sqrt(v - 1) |tan phi| can round to 1 (or beyond) below the pole: the
    // general form, which keeps 1 - v sin^2 phi apart, takes it.
    if (!(std::fabs(arg) < 1)) return false;
    result = std::fabs(arg) < tiny_arctangent ? tp : (log1p<Policy>(arg) - log1p<Policy>(-arg)) / (2 * vcr);
    return true;
  }
  return false;
}

// sin(2 phi); 2 phi overflows beyond half the largest finite value, where it is taken as 2 sin(phi) cos(phi).
template <class T>
inline T sin_two_phi(T phi) {
  const bool huge = std::fabs(phi) > std::numeric_limits<T>::max() / 2;
  return huge ? 2 * std::sin(phi) * std::cos(phi) : std::sin(2 * phi);
}

// The last term of the rearranged transformation, sqrt(alpha/(1 + w)) atan(p2 sin(2 phi)/(2 delta)), with
// p2 = sqrt(w) sqrt(N) = sqrt(w N) formed without overflow.
template <class T>
inline T transformation_atan_term(const weights<T>& wt, T N, T phi, T delta) {
  const T p2 = std::sqrt(wt.w) * std::sqrt(N);
  return std::sqrt(wt.alpha / (1 + wt.w)) * std::atan(T(0.5) * p2 * sin_two_phi(phi) / delta);
}

// The rearranged transformation of a negative v where its complement Nm1 is tiny: Nm1 Pi(N, phi, k) is
// formed without Pi(N, k) from that complement, as the partial integral over the reduced amplitude (the
// last argument of its RJ, x + Nm1 t, is not tiny unless rphi is within about sqrt(Nm1) of pi/2) plus the
// multiple of Nm1 Pi(N, k) formed with the scaled arguments.
template <class Policy, class T>
T negative_characteristic_tiny_complement(T v, T phi, T k, T kc2, T N, T Nm1, T delta) {
  const auto wt = transformation_weights(v, k * k);
  const T a = std::fabs(phi);
  T K;
  const T nm1_pin = complement_times_complete<Policy>(v, kc2, N, Nm1, K);
  T head;
  if (a > 1 / std::numeric_limits<T>::epsilon()) {
    head = half_periods_times(a, nm1_pin);
  } else {
    const auto part = reduced_part<Policy>(a, k, N, Nm1);
    head = Nm1 * part.sum;
    if (part.r.m > 0) head = head + part.r.m * nm1_pin;
  }
  if (std::signbit(phi)) head = -head;  // a zero amplitude keeps its sign
  const T bF = weighted_first_kind<Policy>(wt.beta, phi, k, first_kind_pieces<T>{});
  return wt.alpha * head + bF + transformation_atan_term(wt, N, phi, delta);
}

// Pi(v, phi, k) for v < 0 by the transformation to N = (k^2 - v)/(1 - v) in (0, 1), given sphi =
// sin |phi|: as written where it neither cancels nor leaves the range (plain_transformation), and
// rearranged elsewhere. Every term is odd in phi, so the sign of phi needs no step of its own.
template <class Policy, class T>
T negative_characteristic(T v, T phi, T k, T vc, T sphi) {
  // An infinite amplitude gives the infinity of its sign, as for the other characteristics; the terms
  // below would meet inf * 0 (k = 0) and the undefined sin(2 phi).
  if (std::isinf(phi)) return phi;
  const auto [k2, kc2, N, Nm1, pp] = transform_negative(v, k);
  // delta = sqrt(1 - k^2 sin^2 phi), formed without cancellation where k^2 sin^2 phi >= 1/2.
  const T delta = std::sqrt(k2 * (sphi * sphi) >= T(0.5) ? one_minus_k2_sin2(k, sphi, std::cos(phi))
                                                          : 1 - k2 * (sphi * sphi));
  if (tiny_complement(kc2, Nm1))
    return negative_characteristic_tiny_complement<Policy>(v, phi, k, kc2, N, Nm1, delta);
  first_kind_pieces<T> fp;
  const T PiN = ellint_3<Policy>(N, phi, k, Nm1, &fp);
  // 2 phi overflows beyond half the largest finite value; the rearranged form takes sin(2 phi) apart.
  const bool huge = std::fabs(phi) > std::numeric_limits<T>::max() / 2;
  if (!huge && plain_transformation(k2, N, pp)) {
    const T F = fp.valid ? fp.F : ellint_1<Policy>(phi, k);
    const T p2 = std::sqrt(pp / (1 - v));
    T r = PiN * std::sqrt(Nm1 * (1 - k2 / N));
    r = r + F * k2 / p2;
    r = r + std::atan(T(0.5) * p2 * std::sin(2 * phi) / delta);
    r = r / std::sqrt((1 - v) * (1 - k2 / v));
    // Beyond 1/epsilon the first product can overflow before the value does; the rearranged form
    // below keeps it apart.
    if (std::isfinite(r)) return r;
  }
  const auto wt = transformation_weights(v, k2);
  // Beyond 1/epsilon only the count of half periods is left, and Nm1 Pi(N, phi, k) = Nm1 2 phi Pi(N, k)/pi
  // can overflow while the value does not: alpha Nm1 Pi(N, k) + beta K(k) = Pi(v, k) is formed first.
  const T a = std::fabs(phi);
  T head;
  if (a > 1 / std::numeric_limits<T>::epsilon() && !std::isfinite(Nm1 * PiN)) {
    head = half_periods_times(a, comp_ellint_3<Policy>(v, k, vc));
    if (phi < 0) head = -head;
  } else {
    // F only where it is used: at the largest amplitude it reports an overflow of its own, which the
    // half-period form above does not inherit.
    head = wt.alpha * (Nm1 * PiN) + weighted_first_kind<Policy>(wt.beta, phi, k, fp);
  }
  return head + transformation_atan_term(wt, N, phi, delta);
}

// Pi(v, phi, k) by Carlson's form over the reduced amplitude plus the multiple of the complete integral
// (added only for vc > 0: for v >= 1 it does not exist), or, beyond 1/epsilon, where the amplitude has no
// fractional part, 2 |phi| Pi(v, k)/pi (a domain error for v > 1, whose integral crosses poles). *f (if
// given) receives F(phi, k) from the same pieces.
template <class Policy, class T>
T third_kind_general(const char* function, T v, T phi, T k, T vc, first_kind_pieces<T>* f) {
  const T a = std::fabs(phi);
  T result;
  if (a > 1 / std::numeric_limits<T>::epsilon()) {
    if (v > 1) return Policy::domain_error(function, "Got v = %1%, but this is only supported for 0 <= phi <= pi/2", v);
    result = half_periods_times(a, comp_ellint_3<Policy>(v, k, vc));
  } else {
    const auto part = reduced_part<Policy>(a, k, v, vc);
    const auto& r = part.r;
    result = part.sum;
    T K = std::numeric_limits<T>::quiet_NaN();
    if (r.m > 0 && vc > 0) result = result + r.m * comp_ellint_3<Policy>(v, k, vc, f ? &K : nullptr);
    if (f) {
      T F = r.s * part.sinp * part.rf;
      if (r.m != 0) F = F + r.m * K;
      f->F = phi < 0 ? -F : F;
      f->valid = phi != 0 && !std::isnan(part.rf) && (r.m == 0 || !std::isnan(K));  // ellint_1 keeps the sign of a zero amplitude
    }
  }
  return std::signbit(phi) ? -result : result;  // Pi(v, -0, k) = -0, as for F and E
}

}  // namespace detail

namespace detail {

// Pi(v, phi, k) for arguments that are not NaN: the other checks and special values, then the method by
// characteristic.
template <class Policy, class T>
T ellint_3_not_nan(const char* function, T v, T phi, T k, T vc, first_kind_pieces<T>* f) {
  if (std::fabs(k) > 1) return Policy::domain_error(function, "Got k = %1%, function requires |k| <= 1", k);
  // For v <= 1 the pole test cannot pass (1/sin^2 phi >= 1), and for a finite amplitude the sine reports
  // nothing: it is formed only where it is needed (an infinite amplitude still takes it, for its report).
  const bool sine_needed = v > 1 || !std::isfinite(phi);
  const T sphi = sine_needed ? std::sin(std::fabs(phi)) : T(0);
  if (sine_needed && v > 1 / (sphi * sphi))
    return Policy::domain_error(function, "Got v = %1%, but result is complex for v > 1 / sin^2(phi)", v);

  if (v == 0) return k == 0 ? phi : ellint_1<Policy>(phi, k);
  // The stored pi/2 takes the complete integral; so does its negative, since Pi is odd in phi (the
  // reduction of -pi/2 would not give the same value to the last bits, or at all near v = 1).
  if (phi == T(constants::half_pi)) return comp_ellint_3<Policy>(v, k, vc);
  if (phi == -T(constants::half_pi)) return -comp_ellint_3<Policy>(v, k, vc);

  // The integrand 1/((1 - v sin^2 t) ...) vanishes as v -> -infinity except at t = 0: for a finite
  // amplitude the limit is 0 with the sign of phi (the closed form of k = 0 would meet inf * 0 at phi = 0;
  // an infinite amplitude is left to the transformation, which gives its infinity).
  if (std::isinf(v) && v < 0 && std::isfinite(phi)) return std::copysign(T(0), phi);

  T closed;
  if (k == 0 && circular_closed_form<Policy>(v, phi, vc, closed)) return closed;
  // The sine of a finite amplitude (not yet formed for v < 0) reports nothing.
  if (v < 0) {
    const T s = sine_needed ? sphi : std::sin(std::fabs(phi));
    return negative_characteristic<Policy>(v, phi, k, vc, s);
  }
  return third_kind_general<Policy>(function, v, phi, k, vc, f);
}

}  // namespace detail

// Pi(v, phi, k): a NaN argument first, in a routine small enough to be inlined into its callers, so that
// a NaN returns without a further call; then the other checks and the method.
template <class Policy, class T>
inline T ellint_3(T v, T phi, T k, T vc, detail::first_kind_pieces<T>* f) {
  constexpr const char* function = "zarvo::math::ellint_3<%1%>(%1%,%1%,%1%)";
  if (std::isnan(v) || std::isnan(phi) || std::isnan(k))
    return Policy::domain_error(function, "Got a NaN argument %1%", v + phi + k);
  return detail::ellint_3_not_nan<Policy>(function, v, phi, k, vc, f);
}

}  // namespace zarvo::math
