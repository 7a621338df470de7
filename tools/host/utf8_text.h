// Texts on their way to the terminal: everything the harness prints is UTF-8, whatever code page the
// plug-in's texts are in.
#pragma once

#include <string>
#include <string_view>

namespace quendra::host {

// Wide text to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);
// Text in the process's ANSI code page (names, log lines, 8-bit values) to UTF-8.
std::string ansi_to_utf8(std::string_view text);
// Characters (code points) in UTF-8 text: what a terminal's columns count, for the scripts a table shows.
std::size_t display_width(std::string_view utf8);
// Whether `text` is 7-bit only, and so the same in the ANSI code page and in UTF-8.
bool is_ascii(std::string_view text);

}  // namespace quendra::host
