/*
 * Passes POSIX arguments and paths through unchanged, treating them as already UTF-8; argv[0] is
 * skipped.
 */
#include "platform/command_line.h"

namespace quendra::platform {

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

std::optional<std::string> narrow_path(std::string_view utf8) {
  return std::string(utf8);
}

}  // namespace quendra::platform
