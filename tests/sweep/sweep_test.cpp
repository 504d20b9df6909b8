// Seeded property sweep over every export of the list. Arguments come from the special values (+-0,
// +-inf, NaN, subnormals, the largest double, integers around 2^31 and 2^32, half-integers), from each
// function's region borders and their neighbours, and from log-uniform magnitudes of both signs. Each
// call runs under a watchdog that aborts the program, printing the call, when the call overruns its time
// bound. Checked for every call:
//   - no exception other than the documented zarvo::math::rounding_error;
//   - a NaN argument gives NaN with errno untouched, or the function's documented result;
//   - a NaN result for arguments that are not NaN comes with EDOM; an infinite or a subnormal result
//     with ERANGE; a finite normal result leaves errno as it was; EDOM never comes with a number;
//   - the symmetries and identities of properties.hpp, where they apply;
//   - the time: under a second for a call of bounded cost; for the polynomial families, whose cost is
//     linear in the degree, at most step_bound per recurrence step.
// Environment: ZARVO_SWEEP_SEED (the seed, printed at the start), ZARVO_SWEEP_CALLS (calls per export of
// bounded cost; the polynomial families get a fifth), ZARVO_SWEEP_TIME_SCALE (multiplies the time bounds),
// ZARVO_SWEEP_MAX_STEPS (the largest degree drawn for the polynomial families), ZARVO_SWEEP_EXAMPLES (the
// failing calls shown per class of failure).
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "properties.hpp"
#include "zarvo/exception.hpp"

namespace zarvo::test::sweep {

// Known violations, each to be removed when its mend lands (see properties.hpp).
const std::vector<known_violation>& known_violations() {
  static const std::vector<known_violation> known = {
      // Documented: P_l^m is identically 0 for m > l, a NaN x included (see tr1.h).
      {"assoc_legendre", "NaN argument", [](const args_t& a) { return a[1] > int_degree(a[0]); },
       "m > l gives 0, and m >= 2^31 (a negative m) NaN with EDOM, for a NaN x"},
      {"sph_legendre", "Y_l^m(-theta) = (-1)^m Y_l^m(theta)",
       [](const args_t& a) { return a[2] != 0 && std::fmod(std::fabs(a[2]), pi) == 0; },
       "at theta = +-pi, +-2pi an odd m gives the same sign on both sides (the sign of sin(theta) is lost)"},
  };
  return known;
}

namespace {

using clock_type = std::chrono::steady_clock;

// ---- Time bounds --------------------------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double slowdown = 10;  // sanitizer builds run the same code several times slower
#else
constexpr double slowdown = 1;
#endif
constexpr double call_bound_s = 1.0 * slowdown;      // a call of bounded cost
constexpr double step_bound_s = 200e-9 * slowdown;   // one recurrence step: 6 ns measured, up to 80 ns
                                                     // when an overflow makes the recurrence rerun rescaled
constexpr double min_steps_timed = 4096;             // below this the fixed cost dominates

double time_scale = 1;  // ZARVO_SWEEP_TIME_SCALE, for a slower machine
double bound_of(double steps) { return time_scale * (call_bound_s + steps * step_bound_s); }

// ---- The call in progress, shared with the watchdog and the crash handler --------------------------------

struct current_call {
  std::atomic<const export_function*> f{nullptr};
  std::atomic<std::uint64_t> args[max_arity];
  std::atomic<std::int64_t> start_ns{0};
  std::atomic<double> bound_s{0};
  std::atomic<std::uint64_t> seed{0};
};
current_call in_progress;

std::string describe(const export_function& f, const args_t& a) { return describe_call(f, a.data()); }

std::string describe_in_progress() {
  const export_function* f = in_progress.f.load();
  if (f == nullptr) return "no call";
  args_t a{};
  for (std::size_t i = 0; i < max_arity; ++i) {
    const std::uint64_t b = in_progress.args[i].load();
    std::memcpy(&a[i], &b, sizeof b);
  }
  return describe(*f, a);
}

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(clock_type::now().time_since_epoch()).count();
}

class watchdog {
 public:
  watchdog() : thread_([this] { run(); }) {}
  ~watchdog() {
    stop_ = true;
    thread_.join();
  }

