// zarvo_math._ufuncs: every export of the library as a numpy ufunc, with the C interface's parameter
// order.
//
// Loops. For each export, a float64 loop (all real parameters double) and a float32 loop (all real
// parameters float, computed in double and rounded once to float); degrees and orders (the unsigned
// parameters) take int64 or uint64, every combination, so that numpy's type resolution casts any
// integer array to one of them without loss and refuses a float array for a degree. An integer outside
// 0..4294967295 is refused with ValueError, as a Python int would be.
//
// Errors. errno is cleared before each element and read after it, and each element adds the kind of
// numpy's error state that outcome.hpp reads from it (EDOM invalid, a pole divide, ERANGE overflow or
// underflow); in the float32 loop a finite double that rounds to an infinite float adds 'overflow', a
// nonzero one that rounds to a subnormal float or 0 'underflow'. numpy reads the processor's exception
// flags after the loop: the loop restores the flags it found on entry (the library's own intermediate
// flags, an overflow in a rescaled recurrence or an invalid operation in a discarded branch, would
// otherwise be read as errors) and then raises exactly the flags derived from errno, so np.errstate
// governs them.
//
// The few arguments for which the library throws a C++ exception (tr1.h says which) are caught here and
// raise OverflowError naming the element, with the library's message; the exception is the rule, written
// nowhere else. A NaN order of I and K is NaN without a call (some of their NaN-order paths throw).
//
// Long loops. The loop checks for a signal (Ctrl-C) about every 20 ms, between blocks of at most 1024
// elements, and stops with the interpreter's exception. Above two chunks of 16384 elements the work is shared by
// set_num_threads() threads, each taking the next chunk from an atomic counter; the first failing
// element (the lowest index) is reported whatever the number of threads, and the flags are the union of
// all elements', as with one thread.
//
// Arguments are read and results written with memcpy, so that no alignment is assumed (numpy copies a
// misaligned view such as np.frombuffer(..., offset=1) to an aligned buffer before a loop of this kind,
// but the loop does not rely on it). Pointers advance by numpy's strides; the only product is an element
// index times a stride, the byte offset of an element that exists.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/ndarraytypes.h>
#include <numpy/ufuncobject.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "outcome.hpp"
#include "zarvo/math/tr1.h"

