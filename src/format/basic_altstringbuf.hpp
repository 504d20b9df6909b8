// basic_altstringbuf: the character buffer of the message-format engine.
//
// A stream buffer over one growable block of storage. Writing past the end of the put area grows the
// block by half its size (at least 256 characters) and moves every pointer with it. The engine renders
// one argument at a time into it, reads the characters from the start of the storage to the put
// position, and rewinds with clear_buffer(), which keeps the storage for the next argument.
//
// Layout: once storage exists, the put area always starts at the start of the storage and spans all of
// it; in input mode the get area starts there too and ends at putend, the furthest position ever
// written (raised to the put position whenever it is consulted).
//
// Read side (not used by the engine): underflow extends the get area to putend, so everything written
// can be read back; pbackfail puts a character back (overwriting the storage only in output mode);
// seekoff/seekpos move the get and/or put position to an offset in [0, putend - start] counted from the
// start, the current position or putend (a relative seek of both positions at once is refused, there is
// no single current position).
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <ios>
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
  using pos_type = typename Tr::pos_type;
  using off_type = typename Tr::off_type;
  using allocator_type = Alloc;
  using size_type = std::size_t;

  explicit basic_altstringbuf(std::ios_base::openmode mode = std::ios_base::in | std::ios_base::out,
                              const Alloc& alloc = Alloc())
      : mode_(mode), alloc_(alloc) {}
  basic_altstringbuf(const basic_altstringbuf&) = delete;
  basic_altstringbuf& operator=(const basic_altstringbuf&) = delete;
  ~basic_altstringbuf() override { free_storage(); }

  // The written range: from the start of the storage to the put position.
  const Ch* begin() const noexcept { return this->pbase(); }
  size_type pcount() const noexcept { return static_cast<size_type>(this->pptr() - this->pbase()); }
  std::basic_string<Ch, Tr> cur_str() const { return std::basic_string<Ch, Tr>(begin(), pcount()); }
  // Characters of storage held, and the high-water mark as an offset from the start.
  size_type capacity() const noexcept { return static_cast<size_type>(this->epptr() - this->pbase()); }
  size_type high_water() const noexcept {
    raise_putend();
    return static_cast<size_type>(putend_ - this->pbase());
  }

  // Rewinds the put position (and the get position) to the start of the storage. The characters stay
  // in place; later writes overwrite them.
  void clear_buffer() {
    raise_putend();
    if (this->pptr() > this->pbase()) this->setp(this->pbase(), this->epptr());
    if (this->gptr() > this->eback()) this->setg(this->eback(), this->eback(), this->egptr());
  }

 protected:
  int_type overflow(int_type c) override {
    if (Tr::eq_int_type(c, Tr::eof())) return Tr::not_eof(c);
    if (!(mode_ & std::ios_base::out)) return Tr::eof();
    if (this->pptr() == nullptr || this->pptr() >= this->epptr()) {
      if (!grow()) return Tr::eof();
    }
    *this->pptr() = Tr::to_char_type(c);
    this->pbump(1);
    return c;
  }

  int_type underflow() override {
    if (this->gptr() == nullptr) return Tr::eof();
    if (this->gptr() < this->egptr()) return Tr::to_int_type(*this->gptr());
    raise_putend();
    if ((mode_ & std::ios_base::in) && putend_ > this->egptr()) {
      this->setg(this->eback(), this->gptr(), putend_);
      return Tr::to_int_type(*this->gptr());
    }
    return Tr::eof();
  }

  int_type pbackfail(int_type c) override {
    if (this->gptr() != nullptr && this->eback() < this->gptr()) {
      if (Tr::eq_int_type(c, Tr::eof())) {
        this->gbump(-1);
        return Tr::not_eof(c);
      }
      if (Tr::eq(Tr::to_char_type(c), this->gptr()[-1])) {
        this->gbump(-1);
        return c;
      }
      if (mode_ & std::ios_base::out) {
        this->gbump(-1);
        *this->gptr() = Tr::to_char_type(c);
        return c;
      }
    }
    return Tr::eof();
  }

  pos_type seekoff(off_type off, std::ios_base::seekdir way,
                   std::ios_base::openmode which = std::ios_base::in | std::ios_base::out) override {
    const pos_type fail = pos_type(off_type(-1));
    const bool in = (which & std::ios_base::in) != 0;
    const bool out = (which & std::ios_base::out) != 0;
    if (!in && !out) return fail;
    if ((in && !(mode_ & std::ios_base::in)) || (out && !(mode_ & std::ios_base::out))) return fail;
    if (in && out && way == std::ios_base::cur) return fail;
    raise_putend();
    Ch* const start = this->pbase();
    const off_type end = static_cast<off_type>(putend_ - start);
    off_type base = 0;
    if (way == std::ios_base::end)
      base = end;
    else if (way == std::ios_base::cur)
      base = in ? static_cast<off_type>(this->gptr() - this->eback())
                : static_cast<off_type>(this->pptr() - this->pbase());
    const off_type target = base + off;
    if (target < 0 || target > end) return fail;
    if (start == nullptr) return pos_type(off_type(0));  // nothing written yet: only offset 0 exists
    if (in) this->setg(start, start + target, putend_);
    if (out) {
      this->setp(start, this->epptr());
      bump_put(static_cast<size_type>(target));
    }
    return pos_type(target);
  }

  pos_type seekpos(pos_type pos,
                   std::ios_base::openmode which = std::ios_base::in | std::ios_base::out) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }

 private:
  void raise_putend() const noexcept {
    if (this->pptr() > putend_) putend_ = this->pptr();
  }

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
    if (start == nullptr) {
      putend_ = fresh;
      this->setp(fresh, fresh + new_size);
      if (mode_ & std::ios_base::in) this->setg(fresh, fresh, fresh);
    } else {
      raise_putend();
      const size_type put_off = pcount();
      const size_type end_off = static_cast<size_type>(putend_ - start);
      const bool has_get = this->eback() != nullptr;
      const size_type get_off = has_get ? static_cast<size_type>(this->gptr() - this->eback()) : 0;
      const size_type get_end = has_get ? static_cast<size_type>(this->egptr() - this->eback()) : 0;
      Tr::copy(fresh, start, old);
      free_storage();
      this->setp(fresh, fresh + new_size);
      bump_put(put_off);
      putend_ = fresh + end_off;
      if (has_get) this->setg(fresh, fresh + get_off, fresh + get_end);
    }
    is_allocated_ = true;
    return true;
  }

  void free_storage() noexcept {
    if (is_allocated_ && this->pbase() != nullptr) alloc_traits::deallocate(alloc_, this->pbase(), capacity());
    is_allocated_ = false;
  }

  mutable Ch* putend_ = nullptr;
  bool is_allocated_ = false;
  std::ios_base::openmode mode_;
  Alloc alloc_;
};

}  // namespace zarvo::io
