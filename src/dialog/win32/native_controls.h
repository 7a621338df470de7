// The native windows that show one part of the dialog's component tree (a notebook page, or the controls
// around the pages), and what a user's action in one of them does to its control. The windows are children
// of the dialog window and go with it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dialog/options_dialog.h"
#include "dialog/win32/child_windows.h"

namespace quendra::dialog_view {

// The height a drop-down list opens to, below its field.
inline constexpr int kComboDropHeight = 220;

enum class NativeKind { Label, Rule, Group, RadioGroup, CheckBox, Button, Edit, Spin, Combo, List, Grid };

// One control of the tree and the window(s) that show it.
struct NativeControl {
  TControl* control = nullptr;
  NativeKind kind = NativeKind::Label;
  HWND hwnd = nullptr;
  HWND updown = nullptr;                        // the arrows of a spin edit
  std::vector<HWND> radios;                     // the buttons of a radio group
  std::vector<std::string> items;               // what the native list shows now
  std::vector<std::vector<std::string>> cells;  // what the native grid shows now
  int stretch_floor = 0;                        // the least width of a grid's stretching column: its texts
};

class NativeControls {
 public:
  NativeControls() = default;
  // The index below points into the list: it stays where it was made.
  NativeControls(const NativeControls&) = delete;
  NativeControls& operator=(const NativeControls&) = delete;

  // Makes the window of `control`, when it shows one, then those of the controls it holds, in tree order.
  // The side bar's buttons are the frame's; the pages of a notebook are walked like any container.
  void Create(TControl& control, ChildWindows& windows);

  // Every window from its control: shown or hidden, enabled, text, check, items, cells, selection.
  void Sync(const TfrmOption& form);
  // Every window where its control is, relative to the dialog's client area.
  void Place(const TfrmOption& form);

  NativeControl* Find(HWND hwnd);
  NativeControl* FindByControl(const TControl* control);
  // The main window of the control named `name` (ASCII case ignored); null when none.
  HWND FindByName(std::string_view name) const;
  std::vector<NativeControl>& All() { return natives_; }

 private:
  void Add(NativeControl native, ChildWindows& windows);

  std::vector<NativeControl> natives_;
  std::unordered_map<HWND, std::size_t> by_hwnd_;
};

// The name a test driver knows `hwnd` by: the control's name, "<name>.<item>" for a radio button of a
// group, "<name>.updown" for the arrows of a spin edit.
std::string NativeName(const NativeControl& native, HWND hwnd);

// True while `control` and every container up to the form are visible and its page is the active one.
bool IsShown(const TfrmOption& form, const TControl& control);

// The text a spin edit shows for its value.
std::string SpinText(const TSpinEdit& spin);

// Takes what the user did in window `from` (a notification `code` of it) into its control, and runs the
// control's event. True when the tree may have changed, so the dialog is brought up to date; buttons are
// not handled here (pressing one may end the dialog).
bool TakeUserInput(NativeControl& native, HWND from, int code);

// The spin edit's arrows were pressed: moves its value by `delta` within its limits.
void MoveSpin(NativeControl& native, int delta);

}  // namespace quendra::dialog_view
