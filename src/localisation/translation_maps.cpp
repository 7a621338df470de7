/*
 * Holds the loaded translations in two hash maps. One is keyed by the exact source text, the other
 * by its lower-case form in the system ANSI code page. A text is looked up in a fixed order of
 * forms, with control characters escaped as "%XX". For a UTF-8 file the hit's translation is
 * converted to the ANSI code page, then un-escaped and stripped of "&" as the looked-up text
 * requires.
 */
#include "localisation/translation_maps.h"

#include "base/ascii_text.h"
#include "platform/ansi_codepage.h"

namespace quendra {

namespace {

// Either case is accepted; any other character gives -1, which leaves a "%" sequence untouched.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool HasControlCharacter(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32) return true;
  return false;
}

// "%XX" back to its character when the looked-up text held a control character; "&" dropped when it held
// none.
std::string FinishTranslation(std::string_view translation, bool decode_controls, bool keep_ampersand) {
  std::string out;
  out.reserve(translation.size());
  for (std::size_t i = 0; i < translation.size(); ++i) {
    const char c = translation[i];
    // A "%" needs two more characters after it. "%0A" becomes the byte 10, while "%zz" or a "%"
    // near the end is copied as it is.
    if (c == '%' && decode_controls && i + 2 < translation.size()) {
      const int high = HexDigit(translation[i + 1]);
      const int low = HexDigit(translation[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    // Example: the text "Cancel", found with the translation "&Abbrechen", gives "Abbrechen".
    if (c == '&' && !keep_ampersand) continue;
    out += c;
  }
  return out;
}

}  // namespace

void TWtranslLanguagesList::Clear() {
  exact_.clear();
  lower_.clear();
}

void TWtranslLanguagesList::Add(const std::string& source, const std::string& translation) {
  // A repeated source replaces the earlier entry in both maps.
  exact_.insert_or_assign(source, Entry{translation, source});
  std::string lower = platform::AnsiCodePage::System().ToLower(source);
  // A source already in lower case gets no second entry; "Cancel" is stored under both "Cancel"
  // and "cancel".
  if (lower != source) lower_.insert_or_assign(std::move(lower), Entry{translation, source});
}

TextLookup TWtranslLanguagesList::Lookup(std::string_view text, TextEncoding encoding) const {
  TextLookup result;
  const std::string_view trimmed = TrimBlanks(text);
  if (trimmed.empty()) return result;
  // Escaped is returned even when nothing is found, for the caller to collect as untranslated
  // text; "a\nb" is escaped to "a%0Ab".
  result.Escaped = EscapeControlCharacters(trimmed, true);
  // A looked-up text with an "&" keeps the translation's "&". One without has them dropped, unless
  // the hit came from the ampersand-free or lower-case forms below.
  bool keep_ampersand = trimmed.find('&') != std::string_view::npos;
  const bool decode_controls = HasControlCharacter(trimmed);

  const Entry* hit = nullptr;
  // Once one lookup has hit, later calls do nothing and return false, so the first matching form
  // wins.
  auto find = [&hit](const std::unordered_map<std::string, Entry>& map, const std::string& key) {
    if (hit != nullptr) return false;
    const auto it = map.find(key);
    if (it == map.end()) return false;
    hit = &it->second;
    return true;
  };
  // Order of forms: the text as it is, escaped keeping "&", escaped without "&", then lower case
  // in the lower-case map and last in the exact map.
  find(exact_, std::string(trimmed));
  find(exact_, result.Escaped);
  if (find(exact_, EscapeControlCharacters(trimmed, false))) keep_ampersand = true;
  if (hit == nullptr) {
    // A source already in lower case has no lower-case entry of its own, so the exact map answers for it.
    const std::string lower = platform::AnsiCodePage::System().ToLower(trimmed);
    if (find(lower_, lower) || find(exact_, lower)) keep_ampersand = true;
  }
  if (hit == nullptr) return result;

  result.Found = true;
  result.Source = hit->Source;
  const std::string decoded =
      encoding == TextEncoding::Utf8 ? Utf8ToAnsi(hit->Translation) : hit->Translation;
  result.Translation = FinishTranslation(decoded, decode_controls, keep_ampersand);
  return result;
}

std::string EscapeControlCharacters(std::string_view text, bool keep_ampersand) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Every byte below 32 becomes "%" and two upper-case hex digits; bytes from 128 up pass
    // unchanged.
    if (byte < 32) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else if (c != '&' || keep_ampersand) {
      out += c;
    }
  }
  return out;
}

std::string Utf8ToAnsi(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length, for example 0xC3 gives 2. A continuation byte, or a
    // byte from 0xF8 up, gives 0, which counts as malformed.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    char32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1Fu
                    : length == 3 ? lead & 0x0Fu
                                  : lead & 0x07u;
    // A sequence cut short by the end or by a byte that does not continue it is one malformed character.
    bool complete = length > 0;
    std::size_t taken = 1;
    for (int k = 1; complete && k < length; ++k) {
      const std::size_t at = i + static_cast<std::size_t>(k);
      complete = at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
      if (complete) {
        // For "é" (C3 A9) the code becomes (0x03 << 6) | 0x29 = 0xE9.
        code = (code << 6) | (static_cast<unsigned char>(text[at]) & 0x3Fu);
        ++taken;
      }
    }
    // Overlong forms, surrogates and values beyond Unicode are malformed byte by byte.
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid =
        complete && code >= kMinimum[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (!valid) {
      wide += u'\uFFFD';
      // An incomplete sequence is replaced once and skipped along with its valid continuation
      // bytes. A complete but invalid one moves on a single byte, so C0 80 yields two U+FFFD.
      i += complete ? 1 : taken;
      continue;
    }
    // Past U+FFFF a surrogate pair is written: 0x1F600 becomes 0xD83D then 0xDE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      wide += static_cast<char16_t>(0xD800 + (code >> 10));
      wide += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      wide += static_cast<char16_t>(code);
    }
    i += taken;
  }
  return platform::AnsiCodePage::System().FromUtf16(wide);
}

}  // namespace quendra
