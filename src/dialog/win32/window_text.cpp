/*
 * Reads a window's text through the ANSI calls, and writes it only when it differs.
 */
#include "dialog/win32/window_text.h"

#include <algorithm>

namespace quendra::dialog_view {

std::string WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthA(hwnd);
  // One extra byte holds the terminator GetWindowTextA writes; the string is then cut to the
  // length actually copied.
  std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  const int got = GetWindowTextA(hwnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

void SetText(HWND hwnd, const std::string& text) {
  if (WindowText(hwnd) != text) SetWindowTextA(hwnd, text.c_str());
}

}  // namespace quendra::dialog_view