 private:
  void run() {
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const std::int64_t start = in_progress.start_ns.load();
      if (start == 0) continue;
      const double elapsed = double(now_ns() - start) * 1e-9;
      if (elapsed > in_progress.bound_s.load()) {
        std::fprintf(stderr, "\nwatchdog: %s still running after %.2f s (bound %.2f s), seed %llu\n",
                     describe_in_progress().c_str(), elapsed, in_progress.bound_s.load(),
                     static_cast<unsigned long long>(in_progress.seed.load()));
        std::abort();
      }
    }
  }
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

extern "C" void on_fatal_signal(int sig) {
  std::fprintf(stderr, "\nsignal %d during %s, seed %llu\n", sig, describe_in_progress().c_str(),
               static_cast<unsigned long long>(in_progress.seed.load()));
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// ---- Arguments --------------------------------------------------------------------------------------------

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

constexpr double special_reals[] = {
    0.0, -0.0, inf, -inf, nan, 4.9406564584124654e-324, -4.9406564584124654e-324, 2.2250738585072009e-308,
    -2.2250738585072009e-308, 2.2250738585072014e-308, -2.2250738585072014e-308, DBL_MAX, -DBL_MAX, 1, -1, 2, -2,
    0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 10.5, -10.5, 100.5, -100.5, 2147483647, 2147483648, 2147483649, -2147483647,
    -2147483648, -2147483649, 2147483648.5, -2147483648.5, 4294967295, 4294967296, 4294967297, -4294967295,
    -4294967296, -4294967297, 4294967296.5, -4294967296.5, 9007199254740992.0, -9007199254740992.0, 1e-300, 1e300};

constexpr double special_integers[] = {0, 1, 2, 3, 4, 5, 10, 31, 32, 100, 1000, 65535, 65536,
                                       1073741824, 2147483646, 2147483647, 2147483648, 2147483649,
                                       4294967293, 4294967294, 4294967295};

class argument_source {
 public:
  argument_source(std::uint64_t seed, const function_rules* rules) : gen_(seed), rules_(rules) {}

  double real(std::size_t param) {
    const int source = pick(gen_);
    if (source < 20) return special_reals[std::uniform_int_distribution<std::size_t>(0, std::size(special_reals) - 1)(gen_)];
    if (source < 40 && rules_ && param < rules_->borders.size() && !rules_->borders[param].empty()) {
      const auto& b = rules_->borders[param];
      double v = b[std::uniform_int_distribution<std::size_t>(0, b.size() - 1)(gen_)];
      switch (pick(gen_) % 5) {  // the border, its neighbours, the border of the other sign
        case 0: v = std::nextafter(v, inf); break;
        case 1: v = std::nextafter(v, -inf); break;
        case 2: v = -v; break;
        default: break;
      }
      return v;
    }
    const double sign = pick(gen_) < 50 ? -1 : 1;
    if (source < 70) return sign * log_uniform(-1074, 1024);  // the whole double range
    return sign * log_uniform(-12, 12);                        // where most regions lie
  }

  double integer() {
    const int source = pick(gen_);
    if (source < 30) return double(std::uniform_int_distribution<int>(0, 10)(gen_));
    if (source < 50)
      return special_integers[std::uniform_int_distribution<std::size_t>(0, std::size(special_integers) - 1)(gen_)];
    return std::floor(log_uniform(0, 32));  // 1 to 2^32 - 1
  }

 private:
  // 2^e (1 + u) for e uniform in [lo, hi) and u in [0, 1), without overflow.
  double log_uniform(int lo, int hi) {
    const double e = std::uniform_real_distribution<double>(lo, hi)(gen_);
    const double v = std::exp2(e);
    return std::isfinite(v) ? v : DBL_MAX;
  }
  std::mt19937_64 gen_;
  const function_rules* rules_;
  std::uniform_int_distribution<int> pick{0, 99};
};

// ---- Results ----------------------------------------------------------------------------------------------

struct outcome {
  double value = 0;
  int error = 0;
  bool threw_rounding = false;
  std::string other_exception;  // empty: none
  double seconds = 0;
};

outcome call_once(const export_function& f, const args_t& a, double bound_s) {
  for (std::size_t i = 0; i < max_arity; ++i) {
    std::uint64_t b;
    std::memcpy(&b, &a[i], sizeof b);
    in_progress.args[i].store(b);
  }
  in_progress.f.store(&f);
  in_progress.bound_s.store(bound_s);
  outcome o;
  const std::int64_t start = now_ns();
  in_progress.start_ns.store(start);
  errno = 0;
  try {
    o.value = f.call(a.data());
  } catch (const zarvo::math::rounding_error&) {
    o.threw_rounding = true;
  } catch (const std::exception& e) {
    o.other_exception = e.what();
  } catch (...) {
    o.other_exception = "an exception not derived from std::exception";
  }
  o.error = errno;
  const std::int64_t end = now_ns();
  in_progress.start_ns.store(0);
  o.seconds = double(end - start) * 1e-9;
  return o;
}

std::string errno_name(int e) {
  if (e == 0) return "0";
  if (e == EDOM) return "EDOM";
  if (e == ERANGE) return "ERANGE";
  return std::to_string(e);
}

std::string show(const outcome& o) {
  if (o.threw_rounding) return "rounding_error";
  if (!o.other_exception.empty()) return "exception \"" + o.other_exception + "\"";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", o.value);
  return std::string(buf) + " errno " + errno_name(o.error);
}

// Distance in units of the last place of the larger magnitude (the subnormal step below 2^-1022).
double ulps_apart(double a, double b) {
  const double m = std::fmax(std::fabs(a), std::fabs(b));
  const int e = m == 0 ? -1074 : std::max(std::ilogb(m), -1022) - 52;
  return std::fabs(a - b) / std::ldexp(1.0, e);
}

// ---- Failure collection -------------------------------------------------------------------------------

struct failure_class {
  std::size_t count = 0;
  std::vector<std::string> examples;  // the first few, with the call and what was wrong
  bool known = false;
};

class report {
 public:
  explicit report(std::size_t examples) : examples_(examples) {}
  void fail(const export_function& f, const args_t& a, std::string_view check, const std::string& what) {
    bool known = false;
    for (std::size_t k = 0; k < known_violations().size(); ++k) {
      const known_violation& v = known_violations()[k];
      if (v.function == f.name && v.check == check && (v.where == nullptr || v.where(a))) {
        known = true;
        ++known_hits_[k];
      }
    }
    // Known and unknown failures of one check are kept apart, so that an unknown one still fails.
    failure_class& c = classes_[std::string(f.name) + ": " + std::string(check) + (known ? " [known]" : "")];
    c.known = known;
    if (c.count++ < examples_) c.examples.push_back(describe(f, a) + ": " + what);
  }

  // Fails the test for every class that is not known; prints the known ones and the stale entries (for a
  // sweep over all the exports).
  void finish(bool list_unseen_known = true) const {
    for (const auto& [key, c] : classes_) {
      std::string text = key + " (" + std::to_string(c.count) + " calls)";
      for (const std::string& e : c.examples) text += "\n    " + e;
      if (c.known)
        std::printf("known violation: %s\n", text.c_str());
      else
        ADD_FAILURE() << text;
    }
    for (std::size_t k = 0; list_unseen_known && k < known_violations().size(); ++k)
      if (known_hits_.count(k) == 0)
        std::printf("known violation not seen in this sweep (remove it once its mend has landed): %s: %s\n",
                    std::string(known_violations()[k].function).c_str(), std::string(known_violations()[k].check).c_str());
  }

 private:
  std::map<std::string, failure_class> classes_;
  std::map<std::size_t, std::size_t> known_hits_;
  std::size_t examples_;
};

// ---- Checks -----------------------------------------------------------------------------------------------

const function_rules* rules_of(std::string_view name) {
  for (const function_rules& r : all_rules())
    if (r.name == name) return &r;
  return nullptr;
}

bool has_nan_argument(const export_function& f, const args_t& a) {
  for (std::size_t i = 0; i < f.arity; ++i)
    if (f.kinds[i] == param_kind::real && std::isnan(a[i])) return true;
  return false;
}

// The error convention for one call.
void check_convention(const export_function& f, const function_rules* rules, const args_t& a, const outcome& o,
                      report& r) {
  if (!o.other_exception.empty()) return r.fail(f, a, "exception", show(o));
  if (o.threw_rounding) {
    if (!(rules && rules->may_throw && rules->may_throw(a))) r.fail(f, a, "undocumented rounding_error", show(o));
    return;
  }
  const double v = o.value;
  if (has_nan_argument(f, a)) {
    const nan_result rule = rules && rules->nan_rule ? rules->nan_rule(a) : nan_result::nan;
    const bool ok = rule == nan_result::one             ? v == 1 && o.error == 0
                    : rule == nan_result::nan_with_edom ? std::isnan(v) && o.error == EDOM
                                                        : std::isnan(v) && o.error == 0;
    if (!ok) {
      const char* want = rule == nan_result::one ? "1, errno untouched"
                         : rule == nan_result::nan_with_edom ? "NaN with EDOM" : "NaN, errno untouched";
      r.fail(f, a, "NaN argument", show(o) + " (want " + want + ")");
    }
    return;
  }
  if (std::isnan(v)) {
    if (o.error != EDOM) r.fail(f, a, "NaN result without EDOM", show(o));
  } else if (std::isinf(v)) {
    if (o.error != ERANGE) r.fail(f, a, "infinite result without ERANGE", show(o));
  } else if (v != 0 && !std::isnormal(v)) {
    if (o.error != ERANGE) r.fail(f, a, "subnormal result without ERANGE", show(o));
  } else if (v != 0) {
    if (o.error != 0) r.fail(f, a, "finite normal result with errno set", show(o));
  } else if (o.error != 0 && o.error != ERANGE) {
    r.fail(f, a, "zero result with errno other than ERANGE", show(o));
  }
}

// Returns whether the mirrored call was made.
bool check_symmetry(const export_function& f, const symmetry_row& row, const args_t& a, const outcome& o,
                    double bound_s, report& r) {
  if (!o.other_exception.empty() || o.threw_rounding) return false;
  const std::optional<image> m = row.mirror(a);
  if (!m) return false;
  const outcome p = call_once(f, m->args, bound_s);
  if (p.threw_rounding || !p.other_exception.empty()) {
    r.fail(f, a, row.relation, "the mirrored call " + describe(f, m->args) + " gave " + show(p));
    return true;
  }
  const double want = m->sign * o.value;
  const bool same = (std::isnan(want) && std::isnan(p.value)) || want == p.value ||
                    (std::isfinite(want) && std::isfinite(p.value) && ulps_apart(want, p.value) <= row.tolerance_ulps);
  if (!same || (std::fabs(m->sign) == 1 && p.error != o.error))
    r.fail(f, a, row.relation, show(o) + ", mirrored " + describe(f, m->args) + " = " + show(p));
  return true;
}

// Returns whether the identity applied.
bool check_identity(const export_function& f, const identity_row& row, const export_caller* callers, const args_t& a,
                    report& r) {
  std::optional<identity_terms> t;
  try {
    t = row.terms(a, callers);
  } catch (const zarvo::math::rounding_error&) {
    return false;  // judged by the convention check of the calls themselves
  }
  if (!t) return false;
  const double diff = std::fabs(t->lhs - t->rhs);
  const double tolerance = t->tolerance > 0 ? t->tolerance : row.tolerance;
  if (!(diff <= tolerance * t->scale)) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "lhs %.17g, rhs %.17g, |lhs - rhs| = %.3g of the largest term (tolerance %.3g)",
                  t->lhs, t->rhs, diff / t->scale, tolerance);
    r.fail(f, a, row.relation, buf);
  }
  return true;
}

