#include "format/message_format.hpp"

#include <algorithm>

#include "format/padding.hpp"
#include "exception/throw_wrapped.hpp"

namespace zarvo::io {

namespace {

using ios = std::ios_base;

// Character tests of the parser. The directives are made of ASCII characters only, and the characters
// of the format string are compared with them as they are: a character type of one byte needs no
// widening or narrowing, and the digits are exactly '0' to '9'. The parser does not go through the
// locale's ctype facet, whose lazily filled caches would be written by several threads at once when
// their first messages are composed together.
class scanner {
 public:
  explicit scanner(const std::string& s) : s_(s), size_(s.size()) {}

  std::size_t size() const { return size_; }
  bool at_end(std::size_t i) const { return i >= size_; }
  bool is(std::size_t i, char c) const { return s_[i] == c; }
  bool is_digit(std::size_t i) const { return s_[i] >= '0' && s_[i] <= '9'; }
  char at(std::size_t i) const { return s_[i]; }

  // Reads the digits from i on as n = 10 n + digit in the unsigned type U, wrapping without an overflow
  // check, and returns the bits as the signed type.
  template <class U>
  U read_number(std::size_t& i) const {
    U n = 0;
    for (; !at_end(i) && is_digit(i); ++i) n = U(10) * n + U(at(i) - '0');
    return n;
  }
  void skip_digits(std::size_t& i) const {
    while (!at_end(i) && is_digit(i)) ++i;
  }

  [[noreturn]] void fail(std::size_t i) const { throw_wrapped(bad_format_string(i, size_)); }

