// The pages "XML nodes" and "Filter": a rule grid the user edits in place. A click opens the cell's editor
// (F2 the current cell's), Insert adds a row above the current one, Ctrl+Delete removes the current row;
// the grid's events tell the dialog's tree.
#pragma once

#include "dialog/win32/page_view.h"

namespace quendra::dialog_view {

class GridPageView : public PageView {
 public:
  using PageView::PageView;

  LRESULT GridNotified(NativeControl& native, NMHDR& header) override;

 private:
  void RowSelected(TStringGrid& grid, const NMLISTVIEW& change);
  void CellClicked(TStringGrid& grid, NativeControl& native, const NMITEMACTIVATE& click);
  void KeyPressed(TStringGrid& grid, NativeControl& native, WORD key);
};

}  // namespace quendra::dialog_view