// ---- The sweep ----------------------------------------------------------------------------------------

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
  const char* s = std::getenv(name);
  return s && *s ? std::strtoull(s, nullptr, 0) : fallback;
}

std::uint64_t name_hash(std::string_view s) {  // FNV-1a: each function's stream depends on its name only
  std::uint64_t h = 1469598103934665603ull;
  for (char c : s) h = (h ^ std::uint8_t(c)) * 1099511628211ull;
  return h;
}

TEST(Sweep, RowsNameLibraryFunctions) {
  for (const function_rules& r : all_rules()) EXPECT_TRUE(is_library_function(r.name)) << r.name;
  for (const symmetry_row& s : symmetry_rows()) EXPECT_TRUE(is_library_function(s.function)) << s.function;
  for (const identity_row& i : identity_rows())
    for (std::string_view n : i.functions) EXPECT_TRUE(is_library_function(n)) << n;
  for (const known_violation& k : known_violations()) EXPECT_TRUE(is_library_function(k.function)) << k.function;
}

// The identity rows themselves, on libstdc++'s Bessel functions (v >= 0, x > 0, where they are accurate):
// they hold there, and a value off by one part in 10^7 breaks them. This checks the formulas and the
// tolerance before the library's own functions are exported.
double peer(std::string_view name, double v, double x) {
  try {
    if (name == "cyl_bessel_j") return std::cyl_bessel_j(v, x);
    if (name == "cyl_neumann") return std::cyl_neumann(v, x);
    if (name == "cyl_bessel_i") return std::cyl_bessel_i(v, x);
    if (name == "cyl_bessel_k") return std::cyl_bessel_k(v, x);
  } catch (const std::exception&) {
  }
  return std::numeric_limits<double>::quiet_NaN();
}
double perturbation = 1;
template <int Index>
double peer_call(const double* a) {
  static_assert(Index < 4);
  static constexpr std::string_view names[] = {"cyl_bessel_j", "cyl_neumann", "cyl_bessel_i", "cyl_bessel_k"};
  return (Index % 2 == 0 ? perturbation : 1) * peer(names[Index], a[0], a[1]);  // J or I perturbed
}

