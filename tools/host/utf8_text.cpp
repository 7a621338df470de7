/*
 * Converts text between UTF-16, UTF-8 and the process's ANSI code page. Pure-ASCII text skips the
 * code page in both directions. Other text goes through UTF-16: ansi_to_utf8 decodes with the code
 * page and then encodes, while utf8_to_ansi strictly decodes, encodes to the code page, and
 * decodes again to reject lossy results.
 */
#include "utf8_text.h"

#include <cstdint>

#include "platform/ansi_codepage.h"

namespace quendra::host {

bool is_ascii(std::string_view text) {
  unsigned char high = 0;
  // ORing every byte leaves the top bit set only if some byte had it; empty text yields 0 and
  // counts as ASCII.
  for (char c : text) high |= static_cast<unsigned char>(c);
  return high < 0x80;
}

std::size_t display_width(std::string_view utf8) {
  std::size_t n = 0;
  // Counts every byte that is not a continuation byte (10xxxxxx), so "é" (C3 A9) counts as 1.
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair and consumes the low half through ++i, e.g. D83D DE00 gives 0x10000
      // + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string ansi_to_utf8(std::string_view text) {
  if (is_ascii(text)) return std::string(text);
  return utf16_to_utf8(platform::AnsiCodePage::System().ToUtf16(text));
}

std::optional<std::u16string> utf8_to_utf16(std::string_view text) {
  static const unsigned char kLeadBits[] = {0x7F, 0x1F, 0x0F, 0x07};
  static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Lead bytes F0 to F7 fall through to 3 continuation bytes.
    const std::size_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : 3;
    // Rejects a continuation byte used as a lead, leads F8 and above, and a sequence with fewer
    // than extra + 1 bytes left.
    if ((lead >= 0x80 && lead < 0xC0) || lead >= 0xF8 || text.size() - i <= extra) return std::nullopt;
    uint32_t c = lead & kLeadBits[extra];
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = c << 6 | (next & 0x3F);
    }
    // kLeast rejects overlong forms, e.g. C0 80 decodes to 0, below 0x80.
    if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    if (c >= 0x10000) {
      // Splits above the BMP, e.g. 0x1F600 becomes D83D, DE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += extra + 1;
  }
  return out;
}

std::optional<std::string> utf8_to_ansi(std::string_view text) {
  if (is_ascii(text)) return std::string(text);
  const auto wide = utf8_to_utf16(text);
  if (!wide) return std::nullopt;
  const auto& code_page = platform::AnsiCodePage::System();
  std::string ansi = code_page.FromUtf16(*wide);
  // A character the code page lacks comes back as '?' or a look-alike, so the way back differs.
  if (code_page.ToUtf16(ansi) != *wide) return std::nullopt;
  return ansi;
}

}  // namespace quendra::host
