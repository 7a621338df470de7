#include "common/substring_search.h"

#include <gtest/gtest.h>

#include <string>

namespace quendra {
namespace {

constexpr std::size_t npos = std::string_view::npos;

TEST(SubstringSearch, FindsWhatFindFinds) {
  struct Case {
    std::string_view haystack, needle;
    std::size_t from, expected;
  };
  const Case cases[] = {
      {"", "", 0, 0},
      {"abc", "", 3, 3},
      {"abc", "", 4, npos},
      {"abc", "abcd", 0, npos},
      {"abc", "c", 0, 2},
      {"abc", "c", 3, npos},
      {"abc", "abc", 1, npos},
      {"<a></a></Data>", "</Data>", 0, 7},
      {"</Dat></Data</Data>", "</Data>", 0, 12},
      {"<Data><Data></Data></Data>", "</Data>", 13, 19},
      // First and last bytes match without the middle, many times over, before the real one.
      {"<xxxx><yyyy><zzzz><zzzz><zzzz><zzzz><zzzz></Data>", "</Data>", 0, 42},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "aab", 0, 36},
      {"abababababababababababababababababab", "bab", 5, 5},
      {"x<Alarm>y<Alarm>", "<Alarm>", 2, 9},
      {"\xff\xfe\x80zz\xff\x80", "\xff\x80", 0, 5},
      // Needles of markup alone, or with a single letter, probed where they can be.
      {"a<>b</>c</>", "</>", 2, 4},
      {"x<a <a><a>", "<a>", 0, 4},
      {"<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<< />", " />", 0, 40},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindSubstring(c.haystack, c.needle, c.from), c.expected)
        << "'" << c.haystack << "' '" << c.needle << "' from " << c.from;
  }
}

// Every place the tag can sit relative to the 8- and 16-byte steps, and a search starting at every place.
TEST(SubstringSearch, EveryPositionAndStart) {
  const std::string tag = "</Data>";
  for (std::size_t at = 0; at < 50; ++at) {
    std::string text(at, '<');
    text += tag;
    text.append(at % 5, '>');
    for (std::size_t from = 0; from <= at; ++from) {
      ASSERT_EQ(FindSubstring(text, tag, from), at) << at << " from " << from;
    }
    ASSERT_EQ(FindSubstring(text, tag, at + 1), npos) << at;
    ASSERT_EQ(FindSubstring(std::string_view(text).substr(0, at + tag.size() - 1), tag, 0), npos) << at;
  }
}

}  // namespace
}  // namespace quendra