TEST(Sweep, IdentityRowsHoldForLibstdcxxFunctions) {
  const auto callers_of = [](const identity_row& row) {
    std::array<export_caller, 2> c{};
    for (std::size_t k = 0; k < 2; ++k) {
      const std::string_view n = row.functions[k];
      c[k] = n == "cyl_bessel_j" ? &peer_call<0> : n == "cyl_neumann" ? &peer_call<1>
             : n == "cyl_bessel_i" ? &peer_call<2> : &peer_call<3>;
    }
    return c;
  };
  for (const identity_row& row : identity_rows()) {
    const std::array<export_caller, 2> c = callers_of(row);
    std::size_t checked = 0, broken_when_perturbed = 0;
    double worst = 0;
    for (double v : {0.0, 0.25, 1.0, 2.5, 7.0, 20.0, 45.5}) {
      for (double x : {0.01, 0.3, 1.0, 2.0, 4.5, 9.0, 17.0, 33.0, 80.0}) {
        const args_t a{v, x};
        perturbation = 1;
        const std::optional<identity_terms> t = row.terms(a, c.data());
        if (!t) continue;
        ++checked;
        const double rel = std::fabs(t->lhs - t->rhs) / t->scale;
        worst = std::fmax(worst, rel);
        EXPECT_LE(rel, row.tolerance) << row.relation << " at v = " << v << ", x = " << x;
        perturbation = 1 + 1e-7;
        const std::optional<identity_terms> u = row.terms(a, c.data());
        if (u && std::fabs(u->lhs - u->rhs) > row.tolerance * u->scale) ++broken_when_perturbed;
      }
    }
    perturbation = 1;
    EXPECT_GT(checked, 40u) << row.relation;
    EXPECT_EQ(broken_when_perturbed, checked) << row.relation << ": a perturbed J or I went unnoticed";
    std::printf("%s: libstdc++ at %zu points, worst %.3g of the largest term (tolerance %.3g)\n",
                std::string(row.relation).c_str(), checked, worst, row.tolerance);
  }
}

