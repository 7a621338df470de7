// The Win32 view of the options dialog: one top-level window whose native controls show the dialog's
// component tree. A user action sets the model control's value, runs its event, and the whole window is
// then brought up to date from the tree; nothing is decided here that the tree does not decide.
#include "dialog/options_dialog_hook.h"
#include "dialog/win32/dialog_frame.h"

namespace quendra {

namespace {

TModalResult ShowWin32(TfrmOption& form, platform::WindowHandle owner) {
  HWND owner_window = reinterpret_cast<HWND>(owner);
  if (owner_window && !IsWindow(owner_window)) owner_window = nullptr;
  dialog_view::DialogFrame frame(form, owner_window);
  return frame.Run();
}

}  // namespace

OptionsDialogView PlatformDialogView() {
  return &ShowWin32;
}

}  // namespace quendra
