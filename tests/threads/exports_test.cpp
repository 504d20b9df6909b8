// Every export called from 16 threads at once, each thread with its own arguments, against a run of the
// same calls on one thread: the results must agree bit for bit, errno (set to 0 before each call) must be
// the one the call itself left, and an exception must carry the same message. The thread sanitizer tree
// runs this program too.
#include <gtest/gtest.h>

#include <barrier>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "exports.hpp"

namespace {

using zarvo::test::export_function;
using zarvo::test::exported_functions;
using zarvo::test::param_kind;

constexpr int thread_count = 16;
constexpr int calls_per_export = 1000;  // per thread

struct outcome {
  std::uint64_t bits = 0;
  int error = 0;
  std::string exception;  // empty: none
  bool operator==(const outcome&) const = default;
};

struct call {
  const export_function* f;
  double args[zarvo::test::max_arity];
};

outcome run(const call& c) {
  outcome o;
  errno = 0;
  try {
    const double v = c.f->call(c.args);
    std::memcpy(&o.bits, &v, sizeof v);
  } catch (const std::exception& e) {
    o.exception = e.what();
  } catch (...) {
    o.exception = "unknown exception";
  }
  o.error = errno;
  return o;
}

// Arguments of thread t: degrees and orders up to 200, doubles from the special values and from
// moderate and wide magnitudes of both signs. Every thread draws from its own stream, so no two threads
// share their argument lists.
std::vector<call> calls_of_thread(int t) {
  static constexpr double specials[] = {
      0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.0, std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), DBL_MAX, -DBL_MAX,
      DBL_MIN, 4.9406564584124654e-324, -5000000001.0 /* zeta's rounding error */, 2147483648.5, 1e-300};
  std::mt19937_64 gen(0x5eed0000u + unsigned(t));
  std::uniform_int_distribution<int> pick(0, 9), small_degree(0, 30), degree(0, 200), special(0, std::size(specials) - 1);
  std::uniform_real_distribution<double> moderate(-50, 50), exponent(-30, 30);
  std::vector<call> calls;
  for (int k = 0; k < calls_per_export; ++k) {
    for (const export_function& f : exported_functions) {
      call c{&f, {}};
      for (std::size_t i = 0; i < f.arity; ++i) {
        const int p = pick(gen);
        if (f.kinds[i] == param_kind::integer)
          c.args[i] = p < 5 ? small_degree(gen) : degree(gen);
        else if (p < 2)
          c.args[i] = specials[special(gen)];
        else if (p < 6)
          c.args[i] = moderate(gen);
        else
          c.args[i] = (p & 1 ? -1 : 1) * std::pow(10.0, exponent(gen));
      }
      calls.push_back(c);
    }
  }
  return calls;
}

TEST(Threads, ConcurrentCallsMatchASingleThreadRun) {
  std::vector<std::vector<call>> calls(thread_count);
  std::vector<std::vector<outcome>> expected(thread_count), seen(thread_count);
  for (int t = 0; t < thread_count; ++t) {
    calls[t] = calls_of_thread(t);
    for (const call& c : calls[t]) expected[t].push_back(run(c));
  }

  std::barrier start(thread_count);
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t) {
    threads.emplace_back([&, t] {
      seen[t].reserve(calls[t].size());
      start.arrive_and_wait();
      for (const call& c : calls[t]) seen[t].push_back(run(c));
    });
  }
  for (std::thread& th : threads) th.join();

  std::size_t total = 0, exceptions = 0, mismatches = 0;
  for (int t = 0; t < thread_count; ++t) {
    ASSERT_EQ(seen[t].size(), calls[t].size());
    for (std::size_t k = 0; k < calls[t].size(); ++k) {
      ++total;
      if (!expected[t][k].exception.empty()) ++exceptions;
      if (seen[t][k] == expected[t][k]) continue;
      if (++mismatches <= 20) {
        double a, b;
        std::memcpy(&a, &expected[t][k].bits, sizeof a);
        std::memcpy(&b, &seen[t][k].bits, sizeof b);
        ADD_FAILURE() << "thread " << t << ": " << zarvo::test::describe_call(*calls[t][k].f, calls[t][k].args)
                      << " gave " << b << " errno " << seen[t][k].error << " [" << seen[t][k].exception
                      << "], alone " << a << " errno " << expected[t][k].error << " ["
                      << expected[t][k].exception << "]";
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_GT(exceptions, 0u) << "no call threw: the exception path ran on no thread";
  std::printf("%zu calls on %d threads (%zu exports), %zu of them throwing\n", total, thread_count,
              std::size(exported_functions), exceptions);
}

}  // namespace
