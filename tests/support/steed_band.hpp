// The band of J_v(x) and Y_v(x) where Steed's method, whose first fraction runs about x steps, keeps the
// rounding of those steps: x > 8 up to 33 v^2, where neither Hankel's expansion (below 1000, for v^2 up
// to about x/4) nor the large-argument start with the forward recurrence (beyond 1e4 and 1.5 v) takes
// over; Y alone (v >= 0) only up to x = 304, beyond which it starts from the large-argument forms.
// Elsewhere beyond 8 every method reduces its phase exactly and the error does not grow with x.
#pragma once

#include <algorithm>
#include <cmath>

namespace zarvo::test {

inline bool in_steed_band(double v, double x, bool y_alone) {
  if (y_alone && v >= 0 && std::fabs(x) > 304) return false;
  v = std::fabs(v);
  x = std::fabs(x);
  return x > 8 && x <= 33 * std::max(v * v, 3.0) && !(x > 1e4 && x > 1.5 * v) && (x >= 1000 || v * v > x / 4);
}

// What the band adds to a bound: 0.75 x ulps of the envelope (the worst growth measured there is 0.61 x,
// J_-55.6(732.3); 1373 ulps at J_28.35(6302.1)).
inline double steed_allowance(double v, double x, bool y_alone) {
  return in_steed_band(v, x, y_alone) ? 0.75 * std::fabs(x) : 0;
}

// The bound of J (y_alone false) or Y of order v at x: `small` up to x = 8, `far` beyond it plus
// Steed's allowance.
inline double jy_bound(double v, double x, double small, double far, bool y_alone) {
  return std::fabs(x) <= 8 ? small : far + steed_allowance(v, x, y_alone);
}

}  // namespace zarvo::test
