/*
 * Opens one in-place editor window over a list view cell of a grid and writes its text back into
 * the grid when it closes. Start reads the cell's rectangle from the list view, makes an edit
 * field or a drop-down list according to the column's editor kind, and subclasses it with Proc.
 * Proc finds the editor through window properties and routes Enter and Escape to End, and Tab to
 * Move. End takes the window out of window_ before anything else. Move ends the current edit and
 * starts the one on the next cell.
 */
#include "dialog/win32/cell_editor.h"

#include <commctrl.h>

#include <algorithm>

#include "base/ascii_text.h"
#include "dialog/win32/window_text.h"

namespace quendra::dialog_view {

namespace {

// The static Proc gets only the handle, so the editor's pointer and the replaced procedure are
// kept as properties of the window.
constexpr const char* kOldProcProperty = "QuendraOldProc";
constexpr const char* kEditorProperty = "QuendraCellEditor";

}  // namespace

LRESULT CALLBACK CellEditor::Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto old = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kOldProcProperty));
  auto* self = static_cast<CellEditor*>(GetPropA(hwnd, kEditorProperty));
  // Keys are taken only while this window is the open editor; before Start sets the property, or
  // once End has moved the window out, every message goes to the old procedure.
  if (self != nullptr && self->window_.get() == hwnd) {
    // Asking for all keys keeps the dialog from using Enter, Escape and Tab for its default button
    // and its focus moves.
    if (message == WM_GETDLGCODE)
      return DLGC_WANTALLKEYS | CallWindowProcA(old, hwnd, message, wparam, lparam);
    if (message == WM_KEYDOWN && (wparam == VK_RETURN || wparam == VK_ESCAPE || wparam == VK_TAB)) {
      const bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
      if (wparam == VK_TAB) {
        self->Move(back ? -1 : 1);
      } else {
        self->End(wparam == VK_RETURN);
      }
      return 0;
    }
    // The character message that follows each handled key is dropped, so the field never receives
    // it as text.
    if (message == WM_CHAR && (wparam == '\r' || wparam == 27 || wparam == '\t')) return 0;
  }
  return old ? CallWindowProcA(old, hwnd, message, wparam, lparam)
             : DefWindowProcA(hwnd, message, wparam, lparam);
}

