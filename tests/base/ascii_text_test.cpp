#include "base/ascii_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quendra {
namespace {

using namespace std::string_view_literals;

TEST(AsciiText, TrimsEveryByteUpToSpaceAndNothingElse) {
  struct Case {
    std::string_view text, left, right, both;
  };
  const Case cases[] = {
      {"  abc\t", "abc\t", "  abc", "abc"},
      {"\0\x1F abc \x20\r\n"sv, "abc \x20\r\n", "\0\x1F abc"sv, "abc"},
      {" \t\r\n\x01x y\x1f\x20", "x y\x1f\x20", " \t\r\n\x01x y", "x y"},
      // DEL and the no-break space are not blanks.
      {"\x7f"
       "x\xa0",
       "\x7f"
       "x\xa0",
       "\x7f"
       "x\xa0",
       "\x7f"
       "x\xa0"},
      {"\x21x\x7F", "\x21x\x7F", "\x21x\x7F", "\x21x\x7F"},
      {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
      {" \x01 ", "", "", ""},
      {"   ", "", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(TrimLeftBlanks(c.text), c.left);
    EXPECT_EQ(TrimRightBlanks(c.text), c.right);
    EXPECT_EQ(TrimBlanks(c.text), c.both);
  }
}

TEST(AsciiText, ComparesNamesFoldingOnlyAsciiLetters) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  const Case cases[] = {
      {"String", "sTRING", true},
      {"", "", true},
      {"Data", "Dat", false},
      {"@[`{", "@[`{", true},
      // '@' and '`' sit 32 below 'A' and 'a' and '[' and '{' one past 'Z' and 'z': no letters.
      {"@", "`", false},
      {"[", "{", false},
      // Bytes above 127 compare as they are, whatever the code page would fold.
      {"\xC4", "\xE4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
    EXPECT_EQ(SameTextAscii(c.a, c.b), c.same);
  }
  EXPECT_EQ(LowerAscii("MiXeD-\xC4Z"), "mixed-\xC4z");
}

}  // namespace
}  // namespace quendra
