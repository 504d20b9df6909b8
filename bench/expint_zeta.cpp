// Exponential integral Ei and the Riemann zeta function, on points that cover each method's regions:
// for Ei both E1 forms, every interval of the positive side and the split exponential; for zeta the
// reflection, the intervals around the pole and the 1 + exp(rational) intervals (GSL and libstdc++
// accept all of them: Ei of any x != 0, zeta of any s != 1).
#include <cmath>

#include "bench.hpp"
#include "zarvo/math/tr1.h"

#ifdef ZARVO_BENCH_HAVE_GSL
#include <gsl/gsl_sf_expint.h>
#include <gsl/gsl_sf_zeta.h>
#endif

namespace zarvo::bench {

namespace {
const bool registered = [] {
  const std::vector<point> ei_points = join({{{-50}, {-5}, {-0.5}, {0.1}, {0.375}, {1.5}, {4.5},
                                              {8},   {15}, {30},   {40.5}, {60},   {300}},
                                             sample(region_points / 4, 5, {logu(-50, -0.1)}),
                                             sample(3 * region_points / 4, 6, {logu(0.1, 300)})});
  add("expint", "zarvo", ei_points, [](const point& p) { return zarvo_expint(p[0]); });
  add("expint", "std", ei_points, [](const point& p) { return std::expint(p[0]); });
  const std::vector<point> zeta_points = join({{{-20.5}, {-5.5}, {-1.5}, {-0.5}, {0.3}, {0.8}, {1.5},
                                                {3},     {5.5},  {10},   {20},   {45},  {80}},
                                               sample(region_points / 4, 7, {lin(-20.5, -0.05)}),
                                               sample(region_points / 4, 8, {lin(0.05, 0.95)}),
                                               sample(region_points / 4, 9, {lin(1.05, 6)}),
                                               sample(region_points / 4, 10, {logu(6, 80)})});
  add("riemann_zeta", "zarvo", zeta_points, [](const point& p) { return zarvo_riemann_zeta(p[0]); });
  add("riemann_zeta", "std", zeta_points, [](const point& p) { return std::riemann_zeta(p[0]); });
#ifdef ZARVO_BENCH_HAVE_GSL
  add("expint", "gsl", ei_points, [](const point& p) { return gsl_sf_expint_Ei(p[0]); });
  add("riemann_zeta", "gsl", zeta_points, [](const point& p) { return gsl_sf_zeta(p[0]); });
#endif
  return true;
}();
}  // namespace

}  // namespace zarvo::bench
