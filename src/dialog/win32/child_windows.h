// Makes the dialog's child windows: each with the next control ID, the dialog's font and, when its control
// has a hint, a tool tip.
#pragma once

#include <windows.h>

#include <string>

namespace quendra::dialog_view {

class ChildWindows {
 public:
  // `parent`, `font` and `tooltip` are borrowed; they outlive this.
  ChildWindows(HWND parent, HFONT font, HWND tooltip) : parent_(parent), font_(font), tooltip_(tooltip) {}

  // A new child of the dialog, hidden until shown, placed later.
  HWND Make(const char* window_class, const std::string& text, DWORD style, DWORD ex_style = 0);
  // Shows `hint` when the mouse rests on `window`; the hint's text must live as long as the window.
  void AddTip(HWND window, const std::string& hint);

  HWND Parent() const { return parent_; }

 private:
  static constexpr int kFirstControlId = 1000;

  HWND parent_;
  HFONT font_;
  HWND tooltip_;
  int next_id_ = kFirstControlId;
};

}  // namespace quendra::dialog_view
