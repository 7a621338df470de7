/*
 * Parses the text of a language file into translation blocks and header settings.
 * ParseLanguageFile splits the text into lines and lets ApplyDirective read settings from the
 * first kDirectiveLines lines. It skips "//" comments and pairs a source line, prefixed "base:>",
 * with a translation line, prefixed "target:>", until an empty line closes the block.
 * CharsetFromName turns a charset name into the number kept in the settings. ReadDefaultLanguage
 * reads the default language from the file's [Languages] section as an INI file.
 */
#include "localisation/language_file.h"

#include <charconv>

#include "base/ascii_text.h"
#include "settings/ini_file.h"

namespace quendra {

namespace {

// Directives are looked for in this many leading characters of a line.
constexpr std::size_t kDirectiveWidth = 50;

// Only the space character is removed from either end; any other character stops the trim.
std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The trimmed value after the first "=", in ASCII lower case.
std::string DirectiveValue(std::string_view head) {
  // Only a head that contains one of the "Name=" keys reaches here, so the "=" is always found.
  // Only the value loses its case, so "UTF-8" and "utf-8" both match.
  const std::size_t eq = head.find('=');
  return LowerAscii(TrimBlanks(head.substr(eq + 1)));
}

// A decimal number, or hexadecimal after "0x"; the value arrives lower-cased, so "0X" works too.
// "0x1A" gives 26, and so does "26".
std::uint32_t ParseLocale(std::string_view value) {
  int base = 10;
  if (value.starts_with("0x")) {
    value.remove_prefix(2);
    base = 16;
  }
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number, base);
  // Empty text, a parse error, an out-of-range value or trailing characters all give 0, which the
  // caller treats as no locale.
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) return 0;
  return number;
}

ReadingDirection DirectionFromName(std::string_view name) {
  if (name == "righttoleft") return ReadingDirection::RightToLeft;
  if (name == "righttoleftnoalign") return ReadingDirection::RightToLeftNoAlign;
  if (name == "righttoleftreadingonly") return ReadingDirection::RightToLeftReadingOnly;
  return ReadingDirection::None;
}

// Applies a directive found on one of the first lines; true when the line is a directive line that belongs
// to no block ("//" lines are comments anyway and need no answer here).
bool ApplyDirective(std::string_view line, ParsedLanguageFile& file) {
  // Only the first kDirectiveWidth characters count. The "//file…" and "//save…" names must match
  // the whole trimmed head in lower case. They set a mode but return false, so the line then falls
  // through to the comment skip.
  const std::string_view head = TrimBlanks(line.substr(0, kDirectiveWidth));
  if (head == "//filenew") file.File = FileMode::New;
  if (head == "//filerewrite") file.File = FileMode::Rewrite;
  if (head == "//fileappend") file.File = FileMode::Append;
  if (head == "//saveuntr") file.Save = SaveMode::Untranslated;
  if (head == "//saveall") file.Save = SaveMode::All;
  if (head == "//saveunused") file.Save = SaveMode::Unused;
  if (head == "//saveuntrobj") file.Save = SaveMode::UntranslatedWithPath;

  // The key names are matched case-sensitively anywhere in the head, so "//Encoding=UTF-8"
  // qualifies. Any value but utf-8 gives TextEncoding::None.
  if (head.find("Encoding=") != std::string_view::npos) {
    file.Encoding = DirectiveValue(head) == "utf-8" ? TextEncoding::Utf8 : TextEncoding::None;
    return true;
  }
  if (head.find("BiDiMode=") != std::string_view::npos) {
    file.Direction = DirectionFromName(DirectiveValue(head));
    return true;
  }
  if (head.find("Locale=") != std::string_view::npos) {
    // An unparsable locale gives 0, which leaves the earlier value in place.
    if (const std::uint32_t locale = ParseLocale(DirectiveValue(head)); locale > 0) file.Locale = locale;
    return true;
  }
  if (head.find("Charset=") != std::string_view::npos) {
    file.Charset = CharsetFromName(DirectiveValue(head));
    return true;
  }
  return false;
}

}  // namespace

int CharsetFromName(std::string_view name) {
  struct Entry {
    std::string_view name;
    int charset;
  };
  static constexpr Entry kCharsets[] = {
      {"windows-1250", 238}, {"windows-1251", 204}, {"windows-1252", 0},   {"windows-1253", 161},
      {"windows-1254", 162}, {"windows-1255", 177}, {"windows-1256", 178}, {"windows-1257", 186},
      {"windows-1258", 163}, {"windows-874", 222},  {"shift-jis", 128},    {"hangeul", 129},
      {"johab", 130},        {"gb2312", 134},       {"chinesebig5", 136},
  };
  // The name arrives lower-cased from DirectiveValue, and so must match these lower-case names
  // exactly; a name not listed gives kDefaultCharset.
  for (const Entry& entry : kCharsets)
    if (entry.name == name) return entry.charset;
  return kDefaultCharset;
}

ParsedLanguageFile ParseLanguageFile(std::string_view text, std::string_view base, std::string_view target) {
  ParsedLanguageFile file;
  // Base and target are matched as given, with no change of case.
  const std::string base_prefix = std::string(base) + ":>";
  const std::string target_prefix = std::string(target) + ":>";
  std::string_view source, translation;
  int line_number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    // A "\r" is removed only before a "\n", so CRLF line ends work like LF ones.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    line = TrimSpaces(line);
    ++line_number;

    // line_number counts every line, blank and comment lines included, so a directive past line
    // kDirectiveLines is not applied.
    if (line_number <= kDirectiveLines && ApplyDirective(line, file)) continue;
    if (line.starts_with("//")) continue;
    if (line.empty()) {
      // Example with base "EN" and target "DE": the lines "EN:>Cancel", "DE:>Abbrechen" and an
      // empty line give the block {Cancel, Abbrechen}. A block missing either line, or with an
      // empty one, is dropped here.
      if (!source.empty() && !translation.empty())
        file.Blocks.push_back(LanguageFileBlock{std::string(source), std::string(translation)});
      source = translation = {};
      continue;
    }
    // Both tests run, so when base equals target one line sets both. A later source or translation
    // line in the same block replaces the earlier one.
    if (line.starts_with(base_prefix)) source = line.substr(base_prefix.size());
    if (line.starts_with(target_prefix)) translation = line.substr(target_prefix.size());
  }
  // A last block without its closing empty line is not taken.
  return file;
}

std::string ReadDefaultLanguage(const std::string& path) {
  try {
    // A missing key gives an empty string, and so does any exception while loading or reading the
    // file.
    return IniFile::Load(path).ReadString("Languages", "Default").value_or(std::string());
  } catch (...) {
    return std::string();
  }
}

}  // namespace quendra
