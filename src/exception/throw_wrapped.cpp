/*
 * Compiles the body of the throw template for a fixed set of exception types, which callers link
 * to.
 */
#include "exception/throw_wrapped.hpp"

namespace zarvo {

template <class E>
void throw_wrapped(const E& e) {
  using injected = exception_detail::error_info_injector<E>;
  throw exception_detail::clone_impl<injected>(injected(e));
}

// A further type needs its own line here, or calls with it fail to link.
template void throw_wrapped(const std::domain_error&);
template void throw_wrapped(const std::overflow_error&);
template void throw_wrapped(const math::rounding_error&);
template void throw_wrapped(const io::bad_format_string&);
template void throw_wrapped(const io::too_few_args&);
template void throw_wrapped(const io::too_many_args&);

}  // namespace zarvo
