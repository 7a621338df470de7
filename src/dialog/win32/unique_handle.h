// Owners for the Win32 handles the dialog view makes: one template, and a deleter per kind of handle, so a
// window, menu, font or device context goes back to the system however the code that made it ends.
#pragma once

#include <windows.h>

#include <utility>

namespace quendra {

// Owns one handle of type `Handle` (null: none) and gives it to `Deleter` when it goes or is replaced.
template <class Handle, class Deleter>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  // Gives the handle up without closing it.
  Handle release() { return std::exchange(handle_, nullptr); }
  void reset(Handle handle = nullptr) {
    if (Handle old = std::exchange(handle_, handle)) Deleter{}(old);
  }

 private:
  Handle handle_ = nullptr;
};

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
