// The six elliptic integrals: moduli across (-1, 1) up to 0.99, amplitudes from 0.3 to 8 (both sides of
// several multiples of pi/2), characteristics between -2 and 0.9, inside every peer's domain. GSL writes
// the third kind with 1 + n sin^2 t, so it gets n = -nu. The "_nan" entries time a NaN argument, which
// the Carlson loops can never bring to their stopping test.
#include <cmath>
#include <limits>

#include "bench.hpp"
#include "zarvo/math/tr1.h"

#ifdef ZARVO_BENCH_HAVE_GSL
#include <gsl/gsl_mode.h>
#include <gsl/gsl_sf_ellint.h>
#endif

namespace zarvo::bench {

namespace {
const bool registered = [] {
  // (k, nu, phi)
  const std::vector<point> points = join({{
      {0.1, -0.5, 0.3}, {0.5, 0.3, 1.0}, {0.8, 0.6, 1.4},  {0.95, -2.0, 2.5},
      {-0.3, 0.9, 5.0}, {0.99, 0.1, 8.0}, {-0.7, -0.2, 0.9}, {0.3, 0.5, 3.5},
  }, sample(region_points, 1, {lin(-0.99, 0.99), lin(-2, 0.9), lin(0.3, 8)})});
  add("comp_ellint_1", "zarvo", points, [](const point& p) { return zarvo_comp_ellint_1(p[0]); });
  add("comp_ellint_1", "std", points, [](const point& p) { return std::comp_ellint_1(p[0]); });
  add("comp_ellint_2", "zarvo", points, [](const point& p) { return zarvo_comp_ellint_2(p[0]); });
  add("comp_ellint_2", "std", points, [](const point& p) { return std::comp_ellint_2(p[0]); });
  add("comp_ellint_3", "zarvo", points, [](const point& p) { return zarvo_comp_ellint_3(p[0], p[1]); });
  add("comp_ellint_3", "std", points, [](const point& p) { return std::comp_ellint_3(p[0], p[1]); });
  add("ellint_1", "zarvo", points, [](const point& p) { return zarvo_ellint_1(p[0], p[2]); });
  add("ellint_1", "std", points, [](const point& p) { return std::ellint_1(p[0], p[2]); });
  add("ellint_2", "zarvo", points, [](const point& p) { return zarvo_ellint_2(p[0], p[2]); });
  add("ellint_2", "std", points, [](const point& p) { return std::ellint_2(p[0], p[2]); });
  add("ellint_3", "zarvo", points, [](const point& p) { return zarvo_ellint_3(p[0], p[1], p[2]); });
  add("ellint_3", "std", points, [](const point& p) { return std::ellint_3(p[0], p[1], p[2]); });
#ifdef ZARVO_BENCH_HAVE_GSL
  add("comp_ellint_1", "gsl", points, [](const point& p) { return gsl_sf_ellint_Kcomp(p[0], GSL_PREC_DOUBLE); });
  add("comp_ellint_2", "gsl", points, [](const point& p) { return gsl_sf_ellint_Ecomp(p[0], GSL_PREC_DOUBLE); });
  add("comp_ellint_3", "gsl", points,
      [](const point& p) { return gsl_sf_ellint_Pcomp(p[0], -p[1], GSL_PREC_DOUBLE); });
  add("ellint_1", "gsl", points, [](const point& p) { return gsl_sf_ellint_F(p[2], p[0], GSL_PREC_DOUBLE); });
  add("ellint_2", "gsl", points, [](const point& p) { return gsl_sf_ellint_E(p[2], p[0], GSL_PREC_DOUBLE); });
  add("ellint_3", "gsl", points,
      [](const point& p) { return gsl_sf_ellint_P(p[2], p[0], -p[1], GSL_PREC_DOUBLE); });
#endif

  // One NaN argument per point (the modulus for K, the amplitude for F, the characteristic for Pi).
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<point> nan_points = {{nan, 0.5, 1.0}};
  add("comp_ellint_1_nan", "zarvo", nan_points, [](const point& p) { return zarvo_comp_ellint_1(p[0]); });
  add("comp_ellint_1_nan", "std", nan_points, [](const point& p) { return std::comp_ellint_1(p[0]); });
  add("ellint_1_nan", "zarvo", nan_points, [](const point& p) { return zarvo_ellint_1(0.5, p[0]); });
  add("ellint_1_nan", "std", nan_points, [](const point& p) { return std::ellint_1(0.5, p[0]); });
  add("ellint_3_nan", "zarvo", nan_points, [](const point& p) { return zarvo_ellint_3(0.5, p[0], 1.0); });
  add("ellint_3_nan", "std", nan_points, [](const point& p) { return std::ellint_3(0.5, p[0], 1.0); });
  return true;
}();
}  // namespace

}  // namespace zarvo::bench
