// Many threads throw the first exception of the process at the same moment. Composing the message parses
// format strings and writes a value through a stream; nothing on that path may rely on state that is
// filled in lazily on first use without synchronisation (the thread sanitizer build checks it), and each
// thread must get its own complete message. This program throws nothing before the threads start.
#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "zarvo/exception.hpp"
#include "zarvo/math/tr1.h"

namespace {

constexpr int thread_count = 16;

TEST(FirstException, ThrownByManyThreadsAtOnce) {
  // floor(5000000001 / 2) = 2500000000 is beyond the int range that the reflection needs.
  const std::string expected =
      "Error in function zarvo::math::itrunc<long double>(long double): Value 2500000000 can not be "
      "represented in the target integer type.";
  std::vector<std::string> messages(thread_count);
  std::barrier start(thread_count);
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      try {
        const double v = zarvo_riemann_zeta(-5000000001.0);
        messages[t] = "returned " + std::to_string(v);
      } catch (const zarvo::math::rounding_error& e) {
        messages[t] = e.what();
      } catch (...) {
        messages[t] = "an exception other than zarvo::math::rounding_error";
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < thread_count; ++t) EXPECT_EQ(messages[t], expected) << "thread " << t;
}

}  // namespace
