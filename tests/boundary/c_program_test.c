/* A C99 user of the library: includes the public header, links libzarvo_math_tr1-mt.so, and checks a few
 * values and the errno convention. Exit status 0 when every check passes. */
#include <errno.h>
#include <math.h>
#include <stdio.h>

#include "zarvo/math/tr1.h"

static int failures = 0;

static void check(const char* what, double got, double expected, int got_errno, int expected_errno) {
  if (!(got == expected || (isnan(got) && isnan(expected))) || got_errno != expected_errno) {
    printf("FAIL %s: got %.17g (errno %d), expected %.17g (errno %d)\n", what, got, got_errno, expected,
           expected_errno);
    ++failures;
  }
}

int main(void) {
  double v;
  errno = 0;
  v = zarvo_laguerre(2, 0.5);
  check("zarvo_laguerre(2, 0.5)", v, 0.125, errno, 0);
  errno = 0;
  v = zarvo_assoc_laguerre(2, 1, 1.0);
  check("zarvo_assoc_laguerre(2, 1, 1)", v, 0.5, errno, 0);
  errno = 0;
  v = zarvo_hermite(3, -1e120);
  check("zarvo_hermite(3, -1e120)", v, -INFINITY, errno, ERANGE);
  errno = 0;
  v = zarvo_hermite(3, NAN);
  check("zarvo_hermite(3, NaN)", v, NAN, errno, 0);
  errno = EDOM;
  v = zarvo_hermite(4, 0.5);
  check("errno survives a successful call", v, 1.0, errno, EDOM);
  if (failures == 0) printf("all checks passed\n");
  return failures != 0;
}
