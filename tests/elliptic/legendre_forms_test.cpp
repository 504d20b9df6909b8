// The six Legendre-form elliptic integrals through their exports.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "reference.hpp"
#include "zarvo/math/tr1.h"

namespace {

// Accuracy bounds in ulps (against the sensitivity scale where the data file writes one: moduli or
// characteristics close to 1, amplitudes close to a pole), from the measured worst errors: K 1.8 at
// k = 1e-5; E 2.0 at k = 0.1; Pi 2.6 at (k, nu) = (-0.999999, -1e290), also 1.7 far below 0; F 3.2 at
// (0.5, pi/2 + 1 ulp); E(phi) 4.7 at (0.1, 2); Pi(phi) 3.5 at (0, -0.5, 1e10), and 3.5 far below 0 at
// (-0.99, -1e4, 1e10), where the transformation of a negative characteristic brings in Pi(N, phi, k)
// with N = (k^2 - v)/(1 - v) close to 1, whose integrand 1/(1 - N sin^2 t) near pi/2 weights any error
// of the reduced amplitude by about sqrt(-v) (a reduction by the stored pi/2 lost 1.3e7 ulps there).
constexpr double comp_ellint_1_bound = 3;
constexpr double comp_ellint_2_bound = 4;
constexpr double comp_ellint_3_bound = 8;
constexpr double ellint_1_bound = 6;
constexpr double ellint_2_bound = 10;
constexpr double ellint_3_bound = 16;
constexpr double ellint_3_far_bound = 16;
constexpr double near_one_bound = 8;  // measured 3.3 (Pi at k = 1 - 2^-20, nu = -1e-5)

constexpr double half_pi = 1.5707963267948966;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(EllipticIntegrals, ReferenceData) {
  using zarvo::test::check_reference;
  check_reference("comp_ellint_1", [](std::span<const double> a) { return zarvo_comp_ellint_1(a[0]); },
                  comp_ellint_1_bound);
  check_reference("comp_ellint_2", [](std::span<const double> a) { return zarvo_comp_ellint_2(a[0]); },
                  comp_ellint_2_bound);
  check_reference("comp_ellint_3", [](std::span<const double> a) { return zarvo_comp_ellint_3(a[0], a[1]); },
                  comp_ellint_3_bound);
  check_reference("ellint_1", [](std::span<const double> a) { return zarvo_ellint_1(a[0], a[1]); },
                  ellint_1_bound);
  check_reference("ellint_2", [](std::span<const double> a) { return zarvo_ellint_2(a[0], a[1]); },
                  ellint_2_bound);
  check_reference("ellint_3", [](std::span<const double> a) { return zarvo_ellint_3(a[0], a[1], a[2]); },
                  ellint_3_bound);
  // Amplitudes from 1e10 up to 2^52, where the reduction keeps the fraction of a half period, and just
  // beyond, where only the count of half periods is left.
  check_reference("ellint_3_large_amplitude",
                  [](std::span<const double> a) { return zarvo_ellint_3(a[0], a[1], a[2]); }, ellint_3_bound);
}

// Characteristics far below 0 (-1e4 to -1e300): the transformation to N = (k^2 - v)/(1 - v), within
// 1/|v| of 1, brings in Pi(N, rphi, k), whose integrand reaches 1/(1 - N) near pi/2.
TEST(EllipticIntegrals, ReferenceDataFarNegativeCharacteristic) {
  using zarvo::test::check_reference;
  check_reference("comp_ellint_3_far", [](std::span<const double> a) { return zarvo_comp_ellint_3(a[0], a[1]); },
                  comp_ellint_3_bound);
  check_reference("ellint_3_far", [](std::span<const double> a) { return zarvo_ellint_3(a[0], a[1], a[2]); },
                  ellint_3_far_bound);
  // Below about -1e270 the complement of N is far below the normal range; beyond pi/2 the multiples of
  // Nm1 Pi(N, k) are formed from scaled arguments.
  check_reference("ellint_3_huge_negative",
                  [](std::span<const double> a) { return zarvo_ellint_3(a[0], a[1], a[2]); }, ellint_3_bound);
}

// Both sides of each switch of the third kind: the pole test at v = 1/sin^2 phi as formed, v > 1 up to
// 2^52, the plain and the rearranged transformation of a negative characteristic, the tiny complement,
// and the two forms of the last argument of RJ.
TEST(EllipticIntegrals, ReferenceDataAtTheSwitches) {
  using zarvo::test::check_reference;
  check_reference("ellint_3_switches", [](std::span<const double> a) { return zarvo_ellint_3(a[0], a[1], a[2]); },
                  ellint_3_bound);
  check_reference("comp_ellint_3_switches", [](std::span<const double> a) { return zarvo_comp_ellint_3(a[0], a[1]); },
                  comp_ellint_3_bound);
}

// Moduli close to 1 with exact squares and amplitudes close to pi/2, by relative error: where
// 1 - k^2 sin^2 phi and, for a negative characteristic, 1 - k^2/N would cancel, both are formed without
// cancellation (the plain forms lose up to 1e6 ulps here).
TEST(EllipticIntegrals, ReferenceDataNearUnitModulus) {
  using zarvo::test::check_reference;
  check_reference("comp_ellint_3_near_one", [](std::span<const double> a) { return zarvo_comp_ellint_3(a[0], a[1]); },
                  near_one_bound);
  check_reference("ellint_1_near_one", [](std::span<const double> a) { return zarvo_ellint_1(a[0], a[1]); },
                  near_one_bound);
  check_reference("ellint_3_near_one", [](std::span<const double> a) { return zarvo_ellint_3(a[0], a[1], a[2]); },
                  near_one_bound);
}

// Moduli near 1 whose squares are not exact (1 - |k| from 1e-16 to 0.29, both sides of k^2 = 1/2) and
// amplitudes next to odd multiples of pi/2 up to 2^52, by relative error. 1 - k^2 formed as 1 - k*k
// (1e6 ulps at 1 - |k| = 1e-8), E(k) as the difference RF - k^2 RD/3 (42 ulps near |k| = 1) or a reduced
// amplitude formed with the stored pi/2 (1e5 ulps next to 5 pi/2 at 1 - |k| = 1e-8) fail these bounds.
// Measured: K 2.6 ulps, E 3.0, Pi 4.1, F 3.3, E(phi) 6.3, Pi(phi) 3.8.
constexpr double unit_modulus_bound = 8;
constexpr double unit_modulus_amplitude_bound = 16;

TEST(EllipticIntegrals, ReferenceDataModulusNearOneWithInexactSquare) {
  using zarvo::test::check_reference;
  check_reference("comp_ellint_1_unit_modulus", [](std::span<const double> a) { return zarvo_comp_ellint_1(a[0]); },
                  unit_modulus_bound);
  check_reference("comp_ellint_2_unit_modulus", [](std::span<const double> a) { return zarvo_comp_ellint_2(a[0]); },
                  unit_modulus_bound);
  check_reference("comp_ellint_3_unit_modulus",
                  [](std::span<const double> a) { return zarvo_comp_ellint_3(a[0], a[1]); }, unit_modulus_bound);
  check_reference("ellint_1_unit_modulus", [](std::span<const double> a) { return zarvo_ellint_1(a[0], a[1]); },
                  unit_modulus_amplitude_bound);
  check_reference("ellint_2_unit_modulus", [](std::span<const double> a) { return zarvo_ellint_2(a[0], a[1]); },
                  unit_modulus_amplitude_bound);
  check_reference("ellint_3_unit_modulus",
                  [](std::span<const double> a) { return zarvo_ellint_3(a[0], a[1], a[2]); },
                  unit_modulus_amplitude_bound);
}

// Identities that hold bit for bit because the routines reduce one case to another.
TEST(EllipticIntegrals, Reductions) {
  struct row {
    const char* what;
    double got;
    double expected;
  };
  const row rows[] = {
      {"Pi(0, 0) = pi/2", zarvo_comp_ellint_3(0, 0), half_pi},
      {"Pi(0, k) = K(k)", zarvo_comp_ellint_3(0.7, 0), zarvo_comp_ellint_1(0.7)},
      {"Pi(0, -k) = K(-k)", zarvo_comp_ellint_3(-0.999999, 0), zarvo_comp_ellint_1(-0.999999)},
      {"Pi(0, phi, k) = F(phi, k)", zarvo_ellint_3(0.5, 0, 2.5), zarvo_ellint_1(0.5, 2.5)},
      {"Pi(0, phi, k) = F(phi, k), large phi", zarvo_ellint_3(-0.9, 0, 1e17), zarvo_ellint_1(-0.9, 1e17)},
      {"Pi(0, phi, 0) = phi", zarvo_ellint_3(0, 0, 0.75), 0.75},
      {"Pi(0, -phi, 0) = -phi", zarvo_ellint_3(0, 0, -123.5), -123.5},
      {"Pi(1, phi, 0) = tan(phi)", zarvo_ellint_3(0, 1, 0.5), std::tan(0.5)},
      {"Pi(1, phi, 0) = tan(phi) past pi/2", zarvo_ellint_3(0, 1, 2.0), std::tan(2.0)},
      {"Pi(v, pi/2, k) = Pi(v, k)", zarvo_ellint_3(0.5, 0.3, half_pi), zarvo_comp_ellint_3(0.5, 0.3)},
      {"Pi(v, pi/2, k) = Pi(v, k), v < 0", zarvo_ellint_3(-0.9, -2.5, half_pi), zarvo_comp_ellint_3(-0.9, -2.5)},
      {"E(1) = 1", zarvo_comp_ellint_2(1), 1},
      {"E(-1) = 1", zarvo_comp_ellint_2(-1), 1},
  };
  for (const row& r : rows) {
    EXPECT_TRUE(same_bits(r.got, r.expected)) << r.what << ": " << r.got << " vs " << r.expected;
  }
}

// The three incomplete integrals are odd in phi, bit for bit, on every path: the reduction, the
// transformation of a negative characteristic (with a tiny complement for nu = -1e300), the closed forms
// of k = 0, and beyond 1/epsilon; a zero amplitude gives the zero of its sign. (The third kind at +pi/2
// alone takes the complete integral, so there it is odd only to rounding.)
TEST(EllipticIntegrals, OddInTheAmplitude) {
  for (double phi : {0.0, 1e-10, 0.5, half_pi, 2.0, 3.0, 10.0, 1e5, 4503599627370496.0, 1e17, 1e300}) {
    for (double k : {0.0, 0.5, -0.99}) {
      SCOPED_TRACE(testing::Message() << "k = " << k << ", phi = " << phi);
      EXPECT_TRUE(same_bits(zarvo_ellint_1(k, -phi), -zarvo_ellint_1(k, phi)));
      EXPECT_TRUE(same_bits(zarvo_ellint_2(k, -phi), -zarvo_ellint_2(k, phi)));
      for (double nu : {-1e300, -2.0, 0.5, 0.999, 1.5}) {
        if (phi == half_pi || (nu > 1 && phi > 0.5)) continue;  // beyond 0.5 the pole of nu = 1.5
        SCOPED_TRACE(nu);
        EXPECT_TRUE(same_bits(zarvo_ellint_3(k, nu, -phi), -zarvo_ellint_3(k, nu, phi)));
      }
    }
  }
}

// An export sets errno only to report an error and never clears it.
TEST(EllipticIntegrals, SuccessLeavesErrnoAlone) {
  errno = EDOM;
  const double values[] = {zarvo_comp_ellint_1(0.5), zarvo_comp_ellint_2(0.5), zarvo_comp_ellint_3(0.5, -0.5),
                           zarvo_ellint_1(0.5, 2.0), zarvo_ellint_2(0.5, 2.0),  zarvo_ellint_3(0.5, 0.5, 2.0)};
  EXPECT_EQ(errno, EDOM);
  for (double v : values) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
