// The message-format engine: one row per format string, with the arguments fed (and the passes ended
// by str()) and the outcome: the text of every str(), or the exception, its fields and where it came.
#include <gtest/gtest.h>

#include <cstdio>
#include <iomanip>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "format/basic_oaltstringstream.hpp"
#include "format/message_format.hpp"

namespace {

using zarvo::io::arg_group;
using zarvo::io::message_format;

struct with_precision {  // fed as arg_group(std::setprecision(p), v)
  int p;
  double v;
};
struct end_pass {};  // calls str() and starts a new pass
using argument = std::variant<int, double, const char*, with_precision, end_pass>;

// The outcome of a row: the texts of its str() calls joined by '\n', or the first exception as
// "name(a,b) at <stage>".
std::string run(const char* format, const std::vector<argument>& args) {
  std::string stage = "construction";
  try {
    message_format f(format);
    std::string out;
    bool ended = false;
    for (std::size_t k = 0; k < args.size(); ++k) {
      stage = "feed " + std::to_string(k + 1);
      std::visit(
          [&](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, end_pass>) {
              stage = "str";
              out += (ended ? "\n" : "") + f.str();
              ended = true;
            } else if constexpr (std::is_same_v<A, with_precision>) {
              f % arg_group(std::setprecision(a.p), a.v);
            } else {
              f % a;
            }
          },
          args[k]);
    }
    stage = "str";
    if (args.empty() || !std::holds_alternative<end_pass>(args.back())) out += (ended ? "\n" : "") + f.str();
    return out;
  } catch (const zarvo::io::bad_format_string& e) {
    return "bad_format_string(" + std::to_string(e.get_pos()) + "," + std::to_string(e.get_size()) + ") at " + stage;
  } catch (const zarvo::io::too_few_args& e) {
    return "too_few_args(" + std::to_string(e.get_cur()) + "," + std::to_string(e.get_expected()) + ") at " + stage;
  } catch (const zarvo::io::too_many_args& e) {
    return "too_many_args(" + std::to_string(e.get_cur()) + "," + std::to_string(e.get_expected()) + ") at " + stage;
  }
}

struct row {
  const char* format;
  std::vector<argument> args;
  std::string expected;
};

void check(const std::vector<row>& rows) {
  for (const row& r : rows) EXPECT_EQ(run(r.format, r.args), r.expected) << "format \"" << r.format << "\"";
}

const end_pass pass_end{};

TEST(MessageFormat, LiteralsPositionsAndArgumentCounts) {
  check({
      {"100%%", {}, "100%"},
      {"%%%1%%%", {"a"}, "%a%"},
      {"abc", {}, "abc"},
      {"abc", {1}, "too_many_args(0,0) at feed 1"},
      {"%1%", {}, "too_few_args(0,1) at str"},
      {"%1% and %1%", {"int"}, "int and int"},
      {"%2%", {"a", "b"}, "b"},
      {"%2%-%1%", {"a", "b"}, "b-a"},
      {"%3%", {"a", "b"}, "too_few_args(2,3) at str"},
      {"%1%", {"a", "b"}, "too_many_args(1,1) at feed 2"},
      {"%12%", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, "twelve"}, "twelve"},
      {"%s-%s", {1, 2}, "1-2"},
      {"%3$s %1$s %2$s", {"a", "b", "c"}, "c a b"},
      {"%s %1%", {}, "bad_format_string(0,0) at construction"},
      {"%2$s %s", {}, "bad_format_string(1,0) at construction"},
      {"%s %s", {"x"}, "too_few_args(1,2) at str"},
  });
}

TEST(MessageFormat, IllFormedStringsFailWhereReadingStopped) {
  check({
      {"x%", {}, "bad_format_string(1,2) at construction"},
      {"%1", {}, "bad_format_string(2,2) at construction"},
      {"%y", {}, "bad_format_string(1,2) at construction"},
      {"%5q", {}, "bad_format_string(2,3) at construction"},
      {"%0%", {}, "bad_format_string(2,3) at construction"},   // the 0 is a flag, '%' no conversion
      {"%%%", {}, "bad_format_string(2,3) at construction"},
      {"ab%-", {}, "bad_format_string(4,4) at construction"},  // the end inside the flags
      {"%l", {}, "bad_format_string(2,2) at construction"},
      {"%1$", {}, "bad_format_string(3,3) at construction"},
      {"%5.", {}, "bad_format_string(3,3) at construction"},
      {"%5l", {}, "bad_format_string(3,3) at construction"},
      {"%4T", {}, "bad_format_string(3,3) at construction"},   // 'T' needs its fill character
      {"%|", {}, "bad_format_string(2,2) at construction"},
      {"%|1%", {}, "bad_format_string(3,4) at construction"},  // last-character '%' found first
      {"%|1%x", {}, "bad_format_string(4,5) at construction"}, // positional form inside brackets
      {"%|s", {}, "bad_format_string(3,3) at construction"},
      {"%|1$-5dx|", {}, "bad_format_string(7,9) at construction"},
  });
}

