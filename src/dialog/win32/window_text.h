// Reading and writing the text a native window shows.
#pragma once

#include <windows.h>

#include <string>

namespace quendra::dialog_view {

std::string WindowText(HWND hwnd);
// Sets the text only when it differs, so a window is not redrawn (nor its caret moved) for nothing.
void SetText(HWND hwnd, const std::string& text);

}  // namespace quendra::dialog_view