namespace {

using namespace zarvo::python;

// --------------------------------------------------------------------------------------------------
// What each ufunc needs to know about its export

struct export_info {
  const char* name;
  const char* computes;
  const char* domain;
  std::string params[3];  // parameter names from exports.def
  int nargs = 0;
  bool nan_order_is_nan = false;  // I and K: a NaN order gives NaN without calling the library
  double pole_at = -1;            // |last argument| at which an infinite ERANGE result is a pole
};

// --------------------------------------------------------------------------------------------------
// Error kinds and the report of one stretch of elements

enum failure_kind { no_failure, out_of_range_integer, library_threw };

// The first element of a stretch that must raise: its index, its kind, the integer parameter that was
// out of range or the library's message, and the arguments as doubles (integers kept apart for printing).
struct failure {
  npy_intp index = -1;
  failure_kind kind = no_failure;
  int param = -1;
  std::string message;
  double real[3] = {};
  long long signed_int[3] = {};
  unsigned long long unsigned_int[3] = {};
  char arg_kind[3] = {};  // 'd' double, 'q' int64, 'Q' uint64
};

struct report {
  unsigned flags = 0;
  failure first;
};

// --------------------------------------------------------------------------------------------------
// Element evaluation

template <class S>
S load(const char* p) {
  S v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class S>
constexpr char code_of() {
  if constexpr (std::is_same_v<S, std::int64_t>) return 'q';
  else if constexpr (std::is_same_v<S, std::uint64_t>) return 'Q';
  else return 'd';
}

template <class S>
bool in_unsigned_range(S v) {
  if constexpr (std::is_same_v<S, std::int64_t>) return v >= 0 && static_cast<std::uint64_t>(v) <= unsigned_max;
  else if constexpr (std::is_same_v<S, std::uint64_t>) return v <= unsigned_max;
  else return true;
}

template <class S>
auto to_parameter(S v) {
  if constexpr (std::is_integral_v<S>) return static_cast<unsigned>(v);
  else return static_cast<double>(v);
}

// The loop over one stretch [begin, end) of a ufunc inner loop. F is the export, Out the output type
// (float or double), S... the storage types of the inputs.
template <auto F, class Out, class... S>
struct kernel {
  static constexpr std::size_t k = sizeof...(S);

  template <std::size_t... I>
  static void fill_failure(failure& f, const char* const* p, std::index_sequence<I...>) {
    ((f.arg_kind[I] = code_of<S>()), ...);
    auto put = [&](auto v, std::size_t i) {
      using V = decltype(v);
      if constexpr (std::is_same_v<V, std::int64_t>) f.signed_int[i] = v;
      else if constexpr (std::is_same_v<V, std::uint64_t>) f.unsigned_int[i] = v;
      else f.real[i] = static_cast<double>(v);
    };
    (put(load<S>(p[I]), I), ...);
  }

  // Evaluates element `index` whose arguments start at p; returns false when the element must raise.
  template <std::size_t... I>
  static bool element(bool nan_order, double pole_at, const char* const* p, char* out, npy_intp index,
                      unsigned& flags, report& r, std::index_sequence<I...> seq) {
    const std::tuple<S...> args{load<S>(p[I])...};
    int bad = -1;
    ((bad < 0 && !in_unsigned_range(std::get<I>(args)) ? void(bad = static_cast<int>(I)) : void()), ...);
    if (bad >= 0) {
      r.first.index = index;
      r.first.kind = out_of_range_integer;
      r.first.param = bad;
      fill_failure(r.first, p, seq);
      return false;
    }
    double value;
    if constexpr (std::is_floating_point_v<std::tuple_element_t<0, std::tuple<S...>>>) {
      if (nan_order && std::isnan(static_cast<double>(std::get<0>(args)))) {
        const Out nan = std::numeric_limits<Out>::quiet_NaN();
        std::memcpy(out, &nan, sizeof nan);
        return true;
      }
    }
    errno = 0;
    try {
      value = F(to_parameter(std::get<I>(args))...);
    } catch (const std::exception& e) {
      r.first.index = index;
      r.first.kind = library_threw;
      r.first.message = e.what();
      fill_failure(r.first, p, seq);
      return false;
    } catch (...) {
      r.first.index = index;
      r.first.kind = library_threw;
      r.first.message = "an exception of unknown type";
      fill_failure(r.first, p, seq);
      return false;
    }
    flags |= outcome(errno, value, static_cast<double>(std::get<k - 1>(args)), pole_at);
    const Out rounded = static_cast<Out>(value);
    if constexpr (std::is_same_v<Out, float>) {
      if (std::isinf(rounded) && std::isfinite(value)) flags |= flag_overflow;
      else if (value != 0 && std::fabs(rounded) < std::numeric_limits<float>::min()) flags |= flag_underflow;
    }
    std::memcpy(out, &rounded, sizeof rounded);
    return true;
  }

  // Elements [begin, end); stops at the first that must raise. poll() is called between blocks, whose
  // size follows the cost of an element: from one element, doubling up to 1024 while a block takes less
  // than 250 us, cut to about a millisecond's worth (one element at least) when it takes more (a
  // Legendre polynomial of degree 10^6 takes 4.5 ms), so that a signal or a stop is seen within about
  // 20 ms or one element, whichever is longer.
  template <class Poll>
  static void stretch(const export_info& info, char* const* args, const npy_intp* steps, npy_intp begin,
                      npy_intp end, report& r, Poll&& poll) {
    using clock = std::chrono::steady_clock;
    // Locals, which the calls into the library cannot be assumed to leave alone otherwise.
    const bool nan_order = info.nan_order_is_nan;
    const double pole_at = info.pole_at;
    npy_intp step[k + 1];
    for (std::size_t a = 0; a <= k; ++a) step[a] = steps[a];
    unsigned flags = 0;
    const char* p[k];
    for (std::size_t a = 0; a < k; ++a) p[a] = args[a] + begin * step[a];
    char* out = args[k] + begin * step[k];
    npy_intp block = 1;
    auto lap = end - begin > 1 ? clock::now() : clock::time_point{};  // no clock for one element
    for (npy_intp i = begin; i < end;) {
      const npy_intp stop_at = std::min(end, i + block);
      for (; i < stop_at; ++i) {
        if (!element(nan_order, pole_at, p, out, i, flags, r, std::index_sequence_for<S...>{})) {
          r.flags |= flags;
          return;
        }
        for (std::size_t a = 0; a < k; ++a) p[a] += step[a];
        out += step[k];
      }
      if (i == end) break;
      const auto now = clock::now();
      const auto took = std::chrono::duration_cast<std::chrono::nanoseconds>(now - lap).count();
      if (took > 1000000) block = std::max<npy_intp>(1, block * 1000000 / took);
      else if (block < 1024 && took < 250000) block *= 2;
      lap = now;
      if (!poll(now)) break;
    }
    r.flags |= flags;
  }
};

// --------------------------------------------------------------------------------------------------
// Threads, signals and the Python side of a report

std::atomic<int> num_threads{1};
constexpr npy_intp chunk = 16384;

// Set when this thread's loop has raised: later inner-loop calls of the same ufunc call (numpy goes on
// calling the loop for the remaining buffers) return at once while the exception is pending.
thread_local bool raised_pending = false;

// Polled between blocks on the calling thread: every ~20 ms, takes the GIL and lets the interpreter run
// its signal handlers; false (with the exception set) when one raised, KeyboardInterrupt for Ctrl-C.
struct signal_poll {
  std::chrono::steady_clock::time_point last{};  // the first poll, after the first block, checks
  bool interrupted = false;
  bool operator()(std::chrono::steady_clock::time_point now) {
    if (now - last < std::chrono::milliseconds(20)) return true;
    last = now;
    const PyGILState_STATE gil = PyGILState_Ensure();
    interrupted = PyErr_CheckSignals() != 0;
    PyGILState_Release(gil);
    return !interrupted;
  }
};

std::string show_argument(const failure& f, int i) {
  switch (f.arg_kind[i]) {
    case 'q': return std::to_string(f.signed_int[i]);
    case 'Q': return std::to_string(f.unsigned_int[i]);
    default: {
      char* text = PyOS_double_to_string(f.real[i], 'r', 0, Py_DTSF_ADD_DOT_0, nullptr);
      std::string s = text ? text : "?";
      PyMem_Free(text);
      return s;
    }
  }
}

// Sets the Python exception of a failure (the GIL held).
void raise_failure(const export_info& info, const failure& f) {
  std::string call = std::string(info.name) + "(";
  for (int i = 0; i < info.nargs; ++i) call += (i ? ", " : "") + show_argument(f, i);
  call += ")";
  if (f.kind == out_of_range_integer) {
    PyErr_Format(PyExc_ValueError, "%s: %s = %s is outside 0..4294967295", call.c_str(),
                 info.params[f.param].c_str(), show_argument(f, f.param).c_str());
  } else {
    PyErr_Format(PyExc_OverflowError, "%s: argument not supported by the library (%s)", call.c_str(),
                 f.message.c_str());
  }
}

// A loop shared among threads (the calling one polls for Ctrl-C): chunks of `chunk` elements, one per
// report in `reports`, taken from an atomic counter; each keeps its own report, merged into total in
// index order.
template <class K>
void run_in_chunks(const export_info& info, char** args, const npy_intp* steps, npy_intp n, int threads,
                   std::vector<report>& reports, report& total, signal_poll& poll) {
  const npy_intp chunks = static_cast<npy_intp>(reports.size());
  std::atomic<npy_intp> next{0};
  std::atomic<npy_intp> first_failure{std::numeric_limits<npy_intp>::max()};
  std::atomic<bool> stop{false};
  auto work = [&](bool calling) {
    for (;;) {
      const npy_intp c = next.fetch_add(1, std::memory_order_relaxed);
      if (c >= chunks || stop.load(std::memory_order_relaxed)) return;
      const npy_intp begin = c * chunk;
      // A chunk past a failure already found cannot hold the first one.
      if (begin > first_failure.load(std::memory_order_relaxed)) continue;
      const npy_intp end = std::min(n, begin + chunk);
      report r;  // the chunk's own, kept off the lines other threads write
      auto polled = [&](std::chrono::steady_clock::time_point now) {
        if (stop.load(std::memory_order_relaxed)) return false;
        if (calling && !poll(now)) {
          stop.store(true, std::memory_order_relaxed);
          return false;
        }
        return true;
      };
      K::stretch(info, args, steps, begin, end, r, polled);
      if (r.first.index >= 0) {
        npy_intp seen = first_failure.load(std::memory_order_relaxed);
        while (r.first.index < seen && !first_failure.compare_exchange_weak(seen, r.first.index)) {
        }
      }
      reports[static_cast<std::size_t>(c)] = std::move(r);
    }
  };
  std::vector<std::thread> pool;
  const npy_intp helpers = std::min<npy_intp>(threads, chunks) - 1;
  for (npy_intp t = 0; t < helpers; ++t) {
    try {
      pool.emplace_back(work, false);
    } catch (const std::exception&) {
      break;  // no more threads to be had: the others share the work
    }
  }
  work(true);
  for (auto& t : pool) t.join();
  for (const report& r : reports) {
    total.flags |= r.flags;
    if (total.first.index < 0 && r.first.index >= 0) total.first = r.first;
  }
}

template <class K>
void inner_loop(char** args, const npy_intp* dimensions, const npy_intp* steps, void* data) {
  const export_info& info = *static_cast<const export_info*>(data);
  const npy_intp n = dimensions[0];
  if (raised_pending) {
    const PyGILState_STATE gil = PyGILState_Ensure();
    const bool pending = PyErr_Occurred() != nullptr;
    PyGILState_Release(gil);
    if (pending) return;
    raised_pending = false;
  }
  if (n <= 0) return;
  const int saved_errno = errno;
  const int flags_before = std::fetestexcept(FE_ALL_EXCEPT);

  report total;
  signal_poll poll;
  const int threads = num_threads.load(std::memory_order_relaxed);
  const npy_intp chunks = (n - 1) / chunk + 1;
  std::vector<report> reports;
  if (threads > 1 && chunks >= 2) {
    try {
      reports.resize(static_cast<std::size_t>(chunks));
    } catch (const std::bad_alloc&) {
      reports.clear();  // no room for the chunks' reports: one thread does it all
    }
  }
  if (reports.empty())
    K::stretch(info, args, steps, 0, n, total, poll);
  else
    run_in_chunks<K>(info, args, steps, n, threads, reports, total, poll);

  errno = saved_errno;
  if (poll.interrupted || total.first.index >= 0) {
    // An exception is raised: no floating-point flag may add a warning (or a FloatingPointError that
    // would replace it) on the way out.
    std::feclearexcept(FE_ALL_EXCEPT);
    raised_pending = true;
    if (!poll.interrupted) {
      const PyGILState_STATE gil = PyGILState_Ensure();
      if (!PyErr_Occurred()) raise_failure(info, total.first);
      PyGILState_Release(gil);
    }
    return;
  }
  // Only the flags raised inside the loop are cleared: those of numpy's casts before it stay.
  if (const int raised = std::fetestexcept(FE_ALL_EXCEPT) & ~flags_before) std::feclearexcept(raised);
  int raise = 0;
  if (total.flags & flag_invalid) raise |= FE_INVALID;
  if (total.flags & flag_divide) raise |= FE_DIVBYZERO;
  if (total.flags & flag_overflow) raise |= FE_OVERFLOW;
  if (total.flags & flag_underflow) raise |= FE_UNDERFLOW;
  if (raise) std::feraiseexcept(raise);
}

// --------------------------------------------------------------------------------------------------
// The loops of each signature, in the order numpy's type resolution tries them: float32 before float64
// (a float32 argument stays float32), int64 before uint64 for each degree.

struct loop_table {
  std::vector<PyUFuncGenericFunction> functions;
  std::vector<char> types;
};

template <auto F, class Out, class... S>
void add(loop_table& t) {
  t.functions.push_back(&inner_loop<kernel<F, Out, S...>>);
  auto type_of = [](auto tag) {
    using T = typename decltype(tag)::type;
    if constexpr (std::is_same_v<T, float>) return char(NPY_FLOAT);
    else if constexpr (std::is_same_v<T, double>) return char(NPY_DOUBLE);
    else if constexpr (std::is_same_v<T, std::int64_t>) return char(NPY_INT64);
    else return char(NPY_UINT64);
  };
  (t.types.push_back(type_of(std::type_identity<S>{})), ...);
  t.types.push_back(type_of(std::type_identity<Out>{}));
}

// All loops of an export: Real is float then double; each unsigned parameter int64 or uint64.
template <auto F, class Real, class Done, class... Rest>
struct expand;

template <auto F, class Real, class... Done>
struct expand<F, Real, std::tuple<Done...>> {
  static void run(loop_table& t) { add<F, Real, Done...>(t); }
};

template <auto F, class Real, class... Done, class P, class... Rest>
struct expand<F, Real, std::tuple<Done...>, P, Rest...> {
  static void run(loop_table& t) {
    if constexpr (std::is_same_v<P, unsigned>) {
      expand<F, Real, std::tuple<Done..., std::int64_t>, Rest...>::run(t);
      expand<F, Real, std::tuple<Done..., std::uint64_t>, Rest...>::run(t);
    } else {
      expand<F, Real, std::tuple<Done..., Real>, Rest...>::run(t);
    }
  }
};

template <auto F, class... A>
void add_all(loop_table& t, double (*)(A...)) {
  expand<F, float, std::tuple<>, A...>::run(t);
  expand<F, double, std::tuple<>, A...>::run(t);
}

// --------------------------------------------------------------------------------------------------
// The module

struct ufunc_entry {
  export_info info;
  loop_table loops;
  std::vector<void*> data;
  std::string doc;
  std::string signature;
  void (*build)(loop_table&);
};

std::vector<ufunc_entry>& entries() {
  static std::vector<ufunc_entry> all = [] {
    std::vector<ufunc_entry> list;
#define ZARVO_EXPORT(fn, sig, params)                                              \
  {                                                                                  \
    ufunc_entry e;                                                                   \
    e.info.name = #fn;                                                               \
    e.signature = params;                                                            \
    e.build = [](loop_table& t) { add_all<&zarvo_##fn>(t, &zarvo_##fn); };           \
    list.push_back(std::move(e));                                                    \
  }
#include "exports.def"
#undef ZARVO_EXPORT
    std::size_t i = 0;
#define ZARVO_DESCRIPTION(fn, computes_, domain_) \
  if (i < list.size() && std::string_view(list[i].info.name) == #fn) {  \
    list[i].info.computes = computes_;                                    \
    list[i].info.domain = domain_;                                        \
  }                                                                       \
  ++i;
#include "descriptions.def"
#undef ZARVO_DESCRIPTION
    for (ufunc_entry& e : list) {
      // Parameter names from the export list's "n, m, x".
      std::string_view rest = e.signature;
      while (!rest.empty() && e.info.nargs < 3) {
        const auto comma = rest.find(',');
        std::string_view name = rest.substr(0, comma);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        e.info.params[e.info.nargs++] = std::string(name);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
      }
      e.info.nan_order_is_nan = nan_order_is_nan(e.info.name);
      e.info.pole_at = pole_of(e.info.name);
      e.build(e.loops);
      std::string computes = e.info.computes ? e.info.computes : "";
      if (!computes.empty()) computes[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(computes[0])));
      e.doc = std::string(e.info.name) + "(" + e.signature + ")\n\n" + computes + ".\n\nDomain: " +
              (e.info.domain ? e.info.domain : "") +
              ".\n\nA numpy ufunc: arrays broadcast, with out=, where=, dtype= and the rest. Degrees and "
              "orders are integers in 0..4294967295. EDOM is numpy's 'invalid', a pole 'divide', ERANGE "
              "'overflow' (an infinity) or 'underflow' (a subnormal or 0), governed by np.errstate; see "
              "help(zarvo_math).";
    }
    return list;
  }();
  // The data pointers point into the table itself: set once the table has its final place.
  static const bool pointed = [] {
    for (ufunc_entry& e : all) e.data.assign(e.loops.functions.size(), &e.info);
    return true;
  }();
  (void)pointed;
  return all;
}

PyObject* set_num_threads(PyObject*, PyObject* arg) {
  const long n = PyLong_AsLong(arg);
  if (n == -1 && PyErr_Occurred()) return nullptr;
  if (n < 1 || n > 1024) {
    PyErr_Format(PyExc_ValueError, "set_num_threads: n must be in 1..1024, not %ld", n);
    return nullptr;
  }
  num_threads.store(static_cast<int>(n));
  Py_RETURN_NONE;
}

PyObject* get_num_threads(PyObject*, PyObject*) { return PyLong_FromLong(num_threads.load()); }

// The file of the TR1 library these loops call, as the dynamic linker found it.
PyObject* library_path(PyObject*, PyObject*) {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&zarvo_beta), &info) && info.dli_fname) return PyUnicode_DecodeFSDefault(info.dli_fname);
  Py_RETURN_NONE;
}

