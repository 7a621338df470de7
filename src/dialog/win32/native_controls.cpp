/*
 * Keeps one native child window, or a group of them, for each control of the component tree, and
 * carries state both ways between window and control. Create walks the tree depth first.
 * MakeNative picks a window class from the control's dynamic type, and Add maps every handle it
 * made to that control's index in natives_, so Find turns any notifying window, a radio button or
 * spin arrows included, back into its NativeControl. Sync and Place rewrite each window from its
 * control: visibility, enabling and content, then position from the offsets of its parents. User
 * input goes the other way through TakeUserInput and MoveSpin, which write the control and run its
 * event.
 */
#include "dialog/win32/native_controls.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include "base/ascii_text.h"
#include "component/text_numbers.h"
#include "dialog/win32/gdi_handles.h"
#include "dialog/win32/grid_view.h"
#include "dialog/win32/native_text_measure.h"
#include "dialog/win32/window_text.h"

namespace quendra::dialog_view {

namespace {

// PlaceNative takes this from the spin edit's width and puts the arrows in that strip, so edit and
// arrows together fill the control's width.
constexpr int kUpDownWidth = 18;

// The messages of a combo box or a list box for the same operations.
struct ListMessages {
  UINT reset, add, get_selection, set_selection;
};

// A multi-line edit control breaks lines only at CR LF: a lone LF or CR becomes CR LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  // Room for about one added CR per sixteen characters; text with more line breaks only costs a
  // reallocation.
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR LF pair is copied once and its LF skipped, so "a\r\nb" stays one break rather than two,
    // while "a\nb" and "a\rb" both become "a\r\nb".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\r\n";
      ++i;
    } else if (text[i] == '\r' || text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

// A list box scrolls sideways to its widest item (it has no scroll bar while every item fits).
void FitListExtent(NativeControl& n) {
  WindowDc dc(n.hwnd);
  // The text is measured in the list box's own font, so the extent matches what it draws.
  SelectedObject font(dc.get(), reinterpret_cast<HGDIOBJ>(SendMessageA(n.hwnd, WM_GETFONT, 0, 0)));
  int widest = 0;
  for (const std::string& item : n.items) {
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc.get(), item.c_str(), static_cast<int>(item.size()), &size);
    widest = std::max<int>(widest, size.cx);
  }
  SendMessageA(n.hwnd, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + 6), 0);
}

void SyncList(NativeControl& n, const ListMessages& m) {
  const auto& list = static_cast<const TItemsControl&>(*n.control);
  // Items are rebuilt only when the control's lines differ from those last shown, so a Sync that
  // changes nothing does not reset the list.
  if (n.items != list.Items.Lines()) {
    SendMessageA(n.hwnd, WM_SETREDRAW, FALSE, 0);
    SendMessageA(n.hwnd, m.reset, 0, 0);
    for (const std::string& item : list.Items.Lines())
      SendMessageA(n.hwnd, m.add, 0, reinterpret_cast<LPARAM>(item.c_str()));
    SendMessageA(n.hwnd, WM_SETREDRAW, TRUE, 0);
    // Turning redraw back on does not repaint the window, so it is invalidated here.
    InvalidateRect(n.hwnd, nullptr, TRUE);
    n.items = list.Items.Lines();
    // Only a list box gets a horizontal extent; a combo box's items are not fitted.
    if (n.kind == NativeKind::List) FitListExtent(n);
  }
  // Checked after any refill, which cleared the native selection; an ItemIndex of -1 clears it.
  if (SendMessageA(n.hwnd, m.get_selection, 0, 0) != list.ItemIndex())
    SendMessageA(n.hwnd, m.set_selection, static_cast<WPARAM>(list.ItemIndex()), 0);
}

