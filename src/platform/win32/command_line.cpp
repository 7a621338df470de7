/*
 * Converts command-line arguments and paths between UTF-8 and the system's encodings on Windows.
 * utf8_arguments re-splits the wide command line from the system rather than trusting argv, which
 * the C runtime hands over in the ANSI code page, and converts each argument to UTF-8. narrow_path
 * goes the other way, turning a UTF-8 path into ANSI code page text for the A-suffixed file calls,
 * or nothing when that text could not name the same file.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>

#include "platform/command_line.h"

namespace quendra::platform {

namespace {

// Deleter for the array CommandLineToArgvW returns, which is released with LocalFree.
struct FreeArgv {
  void operator()(wchar_t** p) const { LocalFree(p); }
};

std::string WideToUtf8(const wchar_t* text) {
  // With length -1 the count includes the terminating zero: L"ab" gives 3, so an empty string
  // gives 1 and a failure 0, and both return empty.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.pop_back();  // the terminating zero
  return out;
}

}  // namespace

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  int count = 0;
  std::unique_ptr<wchar_t*, FreeArgv> wide(CommandLineToArgvW(GetCommandLineW(), &count));
  // When the system cannot split the line, argv without the program name is used; with argc 0 the
  // range is empty.
  if (!wide) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(WideToUtf8(wide.get()[i]));
  return args;
}

std::optional<std::string> narrow_path(std::string_view utf8) {
  // Empty input is answered directly, because the conversion calls fail on a length of zero.
  if (utf8.empty()) return std::string();
  const int size = static_cast<int>(utf8.size());
  // MB_ERR_INVALID_CHARS makes malformed UTF-8 fail with 0 instead of being replaced, so such
  // input gives nullopt.
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), units);
  BOOL lacking = FALSE;
  // WC_NO_BEST_FIT_CHARS together with `lacking` reports characters the ANSI code page cannot hold
  // instead of swapping in look-alikes, which could name a different file.
  const int bytes =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), units, nullptr, 0, nullptr, &lacking);
  if (bytes <= 0 || lacking) return std::nullopt;
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), units, out.data(), bytes, nullptr, &lacking);
  if (lacking) return std::nullopt;
  return out;
}

}  // namespace quendra::platform
