// The native list view that shows a TStringGrid: one column per grid column, one item per data row, the
// stretching column taking the client width the others leave.
#pragma once

#include <windows.h>

#include "dialog/win32/child_windows.h"
#include "dialog/win32/native_controls.h"

namespace quendra::dialog_view {

HWND MakeGridWindow(ChildWindows& windows);
void CreateGridColumns(NativeControl& grid);
// The grid's stretching column takes the client width the other columns leave.
void StretchColumn(NativeControl& grid);
// Cells and the selected row from the grid.
void SyncGrid(NativeControl& grid);

}  // namespace quendra::dialog_view
