// Owners for the Win32 handles the dialog view makes: a deleter per kind of handle, so a window, menu, font
// or device context goes back to the system however the code that made it ends.
#pragma once

#include <windows.h>

#include "platform/win32/unique_handle.h"

namespace quendra {

using platform::UniqueHandle;

struct WindowDestroyer {
  void operator()(HWND window) const { DestroyWindow(window); }
};
// A window this code created; its child windows go with it.
using UniqueWindow = UniqueHandle<HWND, WindowDestroyer>;

struct MenuDestroyer {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};
// A menu this code created and no window owns.
using UniqueMenu = UniqueHandle<HMENU, MenuDestroyer>;

struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
// A font this code created.
using UniqueFont = UniqueHandle<HFONT, GdiObjectDeleter>;

struct MemoryDcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
// A device context made with CreateCompatibleDC, for measuring text without a window.
using UniqueMemoryDc = UniqueHandle<HDC, MemoryDcDeleter>;

}  // namespace quendra
