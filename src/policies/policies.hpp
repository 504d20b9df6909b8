// The error policies. Every generic routine takes one as its first template parameter; each offers one
// static operation per error_kind, taking the routine's function-name literal, a message literal and, for
// most kinds, the offending value, and returning the value the routine then returns.
//
// c_error_policy: the policy of every exported path. Errors set errno and yield a value; the literals are
// never formatted and nothing is allocated.
//
//   kind        errno   value returned
//   domain      EDOM    quiet NaN
//   pole        EDOM    quiet NaN
//   overflow    ERANGE  +infinity (a routine whose true result is negative negates it)
//   underflow   ERANGE  0
//   denormal    ERANGE  the value itself
//   evaluation  EDOM    the value computed so far
//   rounding    ERANGE  +-largest finite value by the sign of the value (NaN: negative), or the
//                       integer sentinel the routine passes (itrunc, round_to_int)
//
// silent_policy: the policy of inner evaluations whose reports are no result's (a term that a later factor
// may bring back into range, an intermediate beyond it): each kind yields the value c_error_policy
// yields and records nothing, and the export decides what the caller sees from its own result.
//
// throwing_policy: used only by the few internal calls that must raise (sin_pi_x's negative branch, the
// log1p of the exponential integral, ...). Domain, pole, overflow and rounding errors compose a message and
// throw; no throwing path raises the other kinds, so those operations do not exist.
#pragma once

#include <cerrno>
#include <limits>

#include "policies/compose_and_throw.hpp"
#include "policies/error_kind.hpp"

namespace zarvo::math::policies {

struct c_error_policy {
  template <class T>
  static T domain_error(const char*, const char*, const T&) noexcept {
    errno = EDOM;
    return std::numeric_limits<T>::quiet_NaN();
  }
  template <class T>
  static T pole_error(const char*, const char*, const T&) noexcept {
    errno = EDOM;
    return std::numeric_limits<T>::quiet_NaN();
  }
  template <class T>
  static T overflow_error(const char*, const char*) noexcept {
    errno = ERANGE;
    return std::numeric_limits<T>::infinity();
  }
  template <class T>
  static T underflow_error(const char*, const char*) noexcept {
    errno = ERANGE;
    return T(0);
  }
  template <class T>
  static T denormal_error(const char*, const char*, const T& value) noexcept {
    errno = ERANGE;
    return value;
  }
  template <class T>
  static T evaluation_error(const char*, const char*, const T& value) noexcept {
    errno = EDOM;
    return value;
  }
  // Floating result: the largest finite value with the sign of the offending value (a NaN gives the
  // negative one, since it is not greater than zero).
  template <class T>
  static T rounding_error(const char*, const char*, const T& value) noexcept {
    errno = ERANGE;
    return value > 0 ? std::numeric_limits<T>::max() : -std::numeric_limits<T>::max();
  }
  // Integer result: the routine names its own sentinel.
  template <class T, class R>
  static R rounding_error(const char*, const char*, const T&, R c_result) noexcept {
    errno = ERANGE;
    return c_result;
  }
};

struct silent_policy {
  template <class T>
  static T domain_error(const char*, const char*, const T&) noexcept {
    return std::numeric_limits<T>::quiet_NaN();
  }
  template <class T>
  static T pole_error(const char*, const char*, const T&) noexcept {
    return std::numeric_limits<T>::quiet_NaN();
  }
  template <class T>
  static T overflow_error(const char*, const char*) noexcept {
    return std::numeric_limits<T>::infinity();
  }
  template <class T>
  static T underflow_error(const char*, const char*) noexcept {
    return T(0);
  }
  template <class T>
  static T denormal_error(const char*, const char*, const T& value) noexcept {
    return value;
  }
  template <class T>
  static T evaluation_error(const char*, const char*, const T& value) noexcept {
    return value;
  }
  template <class T>
  static T rounding_error(const char*, const char*, const T& value) noexcept {
    return value > 0 ? std::numeric_limits<T>::max() : -std::numeric_limits<T>::max();
  }
  template <class T, class R>
  static R rounding_error(const char*, const char*, const T&, R c_result) noexcept {
    return c_result;
  }
};

struct throwing_policy {
  template <class T>
  [[noreturn]] static T domain_error(const char* function, const char* message, const T& value) {
    detail::compose_and_throw(error_kind::domain, function, message, eval_type(value));
  }
  template <class T>
  [[noreturn]] static T pole_error(const char* function, const char* message, const T& value) {
    detail::compose_and_throw(error_kind::pole, function, message, eval_type(value));
  }
  template <class T>
  [[noreturn]] static T overflow_error(const char* function, const char* message) {
    detail::compose_and_throw(error_kind::overflow, function, message);
  }
  template <class T>
  [[noreturn]] static T rounding_error(const char* function, const char* message, const T& value) {
    detail::compose_and_throw(error_kind::rounding, function, message, eval_type(value));
  }
  template <class T, class R>
  [[noreturn]] static R rounding_error(const char* function, const char* message, const T& value, R) {
    detail::compose_and_throw(error_kind::rounding, function, message, eval_type(value));
  }
  template <class T>
  static T underflow_error(const char*, const char*) = delete;
  template <class T>
  static T denormal_error(const char*, const char*, const T&) = delete;
  template <class T>
  static T evaluation_error(const char*, const char*, const T&) = delete;
};

}  // namespace zarvo::math::policies

namespace zarvo::math {
using policies::c_error_policy;
using policies::silent_policy;
using policies::throwing_policy;
}  // namespace zarvo::math