 private:
  const std::string& s_;
  std::size_t size_;
};

std::int32_t minus_one(std::uint32_t n) { return static_cast<std::int32_t>(n - 1u); }

// A '*' width or precision (with its argument number) is skipped: they are never taken from arguments.
void skip_star(const scanner& sc, std::size_t& i) {
  if (sc.at_end(i) || !sc.is(i, '*')) return;
  ++i;
  sc.skip_digits(i);
  if (!sc.at_end(i) && sc.is(i, '$')) ++i;
}

// The flags and the width that follow the argument number (or stand first).
void parse_flags_and_width(const scanner& sc, std::size_t& i, format_directive& d) {
  for (bool more = true; more;) {
    if (sc.at_end(i)) sc.fail(i);
    switch (sc.at(i)) {
      case ' ': d.pad_scheme |= pad_space; break;
      case '#': d.flags |= ios::showpoint | ios::showbase; break;
      case '+': d.flags |= ios::showpos; break;
      case '-': d.flags |= ios::left; break;
      case '0': d.pad_scheme |= pad_zero; break;
      case '=': d.pad_scheme |= pad_center; break;
      case '_': d.flags |= ios::internal; break;
      case '\'':
      case 'h':
      case 'l': break;
      default: more = false; continue;
    }
    ++i;
  }
  skip_star(sc, i);
  if (!sc.at_end(i) && sc.is_digit(i)) d.width = static_cast<std::int64_t>(sc.read_number<std::uint64_t>(i));
}

// The conversion letter at i (not at the end): the stream state it asks for. Returns the position after
// it.
std::size_t parse_conversion(const scanner& sc, std::size_t i, format_directive& d, bool precision_given) {
  const auto decimal = [&d] { d.flags = (d.flags & ~(ios::oct | ios::hex)) | ios::dec; };
  const auto hexadecimal = [&d] { d.flags = (d.flags & ~(ios::dec | ios::oct)) | ios::hex; };
  const auto scientific = [&d] {
    d.flags = (d.flags & ~(ios::fixed | ios::oct | ios::hex)) | ios::scientific | ios::dec;
  };
  switch (sc.at(i)) {
    case 'd':
    case 'i':
    case 'u': decimal(); break;
    case 'f':
      d.flags = (d.flags & ~ios::scientific) | ios::fixed;
      decimal();
      break;
    case 'E': d.flags |= ios::uppercase; [[fallthrough]];
    case 'e': scientific(); break;
    case 'g': d.flags = (d.flags & ~(ios::fixed | ios::scientific | ios::oct | ios::hex)) | ios::dec; break;
    case 'G': d.flags |= ios::uppercase; break;
    case 'X': d.flags |= ios::uppercase; [[fallthrough]];
    case 'x':
    case 'p': hexadecimal(); break;
    case 'o': d.flags = (d.flags & ~(ios::dec | ios::hex)) | ios::oct; break;
    case 'c':
    case 'C': d.truncate = 1; break;
    case 's':
    case 'S':
      if (precision_given) d.truncate = d.precision;
      d.precision = 6;
      break;
    case 't':
      d.arg_index = arg_tabulation;
      d.pad_scheme |= pad_tabulate;
      d.fill = ' ';
      break;
    case 'T':
      if (sc.at_end(++i)) sc.fail(i);
      d.fill = sc.at(i);
      d.arg_index = arg_tabulation;
      d.pad_scheme |= pad_tabulate;
      break;
    case 'n': d.arg_index = arg_ignored; break;
    default: sc.fail(i);
  }
  return i + 1;
}

// Parses one directive whose first character (the one after the '%') is at i into d; returns the
// position after the directive. Every error names the position where reading stopped.
std::size_t parse_directive(const scanner& sc, std::size_t i, format_directive& d) {
  bool bracketed = false;
  bool precision_given = false;
  bool read_flags = true;

  if (sc.at_end(i)) sc.fail(i);
  if (sc.is(i, '|')) {
    bracketed = true;
    if (sc.at_end(++i)) sc.fail(i);
  }

  // A leading number is an argument number before '%' or '$', else the width.
  if (sc.is_digit(i) && !sc.is(i, '0')) {
    const std::uint32_t n = sc.read_number<std::uint32_t>(i);
    if (sc.at_end(i)) sc.fail(i);
    if (sc.is(i, '%')) {
      d.arg_index = minus_one(n);
      ++i;
      if (bracketed) sc.fail(i);  // "%|1%x": reading stopped after the '%'
      return i;
    }
    if (sc.is(i, '$')) {
      d.arg_index = minus_one(n);
      ++i;
    } else {
      d.width = static_cast<std::int32_t>(n);
      d.arg_index = arg_unnumbered;
      read_flags = false;
    }
  }
  if (read_flags) parse_flags_and_width(sc, i, d);

  // Precision, only when a '.' is present: "%.f" has precision 0, "%f" keeps the default.
  if (sc.at_end(i)) sc.fail(i);
  if (sc.is(i, '.')) {
    ++i;
    skip_star(sc, i);
    if (!sc.at_end(i) && sc.is_digit(i)) {
      d.precision = static_cast<std::int64_t>(sc.read_number<std::uint64_t>(i));
      precision_given = true;
    } else {
      d.precision = 0;
    }
  }

  while (!sc.at_end(i) && (sc.is(i, 'l') || sc.is(i, 'L') || sc.is(i, 'h'))) ++i;

  if (sc.at_end(i)) sc.fail(i);
  if (bracketed && sc.is(i, '|')) return i + 1;  // "%|1$5|": no conversion letter
  i = parse_conversion(sc, i, d, precision_given);

  if (bracketed) {
    if (sc.at_end(i) || !sc.is(i, '|')) sc.fail(i);
    ++i;
  }
  return i;
}

// Zero padding goes after the sign (internal adjustment) unless the field is left-aligned, and
// replaces the space flag; an explicit '+' replaces the space flag too.
void adjust_state(format_directive& d) {
  if (d.pad_scheme & pad_zero) {
    if (d.flags & ios::left) {
      d.pad_scheme &= ~pad_zero;
    } else {
      d.fill = '0';
      d.flags = (d.flags & ~ios::adjustfield) | ios::internal;
      d.pad_scheme &= ~pad_space;
    }
  }
  if ((d.pad_scheme & pad_space) && (d.flags & ios::showpos)) d.pad_scheme &= ~pad_space;
}

// min(limit, length), where a limit below one keeps nothing: "% .0s" cuts to truncate - 1 = -1
// characters, which leaves only the space prefix.
std::size_t clamp_length(std::int64_t limit, std::size_t length) {
  if (limit <= 0) return 0;
  return static_cast<std::uint64_t>(limit) < length ? static_cast<std::size_t>(limit) : length;
}

}  // namespace

message_format::message_format(const char* text) {
  if (text != nullptr) parse(std::string(text));
}

message_format::message_format(const std::string& text) { parse(text); }

void message_format::parse(const std::string& s) {
  const scanner sc(s);
  const char percent = '%';

  // Pre-count the directives to size the array once. The count is an upper bound except after a "%T"
  // whose fill character is a '%' (it pairs with the next '%' here but not in the main scan), so the
  // main scan still grows the array should it run out.
  std::size_t count = 0;
  for (std::size_t i = s.find(percent); i != std::string::npos; i = s.find(percent, i)) {
    if (i + 1 >= s.size()) throw_wrapped(bad_format_string(i, s.size()));
    if (s[i + 1] == percent) {
      i += 2;
      continue;
    }
    ++count;
    ++i;
    sc.skip_digits(i);
    if (i < s.size() && s[i] == percent) ++i;
  }
  format_directive blank_slot;
  blank_slot.fill = ' ';
  directives_.assign(count, blank_slot);
  prefix_.clear();

  // Main scan: literal text goes to the prefix, then to the trailing text of the last directive.
  std::size_t i0 = 0, i1 = 0, cur = 0;
  std::int32_t max_index = -1;
  bool has_unnumbered = false;
  while ((i1 = s.find(percent, i1)) != std::string::npos) {
    std::string& piece = cur == 0 ? prefix_ : directives_[cur - 1].trailing_text;
    if (i1 + 1 < s.size() && s[i1 + 1] == percent) {
      piece.append(s, i0, i1 - i0 + 1);
      i1 += 2;
      i0 = i1;
      continue;
    }
    piece.append(s, i0, i1 - i0);
    if (cur == directives_.size()) directives_.push_back(blank_slot);
    format_directive& d = directives_[cur];
    i1 = parse_directive(sc, i1 + 1, d);
    i0 = i1;
    adjust_state(d);
    if (d.arg_index == arg_ignored) {
      // The slot is taken again by the next directive, which starts from the default state rather
      // than from the width and flags the dropped directive set.
      d = blank_slot;
      continue;
    }
    if (d.arg_index == arg_unnumbered)
      has_unnumbered = true;
    else if (d.arg_index != arg_tabulation)
      max_index = std::max(max_index, d.arg_index);
    ++cur;
  }
  (cur == 0 ? prefix_ : directives_[cur - 1].trailing_text).append(s, i0, std::string::npos);

  if (has_unnumbered) {
    if (max_index >= 0) throw_wrapped(bad_format_string(static_cast<std::size_t>(max_index), 0));
    std::int32_t next = 0;
    for (std::size_t k = 0; k < cur; ++k)
      if (directives_[k].arg_index == arg_unnumbered) directives_[k].arg_index = next++;
    max_index = next - 1;
  }
  directives_.resize(cur);
  num_args_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(max_index) + 1u);
}