PyMethodDef methods[] = {
    {"set_num_threads", set_num_threads, METH_O,
     "set_num_threads(n)\n\nThe number of threads (1..1024) that share an array call's elements, in "
     "chunks of 16384, when the call has at least two chunks. 1 (the default) computes in the calling "
     "thread alone."},
    {"get_num_threads", get_num_threads, METH_NOARGS, "get_num_threads()\n\nThe number of threads set."},
    {"library_path", library_path, METH_NOARGS, "library_path()\n\nThe file of the TR1 library loaded."},
    {nullptr, nullptr, 0, nullptr}};

PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "zarvo_math._ufuncs",
                          "The exports of libzarvo_math_tr1-mt as numpy ufuncs (see help(zarvo_math)).", -1,
                          methods, nullptr, nullptr, nullptr, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit__ufuncs(void) {
  PyObject* module = PyModule_Create(&module_def);
  if (!module) return nullptr;
  import_array1(nullptr);
  import_umath1(nullptr);
  if (const char* env = std::getenv("ZARVO_NUM_THREADS"); env && *env) {
    char* end = nullptr;
    const long n = std::strtol(env, &end, 10);
    if (*end != '\0' || n < 1 || n > 1024) {
      PyErr_Format(PyExc_ValueError, "ZARVO_NUM_THREADS=%s: expected an integer in 1..1024", env);
      Py_DECREF(module);
      return nullptr;
    }
    num_threads.store(static_cast<int>(n));
  }
  for (ufunc_entry& e : entries()) {
    PyObject* ufunc = PyUFunc_FromFuncAndData(e.loops.functions.data(), e.data.data(), e.loops.types.data(),
                                              static_cast<int>(e.loops.functions.size()), e.info.nargs, 1, PyUFunc_None,
                                              e.info.name, e.doc.c_str(), 0);
    if (!ufunc || PyModule_AddObject(module, e.info.name, ufunc) < 0) {
      Py_XDECREF(ufunc);
      Py_DECREF(module);
      return nullptr;
    }
  }
  return module;
}