TEST(Sweep, EveryExportKeepsItsPromises) {
  const std::uint64_t seed = env_number("ZARVO_SWEEP_SEED", 20261224);
  const std::uint64_t calls = env_number("ZARVO_SWEEP_CALLS", 50000);
  const double max_steps = double(env_number("ZARVO_SWEEP_MAX_STEPS", 1u << 16));
  if (const char* t = std::getenv("ZARVO_SWEEP_TIME_SCALE"); t && *t) time_scale = std::strtod(t, nullptr);
  std::printf("sweep: seed %llu, %llu calls per export (a fifth for the polynomial families), degrees up to "
              "%.0f steps, time bounds x%g (ZARVO_SWEEP_SEED, ZARVO_SWEEP_CALLS, ZARVO_SWEEP_MAX_STEPS, "
              "ZARVO_SWEEP_TIME_SCALE)\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(calls), max_steps, time_scale);
  in_progress.seed.store(seed);
  std::signal(SIGSEGV, on_fatal_signal);
  std::signal(SIGFPE, on_fatal_signal);
  std::signal(SIGBUS, on_fatal_signal);
  std::signal(SIGILL, on_fatal_signal);

  // Rows whose functions are all exported; the others are listed as waiting.
  std::vector<const identity_row*> identities;
  std::vector<std::array<export_caller, 2>> identity_callers;
  for (const identity_row& i : identity_rows()) {
    const export_function* a = find_export(i.functions[0]);
    const export_function* b = find_export(i.functions[1]);
    if (a && b) {
      identities.push_back(&i);
      identity_callers.push_back({a->call, b->call});
    } else {
      std::printf("inactive until exported: %s\n", std::string(i.relation).c_str());
    }
  }
  for (const symmetry_row& s : symmetry_rows())
    if (!find_export(s.function))
      std::printf("inactive until exported: %s: %s\n", std::string(s.function).c_str(), std::string(s.relation).c_str());

  report r(env_number("ZARVO_SWEEP_EXAMPLES", 5));
  std::size_t total = 0;
  std::size_t mirrored = 0, identities_checked = 0;
  double slowest = 0, slowest_bounded = 0, slowest_step = 0;
  std::string slowest_call, slowest_bounded_call, slowest_step_call;
  {
    watchdog dog;
    for (const export_function& f : exported_functions) {
      const function_rules* rules = rules_of(f.name);
      argument_source source(seed ^ name_hash(f.name), rules);
      const clock_type::time_point begin = clock_type::now();
      const std::uint64_t n = rules && rules->steps ? calls / 5 : calls;
      for (std::uint64_t k = 0; k < n; ++k) {
        args_t a{};
        double steps = 0;
        for (int tries = 0;; ++tries) {
          for (std::size_t i = 0; i < f.arity; ++i)
            a[i] = f.kinds[i] == param_kind::integer ? source.integer() : source.real(i);
          steps = rules && rules->steps ? rules->steps(a) : 0;
          if (steps <= max_steps || tries == 1000) break;
        }
        const double bound = bound_of(steps);
        const double step_bound = time_scale * step_bound_s;
        const outcome o = call_once(f, a, bound);
        ++total;
        // A call over its bound is timed twice more and judged by its fastest run, so that a moment of
        // preemption on a busy machine is not taken for slowness.
        const auto over = [&](double t) { return t > bound || (steps >= min_steps_timed && t / steps > step_bound); };
        double seconds = o.seconds;
        for (int retry = 0; retry < 2 && over(seconds); ++retry) seconds = std::fmin(seconds, call_once(f, a, bound).seconds);
        char buf[96];
        if (seconds > bound) {
          std::snprintf(buf, sizeof buf, "%.3f s (bound %.3f s)", seconds, bound);
          r.fail(f, a, "time", buf);
        } else if (steps >= min_steps_timed && seconds / steps > step_bound) {
          std::snprintf(buf, sizeof buf, "%.1f ns per step over %.0f steps (bound %.1f ns)", seconds / steps * 1e9,
                        steps, step_bound * 1e9);
          r.fail(f, a, "time per recurrence step", buf);
        }
        if (steps >= min_steps_timed && seconds / steps > slowest_step) {
          slowest_step = seconds / steps;
          slowest_step_call = describe(f, a);
        }
        if (seconds > slowest) {
          slowest = seconds;
          slowest_call = describe(f, a);
        }
        if (!(rules && rules->steps) && seconds > slowest_bounded) {
          slowest_bounded = seconds;
          slowest_bounded_call = describe(f, a);
        }
        check_convention(f, rules, a, o, r);
        for (const symmetry_row& s : symmetry_rows())
          if (s.function == f.name && check_symmetry(f, s, a, o, bound, r)) ++mirrored;
        for (std::size_t i = 0; i < identities.size(); ++i)
          if (identities[i]->functions[0] == f.name && check_identity(f, *identities[i], identity_callers[i].data(), a, r))
            ++identities_checked;
      }
      std::printf("  %-15s %llu calls with their checks in %.2f s\n", std::string(f.name).c_str(),
                  static_cast<unsigned long long>(n),
                  std::chrono::duration<double>(clock_type::now() - begin).count());
    }
  }
  std::printf("sweep: %zu drawn calls over %zu exports, %zu mirrored calls, %zu identities checked\n"
              "sweep: slowest call %s: %.3g s; slowest of a function of bounded cost %s: %.3g s; slowest "
              "recurrence step %s: %.3g ns per step (bound %.3g ns)\n",
              total, std::size(exported_functions), mirrored, identities_checked, slowest_call.c_str(), slowest,
              slowest_bounded_call.c_str(), slowest_bounded, slowest_step_call.c_str(), slowest_step * 1e9,
              time_scale * step_bound_s * 1e9);
  r.finish();
}

// ---- Draws at the range edges -----------------------------------------------------------------------------
// Draws that combine two extremes, which the sweep above rarely pairs, each judged against a value formed
// here by other means (so that a result of 0, or a subnormal one off by whole parts, cannot pass the error
// convention alone):
//   - assoc_legendre at orders read as negative (m = 2^32 - k) with l + k large, where (l - k)!/(l + k)!
//     and P_l^k leave the range apart: against the positive order times the ratio from lgamma, where
//     that is finite, otherwise against sph_legendre (sqrt(ratio) Y_l^k, the ratio from lgamma);
//   - sph_bessel and sph_neumann at x from 7e307 to DBL_MAX in every order band: against
//     sin(x - n pi/2)/x and -cos(x - n pi/2)/x, which they equal to within n^2/x^2 there;
//   - cyl_bessel_i and cyl_bessel_k of small orders at subnormal x: against the leading terms
//     (x/2)^v / Gamma(v + 1) and Gamma(v)/2 (2/x)^v (-log(x/2) - gamma for K_0), whose corrections are
//     O(x^2); I_1 there must be x/2 rounded once (a tie upward).
// Each value must lie within the tolerance and carry ERANGE exactly when it is below the normal range or
// infinite; each call must end within the time bound of the sweep.

struct edge_expectation {
  double value;      // the expected value (its rounding may be 0 or infinite)
  double tolerance;  // allowed |computed - value|
};

// value = sign * e^log_magnitude, with an absolute tolerance of rel * value plus two subnormal steps.
edge_expectation from_log(double sign, double log_magnitude, double rel) {
  const double v = sign * std::exp(log_magnitude);
  return {v, rel * std::fabs(v) + 0x1p-1073};
}

class edge_draws {
 public:
  explicit edge_draws(std::uint64_t seed) : gen_(seed) {}
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen_); }
  double log_uniform(double lo, double hi) { return std::exp2(uniform(std::log2(lo), std::log2(hi))); }
  std::uint64_t integer(std::uint64_t lo, std::uint64_t hi) {
    return std::uniform_int_distribution<std::uint64_t>(lo, hi)(gen_);
  }

 private:
  std::mt19937_64 gen_;
};

void check_edge(const export_function& f, const args_t& a, const outcome& o, const edge_expectation& e,
                report& r) {
  if (o.threw_rounding || !o.other_exception.empty()) return r.fail(f, a, "edge draws: exception", show(o));
  const double want = e.value;
  const bool beyond = std::isinf(want) || std::fabs(want) > DBL_MAX;
  const bool value_ok = beyond ? std::isinf(o.value) && (o.value > 0) == (want > 0)
                               : std::isfinite(o.value) && std::fabs(o.value - want) <= e.tolerance;
  // errno where the expected value is clear of the normal range's edges (a value within the tolerance
  // of 2^-1022 may round either way).
  const double m = std::fabs(want);
  const bool below = m < DBL_MIN && m + e.tolerance < DBL_MIN;
  const bool normal = !beyond && m - e.tolerance >= DBL_MIN && m + e.tolerance <= DBL_MAX;
  const bool errno_ok = below || beyond ? o.error == ERANGE : normal ? o.error == 0 : true;
  if (!value_ok || !errno_ok) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s, expected %.17g (tolerance %.3g)%s", show(o).c_str(), want, e.tolerance,
                  below || beyond ? " with ERANGE" : "");
    r.fail(f, a, value_ok ? "edge draws: errno" : "edge draws: value", buf);
  }
}