void message_format::feed_argument(const detail::argument_ref& arg) {
  if (dumped_) {
    for (format_directive& d : directives_) d.rendered.clear();
    cur_arg_ = 0;
    dumped_ = false;
  }
  if (cur_arg_ >= num_args_)
    throw_wrapped(too_many_args(static_cast<std::size_t>(cur_arg_), static_cast<std::size_t>(num_args_)));
  for (format_directive& d : directives_)
    if (d.arg_index == cur_arg_) detail::render(arg, d, buffer_);
  ++cur_arg_;
}

std::string message_format::str() const {
  if (directives_.empty()) return prefix_;
  if (cur_arg_ < num_args_)
    throw_wrapped(too_few_args(static_cast<std::size_t>(cur_arg_), static_cast<std::size_t>(num_args_)));

  // The final length first, so that the text is built without reallocation.
  std::size_t length = prefix_.size();
  for (const format_directive& d : directives_) {
    length += d.rendered.size();
    if (d.arg_index == arg_tabulation && d.width > 0)
      length = std::max(length, static_cast<std::size_t>(d.width));
    length += d.trailing_text.size();
  }
  std::string text;
  text.reserve(length);
  text += prefix_;
  for (const format_directive& d : directives_) {
    text += d.rendered;
    if (d.arg_index == arg_tabulation && d.width > 0 && static_cast<std::size_t>(d.width) > text.size())
      text.append(static_cast<std::size_t>(d.width) - text.size(), d.fill);
    text += d.trailing_text;
  }
  dumped_ = true;
  return text;
}

