// A C++ user program: the installed headers, a value, and the one documented exception caught by its
// type across the library boundary.
#include <zarvo/exception.hpp>
#include <zarvo/math/tr1.h>

#include <cstdio>
#include <exception>

int main() {
  const double v = zarvo_legendre(2, 0.5);  // (3 x^2 - 1) / 2
  if (v != -0.125) {
    std::fprintf(stderr, "zarvo_legendre(2, 0.5) = %.17g, expected -0.125\n", v);
    return 1;
  }
  try {
    const double z = zarvo_riemann_zeta(-5000000001.0);
    std::fprintf(stderr, "zarvo_riemann_zeta(-5000000001) returned %g instead of throwing\n", z);
    return 1;
  } catch (const zarvo::math::rounding_error& e) {
    std::printf("rounding_error: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "caught std::exception but not zarvo::math::rounding_error: %s\n", e.what());
    return 1;
  }
  std::printf("zarvo math %d.%d.%d (%d)\n", ZARVO_MATH_VERSION_MAJOR, ZARVO_MATH_VERSION_MINOR,
              ZARVO_MATH_VERSION_PATCH, ZARVO_MATH_VERSION);
  return 0;
}
