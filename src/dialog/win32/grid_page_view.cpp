/*
 * Turns list view notifications from a page's grids into changes on the model grid, then asks the
 * host to refresh the window. A selection reports the new row to OnSelectCell. A click also moves
 * the column and opens the host's cell editor on the cell hit. Keys insert, delete or edit rows.
 * Model rows are the list view's item index plus 1.
 */
#include "dialog/win32/grid_page_view.h"

#include <algorithm>

namespace quendra::dialog_view {

LRESULT GridPageView::GridNotified(NativeControl& native, NMHDR& header) {
  auto& grid = static_cast<TStringGrid&>(*native.control);
  switch (header.code) {
    case LVN_ITEMCHANGED:
      RowSelected(grid, reinterpret_cast<const NMLISTVIEW&>(header));
      return 0;
    case NM_CLICK:
    case NM_DBLCLK:
      CellClicked(grid, native, reinterpret_cast<const NMITEMACTIVATE&>(header));
      return 0;
    case LVN_KEYDOWN:
      KeyPressed(grid, native, reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey);
      return 0;
    default:
      return 0;
  }
}

void GridPageView::RowSelected(TStringGrid& grid, const NMLISTVIEW& change) {
  // Only a change that newly selects a row counts; the old row losing its selection sends its own
  // notification, which is ignored.
  if ((change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_SELECTED) &&
      !(change.uOldState & LVIS_SELECTED) && grid.OnSelectCell) {
    grid.OnSelectCell(grid.Col(), change.iItem + 1);
    Host().Refresh();
  }
}

void GridPageView::CellClicked(TStringGrid& grid, NativeControl& native, const NMITEMACTIVATE& click) {
  LVHITTESTINFO hit{};
  hit.pt = click.ptAction;
  if (SendMessageA(native.hwnd, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0 || hit.iItem < 0)
    return;
  grid.SetCol(hit.iSubItem);
  if (grid.OnSelectCell) grid.OnSelectCell(hit.iSubItem, hit.iItem + 1);
  Host().Refresh();
  Host().Editor().Start(grid, native, hit.iSubItem, hit.iItem);
}

void GridPageView::KeyPressed(TStringGrid& grid, NativeControl& native, WORD key) {
  if (key == VK_INSERT) {
    const std::size_t at =
        grid.HasCurrentDataRow() ? static_cast<std::size_t>(grid.Row() - 1) : grid.DataRowCount();
    grid.InsertRow(at);
    grid.SetRow(static_cast<int>(at) + 1);
    if (grid.OnRowInserted) grid.OnRowInserted();
    Host().Refresh();
  } else if (key == VK_DELETE && (GetKeyState(VK_CONTROL) & 0x8000) && grid.HasCurrentDataRow()) {
    grid.DeleteRow(static_cast<std::size_t>(grid.Row() - 1));
    if (grid.OnRowDeleted) grid.OnRowDeleted();
    Host().Refresh();
  } else if (key == VK_F2 && grid.HasCurrentDataRow()) {
    Host().Editor().Start(grid, native, std::max(grid.Col(), 0), grid.Row() - 1);
  }
}

}  // namespace quendra::dialog_view
