// throw_wrapped: the one throw routine of the library. It never throws the caller's object itself: it
// copies e into error_info_injector<E> (adding the zarvo::exception base), copies that into
// clone_impl<...> (adding clone_base) and throws the result by value, so a handler can catch it as E or
// any base of E, as zarvo::exception or as clone_base.
//
// It is defined once, in throw_wrapped.cpp, for exactly the six classes the library throws:
// std::domain_error, std::overflow_error, zarvo::math::rounding_error and the three format errors.
#pragma once

#include <stdexcept>

#include "zarvo/exception.hpp"

namespace zarvo {

template <class E>
[[noreturn]] void throw_wrapped(const E& e);

extern template void throw_wrapped(const std::domain_error&);
extern template void throw_wrapped(const std::overflow_error&);
extern template void throw_wrapped(const math::rounding_error&);
extern template void throw_wrapped(const io::bad_format_string&);
extern template void throw_wrapped(const io::too_few_args&);
extern template void throw_wrapped(const io::too_many_args&);

}  // namespace zarvo
