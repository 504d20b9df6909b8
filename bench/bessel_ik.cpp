// Modified Bessel functions I and K, per region of the method: the fixed orders 0 and 1 (both forms of
// I0/I1 around 15, of K0/K1 around 1), Temme's series (x <= 2) and Steed's fraction (x > 2) for other
// orders, large orders (long recurrences), x large against the order (long I-ratio fractions), negative
// orders. GSL's general routines and libstdc++ take nu >= 0 only, so the negative-order set runs for zarvo alone;
// the integral orders also run through gsl_sf_bessel_In / Kn.
#include <cmath>

#include "bench.hpp"
#include "zarvo/math/tr1.h"

#ifdef ZARVO_BENCH_HAVE_GSL
#include <gsl/gsl_sf_bessel.h>
#endif

namespace zarvo::bench {

namespace {

struct region {
  const char* name;
  std::vector<point> points;
  bool integral;   // every order an integer: GSL's In / Kn apply
  bool negative;   // negative orders: not for GSL
};

void add_i(const region& r) {
  const std::string f = std::string("cyl_bessel_i") + r.name;
  add(f, "zarvo", r.points, [](const point& p) { return zarvo_cyl_bessel_i(p[0], p[1]); });
  if (!r.negative) add(f, "std", r.points, [](const point& p) { return std::cyl_bessel_i(p[0], p[1]); });
#ifdef ZARVO_BENCH_HAVE_GSL
  if (r.integral)
    add(f, "gsl", r.points, [](const point& p) { return gsl_sf_bessel_In(int(p[0]), p[1]); });
  else if (!r.negative)
    add(f, "gsl", r.points, [](const point& p) { return gsl_sf_bessel_Inu(p[0], p[1]); });
#endif
}

void add_k(const region& r) {
  const std::string f = std::string("cyl_bessel_k") + r.name;
  add(f, "zarvo", r.points, [](const point& p) { return zarvo_cyl_bessel_k(p[0], p[1]); });
  if (!r.negative) add(f, "std", r.points, [](const point& p) { return std::cyl_bessel_k(p[0], p[1]); });
#ifdef ZARVO_BENCH_HAVE_GSL
  if (r.integral)
    add(f, "gsl", r.points, [](const point& p) { return gsl_sf_bessel_Kn(int(p[0]), p[1]); });
  else if (!r.negative)
    add(f, "gsl", r.points, [](const point& p) { return gsl_sf_bessel_Knu(p[0], p[1]); });
#endif
}

const bool registered = [] {
  const std::vector<point> mixed =
      join({{{0, 3.5}, {1, 20}, {0.3, 1.5}, {2.5, 0.7}, {7.5, 12}, {20.6, 40}, {3, 5}},
            sample(region_points, 21, {lin(0, 25), logu(0.1, 50)})});
  add_i({"", mixed, false, false});
  add_k({"", mixed, false, false});
  add_i({"_fixed", join({{{0, 0.5}, {0, 7}, {0, 14.9}, {0, 15.1}, {0, 60}, {1, 0.5}, {1, 7}, {1, 14.9}, {1, 15.1},
                          {1, 300}},
                         sample(region_points, 22, {ints(0, 1), logu(0.1, 300)})}),
         true, false});
  add_k({"_fixed", join({{{0, 0.1}, {0, 0.5}, {0, 0.99}, {0, 1.01}, {0, 5}, {1, 0.1}, {1, 0.5}, {1, 0.99}, {1, 1.01},
                          {1, 30}},
                         sample(region_points, 23, {ints(0, 1), logu(0.05, 30)})}),
         true, false});
  const std::vector<point> temme = join({{{0.3, 0.1}, {0.3, 1.5}, {2.3, 0.5}, {2.5, 2}, {7.5, 1}, {10.2, 0.01}},
                                         sample(region_points, 24, {lin(0.05, 12), logu(0.01, 2)})});
  add_i({"_temme", temme, false, false});
  add_k({"_temme", temme, false, false});
  const std::vector<point> steed = join({{{0.3, 2.5}, {0.3, 10}, {2.3, 5}, {7.5, 30}, {10.2, 100}, {20.6, 50}},
                                         sample(region_points, 25, {lin(0.05, 25), logu(2.5, 100)})});
  add_i({"_steed", steed, false, false});
  add_k({"_steed", steed, false, false});
  add_k({"_int", join({{{2, 0.5}, {3, 2}, {5, 10}, {10, 1}, {20, 30}, {50, 100}},
                       sample(region_points, 26, {ints(2, 50), logu(0.5, 100)})}),
         true, false});
  const std::vector<point> large_order = join({{{100.3, 5}, {200.5, 50}, {500.7, 300}, {1000.25, 700}},
                                               sample(region_points, 27, {lin(100, 1000), logu(5, 700)})});
  add_i({"_large_order", large_order, false, false});
  add_k({"_large_order", large_order, false, false});
  add_i({"_large_x", join({{{0.3, 300}, {2.5, 500}, {10.5, 700}}, sample(region_points, 28, {lin(0.05, 12), lin(300, 700)})}),
         false, false});
  const std::vector<point> negative = join({{{-0.3, 1.5}, {-2.5, 3}, {-7.5, 10}, {-20.6, 0.5}},
                                            sample(region_points, 29, {lin(-25, -0.05), logu(0.5, 10)})});
  add_i({"_negative", negative, false, true});
  add_k({"_negative", negative, false, true});
  return true;
}();

}  // namespace

}  // namespace zarvo::bench