namespace detail {

void render(const argument_ref& arg, format_directive& d, altstringbuf& buf) {
  // The space flag puts a blank before a value written without a sign (plain characters, as in the
  // parser: no facet is consulted).
  const char blank = ' ';
  const auto space_prefix = [&](const char* t, std::size_t n) {
    return (d.pad_scheme & pad_space) && (n == 0 || (t[0] != '+' && t[0] != '-'));
  };

  oaltstringstream os(&buf);
  d.apply_on(os);
  arg.manipulate(os, arg.object);
  const ios::fmtflags flags = os.flags();
  const std::streamsize w = os.width();
  const bool two_step = (flags & ios::internal) && w != 0;
  d.rendered.clear();

  if (!two_step) {
    if (w > 0) os.width(0);
    arg.write(os, arg.object);
    const char* t = buf.begin();
    const std::size_t n = buf.pcount();
    const bool space = space_prefix(t, n);
    const std::size_t size = clamp_length(d.truncate - (space ? 1 : 0), n);
    pad_text(d.rendered, t, size, w, os.fill(), flags, space ? blank : '\0', (d.pad_scheme & pad_center) != 0);
  } else {
    // Internal adjustment: let the stream pad (it knows where the sign and base prefix end), then, if
    // that result cannot be kept, render unpadded and insert the fill where the two texts part.
    arg.write(os, arg.object);
    const std::string padded(buf.begin(), buf.pcount());
    const std::size_t n = padded.size();
    bool space = space_prefix(padded.data(), n);
    if (n == static_cast<std::size_t>(w) && w <= d.truncate && !space) {
      d.rendered = padded;
    } else {
      buf.clear_buffer();
      oaltstringstream os2(&buf);
      d.apply_on(os2);
      arg.manipulate(os2, arg.object);
      os2.width(0);
      if (space) os2.put(blank);
      arg.write(os2, arg.object);
      if (buf.pcount() == 0 && (d.pad_scheme & pad_space)) {
        os2.put(blank);
        space = true;
      }
      const char* u = buf.begin();
      const std::size_t m = clamp_length(d.truncate, buf.pcount());
      if (w <= 0 || static_cast<std::size_t>(w) <= m) {
        d.rendered.assign(u, m);
      } else {
        const std::size_t k0 = space ? 1 : 0;
        const std::size_t limit = std::min(n + k0, m);
        std::size_t k = k0;
        while (k < limit && u[k] == padded[k - k0]) ++k;
        if (k >= m) k = k0;
        d.rendered.reserve(static_cast<std::size_t>(w));
        d.rendered.assign(u, k);
        d.rendered.append(static_cast<std::size_t>(w) - m, os2.fill());
        d.rendered.append(u + k, m - k);
      }
    }
  }
  buf.clear_buffer();
}

}  // namespace detail
}  // namespace zarvo::io
