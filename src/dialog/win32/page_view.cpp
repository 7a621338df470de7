/*
 * By default a page ignores every grid notification and answers zero.
 */
#include "dialog/win32/page_view.h"

namespace quendra::dialog_view {

LRESULT PageView::GridNotified(NativeControl&, NMHDR&) {
  return 0;
}

}  // namespace quendra::dialog_view
