// The native side of one notebook page: the windows of its controls, and what the page does with a
// notification of one of them. A page whose controls are plain fields (edits, spin edits, check boxes,
// drop-down lists) needs nothing more; the pages with grids say what a click or key in the grid means.
#pragma once

#include <windows.h>
//
#include <commctrl.h>

#include "dialog/win32/cell_editor.h"
#include "dialog/win32/native_controls.h"

namespace quendra::dialog_view {

// What a page asks of the dialog window around it.
class PageHost {
 public:
  // Brings every window of the dialog up to date from the tree.
  virtual void Refresh() = 0;
  virtual CellEditor& Editor() = 0;

 protected:
  ~PageHost() = default;
};

class PageView {
 public:
  PageView(TNotebookPage& page, PageHost& host) : page_(page), host_(host) {}
  virtual ~PageView() = default;
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  // Makes the windows of the page's controls.
  void Create(ChildWindows& windows) { controls_.Create(page_, windows); }
  NativeControls& Controls() { return controls_; }
  const TNotebookPage& Page() const { return page_; }

  // A notification from a grid of this page (`native` shows it); the answer goes back to the grid.
  virtual LRESULT GridNotified(NativeControl& native, NMHDR& header);

 protected:
  PageHost& Host() { return host_; }

 private:
  TNotebookPage& page_;
  PageHost& host_;
  NativeControls controls_;
};

}  // namespace quendra::dialog_view