TEST(Sweep, RangeEdgeDraws) {
  const std::uint64_t seed = env_number("ZARVO_SWEEP_SEED", 20261224) ^ name_hash("range edges");
  const std::uint64_t n = std::max<std::uint64_t>(env_number("ZARVO_SWEEP_CALLS", 50000) / 10, 100);
  if (const char* t = std::getenv("ZARVO_SWEEP_TIME_SCALE"); t && *t) time_scale = std::strtod(t, nullptr);
  in_progress.seed.store(seed);
  const export_function* assoc = find_export("assoc_legendre");
  const export_function* sph_leg = find_export("sph_legendre");
  const export_function* sj = find_export("sph_bessel");
  const export_function* sy = find_export("sph_neumann");
  const export_function* ci = find_export("cyl_bessel_i");
  const export_function* ck = find_export("cyl_bessel_k");
  ASSERT_TRUE(assoc && sph_leg && sj && sy && ci && ck);
  edge_draws d(seed);
  report r(env_number("ZARVO_SWEEP_EXAMPLES", 5));
  std::size_t checked[3] = {0, 0, 0};
  double slowest = 0;
  std::string slowest_call;
  const auto timed = [&](const export_function& f, const args_t& a, double steps) {
    const double bound = bound_of(steps);
    outcome o = call_once(f, a, bound);
    for (int retry = 0; retry < 2 && o.seconds > bound; ++retry) o.seconds = std::fmin(o.seconds, call_once(f, a, bound).seconds);
    if (o.seconds > bound) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.3f s (bound %.3f s)", o.seconds, bound);
      r.fail(f, a, "edge draws: time", buf);
    }
    if (o.seconds > slowest) {
      slowest = o.seconds;
      slowest_call = describe(f, a);
    }
    return o;
  };
  {
    watchdog dog;
    // Orders read as negative. l log-uniform up to 2^17 (the recurrence runs l - k steps), k from 1 to l
    // with most draws near l, theta away from the poles (sin theta and sqrt(1 - cos^2 theta) agree there).
    for (std::uint64_t i = 0; i < n; ++i) {
      const double l = std::floor(d.log_uniform(2, 0x1p17));
      const double k = i % 2 ? std::floor(d.uniform(1, l + 1)) : std::max(1.0, l - std::floor(d.log_uniform(1, l)));
      const double theta = d.uniform(0.1 * pi, 0.9 * pi);
      const double x = std::cos(theta);
      const args_t a{l, two32 - k, x};
      const outcome o = timed(*assoc, a, l);
      const double lq = std::lgamma(l - k + 1) - std::lgamma(l + k + 1);  // log of the ratio
      const double sign_k = std::fmod(k, 2) != 0 ? -1 : 1;
      // The export gives (-1)^k ratio P_l^k without the Condon-Shortley factor.
      const outcome p = call_once(*assoc, args_t{l, k, x}, bound_of(l));
      edge_expectation e;
      if (std::isnormal(p.value)) {
        // The same recurrence in both: only the ratio differs (lgamma's rounding of terms near l log l).
        e = from_log(sign_k * (p.value < 0 ? -1 : 1), lq + std::log(std::fabs(p.value)),
                     1e-12 + 4e-16 * std::fabs(std::lgamma(l + k + 1)));
      } else {
        // P_l^k = sqrt(4 pi / (2l + 1) / ratio) Y_l^k (sin theta > 0 here). Close to a root of Y the
        // two recurrences differ by more than their values: those draws are left out.
        const outcome y = call_once(*sph_leg, args_t{l, k, theta}, bound_of(l));
        if (!(std::fabs(y.value) >= 1e-3 * std::sqrt((2 * l + 1) / (4 * pi) / l))) continue;
        e = from_log(sign_k * (y.value < 0 ? -1 : 1),
                     0.5 * lq + 0.5 * std::log(4 * pi / (2 * l + 1)) + std::log(std::fabs(y.value)), 1e-7);
      }
      check_edge(*assoc, a, o, e, r);
      ++checked[0];
    }
    // x from 7e307 to the largest double (half the draws above DBL_MAX / 2), n in four bands.
    for (std::uint64_t i = 0; i < n; ++i) {
      const double x = i % 2 ? d.uniform(DBL_MAX / 2, DBL_MAX) : d.uniform(7e307, DBL_MAX / 2);
      const std::uint64_t band = i / 2 % 4;
      const double order = double(band == 0 ? d.integer(0, 10)
                                  : band == 1 ? d.integer(11, 1000)
                                  : band == 2 ? d.integer(1001, 1000000)
                                              : d.integer(1000001, 4294967295u));
      const double s = std::sin(x), c = std::cos(x);
      const int q = int(std::fmod(order, 4));
      const double sin_shift = q == 0 ? s : q == 1 ? -c : q == 2 ? -s : c;  // sin(x - n pi/2)
      const double cos_shift = q == 0 ? c : q == 1 ? s : q == 2 ? -c : -s;  // cos(x - n pi/2)
      // The phase term (n/2 + 1/4) pi of the large-argument forms carries its rounding: about n ulps of
      // the envelope 1/x.
      const double tol = (16 + 2 * order) * DBL_EPSILON / x + 0x1p-1073;
      const args_t a{order, x};
      check_edge(*sj, a, timed(*sj, a, 0), {sin_shift / x, tol}, r);
      check_edge(*sy, a, timed(*sy, a, 0), {-cos_shift / x, tol}, r);
      checked[1] += 2;
    }
    // Subnormal x (and up to 2^-1021) for I and K of small orders.
    constexpr double euler_gamma = 0.5772156649015329;
    for (std::uint64_t i = 0; i < n; ++i) {
      const double steps = std::floor(d.log_uniform(1, 0x1p53));
      const double x = steps * 0x1p-1074;
      const double picks[] = {0, 0.5, 1, 1.5, 2, -1, -0.5, 3};
      const double v = i % 3 ? picks[i % std::size(picks)] : d.uniform(-0.95, 3);
      const double lx2 = std::log(x) - std::log(2.0);  // log(x/2), exact to its rounding
      // I: (x/2)^v / Gamma(v + 1), for a negative integral order that of |v|; Gamma(v + 1) > 0 for v > -1.
      const double vi = v < 0 && v == std::floor(v) ? -v : v;
      edge_expectation ei = vi == 0 ? edge_expectation{1, 2 * DBL_EPSILON} : from_log(1, vi * lx2 - std::lgamma(vi + 1), 1e-11);
      if (std::fabs(vi) == 1 && x < 0x1p-1021) {
        // x/2 rounded once, the tie at an odd multiple of 2^-1074 going up.
        ei = {std::ceil(steps / 2) * 0x1p-1074, 0};
      }
      const args_t a{v, x};
      check_edge(*ci, a, timed(*ci, a, 0), ei, r);
      // K: Gamma(|v|)/2 (2/x)^|v|, where the second term (x/2)^|v| Gamma(-|v|)/2 is far below it.
      const double av = std::fabs(v);
      if (av == 0 || av >= 0.1) {
        const edge_expectation ek = av == 0 ? edge_expectation{-lx2 - euler_gamma, 1e-12 * (-lx2)}
                                            : from_log(1, std::lgamma(av) - std::log(2.0) - av * lx2, 1e-11);
        check_edge(*ck, a, timed(*ck, a, 0), ek, r);
        ++checked[2];
      }
      ++checked[2];
    }
  }
  std::printf("range edges: %zu negative-order Legendre, %zu spherical Bessel at huge x, %zu I and K at subnormal x "
              "checked; slowest %s: %.3g s\n",
              checked[0], checked[1], checked[2], slowest_call.c_str(), slowest);
  r.finish(false);  // a draw over one corner: the other known entries are not its business
}

