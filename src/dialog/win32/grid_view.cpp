#include "dialog/win32/grid_view.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quendra::dialog_view {

namespace {

void ShowCells(NativeControl& n, const std::vector<std::vector<std::string>>& cells) {
  SendMessageA(n.hwnd, WM_SETREDRAW, FALSE, 0);
  SendMessageA(n.hwnd, LVM_DELETEALLITEMS, 0, 0);
  for (std::size_t r = 0; r < cells.size(); ++r) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(r);
    item.pszText = const_cast<char*>(cells[r].empty() ? "" : cells[r][0].c_str());
    SendMessageA(n.hwnd, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    for (std::size_t c = 1; c < cells[r].size(); ++c) {
      item.iSubItem = static_cast<int>(c);
      item.pszText = const_cast<char*>(cells[r][c].c_str());
      SendMessageA(n.hwnd, LVM_SETITEMTEXTA, r, reinterpret_cast<LPARAM>(&item));
    }
  }
  SendMessageA(n.hwnd, WM_SETREDRAW, TRUE, 0);
}

void ShowSelection(NativeControl& n, int selected) {
  const int shown =
      static_cast<int>(SendMessageA(n.hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (shown == selected) return;
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = 0;
  SendMessageA(n.hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  if (selected >= 0) {
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(n.hwnd, LVM_SETITEMSTATE, selected, reinterpret_cast<LPARAM>(&state));
    SendMessageA(n.hwnd, LVM_ENSUREVISIBLE, selected, FALSE);
  }
}

}  // namespace

HWND MakeGridWindow(ChildWindows& windows) {
  HWND hwnd =
      windows.Make(WC_LISTVIEWA, "", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP);
  SendMessageA(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  return hwnd;
}

void CreateGridColumns(NativeControl& n) {
  auto& grid = static_cast<TStringGrid&>(*n.control);
  for (std::size_t c = 0; c < grid.ColCount(); ++c) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = grid.Column(c).Width;
    column.pszText = const_cast<char*>(grid.Column(c).Header.c_str());
    SendMessageA(n.hwnd, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
  }
}

void StretchColumn(NativeControl& n) {
  auto& grid = static_cast<TStringGrid&>(*n.control);
  RECT client;
  GetClientRect(n.hwnd, &client);
  int others = 0;
  for (std::size_t col = 0; col < grid.ColCount(); ++col)
    if (!grid.Column(col).Stretch)
      others += static_cast<int>(SendMessageA(n.hwnd, LVM_GETCOLUMNWIDTH, col, 0));
  for (std::size_t col = 0; col < grid.ColCount(); ++col) {
    if (!grid.Column(col).Stretch) continue;
    const int width = std::max<int>({grid.Column(col).Width, n.stretch_floor, client.right - others});
    if (SendMessageA(n.hwnd, LVM_GETCOLUMNWIDTH, col, 0) != width)
      SendMessageA(n.hwnd, LVM_SETCOLUMNWIDTH, col, width);
  }
}

namespace {

// A grid that only shows what the dialog found (the Test page's rows) widens every column to its texts, so
// names and values are read in full; when they are wider than the grid together, the list scrolls sideways
// rather than cutting them. Only a text wider than the whole grid (a block's full text) is cut, at that
// width.
void FitColumnsToCells(NativeControl& n) {
  constexpr int kCellPadding = 14;  // the list view's own margins around a cell's text, and a little air
  auto& grid = static_cast<TStringGrid&>(*n.control);
  RECT client;
  GetClientRect(n.hwnd, &client);
  n.stretch_floor = 0;
  for (std::size_t col = 0; col < grid.ColCount(); ++col) {
    int width = grid.Column(col).Width;  // the layout's width, which its header fits
    for (const std::vector<std::string>& row : n.cells) {
      const int text = static_cast<int>(
          SendMessageA(n.hwnd, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(row[col].c_str())));
      width = std::max(width, std::min<int>(text + kCellPadding, client.right));
    }
    if (grid.Column(col).Stretch) {
      n.stretch_floor = width;  // StretchColumn gives it the rest of the width, never less than this
    } else {
      SendMessageA(n.hwnd, LVM_SETCOLUMNWIDTH, col, width);
    }
  }
}

}  // namespace

void SyncGrid(NativeControl& n) {
  auto& grid = static_cast<TStringGrid&>(*n.control);
  std::vector<std::vector<std::string>> cells(grid.DataRowCount());
  for (std::size_t r = 0; r < cells.size(); ++r)
    for (std::size_t c = 0; c < grid.ColCount(); ++c) cells[r].push_back(grid.Cell(c, r));
  if (cells != n.cells) {
    ShowCells(n, cells);
    n.cells = std::move(cells);
    if (grid.ReadOnly) FitColumnsToCells(n);
    // Rows that come or go may bring or take the vertical scroll bar, and with it client width.
    StretchColumn(n);
  }
  ShowSelection(n, grid.HasCurrentDataRow() ? grid.Row() - 1 : -1);
}

}  // namespace quendra::dialog_view
