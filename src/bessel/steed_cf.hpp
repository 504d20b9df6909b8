// Steed's two continued fractions for the Bessel functions J and Y, by the modified Lentz method.
//
// cf_j_ratio(v, x) = (fv, s): fv = J_{v+1}(x) / J_v(x) from
//   J_{v+1}/J_v = 1/(2(v+1)/x - 1/(2(v+2)/x - ...)),
// and s, the sign that the product of the Lentz denominators gives (the backward recurrence starts with
// it). x may be negative; v >= 0. Needs O(1) steps for |x| below the order and about |x| steps above.
// When 2(v+1)/x is not finite (x below about 1e-308 (v + 1)) the fraction is its first term x/(2(v+1))
// to every digit and is returned at once with s = +1; the loop could not converge there (inf - inf).
// The same holds when a later 2(v + k)/x overflows (x below about 1e-300, k < 10^8): then 2(v + 1)/x is
// above 1e300 and every later term above it, so the fraction is again x/(2(v+1)) to every digit; the
// loop returns it as soon as a term is no longer finite, instead of running its budget on inf - inf.
// Budget 10^8 steps; when it is spent, evaluation error (EDOM), the ratio so far.
//
// cf_complex_pq(v, x) = (p, q): p + iq = (J'_v + iY'_v) / (J_v + iY_v) from Steed's complex fraction
//   p + iq = -1/(2x) + i + (i/x) ((1/2)^2 - v^2) / (2(x + i) + ((3/2)^2 - v^2) / (2(x + 2i) + ...)),
// in complex arithmetic; used for x > 2 and |v| <= 1/2, where it converges quickly. Budget 1000000
// steps, then evaluation error (EDOM), the values so far.
// Zero Lentz quantities are replaced by tiny = 2^-511, the square root of the smallest normal value.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/evaluation.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

template <class T>
struct cf_ratio {
  T fv;   // J_{v+1}(x) / J_v(x)
  T s;    // +1 or -1
};

template <class T>
struct pq_pair {
  T p;  // real part of (J'_v + iY'_v) / (J_v + iY_v)
  T q;  // imaginary part
};

namespace detail {
inline constexpr const char* steed_cf_literal = "zarvo::math::bessel_jy<%1%>(%1%,%1%)";
// sqrt of the smallest normal binary64 value.
inline constexpr double bessel_tiny = 0x1p-511;
}  // namespace detail

template <class Policy, class T>
cf_ratio<T> cf_j_ratio(T v, T x) {
  constexpr T eps = std::numeric_limits<T>::epsilon();
  constexpr T tiny = T(detail::bessel_tiny);
  constexpr std::uint64_t budget = iteration_limit * 100;
  if (!std::isfinite(2 * (v + 1) / x)) return {x / (2 * (v + 1)), T(1)};
  T C = tiny;
  T f = tiny;
  T D = 0;
  T s = 1;
  std::uint64_t k = 1;
  for (; k < budget; ++k) {
    const T b = 2 * (v + T(k)) / x;
    if (!std::isfinite(b)) return {x / (2 * (v + 1)), T(1)};
    C = b - 1 / C;
    D = b - D;
    if (C == 0) C = tiny;
    if (D == 0) D = tiny;
    D = 1 / D;
    const T delta = C * D;
    f *= delta;
    if (D < 0) s = -s;
    if (std::fabs(delta - 1) < 2 * eps) break;
  }
  if (k / 100 >= iteration_limit)
    f = Policy::evaluation_error(detail::steed_cf_literal, "Series evaluation exceeded %1% iterations.", f);
  return {-f, s};
}

template <class Policy, class T>
pq_pair<T> cf_complex_pq(T v, T x) {
  constexpr T eps = std::numeric_limits<T>::epsilon();
  constexpr T tiny = T(detail::bessel_tiny);
  T fr = T(-0.5) / x;
  T fi = 1;
  T Cr = fr;
  T Ci = 1;
  const T alpha = (T(0.25) - v * v) / x;
  const T br = 2 * x;
  T bi = 2;
  // First step: the partial numerator i alpha is purely imaginary.
  T temp = Cr * Cr + 1;
  Ci = bi + alpha * Cr / temp;
  Cr = br + alpha / temp;
  T Dr = br;
  T Di = bi;
  T delta_r;
  T delta_i;
  const auto tail = [&] {
    if (std::fabs(Cr) + std::fabs(Ci) < tiny) Cr = tiny;
    if (std::fabs(Dr) + std::fabs(Di) < tiny) Dr = tiny;
    temp = Dr * Dr + Di * Di;
    Dr = Dr / temp;
    Di = -Di / temp;
    delta_r = Cr * Dr - Ci * Di;
    delta_i = Ci * Dr + Cr * Di;
    temp = fr * delta_r - fi * delta_i;
    fi = fr * delta_i + fi * delta_r;
    fr = temp;
  };
  tail();
  std::uint64_t k = 2;
  for (; k < iteration_limit; ++k) {
    const T a = (T(k) - T(0.5)) * (T(k) - T(0.5)) - v * v;
    bi += 2;
    temp = Cr * Cr + Ci * Ci;
    Cr = br + a * Cr / temp;
    Ci = bi - a * Ci / temp;
    Dr = br + a * Dr;
    Di = bi + a * Di;
    tail();
    if (std::fabs(delta_r - 1) + std::fabs(delta_i) < 2 * eps) break;
  }
  if (k >= iteration_limit)
    fr = Policy::evaluation_error(detail::steed_cf_literal, "Series evaluation exceeded %1% iterations.", fr);
  return {fr, fi};
}

}  // namespace zarvo::math
