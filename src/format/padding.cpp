/*
 * Splits the spare width into leading and trailing counts first, then builds the field in a single
 * left-to-right pass.
 */
#include "format/padding.hpp"

namespace zarvo::io::detail {

void pad_text(std::string& out, const char* text, std::size_t size, std::streamsize width, char fill,
              std::ios_base::fmtflags flags, char space_prefix, bool centred) {
  const std::size_t prefix_len = space_prefix != 0 ? 1 : 0;
  // Erases out before text is read, so text must not point into out.
  out.clear();
  if (width <= 0 || static_cast<std::size_t>(width) <= size) {
    out.reserve(size + prefix_len);
    if (prefix_len) out.push_back(space_prefix);
    out.append(text, size);
    return;
  }
  // Cannot wrap: width is at least size + 1 here, so a prefix at worst leaves n = 0.
  const std::size_t n = static_cast<std::size_t>(width) - size - prefix_len;
  std::size_t before = 0, after = 0;
  // Centring is tested first and so overrides left; n = 5 gives 3 before, 2 after.
  if (centred) {
    after = n / 2;
    before = n - after;
  } else if (flags & std::ios_base::left) {
    after = n;
  } else {
    before = n;
  }
  out.reserve(static_cast<std::size_t>(width));
  out.append(before, fill);
  if (prefix_len) out.push_back(space_prefix);
  out.append(text, size);
  out.append(after, fill);
}

}  // namespace zarvo::io::detail
