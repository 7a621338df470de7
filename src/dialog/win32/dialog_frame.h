// The options dialog's window around its pages: the side bar, the title, the bottom panel's buttons, the
// modal message loop, help, file boxes, the preset menu, the bounds, and the messages a test driver sends
// (dialog_window.h). Each notebook page has a PageView of its own; the frame creates them in tree order,
// routes their notifications to them and keeps every window up to date from the tree after each action.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialog/options_dialog.h"
#include "dialog/win32/cell_editor.h"
#include "dialog/win32/child_windows.h"
#include "dialog/win32/native_controls.h"
#include "dialog/win32/native_text_measure.h"
#include "dialog/win32/page_view.h"
#include "dialog/win32/window_handles.h"

namespace quendra::dialog_view {

class DialogFrame final : public PageHost {
 public:
  DialogFrame(TfrmOption& form, HWND owner) : form_(form), owner_(owner) {}
  ~DialogFrame();
  DialogFrame(const DialogFrame&) = delete;
  DialogFrame& operator=(const DialogFrame&) = delete;

  // Shows the dialog modally and returns how it closed.
  TModalResult Run();

  void Refresh() override { Sync(); }
  CellEditor& Editor() override { return *editor_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  // The messages of the test driver's protocol; nullopt for any other message.
  std::optional<LRESULT> DriverMessage(UINT message, WPARAM wparam, LPARAM lparam);

  // Run, step by step.
  bool CreateDialogWindow();
  void FitTexts(DWORD style, DWORD ex_style);
  void CreateSideBar();
  void CreateControls();
  std::unique_ptr<PageView> MakePageView(TNotebookPage& page);
  // Runs the modal loop; the exit code when the thread was asked to quit meanwhile.
  std::optional<int> ShowModal();
  void Destroy();

  // State of the tree -> native windows.
  void Sync();
  void SyncPositions();
  void PlaceSideBar();
  void ApplyFormBounds();
  void ReadFormBounds();
  // Paints the whole window now and hands the picture to the display.
  void PaintNow();

  // User actions -> the tree.
  void Command(HWND from, int code);
  bool SideBarClicked(HWND from, int code);
  void ButtonClicked(TButton& button, HWND from);
  LRESULT Notify(NMHDR* header);
  void Finish(TModalResult result);
  void DropDown(TButton& button, HWND hwnd);
  void ShowHelp(HWND focus);
  bool ExecuteFileBox(TFileDialog& box);

  // The control shown by `hwnd`, and the page that holds it (null for the frame's own controls).
  std::pair<NativeControl*, PageView*> Find(HWND hwnd);
  NativeControl* FindByControl(const TControl* control);
  LRESULT FindControl(const char* name);
  std::string ControlName(HWND hwnd);

  TfrmOption& form_;
  HWND owner_;
  UniqueWindow window_;
  HWND hwnd_ = nullptr;  // window_, for short
  HWND tooltip_ = nullptr;
  HFONT font_ = nullptr;
  UniqueFont title_font_;
  std::optional<NativeTextMeasure> measure_;
  std::optional<ChildWindows> windows_;
  // The frame's own controls (title, rule, bottom panel) and the pages, each with theirs.
  NativeControls own_;
  std::vector<std::unique_ptr<PageView>> pages_;
  std::vector<std::pair<TSideBarButton*, HWND>> side_buttons_;
  std::vector<HWND> group_headers_;
  // After the windows: it closes before they go.
  std::optional<CellEditor> editor_;
  bool syncing_ = false;
  bool done_ = false;
  TModalResult result_ = TModalResult::mrCancel;
  TBounds applied_bounds_;
};

}  // namespace quendra::dialog_view
