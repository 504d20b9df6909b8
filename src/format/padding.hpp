// The padding routine of the format engine: pads a rendered text to a field width.
#pragma once

#include <cstddef>
#include <ios>
#include <string>

namespace zarvo::io::detail {

// out = the text padded to width with fill characters, with space_prefix (0: none) before the text.
// No padding when width <= 0 or width <= size. Otherwise n = width - size - (1 with a prefix) fill
// characters go after the text when left is set, before it otherwise; centred, n / 2 go after and the
// rest (the odd one) before.
void pad_text(std::string& out, const char* text, std::size_t size, std::streamsize width, char fill,
              std::ios_base::fmtflags flags, char space_prefix, bool centred);

}  // namespace zarvo::io::detail
