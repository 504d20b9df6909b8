// Beta, Legendre, associated Legendre and spherical associated Legendre functions through their exports.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>

#include "core/beta.hpp"
#include "polynomials/legendre.hpp"
#include "polynomials/spherical_harmonic.hpp"
#include "reference.hpp"
#include "zarvo/math/tr1.h"

namespace {

// Error bounds in ulps (the measure is in tests/support/reference.hpp; where relative error is ill-posed it
// is taken against a larger magnitude, see tools/refgen/legendre.py).
constexpr double beta_bound = 64;
constexpr double beta_large_bound = 2048;
double legendre_bound(std::span<const double>) { return 64; }
double assoc_legendre_bound(std::span<const double>) { return 64; }
double sph_legendre_bound(std::span<const double>) { return 64; }

TEST(Beta, ReferenceData) {
  zarvo::test::check_reference("beta", [](std::span<const double> a) { return zarvo_beta(a[0], a[1]); },
                               beta_bound);
}

TEST(Beta, LargeArguments) {
  zarvo::test::check_reference("beta_large", [](std::span<const double> a) { return zarvo_beta(a[0], a[1]); },
                               beta_large_bound);
}

TEST(Legendre, ReferenceData) {
  zarvo::test::check_reference(
      "legendre", [](std::span<const double> a) { return zarvo_legendre(unsigned(a[0]), a[1]); },
      [](std::span<const double> a) { return legendre_bound(a); });
}

TEST(AssocLegendre, ReferenceData) {
  zarvo::test::check_reference(
      "assoc_legendre",
      [](std::span<const double> a) { return zarvo_assoc_legendre(unsigned(a[0]), unsigned(a[1]), a[2]); },
      [](std::span<const double> a) { return assoc_legendre_bound(a); });
}

TEST(SphLegendre, ReferenceData) {
  zarvo::test::check_reference(
      "sph_legendre",
      [](std::span<const double> a) { return zarvo_sph_legendre(unsigned(a[0]), unsigned(a[1]), a[2]); },
      [](std::span<const double> a) { return sph_legendre_bound(a); });
}

}  // namespace
