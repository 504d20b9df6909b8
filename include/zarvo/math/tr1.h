/* zarvo math: special mathematical functions in double precision, with a C interface.
 *
 * Error convention: every function returns a double. On a domain error (an argument outside the
 * function's domain) the result is a quiet NaN and errno is set to EDOM. When the result overflows it
 * is an infinity of the result's sign and errno is ERANGE; so is a pole at which the function tends to
 * one infinity (zarvo_expint(0), zarvo_comp_ellint_1(1), zarvo_cyl_neumann(0, 0), zarvo_cyl_bessel_k(0,
 * 0)), while the other poles are domain errors. A subnormal result is returned
 * as it is and also sets ERANGE. zarvo_beta and zarvo_expint set ERANGE where the value underflows to 0
 * (-0 for zarvo_expint), but not for the limit 0 at an infinite argument. errno is only ever set, never
 * cleared: set it to 0 before a call to test it. A NaN argument gives a NaN result without touching errno, except where a function's own
 * documentation says otherwise (degree-0 polynomials are 1, and zarvo_assoc_legendre with m > l is 0,
 * for a NaN x too; the elliptic integrals set EDOM for a NaN argument, whatever the others).
 *
 * A few conditions are reported by a C++ exception instead, zarvo::math::rounding_error (declared in
 * <zarvo/exception.hpp>), where an integer part that is needed lies beyond the 32-bit range. In a C
 * program such an exception aborts it: check the argument range first.
 * - zarvo_riemann_zeta(x) for x <= -4294967296 that is not an even integer.
 * - zarvo_cyl_bessel_k(nu, x), whatever x is, for an infinite nu and for an integral nu of magnitude
 *   2147483648 or more.
 * - zarvo_cyl_bessel_i and zarvo_cyl_bessel_k when x is neither 0 nor NaN and either |x| <= 2 or
 *   nu < 0 (x > 0 for K: x <= 0 is a domain error there), for a NaN nu (0 < x <= 2 only), an infinite nu
 *   or a nu of magnitude 4294967296 or more (for zarvo_cyl_bessel_k only orders that are not integers
 *   get this far): sin(pi nu) is then taken of an argument beyond the 32-bit range.
 * Other orders beyond the 32-bit range give the values their size implies: for nu far above x, K
 * overflows and I underflows (ERANGE).
 *
 * The Bessel functions (zarvo_cyl_bessel_j, zarvo_cyl_neumann, zarvo_sph_bessel, zarvo_sph_neumann)
 * return NaN at once for a NaN order or argument, errno untouched, and 0 (their limit) for x = +inf.
 * A value that underflows to 0 sets ERANGE. Their cost is bounded for every order: orders of magnitude
 * above 1e7 give J = 0 and Y = -inf (ERANGE) where x is far enough below the order for that to be
 * certain, the large-argument forms where x > 33 nu^2, and in between Debye's expansions and, within
 * about 20 |nu|^(1/3) of x = |nu|, the uniform Airy-type expansion (x far above such an order, the
 * value carries an error of about |nu| eps relative to sqrt(J^2 + Y^2), the function's own
 * sensitivity to the rounding of x there).
 *
 * The functions keep no state and may be called from several threads at once.
 *
 * Degrees and orders of zarvo_legendre, zarvo_assoc_legendre and zarvo_sph_legendre above 2^31 - 1 are
 * taken as the int of the same bits and follow the negative-degree and negative-order rules (P_{-l-1} = P_l):
 * zarvo_legendre(4294967294, 0.5) is P_1(0.5) = 0.5.
 * The Legendre, Laguerre and Hermite functions and zarvo_sph_legendre run a recurrence: their time grows
 * linearly with the degree (and, for the associated Legendre functions and zarvo_sph_legendre, the
 * order), with no shortcut for large degrees.
 */
#ifndef ZARVO_MATH_TR1_H
#define ZARVO_MATH_TR1_H

#include "zarvo/math/version.h" /* ZARVO_MATH_VERSION and its parts */