// Bytes outside ASCII are never digits, flags or conversions: they are copied in literal text, stop a
// directive where they stand, and serve as a tabulation fill like any other character.
TEST(MessageFormat, BytesOutsideAsciiAreTakenAsTheyAre) {
  check({
      {"\xc3\xa9%1%\xff", {"a"}, "\xc3\xa9" "a\xff"},
      {"%\xb2" "x", {}, "bad_format_string(1,3) at construction"},
      {"%5\xb9" "d", {}, "bad_format_string(2,4) at construction"},
      {"ab%6T\xe9|", {}, "ab\xe9\xe9\xe9\xe9|"},
  });
}

TEST(MessageFormat, WidthAlignmentAndFlags) {
  check({
      {"%5d", {42}, "   42"},
      {"%-5d", {42}, "42   "},
      {"%05d", {-42}, "-0042"},
      {"%+05d", {42}, "+0042"},
      {"%05d", {123456}, "123456"},
      {"%-05d", {42}, "42   "},  // left alignment drops the zero padding
      {"%05s", {"ab"}, "000ab"},
      {"%=5s", {"ab"}, "  ab "},
      {"%=6s", {"ab"}, "  ab  "},
      {"% d", {42}, " 42"},
      {"% d", {-42}, "-42"},
      {"% 5d", {42}, "   42"},
      {"% -5d", {42}, " 42  "},
      {"% 05d", {42}, "00042"},  // zero padding drops the space flag
      {"%+ d", {42}, "+42"},     // so does the plus sign
      {"%+d", {0}, "+0"},
      {"%'hld", {7}, "7"},
      {"%#o", {8}, "010"},
      {"%#x", {255}, "0xff"},
      {"%#X", {255}, "0XFF"},
      {"%#.0f", {2.0}, "2."},
      {"%_+6d", {42}, "+   42"},
      {"%_#8x", {255}, "0x    ff"},
      {"%_ 6d", {42}, "    42"},
      {"%_ 6d", {-42}, "-   42"},
      {"%_6.2s", {"abcd"}, "    ab"},
      {"%_+8.4s", {12345}, "+    123"},  // cut after the stream padded: the fill goes after the sign
      {"%_ 5s", {""}, "     "},
      {"%08.3f", {-3.14159}, "-003.142"},
      {"%*d", {42}, "42"},          // '*' widths are skipped, not taken from an argument
      {"%*2$5d", {42}, "   42"},
      {"%1$5d", {42}, "   42"},
      {"%1$+d", {5}, "+5"},
  });
}

TEST(MessageFormat, PrecisionLengthModifiersAndConversions) {
  check({
      {"%.f", {2.25}, "2"},
      {"%f", {2.5}, "2.500000"},
      {"%5d", {2.5}, "  2.5"},
      {"%.3f", {1.0 / 3}, "0.333"},
      {"%.*f", {2.5}, "2"},
      {"%.*2$3f", {2.5}, "2.500"},
      {"%lld", {5}, "5"},
      {"%Lf", {1.5}, "1.500000"},
      {"%hd", {5}, "5"},
      {"%i", {255}, "255"},
      {"%u", {7}, "7"},
      {"%e", {1234.5}, "1.234500e+03"},
      {"%.2E", {1234.5}, "1.23E+03"},
      {"%g", {1e-4}, "0.0001"},
      {"%g", {1e-5}, "1e-05"},
      {"%G", {1e-5}, "1E-05"},
      {"%.3g", {1234.5}, "1.23e+03"},
      {"%x", {255}, "ff"},
      {"%X", {255}, "FF"},
      {"%p", {255}, "ff"},
      {"%o", {8}, "10"},
      {"%c", {"xyz"}, "x"},
      {"%C", {65}, "6"},
      {"%s", {"abc"}, "abc"},
      {"%S", {1.0 / 3}, "0.333333"},
      {"%.2s", {"abcd"}, "ab"},
      {"%5.2s", {"abcd"}, "   ab"},
      {"%.10s", {1.0 / 3}, "0.333333"},  // the precision cuts the text; the value keeps 6 digits
      {"%.0s", {"abcd"}, ""},
      {"% .2s", {"abcd"}, " a"},         // the space prefix counts in the cut
      {"% .0s", {"abcd"}, " "},          // ... and a cut to nothing keeps only the prefix
      {"%1%", {with_precision{17, 0.1}}, "0.10000000000000001"},
      {"%1%", {with_precision{17, 2.5}}, "2.5"},
      {"%.3f", {with_precision{1, 3.14159}}, "3.1"},  // the group's manipulator wins
      {"%1%", {with_precision{17, 42}}, "42"},
  });
}

