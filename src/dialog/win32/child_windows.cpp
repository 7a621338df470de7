/*
 * Creates the dialog's child windows and their tool tips. Each child gets the next control ID,
 * counted up from 1000, and the dialog's font. Each tool tip is registered against the parent,
 * with the child's handle as the tool's ID.
 */
#include "dialog/win32/child_windows.h"

#include <commctrl.h>

namespace quendra::dialog_view {

HWND ChildWindows::Make(const char* window_class, const std::string& text, DWORD style, DWORD ex_style) {
  HWND hwnd = CreateWindowExA(ex_style, window_class, text.c_str(), WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0,
                              10, 10, parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(next_id_++)),
                              GetModuleHandleA(nullptr), nullptr);
  SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return hwnd;
}

void ChildWindows::AddTip(HWND window, const std::string& hint) {
  TOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  // TTF_IDISHWND makes uId the control's handle. TTF_SUBCLASS lets the tool tip watch that
  // control's mouse messages itself.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = parent_;
  tool.uId = reinterpret_cast<UINT_PTR>(window);
  tool.lpszText = const_cast<char*>(hint.c_str());
  SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace quendra::dialog_view