// The texts, checks and selections of the window from its control.
void SyncContent(NativeControl& n) {
  TControl& c = *n.control;
  switch (n.kind) {
    case NativeKind::Label:
      SetText(n.hwnd, static_cast<TLabel&>(c).Caption);
      break;
    case NativeKind::Group:
      SetText(n.hwnd, static_cast<TGroupBox&>(c).Caption);
      break;
    case NativeKind::CheckBox: {
      auto& box = static_cast<TCheckBox&>(c);
      SetText(n.hwnd, box.Caption);
      SendMessageA(n.hwnd, BM_SETCHECK, box.Checked ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    }
    case NativeKind::Button: {
      auto& button = static_cast<TButton&>(c);
      // A NoPrefix button doubles its "&" so the character shows instead of marking an
      // accelerator.
      SetText(n.hwnd, button.NoPrefix ? LiteralCaption(button.Caption) : button.Caption);
      break;
    }
    case NativeKind::Edit: {
      const auto& edit = static_cast<TEdit&>(c);
      SetText(n.hwnd, edit.MultiLine ? WithCrLf(edit.Text) : edit.Text);
      break;
    }
    case NativeKind::Spin:
      // While the user types, the text stays as typed; it is rewritten when focus leaves.
      if (GetFocus() != n.hwnd) SetText(n.hwnd, SpinText(static_cast<TSpinEdit&>(c)));
      break;
    case NativeKind::Combo:
      SyncList(n, {CB_RESETCONTENT, CB_ADDSTRING, CB_GETCURSEL, CB_SETCURSEL});
      break;
    case NativeKind::List:
      SyncList(n, {LB_RESETCONTENT, LB_ADDSTRING, LB_GETCURSEL, LB_SETCURSEL});
      break;
    case NativeKind::RadioGroup: {
      auto& group = static_cast<TRadioGroup&>(c);
      SetText(n.hwnd, group.Caption);
      for (std::size_t i = 0; i < n.radios.size(); ++i) {
        // A radio button beyond the group's current items keeps its old text, but its check still
        // follows ItemIndex.
        if (i < group.Items.Count()) SetText(n.radios[i], group.Items[i]);
        SendMessageA(n.radios[i], BM_SETCHECK, static_cast<int>(i) == group.ItemIndex() ? BST_CHECKED : 0, 0);
      }
      break;
    }
    case NativeKind::Grid:
      SyncGrid(n);
      break;
    case NativeKind::Rule:
      // A rule has no text or state to bring over.
      break;
  }
}

void SyncNative(const TfrmOption& form, NativeControl& n) {
  const bool shown = IsShown(form, *n.control);
  const bool enabled = n.control->Enabled;
  auto show = [&](HWND hwnd) {
    // The window is shown or hidden only when its state differs; SW_SHOWNA shows it without
    // activating it.
    if (static_cast<bool>(IsWindowVisible(hwnd)) != shown) ShowWindow(hwnd, shown ? SW_SHOWNA : SW_HIDE);
    EnableWindow(hwnd, enabled);
  };
  show(n.hwnd);
  if (n.updown) show(n.updown);
  // The spin arrows and the radio buttons follow their control's visibility and enabling.
  for (HWND radio : n.radios) show(radio);
  SyncContent(n);
}

// Where `control`'s parent puts its children, relative to the form's client area.
POINT Origin(const TfrmOption& form, const TControl& control) {
  POINT p{0, 0};
  // The form's own offset is left out because the windows are its children. A control at (5,5) in
  // a panel at (10,20) on a page at (0,30) is placed at (15,55).
  for (const TControl* c = control.Parent(); c != nullptr && c != &form; c = c->Parent()) {
    p.x += c->Left();
    p.y += c->Top();
  }
  return p;
}

void PlaceNative(const TfrmOption& form, NativeControl& n) {
  const POINT o = Origin(form, *n.control);
  const TControl& c = *n.control;
  int height = c.Height();
  // A combo box's window height covers the field and its opened list, so the drop height replaces
  // the control's height.
  if (n.kind == NativeKind::Combo) height = kComboDropHeight;
  int width = c.Width();
  if (n.kind == NativeKind::Spin) width -= kUpDownWidth;
  // The windows are moved without repainting them.
  MoveWindow(n.hwnd, o.x + c.Left(), o.y + c.Top(), width, height, FALSE);
  if (n.updown) MoveWindow(n.updown, o.x + c.Left() + width, o.y + c.Top(), kUpDownWidth, c.Height(), FALSE);
  if (n.kind == NativeKind::RadioGroup) {
    const auto& group = static_cast<const TRadioGroup&>(c);
    for (std::size_t i = 0; i < n.radios.size(); ++i) {
      // Each button's bounds are relative to the group, so the group's position is added.
      const TBounds item = RadioItemBounds(group, i);
      MoveWindow(n.radios[i], o.x + c.Left() + item.Left, o.y + c.Top() + item.Top, item.Width, item.Height,
                 FALSE);
    }
  }
  // A move can change the grid's client width, so its stretching column is fitted again.
  if (n.kind == NativeKind::Grid) StretchColumn(n);
}

// The native window(s) of one control; none (hwnd null) for a control that only holds others.
NativeControl MakeNative(TControl& control, ChildWindows& windows) {
  NativeControl n;
  n.control = &control;
  // The first matching cast wins, so the order of these tests decides the kind of a control that
  // matches more than one. A control that matches none keeps a null hwnd, and Create does not add
  // it.
  if (dynamic_cast<TStringGrid*>(&control)) {
    n.kind = NativeKind::Grid;
    n.hwnd = MakeGridWindow(windows);
    CreateGridColumns(n);
  } else if (auto* group = dynamic_cast<TRadioGroup*>(&control)) {
    n.kind = NativeKind::RadioGroup;
    n.hwnd = windows.Make("BUTTON", group->Caption, BS_GROUPBOX);
    for (std::size_t i = 0; i < group->Items.Count(); ++i)
      n.radios.push_back(
          windows.Make("BUTTON", group->Items[i], BS_AUTORADIOBUTTON | WS_TABSTOP | (i == 0 ? WS_GROUP : 0)));
  } else if (dynamic_cast<TComboBox*>(&control)) {
    n.kind = NativeKind::Combo;
    n.hwnd = windows.Make("COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
  } else if (dynamic_cast<TListBox*>(&control)) {
    n.kind = NativeKind::List;
    n.hwnd = windows.Make(
        "LISTBOX", "", LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOINTEGRALHEIGHT);
  } else if (auto* box = dynamic_cast<TCheckBox*>(&control)) {
    n.kind = NativeKind::CheckBox;
    n.hwnd = windows.Make("BUTTON", box->Caption, BS_AUTOCHECKBOX | WS_TABSTOP);
  } else if (auto* button = dynamic_cast<TButton*>(&control)) {
    n.kind = NativeKind::Button;
    n.hwnd = windows.Make("BUTTON", button->NoPrefix ? LiteralCaption(button->Caption) : button->Caption,
                          (button->Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP);
  } else if (dynamic_cast<TSpinEdit*>(&control)) {
    n.kind = NativeKind::Spin;
    n.hwnd = windows.Make("EDIT", "", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE);
    n.updown = windows.Make(UPDOWN_CLASSA, "", UDS_ARROWKEYS);
    // The arrows get a fixed range and position of their own; the value itself is kept in the
    // TSpinEdit.
    SendMessageA(n.updown, UDM_SETRANGE32, 0, 1000);
    SendMessageA(n.updown, UDM_SETPOS32, 0, 500);
  } else if (auto* edit = dynamic_cast<TEdit*>(&control)) {
    n.kind = NativeKind::Edit;
    const DWORD lines =
        edit->MultiLine ? ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL : 0;
    n.hwnd = windows.Make("EDIT", "", ES_AUTOHSCROLL | WS_TABSTOP | lines, WS_EX_CLIENTEDGE);
  } else if (auto* frame = dynamic_cast<TGroupBox*>(&control)) {
    n.kind = NativeKind::Group;
    n.hwnd = windows.Make("BUTTON", frame->Caption, BS_GROUPBOX);
  } else if (auto* label = dynamic_cast<TLabel*>(&control)) {
    n.kind = NativeKind::Label;
    n.hwnd = windows.Make("STATIC", label->Caption, SS_LEFT);
  } else if (dynamic_cast<TBevel*>(&control)) {
    n.kind = NativeKind::Rule;
    n.hwnd = windows.Make("STATIC", "", SS_ETCHEDHORZ);
  }
  return n;
}

void CheckBoxClicked(TCheckBox& box, HWND from) {
  // BS_AUTOCHECKBOX has already toggled the box, so its new state is read back from the window.
  box.Checked = SendMessageA(from, BM_GETCHECK, 0, 0) == BST_CHECKED;
  if (box.OnClick) box.OnClick();
}

bool RadioClicked(NativeControl& n, HWND from) {
  auto& group = static_cast<TRadioGroup&>(*n.control);
  const auto at = std::find(n.radios.begin(), n.radios.end(), from);
  // A notification from a window that is not one of the group's buttons is not taken.
  if (at == n.radios.end()) return false;
  group.SetItemIndex(static_cast<int>(at - n.radios.begin()));
  if (group.OnClick) group.OnClick();
  return true;
}

void SpinTyped(TSpinEdit& spin, HWND from, int code) {
  if (code == EN_CHANGE) {
    // A field shown in hexadecimal reads typed digits as hexadecimal too ("409" is 0x409).
    std::string typed = WindowText(from);
    const std::string_view trimmed = TrimBlanks(typed);
    if (spin.Hexadecimal && trimmed.rfind("0x", 0) != 0 && trimmed.rfind("0X", 0) != 0 &&
        trimmed.rfind('$', 0) != 0)
      typed = "0x" + std::string(trimmed);
    // Text that does not parse, or that falls outside 32 bits, leaves Value unchanged, so
    // half-typed text does not move it.
    if (const auto v = ParseInteger(typed); v && *v >= INT32_MIN && *v <= INT32_MAX)
      spin.Value = static_cast<double>(*v);
  } else if (code == EN_KILLFOCUS) {
    // Clamping waits until focus leaves, so typing "1" on the way to "15" is not pushed up to a
    // minimum of 10.
    spin.Value = std::clamp(spin.Value, spin.MinValue, spin.MaxValue);
    SetText(from, SpinText(spin));
  }
}

}  // namespace

void NativeControls::Create(TControl& control, ChildWindows& windows) {
  NativeControl native = MakeNative(control, windows);
  if (native.hwnd) Add(std::move(native), windows);
  auto* container = dynamic_cast<TWinControl*>(&control);
  // A side bar's children get no windows here; any other container's children are made after it,
  // in the order Controls() gives.
  if (container == nullptr || dynamic_cast<TzelSideBar*>(&control)) return;
  for (TControl* child : container->Controls()) Create(*child, windows);
}

void NativeControls::Add(NativeControl native, ChildWindows& windows) {
  // Each handle maps to the index push_back gives this entry below.
  by_hwnd_[native.hwnd] = natives_.size();
  for (HWND radio : native.radios) by_hwnd_[radio] = natives_.size();
  if (native.updown) by_hwnd_[native.updown] = natives_.size();
  // Grids get no tooltip.
  if (!native.control->Hint.empty() && native.kind != NativeKind::Grid)
    windows.AddTip(native.hwnd, native.control->Hint);
  natives_.push_back(std::move(native));
}

void NativeControls::Sync(const TfrmOption& form) {
  for (NativeControl& n : natives_) SyncNative(form, n);
}

void NativeControls::Place(const TfrmOption& form) {
  for (NativeControl& n : natives_) PlaceNative(form, n);
}

NativeControl* NativeControls::Find(HWND hwnd) {
  auto it = by_hwnd_.find(hwnd);
  // The pointer stays valid only until natives_ grows.
  return it == by_hwnd_.end() ? nullptr : &natives_[it->second];
}

NativeControl* NativeControls::FindByControl(const TControl* control) {
  for (NativeControl& n : natives_)
    if (n.control == control) return &n;
  return nullptr;
}

HWND NativeControls::FindByName(std::string_view name) const {
  for (const NativeControl& n : natives_)
    if (SameTextAscii(n.control->Name(), name)) return n.hwnd;
  return nullptr;
}

std::string NativeName(const NativeControl& native, HWND hwnd) {
  if (hwnd == native.updown) return native.control->Name() + ".updown";
  // The first radio button of a group named Mode is "Mode.0".
  if (const auto at = std::find(native.radios.begin(), native.radios.end(), hwnd); at != native.radios.end())
    return native.control->Name() + "." + std::to_string(at - native.radios.begin());
  return native.control->Name();
}

bool IsShown(const TfrmOption& form, const TControl& control) {
  for (const TControl* c = &control; c != nullptr && c != &form; c = c->Parent()) {
    if (!c->Visible) return false;
    // A notebook page that is not the active one hides everything on it, even when that control is
    // Visible.
    if (auto* page = dynamic_cast<const TNotebookPage*>(c); page && form.Notebook->ActivePage != page)
      return false;
  }
  return true;
}

std::string SpinText(const TSpinEdit& spin) {
  const double v = spin.Value;
  // Values outside the 32-bit range, NaN included, show as "0".
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) return "0";
  // The value is truncated toward zero, so 2.7 shows as 2.
  const long long n = static_cast<long long>(v);
  if (!spin.Hexadecimal) return std::to_string(n);
  char buffer[32];
  // Only the low 32 bits are kept, so -1 shows as 0xFFFFFFFF.
  std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(n) & 0xFFFFFFFFull);
  return buffer;
}

