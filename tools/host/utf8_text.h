// Texts on their way to the terminal: everything the harness prints is UTF-8, whatever code page the
// plug-in's texts are in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendra::host {

// Wide text to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);
// Text in the process's ANSI code page (names, log lines, 8-bit values) to UTF-8.
std::string ansi_to_utf8(std::string_view text);
// Well-formed UTF-8 to UTF-16; nullopt for anything else (a stray byte, an overlong form, a surrogate).
std::optional<std::u16string> utf8_to_utf16(std::string_view text);
// UTF-8 text to the process's ANSI code page, for texts the plug-in receives; nullopt when `text` is not
// UTF-8 or holds a character the code page cannot hold (never a look-alike or '?' in its place).
std::optional<std::string> utf8_to_ansi(std::string_view text);
// Characters (code points) in UTF-8 text: what a terminal's columns count, for the scripts a table shows.
std::size_t display_width(std::string_view utf8);
// Whether `text` is 7-bit only, and so the same in the ANSI code page and in UTF-8.
bool is_ascii(std::string_view text);

}  // namespace quendra::host
