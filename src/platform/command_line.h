// A program's arguments as the user typed them (for the host harness).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendra::platform {

// The arguments after the program's name, as UTF-8. POSIX: `argv` as it is, for terminals send UTF-8.
// Windows: the wide command line, since the `argv` the C runtime makes is in the ANSI code page with
// look-alikes or '?' for characters it lacks, which would pass unseen.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// A file path given as UTF-8, in the form the narrow file functions take: POSIX, the same bytes (a path is
// the bytes the file system holds, whatever their encoding); Windows, the ANSI code page. Nullopt when the
// path cannot be put so (Windows: a character the code page lacks).
std::optional<std::string> narrow_path(std::string_view utf8);

}  // namespace quendra::platform
