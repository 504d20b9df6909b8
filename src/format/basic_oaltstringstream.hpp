// basic_oaltstringstream: an output stream writing into a basic_altstringbuf it does not own.
//
// The buffer handle is a shared_ptr held in a base class initialised before the std::basic_ostream
// part, so the buffer is known when the stream is set up. The engine always builds the stream over the
// format's own buffer with the No_Op deleter: when the last reference goes, the shared control block
// frees only itself and the buffer lives on with its format.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "format/basic_altstringbuf.hpp"

namespace zarvo::io {

// Deleter that deletes nothing.
struct No_Op {
  template <class T>
  void operator()(T*) const noexcept {}
};

// Holds a member in a base, so that it is constructed before the later bases that use it.
template <class Member>
class base_from_member {
 protected:
  explicit base_from_member(Member m) : member(std::move(m)) {}
  Member member;
};

template <class Ch, class Tr = std::char_traits<Ch>, class Alloc = std::allocator<Ch>>
class basic_oaltstringstream
    : private base_from_member<std::shared_ptr<basic_altstringbuf<Ch, Tr, Alloc>>>,
      public std::basic_ostream<Ch, Tr> {
 public:
  using stringbuf_type = basic_altstringbuf<Ch, Tr, Alloc>;
  using size_type = typename stringbuf_type::size_type;

  // Writes into buf, which the caller keeps alive and frees.
  explicit basic_oaltstringstream(stringbuf_type* buf)
      : handle_base(std::shared_ptr<stringbuf_type>(buf, No_Op())), std::basic_ostream<Ch, Tr>(buf) {}

  stringbuf_type* rdbuf() const noexcept { return this->member.get(); }
  const std::shared_ptr<stringbuf_type>& buffer_handle() const noexcept { return this->member; }

  const Ch* begin() const noexcept { return rdbuf()->begin(); }
  size_type pcount() const noexcept { return rdbuf()->pcount(); }
  std::basic_string<Ch, Tr> cur_str() const { return rdbuf()->cur_str(); }
  void clear_buffer() { rdbuf()->clear_buffer(); }

 private:
  using handle_base = base_from_member<std::shared_ptr<stringbuf_type>>;
};

using altstringbuf = basic_altstringbuf<char>;
using oaltstringstream = basic_oaltstringstream<char>;

}  // namespace zarvo::io
