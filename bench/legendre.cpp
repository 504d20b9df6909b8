// Beta, Legendre, associated Legendre and spherical associated Legendre functions on fixed points inside
// every peer's domain: degrees 2 to 60, orders 0 to 10 (m <= l, where GSL's P_l^m does not overflow),
// |x| <= 1. GSL's spherical function takes cos(theta), so its lambda includes the cosine. Only the timing
// matters here: the peers' sign conventions for odd m differ from the export's.
#include <algorithm>
#include <cmath>

#include "bench.hpp"
#include "zarvo/math/tr1.h"

#ifdef ZARVO_BENCH_HAVE_GSL
#include <gsl/gsl_sf_gamma.h>
#include <gsl/gsl_sf_legendre.h>
#endif

namespace zarvo::bench {

namespace {
const bool registered = [] {
  // (l, m, x); theta = 3 x + 1.6 covers (0, pi) and beyond.
  std::vector<point> points = join({{
      {2, 1, 0.5}, {5, 3, -0.25}, {10, 0, 0.9}, {17, 4, -0.7}, {25, 10, 0.1}, {40, 2, 0.35}, {60, 7, -0.95}, {8, 8, 0.6},
  }, sample(region_points, 3, {ints(2, 60), ints(0, 10), lin(-0.95, 0.95)})});
  for (point& p : points) p[1] = std::min(p[1], p[0]);  // m <= l
  const std::vector<point> beta_points = join({{
      {0.5, 0.5}, {2.5, 3.25}, {10.0, 0.1}, {150.0, 2.5}, {30.5, 40.25}, {1e-3, 7.0}, {0.75, 12.5}, {250.0, 250.0},
  }, sample(region_points, 4, {logu(1e-3, 250), logu(1e-3, 250)})});
  add("beta", "zarvo", beta_points, [](const point& p) { return zarvo_beta(p[0], p[1]); });
  add("beta", "std", beta_points, [](const point& p) { return std::beta(p[0], p[1]); });
  add("legendre", "zarvo", points, [](const point& p) { return zarvo_legendre(unsigned(p[0]), p[2]); });
  add("legendre", "std", points, [](const point& p) { return std::legendre(unsigned(p[0]), p[2]); });
  add("assoc_legendre", "zarvo", points,
      [](const point& p) { return zarvo_assoc_legendre(unsigned(p[0]), unsigned(p[1]), p[2]); });
  add("assoc_legendre", "std", points,
      [](const point& p) { return std::assoc_legendre(unsigned(p[0]), unsigned(p[1]), p[2]); });
  add("sph_legendre", "zarvo", points,
      [](const point& p) { return zarvo_sph_legendre(unsigned(p[0]), unsigned(p[1]), 3 * p[2] + 1.6); });
  add("sph_legendre", "std", points,
      [](const point& p) { return std::sph_legendre(unsigned(p[0]), unsigned(p[1]), 3 * p[2] + 1.6); });
#ifdef ZARVO_BENCH_HAVE_GSL
  add("beta", "gsl", beta_points, [](const point& p) { return gsl_sf_beta(p[0], p[1]); });
  add("legendre", "gsl", points, [](const point& p) { return gsl_sf_legendre_Pl(int(p[0]), p[2]); });
  add("assoc_legendre", "gsl", points,
      [](const point& p) { return gsl_sf_legendre_Plm(int(p[0]), int(p[1]), p[2]); });
  add("sph_legendre", "gsl", points,
      [](const point& p) { return gsl_sf_legendre_sphPlm(int(p[0]), int(p[1]), std::cos(3 * p[2] + 1.6)); });
#endif
  return true;
}();
}  // namespace

}  // namespace zarvo::bench
