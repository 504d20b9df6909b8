// Side-by-side comparison of two builds of the TR1 library: every export is called with the same
// deterministic argument tuples in both, and each call whose result bits, errno or exception differ is
// written as a row (hex-float arguments, both results, both errno values). Used to prove that a change
// leaves results bit-identical outside the regions it mends.
//
//   side_by_side OLD.so NEW.so [calls per export = 100000] [seed = 1] [export] [rows.tsv]
#include <dlfcn.h>

#include <cerrno>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <tuple>

namespace {

struct rng {
    std::uint64_t s;
    std::uint64_t next() {
        std::uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
    std::uint64_t below(std::uint64_t n) { return next() % n; }
};

// A real argument: a mixture of magnitudes from the subnormals to the top of the range, values near
// integers and half-integers, plain moderate values and the special values.
double draw_real(rng& r) {
    static const double special[] = {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.0, INFINITY, -INFINITY, NAN,
                                     DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, 4.9406564584124654e-324,
                                     -4.9406564584124654e-324, DBL_EPSILON, 1.0 - DBL_EPSILON / 2,
                                     1.0 + DBL_EPSILON, M_PI, M_PI_2, -M_PI_2, 1e-300, 1e300};
    double sign = (r.next() & 1) ? -1.0 : 1.0;
    switch (r.below(10)) {
    case 0: return special[r.below(sizeof special / sizeof special[0])];
    case 1: return sign * std::exp2(-1074.0 + 2098.0 * r.unit());  // the whole range
    case 2:
    case 3: return sign * std::exp2(-10.0 + 20.0 * r.unit());     // 1e-3 .. 1e3
    case 4: return sign * std::exp2(-40.0 + 80.0 * r.unit());     // 1e-12 .. 1e12
    case 5: {                                                      // near integers, half-integers
        double base = std::floor(200.0 * r.unit() - 100.0) / ((r.next() & 1) ? 1.0 : 2.0);
        double d = std::ldexp(1.0, -static_cast<int>(r.below(53))) * ((r.next() & 1) ? 1 : -1);
        return (r.next() & 1) ? base : base + d * (std::fabs(base) + 1) * 1e-3;
    }
    case 6: return 20.0 * r.unit() - 10.0;
    case 7: return r.unit();
    case 8: return 2.0 * r.unit() - 1.0;                           // |k| < 1, cos theta
    default: return sign * (1.0 - std::exp2(-53.0 * r.unit()));    // near +-1
    }
}

// A degree or order: mostly small, some moderate, a few read as negative by the Legendre family.
// Kept below a few thousand so that the recurrences stay cheap.
unsigned draw_unsigned(rng& r, bool read_as_int) {
    switch (r.below(10)) {
    case 0:
        if (read_as_int) return static_cast<unsigned>(4294967296ULL - 1 - r.below(300));
        return static_cast<unsigned>(r.below(20000));
    case 1: return static_cast<unsigned>(r.below(3000));
    case 2:
    case 3: return static_cast<unsigned>(r.below(200));
    default: return static_cast<unsigned>(r.below(40));
    }
}

struct outcome {
    std::uint64_t bits = 0;
    int err = 0;
    bool threw = false;
};

bool same(const outcome& a, const outcome& b) {
    return a.threw == b.threw && a.err == b.err && (a.threw || a.bits == b.bits);
}

std::uint64_t bits_of(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

double value_of(std::uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

const char* errno_name(int e) { return e == 0 ? "0" : e == EDOM ? "EDOM" : e == ERANGE ? "ERANGE" : "?"; }

template <class F, class... A>
outcome call(F* f, A... a) {
    outcome o;
    errno = 0;
    try {
        o.bits = bits_of(f(a...));
    } catch (const std::exception&) {
        o.threw = true;
    }
    o.err = errno;
    return o;
}

void print_arg(std::FILE* out, double x) { std::fprintf(out, "\t%a", x); }
void print_arg(std::FILE* out, unsigned n) { std::fprintf(out, "\t%u", n); }

void print_outcome(std::FILE* out, const outcome& o) {
    if (o.threw)
        std::fprintf(out, "\tthrow\t-");
    else
        std::fprintf(out, "\t%.17g\t%s", value_of(o.bits), errno_name(o.err));
}

// The Legendre family reads degrees and orders above 2^31 - 1 as negative ints; elsewhere such a degree
// is a real one, and a recurrence of 2^32 steps would take half a minute.
bool legendre_family = false;
template <class A> A draw(rng& r);
template <> double draw<double>(rng& r) { return draw_real(r); }
template <> unsigned draw<unsigned>(rng& r) { return draw_unsigned(r, legendre_family); }

template <class... A>
long compare(const char* name, void* old_sym, void* new_sym, long calls, std::uint64_t seed, std::FILE* rows) {
    using fn = double(A...);
    auto* f_old = reinterpret_cast<fn*>(old_sym);
    auto* f_new = reinterpret_cast<fn*>(new_sym);
    rng r{seed ^ std::hash<std::string>{}(name)};
    legendre_family = std::strstr(name, "legendre") != nullptr;
    long differ = 0;
    for (long i = 0; i < calls; ++i) {
        // Arguments drawn left to right: the tuple is the same in both libraries and in every run.
        auto t = std::tuple<A...>{draw<A>(r)...};
        outcome a = std::apply([&](A... v) { return call(f_old, v...); }, t);
        outcome b = std::apply([&](A... v) { return call(f_new, v...); }, t);
        if (!same(a, b)) {
            ++differ;
            if (rows) {
                std::fprintf(rows, "%s", name);
                std::apply([&](A... v) { (print_arg(rows, v), ...); }, t);
                print_outcome(rows, a);
                print_outcome(rows, b);
                std::fputc('\n', rows);
            }
        }
    }
    return differ;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OLD.so NEW.so [calls] [seed] [export|all] [rows.tsv]\n", argv[0]);
        return 2;
    }
    void* h_old = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    void* h_new = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!h_old || !h_new) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }
    if (dlsym(h_old, "zarvo_beta") == dlsym(h_new, "zarvo_beta")) {
        std::fprintf(stderr, "both paths load the same library object\n");
        return 2;
    }
    long calls = argc > 3 ? std::atol(argv[3]) : 100000;
    std::uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1;
    std::string only = argc > 5 ? argv[5] : "all";
    std::FILE* rows = std::fopen(argc > 6 ? argv[6] : "side_by_side_rows.tsv", "w");
    long total = 0, total_calls = 0;
    auto report = [&](const char* name, long differ) {
        std::printf("%-16s %8ld calls %8ld differ\n", name, calls, differ);
        std::fflush(stdout);
        total += differ;
        total_calls += calls;
    };
    auto sym = [&](void* h, const char* name) {
        std::string s = std::string("zarvo_") + name;
        void* p = dlsym(h, s.c_str());
        if (!p) {
            std::fprintf(stderr, "missing %s\n", s.c_str());
            std::exit(2);
        }
        return p;
    };
#define RUN(name, ...)                                                                                  \
    if (only == "all" || only == #name)                                                                \
        report(#name, compare<__VA_ARGS__>(#name, sym(h_old, #name), sym(h_new, #name), calls, seed, rows));
    RUN(assoc_laguerre, unsigned, unsigned, double)
    RUN(assoc_legendre, unsigned, unsigned, double)
    RUN(beta, double, double)
    RUN(comp_ellint_1, double)
    RUN(comp_ellint_2, double)
    RUN(comp_ellint_3, double, double)
    RUN(cyl_bessel_i, double, double)
    RUN(cyl_bessel_j, double, double)
    RUN(cyl_bessel_k, double, double)
    RUN(cyl_neumann, double, double)
    RUN(ellint_1, double, double)
    RUN(ellint_2, double, double)
    RUN(ellint_3, double, double, double)
    RUN(expint, double)
    RUN(hermite, unsigned, double)
    RUN(laguerre, unsigned, double)
    RUN(legendre, unsigned, double)
    RUN(riemann_zeta, double)
    RUN(sph_bessel, unsigned, double)
    RUN(sph_legendre, unsigned, unsigned, double)
    RUN(sph_neumann, unsigned, double)
    std::printf("%-16s %8ld calls %8ld differ\n", "total", total_calls, total);
    if (rows) std::fclose(rows);
    return 0;
}
