/*
 * Turns a newly selected list-view item into the grid's current row, then brings the whole dialog
 * up to date.
 */
#include "dialog/win32/test_page_view.h"

namespace quendra::dialog_view {

LRESULT TestPageView::GridNotified(NativeControl& native, NMHDR& header) {
  if (header.code != LVN_ITEMCHANGED) return 0;
  const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
  if ((change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_SELECTED) &&
      !(change.uOldState & LVIS_SELECTED)) {
    // List-view items count from zero and grid rows from one, so item 0 selects row 1.
    static_cast<TStringGrid&>(*native.control).SetRow(change.iItem + 1);
    Host().Refresh();
  }
  return 0;
}

}  // namespace quendra::dialog_view
