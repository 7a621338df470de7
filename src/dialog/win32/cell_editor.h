// The in-place editor of a grid cell: an edit field over a text cell, a drop-down list over a cell whose
// column has items. Enter keeps what was typed, Escape drops it, Tab and Shift+Tab move to the next and the
// previous cell; losing the focus keeps it. One editor is open at a time in the whole dialog.
#pragma once

#include <windows.h>

#include <functional>

#include "dialog/win32/child_windows.h"
#include "dialog/win32/native_controls.h"
#include "dialog/win32/native_text_measure.h"
#include "dialog/win32/window_handles.h"

namespace quendra::dialog_view {

class CellEditor {
 public:
  // `refresh` brings the whole dialog up to date; `refreshing` tells whether that is under way. `measure`
  // may be null; everything borrowed outlives the editor.
  CellEditor(ChildWindows& windows, const NativeTextMeasure* measure, std::function<void()> refresh,
             std::function<bool()> refreshing)
      : windows_(windows),
        measure_(measure),
        refresh_(std::move(refresh)),
        refreshing_(std::move(refreshing)) {}
  CellEditor(const CellEditor&) = delete;
  CellEditor& operator=(const CellEditor&) = delete;

  // Opens the editor over cell (`col`, data row `data_row`) of `grid`, shown by `native`; an open editor is
  // closed first, keeping its text.
  void Start(TStringGrid& grid, NativeControl& native, int col, int data_row);
  // Closes the editor; with `commit` its text goes into the cell.
  void End(bool commit);

  bool IsOpen() const { return static_cast<bool>(window_); }
  HWND Window() const { return window_.get(); }
  // The grid of the open editor; null when none is open.
  const TStringGrid* Grid() const { return window_ ? grid_ : nullptr; }
  // A notification of the editor's window: losing the focus keeps the text.
  void Notified(int code);

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  HWND MakePickList(const TGridColumn& column, const std::string& text, const RECT& cell);
  HWND MakeTextField(const std::string& text, const RECT& cell);
  // Closes the editor and opens it on the cell `step` columns on, wrapping to the next or previous row.
  void Move(int step);

  ChildWindows& windows_;
  const NativeTextMeasure* measure_;
  std::function<void()> refresh_;
  std::function<bool()> refreshing_;
  UniqueWindow window_;
  TStringGrid* grid_ = nullptr;
  NativeControl* native_ = nullptr;
  int col_ = 0;
  int row_ = 0;
};

}  // namespace quendra::dialog_view
