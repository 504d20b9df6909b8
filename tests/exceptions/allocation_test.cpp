// Only the exception paths allocate: every export of the list, called on its value paths, allocates
// nothing; and composing and throwing leaks nothing: every allocation made while a message is composed,
// an exception is thrown, cloned or handled, or a format string is rejected, is freed again. Counted by
// replacing the global allocation functions of this program.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cfloat>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <iomanip>
#include <memory>
#include <new>
#include <stdexcept>

#include "exports.hpp"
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

// Every export on special values, region borders of the families and random arguments of both signs,
// degrees up to 1000. A call that returns must not have allocated; a call that throws (the documented
// rounding errors) may, and the test sees that it did.
TEST(Allocation, ValuePathsOfEveryExportAllocateNothing) {
  using zarvo::test::param_kind;
  static constexpr double reals[] = {0.0, -0.0, 1, -1, 0.5, -0.5, 2, 2.5, -2.5, 6, 40, 708, -720, 1e-300,
                                     4.9406564584124654e-324, DBL_MAX, -DBL_MAX, 2147483648.5, 4294967296.5,
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN(), -5000000001.0};
  static constexpr double degrees[] = {0, 1, 2, 3, 10, 50, 151, 1000};
  std::mt19937_64 gen(12);
  std::uniform_real_distribution<double> moderate(-30, 30), exponent(-300, 300);
  std::uniform_int_distribution<int> degree(0, 200);
  for (const zarvo::test::export_function& f : zarvo::test::exported_functions) {
    std::size_t returned = 0, thrown = 0, thrown_allocations = 0;
    for (int k = 0; k < 2000; ++k) {
      double a[zarvo::test::max_arity] = {};
      for (std::size_t i = 0; i < f.arity; ++i) {
        const int pick = k % 4;
        if (f.kinds[i] == param_kind::integer)
          a[i] = pick == 0 ? degrees[(k / 4 + i) % std::size(degrees)] : degree(gen);
        else if (pick == 0)
          a[i] = reals[(k / 4 + 3 * i) % std::size(reals)];
        else if (pick == 1)
          a[i] = moderate(gen);
        else
          a[i] = (pick == 2 ? 1 : -1) * std::pow(10.0, exponent(gen));
      }
      const long before = total_blocks.load();
      try {
        (void)f.call(a);
        ++returned;
        EXPECT_EQ(total_blocks.load() - before, 0) << zarvo::test::describe_call(f, a) << " allocated";
      } catch (const zarvo::math::rounding_error&) {
        ++thrown;
        thrown_allocations += std::size_t(total_blocks.load() - before);
      }
    }
    EXPECT_GT(returned, 1000u) << f.name;
    if (thrown > 0) {
      EXPECT_GT(thrown_allocations, 0u) << f.name << ": the counter missed the exception path";
    }
  }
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
