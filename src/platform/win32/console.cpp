#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/console.h"

namespace quendra::platform {

namespace {

std::atomic<std::size_t> g_console_queries{0};

// The console behind descriptor `fd`, or null when it is a file, a pipe or nothing.
HANDLE ConsoleOf(int fd) {
  ++g_console_queries;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

// Standard output and error are asked once: under wine every GetConsoleMode is a round trip to the wine
// server (33 to 50 microseconds), and asked for every row and log line it held the harness to 1.5 MB/s.
struct StandardConsoles {
  HANDLE out = ConsoleOf(_fileno(stdout));
  HANDLE err = ConsoleOf(_fileno(stderr));
};

HANDLE ConsoleOf(std::FILE* stream) {
  static const StandardConsoles standard;
  if (stream == stdout) return standard.out;
  if (stream == stderr) return standard.err;
  return ConsoleOf(_fileno(stream));
}

}  // namespace

bool stdout_is_terminal() {
  return _isatty(_fileno(stdout)) != 0;
}

void set_binary_stdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

void write_utf8(std::FILE* stream, std::string_view text) {
  HANDLE handle = ConsoleOf(stream);
  if (!handle) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
  std::fflush(stream);  // what the stream still buffers comes first
  for (DWORD done = 0; done < wide.size();) {
    DWORD written = 0;
    if (!WriteConsoleW(handle, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written,
                       nullptr) ||
        written == 0)
      return;
    done += written;
  }
}

std::size_t console_queries() {
  return g_console_queries.load();
}

}  // namespace quendra::platform
