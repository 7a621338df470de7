#include "xml/xml_char_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quendra {
namespace {

std::size_t NaiveFind(std::string_view s, std::size_t from, bool (*hit)(char)) {
  for (std::size_t i = from; i < s.size(); ++i) {
    if (hit(static_cast<char>(s[i]))) return i;
  }
  return std::string_view::npos;
}

// One matcher's searches (vector where built, and word-at-a-time on every build; exact and padded)
// against a byte loop. `s` is followed by kPadding bytes that must never count.
template <class Matcher>
void ExpectScansMatchByteLoop(std::string_view s, std::size_t from, const Matcher& m, bool (*hit)(char)) {
  const std::size_t expected = NaiveFind(s, from, hit);
  ASSERT_EQ(xml_chars::Scan(s, from, m), expected) << s.size() << " from " << from;
  ASSERT_EQ(xml_chars::ScanWords(s, from, m), expected) << s.size() << " from " << from;
  ASSERT_EQ(xml_chars::ScanPadded(s, from, m), expected) << s.size() << " from " << from;
  ASSERT_EQ(xml_chars::ScanPaddedWords(s, from, m), expected) << s.size() << " from " << from;
}

// Every stop ForEachPadded reports (and each step width of it), against a byte loop.
template <class Matcher>
void ExpectAllStopsMatchByteLoop(std::string_view s, std::size_t from, const Matcher& m, bool (*hit)(char)) {
  std::vector<std::size_t> expected;
  for (std::size_t i = from; i < s.size(); ++i) {
    if (hit(s[i])) expected.push_back(i);
  }
  const auto stops = [&](auto each) {
    std::vector<std::size_t> found;
    each([&](std::size_t at) { found.push_back(at); });
    return found;
  };
  ASSERT_EQ(stops([&](auto on) { xml_chars::ForEachPadded(s, from, m, on); }), expected)
      << s.size() << " from " << from;
  if constexpr (xml_chars::swar::kEnabled) {
    ASSERT_EQ(stops([&](auto on) { xml_chars::ForEachPaddedStep<xml_chars::WordSteps>(s, from, m, on); }),
              expected)
        << s.size() << " from " << from;
  }
}

// A tag's end: the first '>' outside the quotes that open after `from`.
std::size_t NaiveTagEnd(std::string_view s, std::size_t from) {
  bool in_quote = false;
  char quote = 0;
  for (std::size_t i = from; i < s.size(); ++i) {
    if (in_quote && s[i] == quote) {
      in_quote = false;
    } else if (!in_quote && (s[i] == '"' || s[i] == '\'')) {
      in_quote = true;
      quote = s[i];
    } else if (!in_quote && s[i] == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

// Every step width of the tag-end scan, where the string is long enough for it.
void ExpectTagEndsMatchByteLoop(std::string_view s, std::size_t from) {
  const std::size_t expected = NaiveTagEnd(s, from);
  ASSERT_EQ(xml_chars::FindTagEnd(s, from), expected) << s.size() << " from " << from;
  ASSERT_EQ(xml_chars::FindTagEndBytes(s, from), expected) << s.size() << " from " << from;
  if (s.size() >= xml_chars::WordSteps::kWidth && xml_chars::swar::kEnabled) {
    ASSERT_EQ(xml_chars::FindTagEndSteps<xml_chars::WordSteps>(s, from), expected)
        << s.size() << " from " << from;
  }
#ifdef __SSE2__
  if (s.size() >= xml_chars::VectorSteps::kWidth) {
    ASSERT_EQ(xml_chars::FindTagEndSteps<xml_chars::VectorSteps>(s, from), expected)
        << s.size() << " from " << from;
  }
#endif
}

TEST(XmlChars, TagEndSkipsQuotedGreaterThanSigns) {
  struct Row {
    std::string_view text;
    std::size_t from;
    std::size_t end;
  };
  constexpr std::size_t kNone = std::string_view::npos;
  const Row rows[] = {
      {"<a>", 1, 2},
      {R"(<a b="x>y">)", 1, 10},
      {R"(<a b='x>y' c="'>'">)", 1, 18},
      {R"(<a b="it's">)", 1, 11},
      {R"(<a b="never closed>)", 1, kNone},
      {R"(<Temperature unit="C" quality="good">21.5</Temperature>)", 1, 36},
      {R"(<a b="1234567890123456>">)", 1, 24},  // a quote that spans a whole step
      {R"(x">)", 0, kNone},                     // the scan opens the quote it meets first
      {R"(x">)", 2, 2},
      {"", 0, kNone},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(xml_chars::FindTagEnd(row.text, row.from), row.end) << row.text;
    ExpectTagEndsMatchByteLoop(row.text, row.from);
  }
}

// The searches against a byte loop, on every byte value and every start and length, so that borrows
// between bytes and the tail after the last whole word or vector are covered.
TEST(XmlChars, WordAndVectorSearchesMatchByteLoop) {
  std::mt19937 rng(3);
  const std::string interesting = std::string("<>'\"&\\ \t\r\n\x01\x1f\x20\x21\x7f\x80\xa0\xff", 18) + "aZ";
  for (int round = 0; round < 3000; ++round) {
    // Every byte of the padding is one that each search stops at, so a padded search that looked past
    // the end would be caught.
    std::string padded(rng() % 72, 'x');
    for (char& c : padded)
      c = (rng() % 3) ? interesting[rng() % interesting.size()] : static_cast<char>(rng());
    const std::size_t length = padded.size();
    padded += std::string("<\xa0>'\"&\\\x01=<\xa0>'\"&\\\x01=", xml_chars::kPadding);
    const std::string_view s(padded.data(), length);
    for (std::size_t from = 0; from <= s.size(); ++from) {
      ExpectScansMatchByteLoop(s, from, xml_chars::OneByte('<'), [](char c) { return c == '<'; });
      ExpectScansMatchByteLoop(s, from, xml_chars::OneByte('\xa0'), [](char c) { return c == '\xa0'; });
      ExpectScansMatchByteLoop(s, from, xml_chars::TagStops{},
                               [](char c) { return c == '>' || c == '\'' || c == '"'; });
      ExpectTagEndsMatchByteLoop(s, from);
      ExpectScansMatchByteLoop(s, from, xml_chars::Quotes{}, [](char c) { return c == '\'' || c == '"'; });
      ExpectScansMatchByteLoop(s, from, xml_chars::Blanks{},
                               [](char c) { return static_cast<unsigned char>(c) <= 32; });
      ExpectScansMatchByteLoop(s, from, xml_chars::Rewritable{}, [](char c) {
        return static_cast<unsigned char>(c) < 32 || c == '&' || c == '\\';
      });
      const auto attribute_stop = [](char c) {
        return static_cast<unsigned char>(c) < 32 || c == '&' || c == '=' || c == '"' || c == '\'';
      };
      ExpectScansMatchByteLoop(s, from, xml_chars::AttributeStops{}, attribute_stop);
      ExpectAllStopsMatchByteLoop(s, from, xml_chars::AttributeStops{}, attribute_stop);
      ASSERT_EQ(xml_chars::Find(s, '<', from), NaiveFind(s, from, [](char c) { return c == '<'; }));
    }
  }
}

TEST(XmlChars, TableRows) {
  for (int c = 0; c < 256; ++c) {
    const auto ch = static_cast<char>(c);
    EXPECT_EQ(xml_chars::Is(ch, xml_chars::kBlank), c <= 32) << c;
    EXPECT_EQ(xml_chars::Is(ch, xml_chars::kNameEnd), c == ' ' || c == '\t' || c == '\r' || c == '\n') << c;
    EXPECT_EQ(xml_chars::Is(ch, xml_chars::kFolded), c == '\t' || c == '\r' || c == '\n') << c;
    EXPECT_EQ(xml_chars::Is(ch, xml_chars::kLineBreak), c == '\r' || c == '\n') << c;
  }
}

}  // namespace
}  // namespace quendra
