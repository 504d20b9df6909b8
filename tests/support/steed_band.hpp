// The bands of J_v(x) and Y_v(x) beyond x = 8 where an error grows with the size of the arguments:
// - Steed's method, whose first fraction runs about x steps and keeps the rounding of those steps: x > 8
//   up to 33 v^2 where neither Hankel's expansion at v (below 1000, for v^2 up to about x/4) nor the
//   forward start (x > 1.01 v, from x = 20 on, where Hankel's expansion at u and u + 1 converges) takes
//   over; Y alone (v >= 0) only up to x = 304, beyond which it starts from the large-argument forms.
// - The forward start from u, u + 1 (x > 1.01 v below 33 max(3, v^2); Y alone only up to 304): its n
//   recurrence steps add their roundings like a random walk.
// Elsewhere beyond 8 every method reduces its phase exactly and the error does not grow with x.
#pragma once

#include <algorithm>
#include <cmath>

namespace zarvo::test {

// Beyond Hankel's window at the order and below 33 max(3, v^2), with v = |v|, x = |x|.
inline bool below_large_x(double v, double x) {
  return x > 8 && x <= 33 * std::max(v * v, 3.0) && (x >= 1000 || v * v > x / 4);
}

inline bool in_forward_band(double v, double x) {
  return x > 20 && x > 1.01 * v;
}

inline bool in_steed_band(double v, double x, bool y_alone) {
  if (y_alone && v >= 0 && std::fabs(x) > 304) return false;
  v = std::fabs(v);
  x = std::fabs(x);
  return below_large_x(v, x) && !in_forward_band(v, x);
}

// What the bands add to a bound. Steed: 0.4 x ulps of the envelope (the worst growth measured there over
// the reference sets is 0.33 x, sph_bessel(300, 40), 17 ulps over a base of 4; 249 ulps at
// J_3097.12(3104.88) in a sweep). The forward start: 2.5 sqrt(v) min(1, 1.5 v/x),
// the random walk of its n steps, larger as the last steps near the turning point x = v. Measured beyond
// a base of 8 in units of sqrt(v) min(1, 1.5 v/x), the worst of 10^4 draws per band: J 2.39 for x/v in
// (1.01, 1.1] (J_4283.87(4338.45), 164 ulps), 1.33 in [1.1, 1.5), 0.66 up to 3 and 0.16 beyond; Y alone
// (x <= 304) 1.89 (Y_212.4(218.08)); over the reference sets' own bases at most 1.73 (Y_-2817.04(3016.37),
// 98 ulps over a base of 6).
inline double steed_allowance(double v, double x, bool y_alone) {
  if (in_steed_band(v, x, y_alone)) return 0.4 * std::fabs(x);
  const double av = std::fabs(v);
  const double ax = std::fabs(x);
  if (y_alone && v >= 0 && ax > 304) return 0;
  // From x = 1000 on the recurrence carries its rounding along: no growth with the steps.
  if (below_large_x(av, ax) && in_forward_band(av, ax) && ax < 1000)
    return 2.5 * std::sqrt(av) * std::min(1.0, 1.5 * av / ax);
  return 0;
}

// The bound of J (y_alone false) or Y of order v at x: `small` up to x = 8, `far` beyond it plus the
// allowance of its band.
inline double jy_bound(double v, double x, double small, double far, bool y_alone) {
  return std::fabs(x) <= 8 ? small : far + steed_allowance(v, x, y_alone);
}

}  // namespace zarvo::test
