// Composing and throwing leaks nothing: every allocation made while a message is composed, an
// exception is thrown, cloned or handled, or a format string is rejected, is freed again. Counted by
// replacing the global allocation functions of this program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iomanip>
#include <memory>
#include <new>
#include <stdexcept>

#include "format/message_format.hpp"
#include "policies/compose_and_throw.hpp"
#include "zarvo/exception.hpp"

namespace {
std::atomic<long> live_blocks{0};
std::atomic<long> total_blocks{0};

void* counted_alloc(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  ++live_blocks;
  ++total_blocks;
  return p;
}
void counted_free(void* p) noexcept {
  if (p == nullptr) return;
  --live_blocks;
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return counted_alloc(n); }
void* operator new[](std::size_t n) { return counted_alloc(n); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }

namespace {

using zarvo::math::error_kind;
using zarvo::math::detail::compose_and_throw;

// Runs f a few times (the first runs may set up the library's own one-time state) and returns the
// blocks still live after a further run that allocated at least one block.
template <class F>
long leaked_by(F f) {
  for (int k = 0; k < 3; ++k) f();
  const long before = live_blocks.load();
  const long allocations = total_blocks.load();
  for (int k = 0; k < 10; ++k) f();
  EXPECT_GT(total_blocks.load(), allocations) << "nothing was allocated: the count proves nothing";
  return live_blocks.load() - before;
}

TEST(Allocation, CompositionAndHandlingFreeEverything) {
  EXPECT_EQ(leaked_by([] {
              try {
                compose_and_throw(error_kind::rounding, "zarvo::math::itrunc<%1%>(%1%)",
                                  "Value %1% can not be represented in the target integer type.", 3e9);
              } catch (const zarvo::math::rounding_error&) {
              }
            }),
            0);
  EXPECT_EQ(leaked_by([] {
              try {
                compose_and_throw(error_kind::overflow, nullptr, nullptr);
              } catch (const std::overflow_error&) {
              }
            }),
            0);
  EXPECT_EQ(leaked_by([] {
              try {
                compose_and_throw(error_kind::domain, "f<%1%>", (std::string(2000, 'c') + " %1%").c_str(), 0.1);
              } catch (const std::domain_error&) {
              }
            }),
            0);
}

TEST(Allocation, ClonesAndRejectedFormatsFreeEverything) {
  EXPECT_EQ(leaked_by([] {
              try {
                compose_and_throw(error_kind::pole, "f<%1%>", "x = %1%", -1.0);
              } catch (const zarvo::exception_detail::clone_base& c) {
                std::unique_ptr<zarvo::exception_detail::clone_base> copy(c.clone());
                try {
                  copy->rethrow();
                } catch (const std::domain_error&) {
                }
              }
            }),
            0);
  // Errors raised after the directives and texts were allocated, or after arguments were rendered.
  EXPECT_EQ(leaked_by([] {
              try {
                zarvo::io::message_format f(std::string(300, 'a') + "%1% %2% %s");
              } catch (const zarvo::io::bad_format_string&) {
              }
              try {
                zarvo::io::message_format f("%1% %2%");
                f % std::string(500, 'b').c_str();
                (void)f.str();
              } catch (const zarvo::io::too_few_args&) {
              }
              try {
                zarvo::io::message_format f("%1%");
                f % zarvo::io::arg_group(std::setprecision(17), 0.1) % 2;
              } catch (const zarvo::io::too_many_args&) {
              }
            }),
            0);
}

}  // namespace
