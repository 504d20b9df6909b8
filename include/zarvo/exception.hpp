// The exception classes that can leave zarvo math, for C++ callers that want to catch them by type.
//
// Every object the library throws is wrapped twice on its way out: the class that travels is
// zarvo::exception_detail::clone_impl<zarvo::exception_detail::error_info_injector<E>>, which derives
//   - from E (so from E's bases down to std::exception, whose what() gives E's message),
//   - from zarvo::exception, the common base of everything the library throws,
//   - and, virtually, from zarvo::exception_detail::clone_base, through which a caught object can be
//     copied to the heap (clone()) and thrown again later (rethrow()).
//
// E is one of
//   std::domain_error            domain and pole errors
//   std::overflow_error          overflow errors
//   zarvo::math::rounding_error  a value that does not fit the target integer type (the only one that
//                                an exported function can actually raise)
//   zarvo::io::bad_format_string, zarvo::io::too_few_args, zarvo::io::too_many_args
//                                errors of the message-format engine, all derived from
//                                zarvo::io::format_error
//
// The header needs only the standard library. The classes carry default visibility so that their type
// information is shared with the library; every member is inline, so nothing else has to be exported.
#ifndef ZARVO_EXCEPTION_HPP
#define ZARVO_EXCEPTION_HPP

#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>

#if !defined(ZARVO_EXCEPTION_API)
#if defined(__GNUC__) || defined(__clang__)
#define ZARVO_EXCEPTION_API __attribute__((visibility("default")))
#else
#define ZARVO_EXCEPTION_API
#endif
#endif

namespace zarvo {

class exception;

namespace exception_detail {

// Reference-counted handle to the container of attached error information. The library never attaches
// information, so every handle it makes is empty; the container interface only has to allow sharing
// (copying a handle takes a reference) and deep copying (clone_impl clones the container).
template <class T>
class refcount_ptr {
 public:
  refcount_ptr() noexcept = default;
  refcount_ptr(const refcount_ptr& x) noexcept : p_(x.p_) { add_ref(); }
  refcount_ptr& operator=(const refcount_ptr& x) noexcept {
    if (p_ != x.p_) {
      release();
      p_ = x.p_;
      add_ref();
    }
    return *this;
  }
  ~refcount_ptr() { release(); }

  // Takes over one reference already counted on p.
  void adopt(T* p) noexcept {
    release();
    p_ = p;
  }
  T* get() const noexcept { return p_; }

 private:
  void add_ref() const noexcept {
    if (p_) p_->add_ref();
  }
  void release() noexcept {
    if (p_) p_->release();
    p_ = nullptr;
  }
  T* p_ = nullptr;
};

class ZARVO_EXCEPTION_API error_info_container {
 public:
  virtual void add_ref() const noexcept = 0;
  // Drops one reference; true when that was the last one (the container has then freed itself).
  virtual bool release() const noexcept = 0;
  // A new container with the same information, holding one reference for the caller.
  virtual error_info_container* clone() const = 0;

 protected:
  ~error_info_container() = default;
};

// Copies the zarvo::exception part of src into dst: the location fields as they are and the attached
// information as a clone of src's container, when there is one.
inline void copy_exception_part(zarvo::exception& dst, const zarvo::exception& src);

}  // namespace exception_detail

// Common base of every exception the library throws. Its four fields describe where the exception was
// thrown and what was attached to it; in this library they always keep their initial values (no
// information, no function, no file, line -1).
class ZARVO_EXCEPTION_API exception {
 public:
  const char* throw_function() const noexcept { return throw_function_; }
  const char* throw_file() const noexcept { return throw_file_; }
  int throw_line() const noexcept { return throw_line_; }
  bool has_error_info() const noexcept { return data_.get() != nullptr; }

 protected:
  exception() noexcept = default;
  exception(const exception&) noexcept = default;
  exception& operator=(const exception&) noexcept = default;
  virtual ~exception() noexcept = 0;

 private:
  friend void exception_detail::copy_exception_part(exception& dst, const exception& src);

