// arg_group: an argument made of stream manipulators followed by one value, e.g.
//   fmt % arg_group(std::setprecision(17), value)
// The manipulators are applied to the rendering stream after the directive's own state, so they win
// over it; then the value is written.
#pragma once

#include <cstddef>
#include <ostream>
#include <tuple>
#include <type_traits>
#include <utility>

namespace zarvo::io {

template <class... Ts>
class arg_group {
  static_assert(sizeof...(Ts) >= 2, "an arg_group is one or more manipulators followed by the value");
  static constexpr std::size_t value_index = sizeof...(Ts) - 1;

 public:
  explicit arg_group(Ts... items) : items_(std::move(items)...) {}

  void apply_manipulators(std::ostream& os) const {
    apply_each(os, std::make_index_sequence<value_index>{});
  }
  void put_value(std::ostream& os) const { os << std::get<value_index>(items_); }

 private:
  template <std::size_t... I>
  void apply_each(std::ostream& os, std::index_sequence<I...>) const {
    ((os << std::get<I>(items_)), ...);
  }
  std::tuple<Ts...> items_;
};

template <class... Ts>
arg_group(Ts...) -> arg_group<Ts...>;

template <class T>
inline constexpr bool is_arg_group_v = false;
template <class... Ts>
inline constexpr bool is_arg_group_v<arg_group<Ts...>> = true;

}  // namespace zarvo::io
