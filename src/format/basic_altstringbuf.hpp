// basic_altstringbuf: the character buffer of the message-format engine.
//
// An output stream buffer over one growable block of storage. Writing past the end of the put area
// grows the block by half its size (at least 256 characters) and moves the put position with it. The
// engine renders one argument at a time into it, reads the characters from the start of the storage to
// the put position (begin, pcount), and rewinds with clear_buffer(), which keeps the storage for the next
// argument. The put area, once storage exists, always starts at the start of the storage and spans all
// of it. There is no get area: nothing is read back through the stream interface.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <limits>
#include <memory>
#include <streambuf>
#include <string>

namespace zarvo::io {

template <class Ch, class Tr = std::char_traits<Ch>, class Alloc = std::allocator<Ch>>
class basic_altstringbuf : public std::basic_streambuf<Ch, Tr> {
  using alloc_traits = std::allocator_traits<Alloc>;

 public:
  using char_type = Ch;
  using traits_type = Tr;
  using int_type = typename Tr::int_type;
  using allocator_type = Alloc;
  using size_type = std::size_t;

  explicit basic_altstringbuf(const Alloc& alloc = Alloc()) : alloc_(alloc) {}
  basic_altstringbuf(const basic_altstringbuf&) = delete;
  basic_altstringbuf& operator=(const basic_altstringbuf&) = delete;
  ~basic_altstringbuf() override { free_storage(); }

  // The written range: from the start of the storage to the put position.
  const Ch* begin() const noexcept { return this->pbase(); }
  size_type pcount() const noexcept { return static_cast<size_type>(this->pptr() - this->pbase()); }
  std::basic_string<Ch, Tr> cur_str() const { return std::basic_string<Ch, Tr>(begin(), pcount()); }
  // Characters of storage held.
  size_type capacity() const noexcept { return static_cast<size_type>(this->epptr() - this->pbase()); }

  // Rewinds the put position to the start of the storage. The characters stay in place; later writes
  // overwrite them.
  void clear_buffer() {
    if (this->pptr() > this->pbase()) this->setp(this->pbase(), this->epptr());
  }

 protected:
  int_type overflow(int_type c) override {
    if (Tr::eq_int_type(c, Tr::eof())) return Tr::not_eof(c);
    if (this->pptr() == nullptr || this->pptr() >= this->epptr()) {
      if (!grow()) return Tr::eof();
    }
    *this->pptr() = Tr::to_char_type(c);
    this->pbump(1);
    return c;
  }

 private:
  // pbump takes an int; a buffer may be longer.
  void bump_put(size_type n) {
    while (n > 0) {
      const int step = static_cast<int>(std::min<size_type>(n, INT_MAX));
      this->pbump(step);
      n -= static_cast<size_type>(step);
    }
  }

  // Grows the storage by max(old / 2, 256) characters, halving the step while old + step would not be
  // representable. False when no step is left.
  bool grow() {
    const size_type old = capacity();
    size_type add = std::max<size_type>(old / 2, 256);
    while (add > 0 && std::numeric_limits<size_type>::max() - add < old) add /= 2;
    if (add == 0) return false;
    const size_type new_size = old + add;
    Ch* const fresh = alloc_traits::allocate(alloc_, new_size);
    Ch* const start = this->pbase();
    const size_type put_off = pcount();
    if (start != nullptr) {
      Tr::copy(fresh, start, old);
      free_storage();
    }
    this->setp(fresh, fresh + new_size);
    bump_put(put_off);
    is_allocated_ = true;
    return true;
  }

  void free_storage() noexcept {
    if (is_allocated_ && this->pbase() != nullptr) alloc_traits::deallocate(alloc_, this->pbase(), capacity());
    is_allocated_ = false;
  }

  bool is_allocated_ = false;
  Alloc alloc_;
};

}  // namespace zarvo::io
