// The process's console, for programs built on the library (the host harness).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace quendra::platform {

bool stdout_is_terminal();
// Puts standard input and output into binary mode (no newline translation).
void set_binary_stdio();
// Writes UTF-8 text to `stream`. A Windows console shows bytes in its own code page, so there the text goes
// to the console as wide characters; files, pipes and POSIX terminals get the UTF-8 bytes. Whether standard
// output and standard error are consoles is asked once, at their first write, and holds for the process's
// life; any other stream is asked at every write.
void write_utf8(std::FILE* stream, std::string_view text);

// Test seam: how many times this process has asked the system whether a stream is a console (always 0 on
// POSIX, which never needs to know).
std::size_t console_queries();

}  // namespace quendra::platform
