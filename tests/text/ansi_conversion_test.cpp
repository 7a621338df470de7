// 8-bit text to UTF-16 in the code pages 1252 and 932: every byte on its own, every lead byte followed by a
// byte that cannot end it, and a few pairs. No byte may vanish. Windows gives what the system's own
// conversion gives (the values below are those of wine's); Linux gives the same wherever ICU's tables hold
// the byte or pair, and U+FFFD where they do not (the difference is listed in the README).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ansi_codepage.h"

namespace quendra {
namespace {

using platform::AnsiCodePage;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// Bytes `first`..`last` on their own: each gives `unit`, or with `counting` the next byte the next unit.
struct ByteRun {
  unsigned first;
  unsigned last;
  char16_t unit;
  bool counting;
};

std::u16string Expand(const std::vector<ByteRun>& runs) {
  std::u16string units(256, u'\0');
  std::vector<bool> seen(256, false);
  for (const ByteRun& run : runs)
    for (unsigned b = run.first; b <= run.last; ++b) {
      EXPECT_FALSE(seen[b]) << "byte " << b << " twice in the table";
      seen[b] = true;
      units[b] = static_cast<char16_t>(run.counting ? run.unit + (b - run.first) : run.unit);
    }
  for (unsigned b = 0; b < 256; ++b) EXPECT_TRUE(seen[b]) << "byte " << b << " missing from the table";
  return units;
}

std::string Hex(std::string_view bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    static const char digits[] = "0123456789ABCDEF";
    text += digits[c >> 4];
    text += digits[c & 15];
    text += ' ';
  }
  return text;
}

// The code page chart, 0x80..0x9F spelled out; the rest stand for themselves.
const std::vector<ByteRun> k1252 = {
    {0x00, 0x7F, 0x0000, true},  {0x80, 0x80, 0x20AC, false}, {0x81, 0x81, 0x0081, false},
    {0x82, 0x82, 0x201A, false}, {0x83, 0x83, 0x0192, false}, {0x84, 0x84, 0x201E, false},
    {0x85, 0x85, 0x2026, false}, {0x86, 0x86, 0x2020, false}, {0x87, 0x87, 0x2021, false},
    {0x88, 0x88, 0x02C6, false}, {0x89, 0x89, 0x2030, false}, {0x8A, 0x8A, 0x0160, false},
    {0x8B, 0x8B, 0x2039, false}, {0x8C, 0x8C, 0x0152, false}, {0x8D, 0x8D, 0x008D, false},
    {0x8E, 0x8E, 0x017D, false}, {0x8F, 0x8F, 0x008F, false}, {0x90, 0x90, 0x0090, false},
    {0x91, 0x91, 0x2018, false}, {0x92, 0x92, 0x2019, false}, {0x93, 0x93, 0x201C, false},
    {0x94, 0x94, 0x201D, false}, {0x95, 0x95, 0x2022, false}, {0x96, 0x96, 0x2013, false},
    {0x97, 0x97, 0x2014, false}, {0x98, 0x98, 0x02DC, false}, {0x99, 0x99, 0x2122, false},
    {0x9A, 0x9A, 0x0161, false}, {0x9B, 0x9B, 0x203A, false}, {0x9C, 0x9C, 0x0153, false},
    {0x9D, 0x9D, 0x009D, false}, {0x9E, 0x9E, 0x017E, false}, {0x9F, 0x9F, 0x0178, false},
    {0xA0, 0xFF, 0x00A0, true},
};

// Windows fills the bytes 932 leaves undefined with its own choices and gives a lead byte without its second
// byte the code page's default character U+30FB; ICU's tables hold none of these.
const std::vector<ByteRun> k932 = {
    {0x00, 0x7F, 0x0000, true},  // ICU's IBM table swaps 0x1A, 0x1C and 0x7F; Windows does not
    {0x80, 0x80, kWindows ? u'\u0080' : u'\uFFFD', false},
    {0x81, 0x9F, kWindows ? u'\u30FB' : u'\uFFFD', false},  // lead bytes
    {0xA0, 0xA0, kWindows ? u'\uF8F0' : u'\uFFFD', false},
    {0xA1, 0xDF, 0xFF61, true},                             // half-width katakana
    {0xE0, 0xFC, kWindows ? u'\u30FB' : u'\uFFFD', false},  // lead bytes
    {0xFD, 0xFD, kWindows ? u'\uF8F1' : u'\uFFFD', false},
    {0xFE, 0xFE, kWindows ? u'\uF8F2' : u'\uFFFD', false},
    {0xFF, 0xFF, kWindows ? u'\uF8F3' : u'\uFFFD', false},
};

TEST(AnsiConversion, EverySingleByte) {
  struct Case {
    unsigned code_page;
    const std::vector<ByteRun>& runs;
  };
  for (const Case& c : {Case{1252, k1252}, Case{932, k932}}) {
    const AnsiCodePage cp(c.code_page);
    const std::u16string expected = Expand(c.runs);
    for (unsigned b = 0; b < 256; ++b) {
      const std::string byte(1, static_cast<char>(b));
      EXPECT_EQ(cp.ToUtf16(byte), std::u16string(1, expected[b])) << c.code_page << ": byte " << Hex(byte);
      // After 7-bit text, where a byte could be lost to a length miscount.
      EXPECT_EQ(cp.ToUtf16("<" + byte), u"<" + std::u16string(1, expected[b]))
          << c.code_page << ": byte " << Hex(byte);
    }
  }
  // A single-byte code page widens a whole text unit for unit.
  std::string all(256, '\0');
  for (unsigned b = 0; b < 256; ++b) all[b] = static_cast<char>(b);
  EXPECT_EQ(AnsiCodePage(1252).ToUtf16(all), Expand(k1252));
}

TEST(AnsiConversion, EveryLeadByteWithASecondByteThatCannotEndIt) {
  // Windows reads the lead byte and any second byte but 0 as one character, its default U+30FB; Linux
  // replaces the lead byte alone and reads the second byte anew.
  struct Second {
    unsigned char byte;
    std::u16string windows;
    std::u16string linux_units;
  };
  const std::vector<Second> seconds = {
      {0x00, std::u16string(u"\u30FB\0,", 3), std::u16string(u"\uFFFD\0,", 3)},
      {0x20, u"\u30FB,", u"\uFFFD ,"},
      {0x3C, u"\u30FB,", u"\uFFFD<,"},
      {0x7F, u"\u30FB,", u"\uFFFD\u007F,"},
      {0xFD, u"\u30FB,", u"\uFFFD\uFFFD,"},
      {0xFE, u"\u30FB,", u"\uFFFD\uFFFD,"},
      {0xFF, u"\u30FB,", u"\uFFFD\uFFFD,"},
  };
  const AnsiCodePage cp(932);
  std::vector<unsigned> leads;
  for (unsigned b = 0x81; b <= 0x9F; ++b) leads.push_back(b);
  for (unsigned b = 0xE0; b <= 0xFC; ++b) leads.push_back(b);
  for (unsigned lead : leads) {
    for (const Second& second : seconds) {
      const std::string text = {static_cast<char>(lead), static_cast<char>(second.byte), ','};
      EXPECT_EQ(cp.ToUtf16(text), kWindows ? second.windows : second.linux_units) << Hex(text);
    }
    // A text that ends with a lead byte.
    const std::string text = {'a', static_cast<char>(lead)};
    EXPECT_EQ(cp.ToUtf16(text), kWindows ? u"a\u30FB" : u"a\uFFFD") << Hex(text);
  }
}

TEST(AnsiConversion, PairsAndMixedText) {
  struct Case {
    std::string text;
    std::u16string windows;
    std::u16string linux_units;
  };
  const std::vector<Case> cases = {
      {"\x82\xA0", u"\u3042", u"\u3042"},  // hiragana a
      {"\x88\x9F", u"\u4E9C", u"\u4E9C"},
      {"\x81\x40", u"\u3000", u"\u3000"},  // ideographic space
      {"\x81\x5C", u"\u2015", u"\u2015"},
      {"\x81\x60", u"\uFF5E", u"\uFF5E"},
      {"\x87\x40", u"\u2460", u"\u2460"},  // circled one
      {"\xED\x40", u"\u7E8A", u"\u7E8A"},
      {"\xFA\x40", u"\u2170", u"\u2170"},
      {"\xFC\x4B", u"\u9ED1", u"\u9ED1"},  // the last pair
      {"\xF0\x40", u"\uE000", u"\uE000"},  // user-defined area
      {"\x85\x40", u"\u30FB", u"\uFFFD"},  // well-formed, but unassigned
      {"\xFC\x4C", u"\u30FB", u"\uFFFD"},
      {"v\xFF\xFE\xC3(\x80", u"v\uF8F3\uF8F2\uFF83(\u0080", u"v\uFFFD\uFFFD\uFF83(\uFFFD"},
      {"<t>\x93\xFA\x96\x7B</t>", u"<t>\u65E5\u672C</t>", u"<t>\u65E5\u672C</t>"},
      {"\x1A\x1C\x7F", u"\u001A\u001C\u007F", u"\u001A\u001C\u007F"},
  };
  const AnsiCodePage cp(932);
  for (const Case& c : cases)
    EXPECT_EQ(cp.ToUtf16(c.text), kWindows ? c.windows : c.linux_units) << Hex(c.text);
}

}  // namespace
}  // namespace quendra