HWND CellEditor::MakePickList(const TGridColumn& column, const std::string& text, const RECT& cell) {
  HWND editor = windows_.Make("COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
  int selected = -1;
  for (std::size_t i = 0; i < column.ComboItems.Count(); ++i) {
    SendMessageA(editor, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(column.ComboItems[i].c_str()));
    if (SameTextAscii(column.ComboItems[i], text)) selected = static_cast<int>(i);
  }
  // With no item matching the cell's text, selected stays -1, which leaves the list with no
  // selection.
  SendMessageA(editor, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  // The column fits its items' texts, the drop-down list also needs its arrow: it may reach past the cell.
  int width = cell.right - cell.left;
  if (measure_)
    for (const std::string& item : column.ComboItems.Lines())
      width = std::max(width, (*measure_)(*grid_, item, TextChrome::DropDown, 0).Width);
  MoveWindow(editor, cell.left, cell.top - 2, width, kComboDropHeight, FALSE);
  return editor;
}

HWND CellEditor::MakeTextField(const std::string& text, const RECT& cell) {
  HWND editor = windows_.Make("EDIT", text, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  MoveWindow(editor, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top + 2, FALSE);
  return editor;
}

void CellEditor::Start(TStringGrid& grid, NativeControl& native, int col, int data_row) {
  if (window_) End(true);
  if (col < 0 || static_cast<std::size_t>(col) >= grid.ColCount() || data_row < 0 ||
      static_cast<std::size_t>(data_row) >= grid.DataRowCount())
    return;
  RECT cell{};
  // On input, LVM_GETSUBITEMRECT takes the subitem index in top and the kind of rectangle in left.
  cell.top = col;
  cell.left = LVIR_BOUNDS;
  SendMessageA(native.hwnd, LVM_GETSUBITEMRECT, data_row, reinterpret_cast<LPARAM>(&cell));
  // For subitem 0 the bounds span the whole row, so the right edge is taken from the first
  // column's width.
  if (col == 0)
    cell.right = cell.left + static_cast<int>(SendMessageA(native.hwnd, LVM_GETCOLUMNWIDTH, 0, 0));
  // Both corners are mapped from the list view into the parent that the editor windows are made
  // in.
  MapWindowPoints(native.hwnd, windows_.Parent(), reinterpret_cast<POINT*>(&cell), 2);
  const TGridColumn& column = grid.Column(static_cast<std::size_t>(col));
  const std::string& text = grid.Cell(static_cast<std::size_t>(col), static_cast<std::size_t>(data_row));
  grid_ = &grid;
  HWND editor =
      column.Editor == TColumnEditor::PickList ? MakePickList(column, text, cell) : MakeTextField(text, cell);
  // window_ is set before the procedure is replaced, because Proc compares the handle against it.
  window_.reset(editor);
  SetPropA(editor, kEditorProperty, static_cast<HANDLE>(this));
  SetPropA(editor, kOldProcProperty,
           reinterpret_cast<HANDLE>(
               SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CellEditor::Proc))));
  native_ = &native;
  col_ = col;
  row_ = data_row;
  SetWindowPos(editor, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  SetFocus(editor);
  if (column.Editor == TColumnEditor::Text) SendMessageA(editor, EM_SETSEL, 0, -1);
}

void CellEditor::End(bool commit) {
  // Taken out first: destroying the editor moves the focus, which reports the editor's focus loss again.
  UniqueWindow editor = std::move(window_);
  if (!editor) return;
  TStringGrid* grid = grid_;
  // Rows may be removed while the editor is open, so the row is checked again before it is
  // written.
  if (commit && grid && static_cast<std::size_t>(row_) < grid->DataRowCount()) {
    const TGridColumn& column = grid->Column(static_cast<std::size_t>(col_));
    std::string text;
    if (column.Editor == TColumnEditor::PickList) {
      const LRESULT at = SendMessageA(editor.get(), CB_GETCURSEL, 0, 0);
      // With no selection, CB_GETCURSEL returns a negative value, so the cell keeps its text.
      text = at >= 0 && static_cast<std::size_t>(at) < column.ComboItems.Count()
                 ? column.ComboItems[static_cast<std::size_t>(at)]
                 : grid->Cell(static_cast<std::size_t>(col_), static_cast<std::size_t>(row_));
    } else {
      text = WindowText(editor.get());
    }
    grid->SetCell(static_cast<std::size_t>(col_), static_cast<std::size_t>(row_), std::move(text));
  }
  // The focus is read before the window is destroyed, because destroying it moves the focus.
  const bool had_focus = GetFocus() == editor.get();
  // The old-procedure property stays, so messages sent during destruction still reach the original
  // procedure.
  RemovePropA(editor.get(), kEditorProperty);
  editor.reset();
  if (had_focus && native_) SetFocus(native_->hwnd);
  // Ended by a layout inside a refresh, the running refresh shows the cell.
  if (!refreshing_()) refresh_();
}

void CellEditor::Move(int step) {
  TStringGrid* grid = grid_;
  NativeControl* native = native_;
  // With 4 columns, Tab on column 3 of row 2 gives column 4, which wraps to column 0 of row 3.
  // Shift+Tab on column 0 of row 2 gives column 3 of row 1.
  int col = col_ + step;
  int row = row_;
  End(true);
  if (!grid || !native) return;
  const int cols = static_cast<int>(grid->ColCount());
  if (col >= cols) {
    col = 0;
    ++row;
  } else if (col < 0) {
    col = cols - 1;
    --row;
  }
  if (row < 0 || static_cast<std::size_t>(row) >= grid->DataRowCount()) return;
  grid->SetCol(col);
  // The handler is given row + 1, one past the data row index.
  if (grid->OnSelectCell) grid->OnSelectCell(col, row + 1);
  // The refresh comes first, so Start reads the new cell's rectangle from an up-to-date list view.
  refresh_();
  Start(*grid, *native, col, row);
}

void CellEditor::Notified(int code) {
  if (code == EN_KILLFOCUS || code == CBN_KILLFOCUS) End(true);
}

}  // namespace quendra::dialog_view
