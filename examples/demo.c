#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <zarvo/math/tr1.h>

/* Prints a value and the errno the call left: set errno to 0 before the call you want to check. */
static void show(const char* call, double value) {
    const int error = errno;
    printf("%-30s = %.6g%s\n", call, isnan(value) ? NAN : value,
           error == EDOM ? " EDOM" : error == ERANGE ? " ERANGE" : "");
}

#define SHOW(call) (errno = 0, show(#call, (call)))

int main(void) {
    SHOW(zarvo_cyl_bessel_j(2.3, 10.0)); /* 0.232318 */
    SHOW(zarvo_laguerre(2, 0.5));        /* 0.125 */
    SHOW(zarvo_hermite(3, -1e120));      /* -inf, ERANGE: beyond the double range */
    SHOW(zarvo_expint(0.0));             /* -inf, ERANGE: a pole with an infinite value */
    SHOW(zarvo_beta(-1.0, 2.0));         /* nan, EDOM: outside the domain */
    return 0;
}