  exception_detail::refcount_ptr<exception_detail::error_info_container> data_;
  const char* throw_function_ = nullptr;
  const char* throw_file_ = nullptr;
  int throw_line_ = -1;
};

inline exception::~exception() noexcept {}

namespace exception_detail {

inline void copy_exception_part(zarvo::exception& dst, const zarvo::exception& src) {
  refcount_ptr<error_info_container> data;
  if (const error_info_container* c = src.data_.get()) data.adopt(c->clone());
  dst.data_ = data;
  dst.throw_function_ = src.throw_function_;
  dst.throw_file_ = src.throw_file_;
  dst.throw_line_ = src.throw_line_;
}

// The interface through which a caught exception is copied and thrown again.
class ZARVO_EXCEPTION_API clone_base {
 public:
  // A heap copy of the complete thrown object; the caller owns it and deletes it through this base.
  virtual clone_base* clone() const = 0;
  // Throws a copy of the complete object.
  [[noreturn]] virtual void rethrow() const = 0;
  virtual ~clone_base() noexcept {}
};

// E with zarvo::exception added as a second base; its zarvo::exception part starts empty.
template <class E>
class ZARVO_EXCEPTION_API error_info_injector : public E, public zarvo::exception {
 public:
  explicit error_info_injector(const E& x) : E(x) {}
  ~error_info_injector() noexcept override {}
};

// T with the clone_base interface added.
template <class T>
class ZARVO_EXCEPTION_API clone_impl : public T, public virtual clone_base {
 public:
  explicit clone_impl(const T& x) : T(x) { copy_exception_part(*this, x); }
  ~clone_impl() noexcept override {}

  clone_base* clone() const override { return new clone_impl(*this, deep_copy{}); }
  [[noreturn]] void rethrow() const override { throw *this; }

 private:
  struct deep_copy {};
  clone_impl(const clone_impl& x, deep_copy) : T(x) { copy_exception_part(*this, x); }
};

}  // namespace exception_detail

namespace math {

// A value that cannot be represented in the target integer type (truncation of an infinity, a NaN or
// a magnitude beyond the int range). what() is the composed message "Error in function ...: ...".
class ZARVO_EXCEPTION_API rounding_error : public std::runtime_error {
 public:
  explicit rounding_error(const std::string& message) : std::runtime_error(message) {}
  explicit rounding_error(const char* message) : std::runtime_error(message) {}
  ~rounding_error() noexcept override {}
  const char* what() const noexcept override { return std::runtime_error::what(); }
};

}  // namespace math

namespace io {

// Common base of the message-format errors; never thrown itself.
class ZARVO_EXCEPTION_API format_error : public std::exception {
 public:
  format_error() noexcept {}
  ~format_error() noexcept override {}
  const char* what() const noexcept override { return "zarvo::format_error: format generic failure"; }
};

// An ill-formed format string: the position where reading stopped and the length of the string (for
// positional and unnumbered directives mixed: the largest positional index and 0).
class ZARVO_EXCEPTION_API bad_format_string : public format_error {
 public:
  bad_format_string(std::size_t pos, std::size_t size) noexcept : pos_(pos), size_(size) {}
  ~bad_format_string() noexcept override {}
  const char* what() const noexcept override {
    return "zarvo::bad_format_string: format-string is ill-formed";
  }
  std::size_t get_pos() const noexcept { return pos_; }
  std::size_t get_size() const noexcept { return size_; }

 private:
  std::size_t pos_, size_;
};

// The text was asked for before every argument the format refers to was fed.
class ZARVO_EXCEPTION_API too_few_args : public format_error {
 public:
  too_few_args(std::size_t cur, std::size_t expected) noexcept : cur_(cur), expected_(expected) {}
  ~too_few_args() noexcept override {}
  const char* what() const noexcept override {
    return "zarvo::too_few_args: format-string referred to more arguments than were passed";
  }
  std::size_t get_cur() const noexcept { return cur_; }
  std::size_t get_expected() const noexcept { return expected_; }

 private:
  std::size_t cur_, expected_;
};

// An argument was fed beyond the number the format refers to.
class ZARVO_EXCEPTION_API too_many_args : public format_error {
 public:
  too_many_args(std::size_t cur, std::size_t expected) noexcept : cur_(cur), expected_(expected) {}
  ~too_many_args() noexcept override {}
  const char* what() const noexcept override {
    return "zarvo::too_many_args: format-string referred to less arguments than were passed";
  }
  std::size_t get_cur() const noexcept { return cur_; }
  std::size_t get_expected() const noexcept { return expected_; }

 private:
  std::size_t cur_, expected_;
};

}  // namespace io
}  // namespace zarvo

#endif  // ZARVO_EXCEPTION_HPP