TEST(MessageFormat, BracketsTabulationAndDroppedDirectives) {
  check({
      {"%|1$5|", {"ab"}, "   ab"},
      {"%|5|", {"ab"}, "   ab"},
      {"%|-5|", {"ab"}, "ab   "},
      {"%|1$-5d|x", {42}, "42   x"},
      {"ab%10t|", {}, "ab        |"},
      {"ab%10T*|", {}, "ab********|"},
      {"ab%010t|", {}, "ab00000000|"},
      {"abcdef%3t|", {}, "abcdef|"},
      {"%5t|", {1}, "too_many_args(0,0) at feed 1"},
      {"%s%6t|%s", {"ab", "c"}, "ab    |c"},
      {"%1%%8t%2%", {"a", "b"}, "a       b"},
      {"a%nb", {}, "ab"},
      {"a%nb", {1}, "too_many_args(0,0) at feed 1"},
      {"a%-5nb%d", {42}, "ab42"},  // the slot of a dropped directive starts afresh
      {"%T%%d", {5}, "5"},        // '%' as tabulation fill, then a directive the pre-count missed
  });
}

TEST(MessageFormat, PassesAfterStr) {
  check({
      {"%1%", {"a", pass_end, "b", pass_end}, "a\nb"},
      {"%1%", {"a", pass_end, pass_end}, "a\na"},
      {"<%1%|%2%>", {"a", "b", pass_end, "c", "d"}, "<a|b>\n<c|d>"},
      {"<%1%|%2%>", {"a", "b", pass_end, "c"}, "too_few_args(1,2) at str"},
      {"%1%", {"a", pass_end, "b", "c"}, "too_many_args(1,1) at feed 4"},
  });
}

TEST(MessageFormat, NullAndLongTexts) {
  EXPECT_EQ(message_format(static_cast<const char*>(nullptr)).str(), "");
  const std::string long_text(1000, 'q');
  EXPECT_EQ((message_format("<%1%>") % long_text.c_str()).str(), "<" + long_text + ">");
  EXPECT_EQ((message_format(long_text + "%s") % 1).str(), long_text + "1");
  EXPECT_EQ((message_format("%600d") % 7).str(), std::string(599, ' ') + "7");
  EXPECT_EQ((message_format("%0600d") % -7).str(), "-" + std::string(598, '0') + "7");
}

// 17 significant digits in general notation, as printf's %.17g writes them.
TEST(MessageFormat, ValueWithPrecisionMatchesPrintf) {
  const double values[] = {0.1, 2.5, -1.0 / 3, 1e-5, 1e-4, 1e16, 1e17, 123456789012345678.0, 3e9,
                           5e-324, 1.7976931348623157e308, 0.0, -0.0};
  for (double v : values) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.17g", v);
    EXPECT_EQ((message_format("%1%") % arg_group(std::setprecision(17), v)).str(), expected) << expected;
  }
}

// Arguments longer than the buffer's first blocks: the rendered text survives every growth and move of
// the storage, in every directive that carries it, and the rewind between arguments leaves nothing behind.
TEST(MessageFormat, LongArgumentsSurviveTheGrowingBuffer) {
  std::string text;
  for (std::size_t k = 0; k < 5000; ++k) text += char('a' + k % 26);
  EXPECT_EQ((message_format("<%1%|%2%|%1%>") % text % 7).str(), "<" + text + "|7|" + text + ">");
  EXPECT_EQ((message_format("%1%%2%") % text % "z").str(), text + "z");
}

TEST(AltStringBuf, ClearBufferRewindsAndKeepsTheStorage) {
  zarvo::io::altstringbuf buf;
  buf.sputn("hello world", 11);
  const std::size_t cap = buf.capacity();
  buf.clear_buffer();
  EXPECT_EQ(buf.pcount(), 0u);
  EXPECT_EQ(buf.capacity(), cap);
  buf.sputn("HE", 2);
  EXPECT_EQ(buf.cur_str(), "HE");
}

// overflow() called with the end-of-file value writes nothing and does not report a failure.
TEST(AltStringBuf, OverflowWithEndOfFileWritesNothing) {
  struct probe : zarvo::io::altstringbuf {
    using zarvo::io::altstringbuf::overflow;
  } buf;
  using traits = std::char_traits<char>;
  EXPECT_NE(buf.overflow(traits::eof()), traits::eof());
  EXPECT_EQ(buf.capacity(), 0u);
  EXPECT_EQ(buf.overflow('z'), 'z');
  EXPECT_EQ(buf.cur_str(), "z");
}

TEST(OAltStringStream, WritesIntoABufferItDoesNotOwn) {
  zarvo::io::altstringbuf buf;
  std::weak_ptr<zarvo::io::altstringbuf> handle;
  {
    zarvo::io::oaltstringstream os(&buf);
    EXPECT_EQ(os.rdbuf(), &buf);
    EXPECT_NE(std::get_deleter<zarvo::io::No_Op>(os.buffer_handle()), nullptr);
    EXPECT_EQ(std::get_deleter<std::default_delete<zarvo::io::altstringbuf>>(os.buffer_handle()), nullptr);
    handle = os.buffer_handle();
    os << "x=" << 12;
    EXPECT_EQ(os.cur_str(), "x=12");
  }
  EXPECT_TRUE(handle.expired());
  EXPECT_EQ(buf.cur_str(), "x=12");  // the buffer outlives the stream
}

}  // namespace
