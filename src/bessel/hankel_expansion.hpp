// Hankel's asymptotic expansion of J_v and Y_v for large x: P and Q of
//   J_v = sqrt(2/(pi x)) (P cos chi - Q sin chi),  Y_v = sqrt(2/(pi x)) (P sin chi + Q cos chi),
// chi = x - (v/2 + 1/4) pi, summed while the terms shrink by at least a half per step (the J/Y engine
// takes it for 8 < x < 1000 where it converges so).
#pragma once

#include <cmath>
#include <limits>

namespace zarvo::math {

template <class T>
struct hankel_result {
  T p;
  T q;
  bool converged;
};

// Hankel's asymptotic P and Q, summed while the terms shrink by at least a half per step.
template <class T>
hankel_result<T> hankel_expansion(T v, T x) {
  constexpr T tolerance = 2 * std::numeric_limits<T>::epsilon();
  T P = 1;
  T Q = 0;
  T k = 1;
  const T z8 = 8 * x;
  T sq = 1;
  const T mu = 4 * v * v;
  T term = 1;
  bool converged;
  do {
    term *= (mu - sq * sq) / (k * z8);
    Q += term;
    k += 1;
    sq += 2;
    const T m = (sq * sq - mu) / (k * z8);
    converged = std::fabs(m) < T(0.5);
    term *= m;
    P += term;
    k += 1;
    sq += 2;
  } while (std::fabs(term) > tolerance * P && converged);
  return {P, Q, converged};
}

}  // namespace zarvo::math
