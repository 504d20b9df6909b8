// accuracy_eval: evaluates the rows of reference datasets with the library (through its shared object),
// with libstdc++'s std:: special functions and with GSL, and prints the error of each in ulps. Built and
// run by tools/docs/accuracy.py, which chooses the datasets of each export and writes docs/accuracy.md.
//
//   accuracy_eval EXPORT DATASET...
//
// prints one tab-separated line per row: dataset, line, the arguments, the reference value, then for
// "zarvo", "std" and "gsl" either the error in ulps (tests/support's ulp_error, with the row's scale;
// "nan" instead of "inf" where the infinite error is a NaN result), followed for a row with a scale by
// ";" and the error in ulps of the value itself, or "skip:<reason>" when that implementation cannot take
// the point:
//   skip:domain     std:: threw std::domain_error, or GSL returned GSL_EDOM
//   skip:<status>   GSL returned another error status (overflow, underflow, loss of accuracy, ...)
//   skip:int        an integer argument beyond what the peer's parameter type holds (GSL takes int)
//   skip:wide       a degree or order above 2^31 - 1: the library hands such values over to int by its
//                   documented convention, so the peer's value of the mathematical function is not
//                   comparable (and std:: would loop over billions of terms)
//   skip:slow       a Bessel order above 1e6: both peers run recurrences or series of about that many
//                   steps (seconds per call at 1e9), so the huge-order rows are left to the library
//   skip:throw      the call raised another exception
//   skip:none       the peer has no counterpart of the function
//
// Conventions brought to the library's before the comparison:
// - GSL's P_l^m(x) carries the Condon-Shortley factor (-1)^m and the export does not: GSL's value is
//   multiplied by (-1)^m. libstdc++'s std::assoc_legendre has no factor either and is compared as it is.
// - For odd m the export's spherical function follows the sign of sin(theta) (it is odd in theta), while
//   std::sph_legendre and GSL's sphPlm(l, m, cos theta) are even in theta and carry (-1)^m: for odd m both
//   are multiplied by -sign(sin theta). GSL is given cos(theta) rounded to double.
// - GSL's third elliptic integral is written with 1 + n sin^2 t, the export's with 1 - nu sin^2 t:
//   GSL gets n = -nu. Its argument order is (phi, k, n).
// - Bessel functions of an integer order use GSL's integer forms (J_n, Y_n, I_n, K_n, which also take
//   negative x where defined), other orders the real-order forms.
#include <gsl/gsl_errno.h>
#include <gsl/gsl_mode.h>
#include <gsl/gsl_sf_bessel.h>
#include <gsl/gsl_sf_ellint.h>
#include <gsl/gsl_sf_expint.h>
#include <gsl/gsl_sf_gamma.h>
#include <gsl/gsl_sf_hermite.h>
#include <gsl/gsl_sf_laguerre.h>
#include <gsl/gsl_sf_legendre.h>
#include <gsl/gsl_sf_result.h>
#include <gsl/gsl_sf_zeta.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "reference.hpp"
#include "zarvo/math/tr1.h"

