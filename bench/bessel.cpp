// Bessel functions J and Y and the spherical Bessel and Neumann functions, on point sets per region:
// small x (power series, Temme), moderate x (recurrences, Steed, Hankel) and large x (large-argument
// forms), for integral and real orders, and the spherical functions at small and large n. libstdc++ and
// GSL refuse negative orders, so the point sets use orders >= 0 throughout.
#include <cmath>

#include "bench.hpp"
#include "zarvo/math/tr1.h"

#ifdef ZARVO_BENCH_HAVE_GSL
#include <gsl/gsl_sf_bessel.h>
#endif

namespace zarvo::bench {

namespace {

void add_cyl(const char* name, const std::vector<point>& pts, bool integral) {
  const std::string j = std::string("cyl_bessel_j/") + name;
  const std::string y = std::string("cyl_neumann/") + name;
  add(j, "zarvo", pts, [](const point& p) { return zarvo_cyl_bessel_j(p[0], p[1]); });
  add(j, "std", pts, [](const point& p) { return std::cyl_bessel_j(p[0], p[1]); });
  add(y, "zarvo", pts, [](const point& p) { return zarvo_cyl_neumann(p[0], p[1]); });
  add(y, "std", pts, [](const point& p) { return std::cyl_neumann(p[0], p[1]); });
#ifdef ZARVO_BENCH_HAVE_GSL
  if (integral) {
    add(j, "gsl", pts, [](const point& p) { return gsl_sf_bessel_Jn(int(p[0]), p[1]); });
    add(y, "gsl", pts, [](const point& p) { return gsl_sf_bessel_Yn(int(p[0]), p[1]); });
  } else {
    add(j, "gsl", pts, [](const point& p) { return gsl_sf_bessel_Jnu(p[0], p[1]); });
    add(y, "gsl", pts, [](const point& p) { return gsl_sf_bessel_Ynu(p[0], p[1]); });
  }
#else
  (void)integral;
#endif
}

// with_std: libstdc++'s spherical functions throw std::runtime_error far above the order ("Argument x too
// large"), which would end the benchmark run; such point sets leave it out.
void add_sph(const char* name, const std::vector<point>& pts, bool with_std = true) {
  const std::string j = std::string("sph_bessel/") + name;
  const std::string y = std::string("sph_neumann/") + name;
  add(j, "zarvo", pts, [](const point& p) { return zarvo_sph_bessel(unsigned(p[0]), p[1]); });
  add(y, "zarvo", pts, [](const point& p) { return zarvo_sph_neumann(unsigned(p[0]), p[1]); });
  if (with_std) {
    add(j, "std", pts, [](const point& p) { return std::sph_bessel(unsigned(p[0]), p[1]); });
    add(y, "std", pts, [](const point& p) { return std::sph_neumann(unsigned(p[0]), p[1]); });
  }
#ifdef ZARVO_BENCH_HAVE_GSL
  add(j, "gsl", pts, [](const point& p) { return gsl_sf_bessel_jl(int(p[0]), p[1]); });
  add(y, "gsl", pts, [](const point& p) { return gsl_sf_bessel_yl(int(p[0]), p[1]); });
#endif
}

const bool registered = [] {
  // The export names themselves, for main's coverage check: the per-region names below carry suffixes.
  for (const char* f : {"cyl_bessel_j", "cyl_neumann", "sph_bessel", "sph_neumann"}) note_covered(f);
  add_cyl("int_small_x", join({{{0, 0.3}, {1, 1.7}, {2, 0.5}, {5, 1.2}, {10, 3.5}, {3, 2.9}, {20, 4.5}, {7, 0.01}}, sample(region_points, 11, {ints(0, 20), logu(0.01, 5)})}), true);
  add_cyl("int_moderate_x", join({{{0, 6.5}, {1, 7.9}, {2, 12.5}, {5, 30}, {10, 45}, {20, 27}, {50, 80}, {3, 250}}, sample(region_points, 12, {ints(0, 50), logu(6.5, 250)})}), true);
  add_cyl("int_large_x", join({{{0, 350}, {1, 1200}, {2, 5e3}, {5, 1e4}, {10, 1e5}, {0, 1e8}, {1, 3e9}, {3, 1e6}}, sample(region_points, 13, {ints(0, 10), logu(350, 3e9)})}), true);
  add_cyl("real_small_x", join({{{0.3, 0.3}, {1.5, 1.7}, {2.25, 0.5}, {5.7, 1.2}, {10.1, 3.5}, {0.5, 2.9}, {20.5, 4.5}, {7.2, 0.01}}, sample(region_points, 14, {lin(0.05, 20.5), logu(0.01, 5)})}), false);
  add_cyl("real_moderate_x", join({{{0.3, 6.5}, {1.5, 7.9}, {2.3, 12.5}, {5.7, 30}, {10.1, 45}, {20.5, 27}, {50.5, 80}, {3.2, 250}}, sample(region_points, 15, {lin(0.05, 50.5), logu(6.5, 250)})}), false);
  add_cyl("real_large_x", join({{{0.3, 350}, {1.5, 1200}, {2.3, 5e3}, {5.7, 1e4}, {10.1, 1e5}, {0.5, 1e8}, {1.25, 3e9}, {3.2, 1e6}}, sample(region_points, 16, {lin(0.05, 10.5), logu(350, 3e9)})}), false);
  // Orders below x, beyond Hankel's window at the order: the forward recurrence from u, u + 1 (x > 1.01 v).
  add_cyl("real_below_x", join({{{502.14, 916.64}, {1038.57, 6307.24}, {40.3, 60}, {300.5, 400}, {2000.25, 2500}, {5000.7, 9000}, {8000.5, 8500}, {20000.5, 25000}}, sample(region_points, 21, {lin(20, 2000), logu(3000, 1e4)})}), false);
  add_cyl("real_far", join({{{100.5, 1e6}, {300.25, 1e7}, {1000.5, 1e8}, {2000.75, 1e9}, {40.3, 1e5}, {4782.5, 1.1e20}}, sample(region_points, 17, {lin(40, 5000), logu(1e5, 1.1e20)})}), false);
  add_sph("far_n", join({{{100, 1e6}, {300, 1e7}, {1000, 1e8}, {2000, 1e9}, {40, 1e5}, {4782, 1.1e20}}, sample(region_points, 18, {ints(40, 5000), logu(1e5, 1.1e20)})}), false);
  add_sph("small_n", join({{{0, 0.3}, {1, 0.9}, {2, 1.7}, {3, 4.5}, {1, 12.5}, {4, 30}, {2, 250}, {5, 1e4}}, sample(region_points, 19, {ints(0, 5), logu(0.3, 1e4)})}));
  add_sph("large_n", join({{{20, 0.5}, {30, 5}, {50, 30}, {100, 80}, {40, 120}, {60, 500}, {150, 200}, {25, 1e4}}, sample(region_points, 20, {ints(20, 150), logu(0.5, 1e4)})}));
  return true;
}();

}  // namespace

}  // namespace zarvo::bench
