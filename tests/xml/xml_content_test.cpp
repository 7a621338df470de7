/*
 * Tests the text rewriting helpers. FoldSpaces turns line breaks and TABs into spaces and, when
 * asked, decodes the five named entities. KeepLines turns each line break into CR LF and, when
 * asked, rewrites backslash escapes and decodes entities. DecodeEntity reads one reference only if
 * all of it lies before the end pointer. The Fold helper also runs the padded form of FoldSpaces
 * on each case and requires it to agree with the exact form.
 */
#include "xml/xml_content.h"

#include <gtest/gtest.h>

#include <string>

namespace quendra {
namespace {

struct RewriteCase {
  std::string_view raw;
  const char* expected;
};

// Folds `raw` as it stands and again followed by padding made of bytes that a fold would rewrite, which
// the padded fold must not take in; both must agree.
std::string Fold(std::string_view raw, bool decode) {
  std::string out(2 * raw.size(), '\0');
  const std::string exact(xml_content::FoldSpaces(raw, decode, out.data()));
  // The padding is LF bytes, which a fold would turn into spaces, so a padded fold that took in
  // bytes past raw.size() would give a longer result.
  const std::string padded = std::string(raw) + std::string(xml_chars::kPadding, '\n');
  const std::string_view inner(padded.data(), raw.size());
  EXPECT_EQ(xml_content::FoldSpaces<true>(inner, decode, out.data()), exact) << raw;
  return exact;
}

// Twice the input is room enough because the largest growth is a lone CR or LF becoming CR LF.
std::string Lines(std::string_view raw, bool escapes, bool decode) {
  std::string out(2 * raw.size(), '\0');
  return std::string(xml_content::KeepLines(raw, escapes, decode, out.data()));
}

TEST(XmlContent, FoldSpaces) {
  // "a\r\nb" folds to one space but "a\n\rb" folds to two, so only CR followed by LF counts as one
  // break. "&amp;lt;" becomes "&lt;" because each reference is decoded once. Wrong case, a missing
  // ';' and numeric references are left as they stand.
  const RewriteCase cases[] = {
      {"plain", "plain"},
      {"a\r\nb", "a b"},
      {"a\rb\nc\tD", "a b c D"},
      {"a\n\rb", "a  b"},
      {"\r\n\r\n", "  "},
      {"&amp;lt;&lt;&gt;&apos;&quot;", "&lt;<>'\""},
      {"&Amp; &amp &#38; &", "&Amp; &amp &#38; &"},
      {"\\n x", "\\n x"},
  };
  for (const RewriteCase& c : cases) EXPECT_EQ(Fold(c.raw, true), c.expected) << c.raw;
  // With decoding off, entities stay and only the TAB is folded.
  EXPECT_EQ(Fold("&amp;\t&lt;", false), "&amp; &lt;");
}

TEST(XmlContent, UnchangedTextIsNotCopied) {
  char out[64];
  const std::string_view raw = "no rewrite needed here";
  // The data pointer equals the input's, so text that needs no rewrite comes back as the caller's
  // own bytes and `out` is not written.
  EXPECT_EQ(xml_content::FoldSpaces(raw, true, out).data(), raw.data());
  EXPECT_EQ(xml_content::KeepLines(raw, true, true, out).data(), raw.data());
}

TEST(XmlContent, KeepLines) {
  // A backslash-n or backslash-t followed by a space becomes CR LF or TAB, and the space is taken
  // too. An escape letter with no space after it stays as written. In "\\\\n x" the first
  // backslash is kept and only the second begins the escape.
  const RewriteCase escapes_and_entities[] = {
      {"a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd"}, {"\n\r", "\r\n\r\n"},   {"1\\n 2\\t 3", "1\r\n2\t3"},
      {"\\n\\t\\x\\", "\\n\\t\\x\\"},       {"\\\\n x", "\\\r\nx"}, {"&lt;\\n &amp;", "<\r\n&"},
  };
  for (const RewriteCase& c : escapes_and_entities) EXPECT_EQ(Lines(c.raw, true, true), c.expected) << c.raw;
  // With escapes off, "\\n " is kept while "&lt;" is still decoded. With decoding off (next line),
  // the entity is kept while the escape is applied.
  EXPECT_EQ(Lines("&lt;\\n \n", false, true), "<\\n \r\n");
  EXPECT_EQ(Lines("&lt;\\n \n", true, false), "&lt;\r\n\r\n");
}

TEST(XmlContent, DecodeEntityNeedsTheWholeReference) {
  char c = 0;
  const std::string_view cut = "&amp;";
  for (std::size_t n = 1; n < cut.size(); ++n) {
    // Every cut before the ';' returns 0. The whole "&amp;" returns its length, 5, and writes '&'
    // to c.
    EXPECT_EQ(xml_content::DecodeEntity(cut.data(), cut.data() + n, c), 0u) << n;
  }
  EXPECT_EQ(xml_content::DecodeEntity(cut.data(), cut.data() + cut.size(), c), 5u);
  EXPECT_EQ(c, '&');
}

}  // namespace
}  // namespace quendra
