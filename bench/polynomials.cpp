// Laguerre, associated Laguerre and Hermite polynomials: degrees from 2 to 60, x inside every peer's domain
// (libstdc++ rejects nothing here; GSL's Laguerre takes n and a = m as double).
#include <cmath>

#include "bench.hpp"
#include "zarvo/math/tr1.h"

#ifdef ZARVO_BENCH_HAVE_GSL
#include <gsl/gsl_sf_hermite.h>
#include <gsl/gsl_sf_laguerre.h>
#endif

namespace zarvo::bench {

namespace {
// Times the Laguerre and Hermite functions on one shared point set. The lambda runs during static
// initialisation, so its entries exist before main checks coverage and starts the run.
const bool registered = [] {
  // Each point is (n, m, x), and the axes must keep that order because the lambdas index by
  // position. m may exceed n, as in (2, 5, x), since L_n^m needs no m <= n.
  const std::vector<point> points = join({{
      {2, 0, 0.5}, {5, 1, 1.25}, {10, 2, 3.0}, {17, 0, 0.75}, {25, 3, 12.5}, {40, 5, 7.0}, {60, 2, 0.1}, {8, 4, 30.0},
  }, sample(region_points, 2, {ints(2, 60), ints(0, 5), logu(0.1, 30)})});
  add("laguerre", "zarvo", points, [](const point& p) { return zarvo_laguerre(unsigned(p[0]), p[2]); });
  add("laguerre", "std", points, [](const point& p) { return std::laguerre(unsigned(p[0]), p[2]); });
  add("assoc_laguerre", "zarvo", points,
      [](const point& p) { return zarvo_assoc_laguerre(unsigned(p[0]), unsigned(p[1]), p[2]); });
  add("assoc_laguerre", "std", points,
      [](const point& p) { return std::assoc_laguerre(unsigned(p[0]), unsigned(p[1]), p[2]); });
  // Values stay finite: the leading term (2x)^n is at most 60^60, about 5e106.
  add("hermite", "zarvo", points, [](const point& p) { return zarvo_hermite(unsigned(p[0]), p[2]); });
  add("hermite", "std", points, [](const point& p) { return std::hermite(unsigned(p[0]), p[2]); });
#ifdef ZARVO_BENCH_HAVE_GSL
  // The plain polynomial is the associated one with a = 0.
  add("laguerre", "gsl", points, [](const point& p) { return gsl_sf_laguerre_n(int(p[0]), 0.0, p[2]); });
  add("assoc_laguerre", "gsl", points, [](const point& p) { return gsl_sf_laguerre_n(int(p[0]), p[1], p[2]); });
  // This is the physicists' form, matching std::hermite; gsl_sf_hermite_prob is a different
  // polynomial.
  add("hermite", "gsl", points, [](const point& p) { return gsl_sf_hermite(int(p[0]), p[2]); });
#endif
  return true;
}();
}  // namespace

}  // namespace zarvo::bench