bool TakeUserInput(NativeControl& n, HWND from, int code) {
  TControl& c = *n.control;
  switch (n.kind) {
    case NativeKind::CheckBox:
      if (code != BN_CLICKED) return false;
      CheckBoxClicked(static_cast<TCheckBox&>(c), from);
      return true;
    case NativeKind::RadioGroup:
      return code == BN_CLICKED && RadioClicked(n, from);
    case NativeKind::Edit: {
      if (code != EN_CHANGE) return false;
      auto& edit = static_cast<TEdit&>(c);
      edit.Text = WindowText(from);
      if (edit.OnChange) edit.OnChange();
      return true;
    }
    case NativeKind::Spin:
      // The value follows the typing; the rest of the dialog does not depend on it.
      SpinTyped(static_cast<TSpinEdit&>(c), from, code);
      return false;
    case NativeKind::Combo: {
      if (code != CBN_SELCHANGE) return false;
      auto& combo = static_cast<TComboBox&>(c);
      // CB_GETCURSEL gives -1 when nothing is selected, and that is passed on as the ItemIndex.
      combo.SetItemIndex(static_cast<int>(SendMessageA(from, CB_GETCURSEL, 0, 0)));
      if (combo.OnChange) combo.OnChange();
      return true;
    }
    case NativeKind::List: {
      if (code != LBN_SELCHANGE) return false;
      auto& list = static_cast<TListBox&>(c);
      list.SetItemIndex(static_cast<int>(SendMessageA(from, LB_GETCURSEL, 0, 0)));
      if (list.OnClick) list.OnClick();
      return true;
    }
    default:
      return false;
  }
}

void MoveSpin(NativeControl& n, int delta) {
  auto& spin = static_cast<TSpinEdit&>(*n.control);
  // The value is clamped and the text rewritten at once, so a value at its maximum stays there.
  spin.Value = std::clamp(spin.Value + delta, spin.MinValue, spin.MaxValue);
  SetText(n.hwnd, SpinText(spin));
}

}  // namespace quendra::dialog_view
