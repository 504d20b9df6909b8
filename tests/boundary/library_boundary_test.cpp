// The shared library as a user program sees it: what it exports, how its header declares it, and that a
// normal call allocates no memory.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>

#include "zarvo/math/tr1.h"

namespace {

// Every entry of the export list is declared by the public header with the listed signature.
#define ZARVO_EXPORT(name, signature, params) \
  static_assert(std::is_same_v<decltype(zarvo_##name), signature>, "zarvo_" #name " signature");
#include "exports.def"
#undef ZARVO_EXPORT

std::set<std::string> listed_exports() {
  std::set<std::string> names;
#define ZARVO_EXPORT(name, signature, params) names.insert("zarvo_" #name);
#include "exports.def"
#undef ZARVO_EXPORT
  return names;
}

struct dynamic_symbol {
  char type;
  std::string name;
};

std::vector<dynamic_symbol> defined_dynamic_symbols() {
  const std::string command = std::string(ZARVO_NM) + " -D --defined-only " + ZARVO_LIBRARY_FILE;
  std::vector<dynamic_symbol> symbols;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return symbols;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (!(fields >> address >> type >> name)) continue;
    const std::size_t at = name.find('@');  // drop the version suffix
    symbols.push_back({type[0], name.substr(0, at)});
  }
  pclose(pipe);
  return symbols;
}

TEST(LibraryBoundary, ExportsExactlyTheListedFunctions) {
  const std::vector<dynamic_symbol> symbols = defined_dynamic_symbols();
  ASSERT_FALSE(symbols.empty()) << "could not read the dynamic symbols of " << ZARVO_LIBRARY_FILE;
  std::set<std::string> functions;
  for (const dynamic_symbol& s : symbols) {
    if (s.type == 'T' || s.type == 'W' || s.type == 'i' || s.type == 't' || s.type == 'w') {
      functions.insert(s.name);
    } else if (s.type == 'A') {
      EXPECT_EQ(s.name, "ZARVO_MATH_TR1_1") << "unexpected absolute symbol";
    } else {
      // Data: only the type information of the library's exception classes may leave.
      EXPECT_TRUE(s.name.starts_with("_ZTIN5zarvo") || s.name.starts_with("_ZTSN5zarvo"))
          << "unexpected data symbol " << s.type << " " << s.name;
    }
  }
  EXPECT_EQ(functions, listed_exports());
}

// Counts every allocation made through operator new, the only allocator the library uses.
std::size_t allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(LibraryBoundary, NormalCallsAllocateNothing) {
  double sink = 0;
  const std::size_t before = allocations;
  for (unsigned n = 0; n < 200; ++n) {
    const double x = 0.37 * n - 20;
    sink += zarvo_laguerre(n, x) + zarvo_assoc_laguerre(n, n % 7, x) + zarvo_hermite(n, x);
    sink += zarvo_hermite(n + 3, -1e120);  // overflow path: reported through errno only
    sink += zarvo_cyl_bessel_j(0.5 * n - 7.25, 0.9 * n + 0.1) + zarvo_cyl_neumann(n % 41, 0.9 * n + 0.1);
    sink += zarvo_sph_bessel(n, x * x) + zarvo_sph_neumann(n, 0.01 * n + 1e-3);  // the latter overflows
  }
  EXPECT_EQ(allocations - before, 0u);
  EXPECT_NE(sink, 0);
}

// The counter does see the library's own allocations: composing an exception message allocates.
TEST(LibraryBoundary, AllocationCounterSeesTheLibrary) {
  const std::size_t before = allocations;
  try {
    zarvo_riemann_zeta(-5000000001.0);
  } catch (const std::exception&) {
  }
  EXPECT_GT(allocations - before, 0u);
}

}  // namespace
