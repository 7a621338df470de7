/*
 * Console helpers where stdio needs no binary mode, text is written as raw bytes, and
 * console_queries reports zero.
 */
#include <unistd.h>

#include "platform/console.h"

namespace quendra::platform {

bool stdout_is_terminal() {
  return isatty(STDOUT_FILENO) == 1;
}
void set_binary_stdio() {}

void write_utf8(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

std::size_t console_queries() {
  return 0;
}

}  // namespace quendra::platform
