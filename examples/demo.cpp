#include <zarvo/exception.hpp>
#include <zarvo/math/tr1.h>
#include <iostream>

int main() {
    std::cout << zarvo_legendre(2, 0.5) << '\n';               // -0.125
    std::cout << zarvo_sph_bessel(0, 1.5707963267948966) << '\n'; // sin(x)/x at pi/2: 0.63662
    try {
        // An order whose integer part is beyond the 32-bit range: reported by an exception.
        std::cout << zarvo_cyl_bessel_k(3000000000.0, 1.0) << '\n';
    } catch (const zarvo::math::rounding_error& e) {
        std::cout << "rounding_error: " << e.what() << '\n';
    }
}