// ---- The third kind at the extremes of its characteristic and amplitude together ------------------------
//
// Draws that combine a characteristic near -infinity (-inf, -DBL_MAX and below -1e250) with amplitudes
// from 0 up to DBL_MAX and moduli that are 0, subnormal, tiny, moderate or next to 1: the transformation
// of a negative characteristic then weighs F(phi, k) by about k^2/|nu|, which may be 0 while F itself
// overflows. Beside the error convention and the symmetries, the value of a finite amplitude must be
// finite (|Pi| <= 2|phi| Pi(nu, k)/pi + pi/2 for nu < 0), and beyond 2^52, where only the count of half
// periods is used, it must be 2|phi| Pi(nu, k)/pi with the complete integral of the export.
TEST(Sweep, ThirdKindAtExtremeCharacteristicsAndAmplitudes) {
  const std::uint64_t seed = env_number("ZARVO_SWEEP_SEED", 20261224);
  const std::uint64_t calls = env_number("ZARVO_SWEEP_CALLS", 50000);
  const export_function* third = find_export("ellint_3");
  const export_function* complete = find_export("comp_ellint_3");
  ASSERT_TRUE(third && complete);
  std::mt19937_64 gen(seed ^ name_hash("ellint_3 extremes"));
  std::uniform_int_distribution<int> pick(0, 99);
  const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); };
  const auto sign = [&] { return pick(gen) < 50 ? -1.0 : 1.0; };
  const auto modulus = [&]() -> double {
    const int c = pick(gen);
    if (c < 25) return sign() * 0.0;
    if (c < 40) return sign() * std::ldexp(1.0, -1074 + int(uniform(0, 4)));  // subnormal
    if (c < 70) return sign() * std::pow(10.0, uniform(-308, -100));
    if (c < 85) return sign() * uniform(0.1, 0.9);
    return sign() * (1 - std::pow(10.0, uniform(-16, -1)));
  };
  const auto characteristic = [&]() -> double {
    const int c = pick(gen);
    if (c < 20) return -inf;
    if (c < 40) return -DBL_MAX;
    if (c < 60) return -DBL_MAX * uniform(0.5, 1);
    return -std::pow(10.0, uniform(250, 308));
  };
  const auto amplitude = [&]() -> double {
    const int c = pick(gen);
    if (c < 10) return sign() * DBL_MAX;
    if (c < 15) return sign() * inf;
    if (c < 25) return sign() * 0.0;
    if (c < 40) return sign() * std::pow(10.0, uniform(-300, 1));
    if (c < 50) return sign() * uniform(0, 4503599627370496.0);
    if (c < 75) return sign() * std::fmin(std::pow(10.0, uniform(250, 308.3)), DBL_MAX);
    return sign() * DBL_MAX * uniform(0.5, 1);
  };
  report r(env_number("ZARVO_SWEEP_EXAMPLES", 5));
  const function_rules* rules = rules_of("ellint_3");
  std::size_t beyond_checked = 0;
  {
    watchdog dog;
    for (std::uint64_t n = 0; n < calls / 5; ++n) {
      const args_t a{modulus(), characteristic(), amplitude()};
      const outcome o = call_once(*third, a, bound_of(0));
      check_convention(*third, rules, a, o, r);
      for (const symmetry_row& row : symmetry_rows())
        if (row.function == third->name) check_symmetry(*third, row, a, o, bound_of(0), r);
      const double phi = a[2];
      if (!o.other_exception.empty() || o.threw_rounding || !std::isfinite(phi)) continue;
      if (!std::isfinite(o.value)) {
        r.fail(*third, a, "finite value for a finite amplitude", show(o));
        continue;
      }
      if (std::fabs(phi) <= 4503599627370496.0) continue;
      const args_t c{a[0], a[1], 0};
      const outcome p = call_once(*complete, c, bound_of(0));
      // 2 |phi| Pi(nu, k)/pi with the exact factor 2^9 taken out, so that the product cannot overflow.
      const double expected = std::copysign((((std::fabs(phi) * 0x1p-8) * p.value) / pi) * 0x1p9, phi);
      ++beyond_checked;
      if (!(std::fabs(o.value - expected) <= 1e-12 * std::fabs(expected))) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s, 2 |phi| Pi(nu, k)/pi = %.17g", show(o).c_str(), expected);
        r.fail(*third, a, "2 |phi| Pi(nu, k)/pi beyond 2^52", buf);
      }
    }
  }
  std::printf("sweep (third kind at extreme characteristics): %llu calls, %zu beyond 2^52 compared with the "
              "complete integral\n",
              static_cast<unsigned long long>(calls / 5), beyond_checked);
  r.finish(false);  // a draw over one corner of one export: the other known entries are not its business
}

