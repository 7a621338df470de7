// The page "Test": its grid of result rows is only read; a click selects a row, which stays selected when
// the dialog is brought up to date.
#pragma once

#include "dialog/win32/page_view.h"

namespace quendra::dialog_view {

class TestPageView : public PageView {
 public:
  using PageView::PageView;

  LRESULT GridNotified(NativeControl& native, NMHDR& header) override;
};

}  // namespace quendra::dialog_view
