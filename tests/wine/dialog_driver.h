// Driving the native options dialog from another thread of the same process, as a user would: find the
// window and its controls by component name, send them messages, and ask the screenshot service of
// tests/wine/with-xvfb for a picture of the dialog.
//
// Nothing here sleeps for a fixed time: every wait is for a condition (the window is there, the picture is
// written), with bounds generous enough for a machine busy with other work.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "dialog/win32/dialog_window.h"

namespace quendra::dialog_driver {

// How long a sent message may take before the dialog counts as hung.
inline constexpr UINT kTimeoutMs = 60000;
// How long the dialog may take to show, and the screenshot service to answer.
inline constexpr std::chrono::seconds kWaitLimit{180};

// Checks `condition` every 50 ms until it holds (true) or `limit` has passed (false).
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = kWaitLimit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Sends and waits at most kTimeoutMs, so a hung dialog fails the test instead of stopping it. The message
// has been handled when this returns.
inline LRESULT Send(HWND hwnd, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(hwnd, message, wparam, lparam, SMTO_NORMAL, kTimeoutMs, &result);
  return static_cast<LRESULT>(result);
}

// The shown dialog, or null when none showed within kWaitLimit.
inline HWND WaitForDialog() {
  HWND dialog = nullptr;
  WaitUntil([&] {
    dialog = FindWindowA(kOptionsDialogClassName, nullptr);
    return dialog != nullptr && IsWindowVisible(dialog);
  });
  return dialog != nullptr && IsWindowVisible(dialog) ? dialog : nullptr;
}

inline HWND Control(HWND dialog, const std::string& name) {
  return reinterpret_cast<HWND>(Send(dialog, kMsgFindControl, 0, reinterpret_cast<LPARAM>(name.c_str())));
}

// The component name of the control `window` shows; "" for none.
inline std::string ControlName(HWND dialog, HWND window) {
  char name[kControlNameSize] = {};
  Send(dialog, kMsgControlName, reinterpret_cast<WPARAM>(window), reinterpret_cast<LPARAM>(name));
  return name;
}

inline std::string Text(HWND hwnd) {
  char buffer[512] = {};
  Send(hwnd, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

// Shows the page of side bar button `page` and has the dialog painted.
inline void ShowPage(HWND dialog, int page) {
  Send(Control(dialog, "SideBar." + std::to_string(page)), BM_CLICK);
  Send(dialog, kMsgPaintNow);
}

// Asks for NAME.png in $QUENDRA_SHOT_DIR and waits for it; true when it came, or when no service runs. With
// `window`, the picture holds that window's client area only. The window is painted first.
inline bool Screenshot(const std::string& name, HWND window = nullptr) {
  const char* dir = std::getenv("QUENDRA_SHOT_DIR");
  if (dir == nullptr || *dir == '\0') return true;
  std::string windows_dir = std::string("Z:") + dir;
  for (char& c : windows_dir)
    if (c == '/') c = '\\';
  std::filesystem::create_directories(windows_dir);
  const std::string base = windows_dir + "\\" + name;
  std::filesystem::remove(base + ".png");
  std::string area;
  RECT r{};
  if (window != nullptr) {
    Send(window, kMsgPaintNow);
    // The client area: without a window manager nobody draws the window's frame.
    if (GetClientRect(window, &r) && MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2) >= 0 &&
        r.left >= 0 && r.top >= 0)
      area = std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" +
             std::to_string(r.left) + "+" + std::to_string(r.top);
  }
  // Written whole under another name first, so the service never reads half a request.
  std::ofstream(base + ".part") << area;
  std::filesystem::rename(base + ".part", base + ".request");
  return WaitUntil([&] { return std::filesystem::exists(base + ".png"); });
}

// How many columns a grid's list view shows, as its header counts them.
inline int ColumnCount(HWND grid) {
  return static_cast<int>(Send(reinterpret_cast<HWND>(Send(grid, LVM_GETHEADER)), HDM_GETITEMCOUNT));
}

// Every cell of a grid's list view, line by line, as it shows them.
inline std::vector<std::vector<std::string>> GridLines(HWND grid) {
  const int columns = ColumnCount(grid);
  std::vector<std::vector<std::string>> lines(static_cast<std::size_t>(Send(grid, LVM_GETITEMCOUNT)));
  for (std::size_t r = 0; r < lines.size(); ++r) {
    for (int c = 0; c < columns; ++c) {
      char text[1024] = {};
      LVITEMA item{};
      item.iSubItem = c;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      Send(grid, LVM_GETITEMTEXTA, r, reinterpret_cast<LPARAM>(&item));
      lines[r].emplace_back(text);
    }
  }
  return lines;
}

// Fills row `row` of the grid named `grid` as a user would: selects it, opens its first cell's editor with
// F2, types `first_cell`, moves on with Tab to each further cell (a drop-down) to pick the item of `choices`,
// and ends with Return. Returns the window class of the first cell's editor.
inline std::string EnterGridRow(HWND dialog, const std::string& grid, int row, const char* first_cell,
                                std::initializer_list<int> choices) {
  HWND list = Control(dialog, grid);
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  Send(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  Send(list, WM_KEYDOWN, VK_F2, 0);
  HWND editor = Control(dialog, grid + ".editor");
  char cls[64] = {};
  GetClassNameA(editor, cls, sizeof cls);
  Send(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(first_cell));
  for (int item : choices) {
    Send(editor, WM_KEYDOWN, VK_TAB, 0);
    editor = Control(dialog, grid + ".editor");
    Send(editor, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  }
  Send(editor, WM_KEYDOWN, VK_RETURN, 0);
  return cls;
}

}  // namespace quendra::dialog_driver