namespace {

using args_t = std::span<const double>;

// A value, or the reason the implementation could not take the point.
struct outcome {
  double value = 0;
  const char* skip = nullptr;
};

outcome skipped(const char* why) { return {0, why}; }

// The peers' cost grows with the Bessel order (see skip:slow).
bool huge_bessel_order(std::string_view name, const args_t& a) {
  const bool bessel = name.starts_with("cyl_") || name.starts_with("sph_bessel") || name.starts_with("sph_neumann");
  return bessel && !a.empty() && std::fabs(a[0]) > 1e6;
}

bool is_degree(double a) { return a >= 0 && a <= 4294967295.0 && a == std::floor(a); }

// Integer arguments the peers compare meaningfully (see skip:wide above).
bool narrow_degree(double a) { return is_degree(a) && a <= double(INT_MAX); }

// ---- the library, generic over the export list --------------------------------------------------------

template <class P>
bool fits(double a) {
  if constexpr (std::is_same_v<P, unsigned>) return is_degree(a);
  else return true;
}

template <class... P>
outcome call_export(double (*f)(P...), args_t a) {
  if (a.size() != sizeof...(P)) return skipped("arity");
  return [&]<std::size_t... I>(std::index_sequence<I...>) -> outcome {
    if (!(fits<P>(a[I]) && ...)) return skipped("args");
    try {
      return {f(P(a[I])...), nullptr};
    } catch (...) {
      return skipped("throw");
    }
  }(std::index_sequence_for<P...>{});
}

outcome call_zarvo(std::string_view name, args_t a) {
#define ZARVO_EXPORT(export_name, signature, params) \
  if (name == #export_name) return call_export(&zarvo_##export_name, a);
#include "exports.def"
#undef ZARVO_EXPORT
  return skipped("none");
}

// ---- libstdc++ ------------------------------------------------------------------------------------------

template <class F>
outcome guarded(F f) {
  try {
    return {f(), nullptr};
  } catch (const std::domain_error&) {
    return skipped("domain");
  } catch (...) {
    return skipped("throw");
  }
}

double odd_m_sign(unsigned m, double theta) { return (m & 1u) ? (std::sin(theta) < 0 ? 1.0 : -1.0) : 1.0; }

outcome call_std(std::string_view name, args_t a) {
  // Degrees and orders first: a wide one is not comparable.
  const auto u = [&](std::size_t i) { return unsigned(a[i]); };
  const auto degrees_ok = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      if (!narrow_degree(a[i])) return false;
    return true;
  };
  if (name == "assoc_laguerre") {
    if (!degrees_ok(2)) return skipped("wide");
    return guarded([&] { return std::assoc_laguerre(u(0), u(1), a[2]); });
  }
  if (name == "assoc_legendre") {
    if (!degrees_ok(2)) return skipped("wide");
    return guarded([&] { return std::assoc_legendre(u(0), u(1), a[2]); });
  }
  if (name == "beta") return guarded([&] { return std::beta(a[0], a[1]); });
  if (name == "comp_ellint_1") return guarded([&] { return std::comp_ellint_1(a[0]); });
  if (name == "comp_ellint_2") return guarded([&] { return std::comp_ellint_2(a[0]); });
  if (name == "comp_ellint_3") return guarded([&] { return std::comp_ellint_3(a[0], a[1]); });
  if (huge_bessel_order(name, a)) return skipped("slow");
  if (name == "cyl_bessel_i") return guarded([&] { return std::cyl_bessel_i(a[0], a[1]); });
  if (name == "cyl_bessel_j") return guarded([&] { return std::cyl_bessel_j(a[0], a[1]); });
  if (name == "cyl_bessel_k") return guarded([&] { return std::cyl_bessel_k(a[0], a[1]); });
  if (name == "cyl_neumann") return guarded([&] { return std::cyl_neumann(a[0], a[1]); });
  if (name == "ellint_1") return guarded([&] { return std::ellint_1(a[0], a[1]); });
  if (name == "ellint_2") return guarded([&] { return std::ellint_2(a[0], a[1]); });
  if (name == "ellint_3") return guarded([&] { return std::ellint_3(a[0], a[1], a[2]); });
  if (name == "expint") return guarded([&] { return std::expint(a[0]); });
  if (name == "hermite") {
    if (!degrees_ok(1)) return skipped("wide");
    return guarded([&] { return std::hermite(u(0), a[1]); });
  }
  if (name == "laguerre") {
    if (!degrees_ok(1)) return skipped("wide");
    return guarded([&] { return std::laguerre(u(0), a[1]); });
  }
  if (name == "legendre") {
    if (!degrees_ok(1)) return skipped("wide");
    return guarded([&] { return std::legendre(u(0), a[1]); });
  }
  if (name == "riemann_zeta") return guarded([&] { return std::riemann_zeta(a[0]); });
  if (name == "sph_bessel") {
    if (!degrees_ok(1)) return skipped("wide");
    return guarded([&] { return std::sph_bessel(u(0), a[1]); });
  }
  if (name == "sph_legendre") {
    if (!degrees_ok(2)) return skipped("wide");
    return guarded([&] { return odd_m_sign(u(1), a[2]) * std::sph_legendre(u(0), u(1), a[2]); });
  }
  if (name == "sph_neumann") {
    if (!degrees_ok(1)) return skipped("wide");
    return guarded([&] { return std::sph_neumann(u(0), a[1]); });
  }
  return skipped("none");
}

// ---- GSL ------------------------------------------------------------------------------------------------

const char* status_name(int status) {
  switch (status) {
    case GSL_EDOM: return "domain";
    case GSL_ERANGE: return "range";
    case GSL_EOVRFLW: return "overflow";
    case GSL_EUNDRFLW: return "underflow";
    case GSL_ELOSS: return "loss";
    case GSL_EMAXITER: return "maxiter";
    case GSL_EROUND: return "round";
    case GSL_ETOL: return "tolerance";
    default: return "status";
  }
}

template <class F>
outcome gsl_call(F f, double factor = 1) {
  gsl_sf_result r{};
  const int status = f(&r);
  if (status != GSL_SUCCESS) return skipped(status_name(status));
  return {factor * r.val, nullptr};
}

bool integer_order(double nu) { return nu == std::floor(nu) && std::fabs(nu) <= double(INT_MAX); }

outcome call_gsl(std::string_view name, args_t a) {
  const auto n = [&](std::size_t i) { return int(a[i]); };
  // The first count arguments are degrees or orders, which GSL takes as int.
  const auto unfit = [&](std::size_t count) -> const char* {
    for (std::size_t i = 0; i < count; ++i)
      if (!narrow_degree(a[i])) return is_degree(a[i]) ? "wide" : "int";
    return nullptr;
  };
  if (name == "assoc_laguerre") {
    if (const char* why = unfit(2)) return skipped(why);
    return gsl_call([&](gsl_sf_result* r) { return gsl_sf_laguerre_n_e(n(0), a[1], a[2], r); });
  }
  if (name == "assoc_legendre") {
    if (const char* why = unfit(2)) return skipped(why);
    const double cs = (n(1) & 1) ? -1.0 : 1.0;
    return gsl_call([&](gsl_sf_result* r) { return gsl_sf_legendre_Plm_e(n(0), n(1), a[2], r); }, cs);
  }
  if (name == "beta") return gsl_call([&](gsl_sf_result* r) { return gsl_sf_beta_e(a[0], a[1], r); });
  if (name == "comp_ellint_1")
    return gsl_call([&](gsl_sf_result* r) { return gsl_sf_ellint_Kcomp_e(a[0], GSL_PREC_DOUBLE, r); });
  if (name == "comp_ellint_2")
    return gsl_call([&](gsl_sf_result* r) { return gsl_sf_ellint_Ecomp_e(a[0], GSL_PREC_DOUBLE, r); });
  if (name == "comp_ellint_3")
    return gsl_call([&](gsl_sf_result* r) { return gsl_sf_ellint_Pcomp_e(a[0], -a[1], GSL_PREC_DOUBLE, r); });
  if (name == "ellint_1")
    return gsl_call([&](gsl_sf_result* r) { return gsl_sf_ellint_F_e(a[1], a[0], GSL_PREC_DOUBLE, r); });
  if (name == "ellint_2")
    return gsl_call([&](gsl_sf_result* r) { return gsl_sf_ellint_E_e(a[1], a[0], GSL_PREC_DOUBLE, r); });
  if (name == "ellint_3")
    return gsl_call([&](gsl_sf_result* r) { return gsl_sf_ellint_P_e(a[2], a[0], -a[1], GSL_PREC_DOUBLE, r); });
  if (name == "expint") return gsl_call([&](gsl_sf_result* r) { return gsl_sf_expint_Ei_e(a[0], r); });
  if (name == "hermite") {
    if (const char* why = unfit(1)) return skipped(why);
    return gsl_call([&](gsl_sf_result* r) { return gsl_sf_hermite_e(n(0), a[1], r); });
  }
  if (name == "laguerre") {
    if (const char* why = unfit(1)) return skipped(why);
    return gsl_call([&](gsl_sf_result* r) { return gsl_sf_laguerre_n_e(n(0), 0.0, a[1], r); });
  }
  if (name == "legendre") {
    if (const char* why = unfit(1)) return skipped(why);
    return gsl_call([&](gsl_sf_result* r) { return gsl_sf_legendre_Pl_e(n(0), a[1], r); });
  }
  if (name == "riemann_zeta") return gsl_call([&](gsl_sf_result* r) { return gsl_sf_zeta_e(a[0], r); });
  if (name == "sph_legendre") {
    if (const char* why = unfit(2)) return skipped(why);
    const double sign = odd_m_sign(unsigned(n(1)), a[2]);
    return gsl_call([&](gsl_sf_result* r) { return gsl_sf_legendre_sphPlm_e(n(0), n(1), std::cos(a[2]), r); },
                    sign);
  }
  if (huge_bessel_order(name, a)) return skipped("slow");
  if (name == "cyl_bessel_j") {
    if (integer_order(a[0])) return gsl_call([&](gsl_sf_result* r) { return gsl_sf_bessel_Jn_e(int(a[0]), a[1], r); });
    return gsl_call([&](gsl_sf_result* r) { return gsl_sf_bessel_Jnu_e(a[0], a[1], r); });
  }
  if (name == "cyl_neumann") {
    if (integer_order(a[0])) return gsl_call([&](gsl_sf_result* r) { return gsl_sf_bessel_Yn_e(int(a[0]), a[1], r); });
    return gsl_call([&](gsl_sf_result* r) { return gsl_sf_bessel_Ynu_e(a[0], a[1], r); });
  }
  if (name == "cyl_bessel_i") {
    if (integer_order(a[0])) return gsl_call([&](gsl_sf_result* r) { return gsl_sf_bessel_In_e(int(a[0]), a[1], r); });
    return gsl_call([&](gsl_sf_result* r) { return gsl_sf_bessel_Inu_e(a[0], a[1], r); });
  }
  if (name == "cyl_bessel_k") {
    if (integer_order(a[0])) return gsl_call([&](gsl_sf_result* r) { return gsl_sf_bessel_Kn_e(int(a[0]), a[1], r); });
    return gsl_call([&](gsl_sf_result* r) { return gsl_sf_bessel_Knu_e(a[0], a[1], r); });
  }
  if (name == "sph_bessel") {
    if (const char* why = unfit(1)) return skipped(why);
    return gsl_call([&](gsl_sf_result* r) { return gsl_sf_bessel_jl_e(n(0), a[1], r); });
  }
  if (name == "sph_neumann") {
    if (const char* why = unfit(1)) return skipped(why);
    return gsl_call([&](gsl_sf_result* r) { return gsl_sf_bessel_yl_e(n(0), a[1], r); });
  }
  return skipped("none");
}

void print_error(const outcome& o, const zarvo::test::reference_row& row) {
  if (o.skip) {
    std::printf("\tskip:%s", o.skip);
    return;
  }
  const auto print = [&o](long double err) {
    if (std::isinf(err)) std::printf(std::isnan(o.value) ? "nan" : "inf");
    else std::printf("%.6Lg", err);
  };
  std::printf("\t");
  print(zarvo::test::ulp_error(o.value, row.value, row.scale));
  // Rows with a scale also carry the error in ulps of the value itself, after a semicolon.
  if (row.scale > 0) {
    std::printf(";");
    print(zarvo::test::ulp_error(o.value, row.value));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: accuracy_eval EXPORT DATASET...\n");
    return 2;
  }
  gsl_set_error_handler_off();
  const std::string_view name = argv[1];
  if (call_zarvo(name, {}).skip == std::string_view("none")) {
    std::fprintf(stderr, "accuracy_eval: %s is not an export\n", argv[1]);
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    const zarvo::test::reference_set set = zarvo::test::load_reference(argv[i]);
    if (set.rows.empty()) {
      std::fprintf(stderr, "accuracy_eval: no rows in %s\n", argv[i]);
      return 1;
    }
    for (const zarvo::test::reference_row& row : set.rows) {
      std::printf("%s\t%d", set.name.c_str(), row.line);
      for (double a : row.args) std::printf("\t%.17g", a);
      std::printf("\t%.21Lg", row.value);
      print_error(call_zarvo(name, row.args), row);
      print_error(call_std(name, row.args), row);
      print_error(call_gsl(name, row.args), row);
      std::printf("\n");
    }
    std::fflush(stdout);
  }
  return 0;
}
