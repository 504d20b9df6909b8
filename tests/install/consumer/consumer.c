/* A C99 user program: includes the installed header, links the installed library and checks a value,
 * an errno report and the version macros. */
#include <errno.h>
#include <stdio.h>
#include <zarvo/math/tr1.h>

int main(void) {
  double v;
  errno = 0;
  v = zarvo_laguerre(2, 0.5);
  if (v != 0.125 || errno != 0) {
    fprintf(stderr, "zarvo_laguerre(2, 0.5) = %.17g, errno %d; expected 0.125, errno 0\n", v, errno);
    return 1;
  }
  errno = 0;
  v = zarvo_hermite(3, -1e120);
  if (!(v < -1.7976931348623157e308) || errno != ERANGE) {
    fprintf(stderr, "zarvo_hermite(3, -1e120) = %g, errno %d; expected -inf, ERANGE\n", v, errno);
    return 1;
  }
  printf("zarvo math %d.%d.%d (%d)\n", ZARVO_MATH_VERSION_MAJOR, ZARVO_MATH_VERSION_MINOR,
         ZARVO_MATH_VERSION_PATCH, ZARVO_MATH_VERSION);
  printf("laguerre(2, 0.5) = %g\n", zarvo_laguerre(2, 0.5));
  return 0;
}