#ifdef __cplusplus
extern "C" {
#endif

#if defined(ZARVO_BUILDING_LIBRARY)
#define ZARVO_TR1_API __attribute__((visibility("default")))
#else
#define ZARVO_TR1_API
#endif

/* Associated Laguerre polynomial L_n^m(x). */
ZARVO_TR1_API double zarvo_assoc_laguerre(unsigned int n, unsigned int m, double x);
/* Associated Legendre function P_l^m(x), -1 <= x <= 1, without the Condon-Shortley factor (-1)^m. */
ZARVO_TR1_API double zarvo_assoc_legendre(unsigned int l, unsigned int m, double x);
/* Beta function B(x, y) = Gamma(x) Gamma(y) / Gamma(x + y), x, y > 0. */
ZARVO_TR1_API double zarvo_beta(double x, double y);
/* Complete elliptic integral of the first kind K(k), |k| <= 1 (infinite at |k| = 1). */
ZARVO_TR1_API double zarvo_comp_ellint_1(double k);
/* Complete elliptic integral of the second kind E(k), |k| <= 1. */
ZARVO_TR1_API double zarvo_comp_ellint_2(double k);
/* Complete elliptic integral of the third kind Pi(nu, k), |k| < 1, nu < 1. */
ZARVO_TR1_API double zarvo_comp_ellint_3(double k, double nu);
/* Modified Bessel function of the first kind I_nu(x); x < 0 only for integral nu. */
ZARVO_TR1_API double zarvo_cyl_bessel_i(double nu, double x);
/* Bessel function of the first kind J_nu(x). x < 0 needs an integral nu; x = 0 with a negative
   non-integral nu is EDOM. */
ZARVO_TR1_API double zarvo_cyl_bessel_j(double nu, double x);
/* Modified Bessel function of the second kind K_nu(x), x > 0 (+infinity at x = 0 for integral nu). */
ZARVO_TR1_API double zarvo_cyl_bessel_k(double nu, double x);
/* Bessel function of the second kind (Neumann function) Y_nu(x), x > 0 (Y_0(0) = -inf with ERANGE). */
ZARVO_TR1_API double zarvo_cyl_neumann(double nu, double x);
/* Incomplete elliptic integral of the first kind F(phi, k) = int_0^phi dt / sqrt(1 - k^2 sin^2 t), |k| <= 1. */
ZARVO_TR1_API double zarvo_ellint_1(double k, double phi);
/* Incomplete elliptic integral of the second kind E(phi, k) = int_0^phi sqrt(1 - k^2 sin^2 t) dt. */
ZARVO_TR1_API double zarvo_ellint_2(double k, double phi);
/* Incomplete elliptic integral of the third kind
   Pi(nu, phi, k) = int_0^phi dt / ((1 - nu sin^2 t) sqrt(1 - k^2 sin^2 t)), |k| <= 1, nu sin^2 phi <= 1. */
ZARVO_TR1_API double zarvo_ellint_3(double k, double nu, double phi);
/* Exponential integral Ei(x). */
ZARVO_TR1_API double zarvo_expint(double x);
/* Hermite polynomial H_n(x) (physicists'). */
ZARVO_TR1_API double zarvo_hermite(unsigned int n, double x);
/* Laguerre polynomial L_n(x). */
ZARVO_TR1_API double zarvo_laguerre(unsigned int n, double x);
/* Legendre polynomial P_l(x), -1 <= x <= 1. */
ZARVO_TR1_API double zarvo_legendre(unsigned int l, double x);
/* Riemann zeta function zeta(x). */
ZARVO_TR1_API double zarvo_riemann_zeta(double x);
/* Spherical Bessel function of the first kind j_n(x), x >= 0. */
ZARVO_TR1_API double zarvo_sph_bessel(unsigned int n, double x);
/* Spherical associated Legendre function Y_l^m(theta, 0) without the Condon-Shortley factor (-1)^m; its
   power factor is sin^m(theta) with its sign, so for odd m the value changes sign with sin(theta). */
ZARVO_TR1_API double zarvo_sph_legendre(unsigned int l, unsigned int m, double theta);
/* Spherical Bessel function of the second kind (spherical Neumann function) y_n(x), x >= 0
   (y_n(0) = -inf with ERANGE). */
ZARVO_TR1_API double zarvo_sph_neumann(unsigned int n, double x);

#ifdef __cplusplus
}
#endif

#endif /* ZARVO_MATH_TR1_H */
