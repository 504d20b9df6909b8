// Complete beta function B(a, b) = Gamma(a) Gamma(b) / Gamma(a + b) for a, b > 0.
//
// Method: the exp(g)-scaled Lanczos form of the three gammas, so that no gamma is formed on its own and the
// large powers cancel analytically (c = a + b, xgh = x + g - 1/2, a >= b after an exchange):
//   B = L(a) L(b) / L(c) * (agh / cgh)^(a - b - 1/2) * (agh bgh / cgh^2)^b * sqrt(e / bgh),
// L being the exp(-g)-scaled Lanczos sum (lanczos_rational_scaled3). For a > 100 with
// |b (a - b - 1/2)| < 100 cgh the first power is taken as exp((a - b - 1/2) log1p(-b / cgh)): there agh / cgh = 1 - b / cgh is too close to 1 for pow. Above
// cgh = 1e10 the second power divides each factor by cgh first, so that neither agh bgh nor cgh^2 can
// overflow for large arguments. When both arguments are tiny, L(a) L(b) alone would overflow; the division
// by L(c) is then taken first.
//
// Special cases, on the arguments as received: a <= 0 or b <= 0 is a domain error (EDOM, NaN). An infinite
// argument gives 0 (the limit for every positive other argument). When a + b
// rounds to a and b < epsilon, B = Gamma(b) (likewise with a and b exchanged); B(a, 1) = 1/a and
// B(1, b) = 1/b. A NaN argument gives NaN without a report. Overflow and underflow are not tested here: the
// exported function's checked_narrowing flags an infinite or subnormal result.
#pragma once

#include <cmath>
#include <limits>
#include <utility>

#include "core/constants.hpp"
#include "core/gamma.hpp"
#include "core/log1p_expm1.hpp"
#include "policies/policies.hpp"

namespace zarvo::math {

template <class Policy, class T>
T beta(T a, T b) {
  constexpr const char* function = "zarvo::math::beta<%1%>(%1%,%1%)";
  constexpr T g = lanczos_g;
  if (std::isnan(a) || std::isnan(b)) return a + b;  // NaN in, NaN out, whatever the other argument
  if (a <= 0) return Policy::domain_error(function, "Argument a = %1% is not positive.", a);
  if (b <= 0) return Policy::domain_error(function, "Argument b = %1% is not positive.", b);
  // B(a, b) ~ Gamma(b) a^-b -> 0 as a -> infinity, for every b > 0 (and likewise with a, b exchanged); a
  // NaN other argument stays NaN.
  if (std::isinf(a) || std::isinf(b)) return a + b == a + b ? T(0) : a + b;
  const T c = a + b;
  if (c == a && b < std::numeric_limits<T>::epsilon()) return tgamma<Policy>(b);
  if (c == b && a < std::numeric_limits<T>::epsilon()) return tgamma<Policy>(a);
  if (b == 1) return 1 / a;
  if (a == 1) return 1 / b;
  if (a < b) std::swap(a, b);

  const T agh = a + g - T(0.5);
  const T bgh = b + g - T(0.5);
  const T cgh = c + g - T(0.5);
  // The three power factors first: their library calls are independent of the Lanczos sums below, and
  // begun early they overlap with them. (Where the sums leave the range and the early return below is
  // taken, both arguments are tiny and the powers are of numbers near 1: they report nothing.)
  const T ambh = a - T(0.5) - b;
  // For large a, agh / cgh = 1 - b / cgh is too close to 1 for pow to keep its relative accuracy.
  const T first = std::fabs(b * ambh) < cgh * 100 && a > 100 ? std::exp(ambh * log1p<Policy>(-b / cgh))
                                                             : std::pow(agh / cgh, ambh);
  // Beyond 1e10 the products are avoided: agh * bgh and cgh * cgh leave the range for large arguments.
  const T second = cgh > T(1e10) ? std::pow((agh / cgh) * (bgh / cgh), b) : std::pow((agh * bgh) / (cgh * cgh), b);
  const T third = std::sqrt(T(constants::e) / bgh);
  // (L(b) L(a)) / L(c). L(z) ~ 1.43 / z for small z, so the product leaves the range when both arguments
  // are tiny (below about 1e-146; a lone tiny one ends in Gamma above) while the quotient does not: only
  // then is the division taken first.
  T l[3];
  lanczos_rational_scaled3({b, a, c}, l);
  const T lb = l[0];
  const T la = l[1];
  const T lc = l[2];
  T result = lb * la;
  result = std::isinf(result) ? lb * (la / lc) : result / lc;
  // Below b ~ 1e-308 even L(b) L(a)/L(c) ~ 1.43 c/(a b) (or L(b) alone, below 8e-309) leaves the range
  // while the powers would bring B back. a + b != a makes a < 2^53 b tiny as well there, and
  // B = (a + b)/(a b) * Gamma(1 + a) Gamma(1 + b)/Gamma(1 + a + b) = (1/a + 1/b)(1 - pi^2 a b/6 + ...),
  // whose correction is far below rounding.
  if (!std::isfinite(result)) return 1 / a + 1 / b;
  result *= first;
  result *= second;
  result *= third;
  return result;
}

}  // namespace zarvo::math