// ---- J and Y where two extremes meet ----------------------------------------------------------------------
// Draws that the general sweep rarely combines: integral orders of every band with x near the underflow
// threshold (both signs), negative orders next to integers and half-integers at small x, negative
// half-integral orders of Y at tiny x, and J1 at subnormal x. Beyond the convention and the time bound,
// each call is checked against what is known of its value there:
//   - J or Y at a finite x > 0 is 0 only with ERANGE (no zero of J_v or Y_v is a double);
//   - for negative orders at x below sqrt(|v|)/4, where the leading term of Y_|v|, Gamma(|v|)/pi
//     (2/x)^|v|, is within a factor 2 of it, the reflection's surviving term sin(pi v) Y_|v| (J) or
//     cos(pi v) Y_|v| (Y) is infinite exactly when that estimate is beyond the range (margin e^2);
//   - J1(x) at subnormal x is x/2 rounded with ties toward zero.
TEST(Sweep, BesselExtremesCombined) {
  const std::uint64_t seed = env_number("ZARVO_SWEEP_SEED", 20261224) ^ 0x6a79u;
  const std::uint64_t calls = env_number("ZARVO_SWEEP_CALLS", 50000);
  if (const char* t = std::getenv("ZARVO_SWEEP_TIME_SCALE"); t && *t) time_scale = std::strtod(t, nullptr);
  const export_function* fj = find_export("cyl_bessel_j");
  const export_function* fy = find_export("cyl_neumann");
  if (!fj || !fy) GTEST_SKIP() << "cyl_bessel_j and cyl_neumann are not both exported";
  in_progress.seed.store(seed);
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto log_uniform = [&](double lo, double hi) { return std::exp2(lo + (hi - lo) * unit(gen)); };
  const auto pick_sign = [&] { return unit(gen) < 0.5 ? -1.0 : 1.0; };
  constexpr double log_max = 709.782712893384;
  report r(env_number("ZARVO_SWEEP_EXAMPLES", 5));
  double slowest = 0;
  std::string slowest_call;
  std::size_t estimated = 0;
  watchdog dog;
  // These calls take well under a millisecond; a quarter of the general bound still tells a loop that
  // runs a budget of 10^8 steps (about a second) from them.
  const double bound = bound_of(0) / 4;
  const auto run = [&](const export_function& f, const args_t& a) {
    const outcome o = call_once(f, a, bound_of(0));
    double seconds = o.seconds;
    for (int retry = 0; retry < 2 && seconds > bound; ++retry) seconds = std::fmin(seconds, call_once(f, a, bound_of(0)).seconds);
    if (seconds > bound) r.fail(f, a, "time", std::to_string(seconds) + " s");
    if (seconds > slowest) {
      slowest = seconds;
      slowest_call = describe(f, a);
    }
    check_convention(f, rules_of(f.name), a, o, r);
    if (o.other_exception.empty() && !o.threw_rounding && o.value == 0 && a[1] != 0 && std::isfinite(a[1]) &&
        o.error != ERANGE)
      r.fail(f, a, "zero at x != 0 without ERANGE", show(o));
    return o;
  };
  for (std::uint64_t k = 0; k < calls; ++k) {
    const int kind = int(k % 4);
    if (kind == 0) {
      // Integral orders of every band, x where 2(n + 1)/x is finite but later 2(n + k)/x are not.
      const double n = std::floor(log_uniform(1, 7.7));  // 2 to about 200
      const double x = pick_sign() * (n + 1) * 1.1125369292536007e-308 * log_uniform(0, 3);
      run(*fj, args_t{n, x});
      run(*fj, args_t{-n, x});
    } else if (kind == 1 || kind == 2) {
      // Negative orders next to an integer (J) or a half-integer (Y), at small x.
      const double m = std::floor(log_uniform(0, 12));
      const double offset = pick_sign() * log_uniform(-43, -3);
      const bool half = kind == 2;
      const double w = m + (half ? 0.5 : 0) + offset;
      if (!(w > 0)) continue;
      const double x = unit(gen) < 0.8 ? log_uniform(-1074, 1) : log_uniform(1, 6);
      const export_function& f = half ? *fy : *fj;
      const outcome o = run(f, args_t{-w, x});
      if (!o.other_exception.empty() || o.threw_rounding || !(x < std::sqrt(w) / 4) || w < 2) continue;
      // |sin(pi v)| (J) or |cos(pi v)| (Y) from the exact distance to the integer or half-integer.
      const double d = half ? w - (std::floor(w) + 0.5) : w - std::round(w);
      const double factor = std::sin(pi * d);
      const double estimate = std::log(std::fabs(factor)) + std::lgamma(w) - std::log(pi) +
                              w * (std::log(2.0) - std::log(x));
      if (std::fabs(estimate - log_max) < 2) continue;
      ++estimated;
      if (std::isinf(o.value) != (estimate > log_max)) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s with log|surviving term| about %.1f", show(o).c_str(), estimate);
        r.fail(f, args_t{-w, x}, "reflection infinite exactly beyond the range", buf);
      }
    } else {
      // Negative half-integral orders of Y at tiny x (sin(pi v) J_|v|, underflowing), and J1 at subnormal x.
      const double m = std::floor(log_uniform(0, 12));
      run(*fy, args_t{-(m + 0.5), log_uniform(-1074, -1)});
      const double x = pick_sign() * std::ldexp(std::floor(log_uniform(0, 52)), -1074);
      const outcome o = run(*fj, args_t{1, x});
      const double half = x / 2;
      const double want = half + half == x ? half : (x - std::copysign(4.9406564584124654e-324, x)) / 2;
      if (o.other_exception.empty() && !o.threw_rounding && o.value != want)
        r.fail(*fj, args_t{1, x}, "J1 at subnormal x is x/2 rounded once", show(o));
    }
  }
  std::printf("extremes: %llu draws, %zu reflections against the leading-term estimate; slowest call %s: %.3g s\n",
              static_cast<unsigned long long>(calls), estimated, slowest_call.c_str(), slowest);
  r.finish(false);  // a draw over one corner: the other known entries are not its business
}

}  // namespace
}  // namespace zarvo::test::sweep
