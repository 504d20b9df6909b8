// format_directive: one parsed directive of a format string, with the text rendered for the current
// argument and the literal text that follows it.
#pragma once

#include <cstdint>
#include <ios>
#include <limits>
#include <ostream>
#include <string>

namespace zarvo::io {

// Sentinels of format_directive::arg_index.
inline constexpr std::int32_t arg_unnumbered = -1;  // "%s": numbered in order of appearance after parsing
inline constexpr std::int32_t arg_tabulation = -2;  // "%10t", "%10T*": pads the text to a column
inline constexpr std::int32_t arg_ignored = -3;     // "%n": dropped, takes no argument

// Bits of format_directive::pad_scheme.
inline constexpr std::uint32_t pad_zero = 1;      // '0' flag
inline constexpr std::uint32_t pad_space = 2;     // ' ' flag: a blank where no sign is written
inline constexpr std::uint32_t pad_center = 4;    // '=' flag
inline constexpr std::uint32_t pad_tabulate = 8;  // 't' and 'T' conversions

struct format_directive {
  std::int32_t arg_index = arg_unnumbered;
  std::string rendered;
  std::string trailing_text;
  std::int64_t width = 0;
  std::int64_t precision = 6;
  char fill = ' ';
  std::ios_base::fmtflags flags = std::ios_base::dec | std::ios_base::skipws;
  std::int64_t truncate = std::numeric_limits<std::int64_t>::max();
  std::uint32_t pad_scheme = 0;

  // Puts a stream in the state this directive asks for; the flags replace the stream's entirely.
  void apply_on(std::ostream& os) const {
    os.width(static_cast<std::streamsize>(width));
    os.precision(static_cast<std::streamsize>(precision));
    os.fill(fill);
    os.flags(flags);
    os.clear();
    os.exceptions(std::ios_base::goodbit);
  }
};

}  // namespace zarvo::io
