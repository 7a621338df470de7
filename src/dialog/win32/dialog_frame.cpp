/*
 * Runs the options dialog as a modal top-level window built from the form's component tree. Run
 * registers the class once and fits the texts. It then creates the window with this frame stored
 * in GWLP_USERDATA, builds the side bar, the frame's own controls and one PageView per notebook
 * page, and loops on messages until Finish sets done_. WindowProc forwards each message to Handle,
 * and commands and notifications change the tree. Sync then writes the whole tree back into the
 * native windows, with syncing_ set so that the messages it causes are ignored. Destroy detaches
 * the frame from the window and the measure from the layout before the window goes.
 */
#include "dialog/win32/dialog_frame.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <string_view>

#include "base/ascii_text.h"
#include "component/text_numbers.h"
#include "dialog/test_page.h"
#include "dialog/win32/dialog_window.h"
#include "dialog/win32/grid_page_view.h"
#include "dialog/win32/test_page_view.h"
#include "dialog/win32/window_text.h"

namespace quendra::dialog_view {

namespace {

constexpr UINT kHelpContextCommand = 0x000F;  // HH_HELP_CONTEXT
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = WS_EX_CONTEXTHELP | WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;

// Filters are written "Name|*.ext|..."; the system wants the parts separated by NULs, ending in two.
std::string SystemFilter(const std::string& filter) {
  std::string out = filter;
  // Example: "Text|*.txt" becomes "Text\0*.txt\0\0", the name and pattern pairs that the open and
  // save boxes read.
  std::replace(out.begin(), out.end(), '|', '\0');
  out.append(2, '\0');
  return out;
}

using HtmlHelpFn = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);

HtmlHelpFn LoadHtmlHelp() {
  // Loaded once and kept for the life of the process, as the help viewer expects.
  static HtmlHelpFn fn = [] {
    HMODULE module = LoadLibraryA("hhctrl.ocx");
    // A missing library or export yields null, and ShowHelp then shows nothing.
    FARPROC proc = module ? GetProcAddress(module, "HtmlHelpA") : nullptr;
    // The cast goes through a plain function pointer type before reaching the HtmlHelpA signature.
    return reinterpret_cast<HtmlHelpFn>(reinterpret_cast<void (*)()>(proc));
  }();
  return fn;
}

// Initialises the common controls the views use and registers the window class, both once per
// process through a static local's initialiser.
void RegisterClassOnce() {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX icc{
        sizeof icc, ICC_LISTVIEW_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // The class starts on DefWindowProcA, so messages sent during CreateWindowExA go to the
    // default procedure before any frame is attached.
    wc.lpfnWndProc = &DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour index plus one is the system's way of naming that colour as a class brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kOptionsDialogClassName;
    // If registration fails, CreateWindowExA fails too and Run answers mrCancel.
    return RegisterClassExA(&wc) != 0;
  }();
  (void)registered;
}

// The host window is disabled while the dialog is shown over it, and enabled and active again after.
class ModalOwner {
 public:
  // Only an owner that was enabled is disabled, so the destructor never enables a window that was
  // already disabled before the dialog.
  explicit ModalOwner(HWND owner) : owner_(owner), was_enabled_(owner && IsWindowEnabled(owner)) {
    if (was_enabled_) EnableWindow(owner_, FALSE);
  }
  ~ModalOwner() {
    if (was_enabled_) EnableWindow(owner_, TRUE);
    // This runs for any non-null owner, including one that was left disabled.
    if (owner_) SetActiveWindow(owner_);
  }
  ModalOwner(const ModalOwner&) = delete;
  ModalOwner& operator=(const ModalOwner&) = delete;

 private:
  HWND owner_;
  bool was_enabled_;
};

}  // namespace

DialogFrame::~DialogFrame() {
  // The layout holds a pointer into measure_, which is destroyed with this frame.
  form_.Layout().SetMeasure(nullptr);
  if (hwnd_) SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
  editor_.reset();
}

LRESULT CALLBACK DialogFrame::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // This is null until CreateDialogWindow stores the frame, and null again after Destroy or the
  // destructor clears it.
  auto* self = reinterpret_cast<DialogFrame*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(hwnd, message, wparam, lparam);
  try {
    return self->Handle(message, wparam, lparam);
  } catch (...) {
    // A failing handler must not unwind through the system's window procedure: end the dialog as Cancel.
    self->Finish(TModalResult::mrCancel);
    return 0;
  }
}

TModalResult DialogFrame::Run() {
  RegisterClassOnce();
  // File boxes that the form's own code opens come here so that the dialog window owns them;
  // Destroy clears this hook.
  form_.ExecuteFileBox = [this](TFileDialog& box) { return ExecuteFileBox(box); };
  if (!CreateDialogWindow()) return TModalResult::mrCancel;
  const std::optional<int> quit = ShowModal();
  // Leaving the loop without Finish, on a quit message or a GetMessageA error, counts as Cancel.
  if (!done_) result_ = TModalResult::mrCancel;
  Destroy();
  // The quit request belongs to the host's own loop.
  if (quit) PostQuitMessage(*quit);
  return result_;
}

void DialogFrame::FitTexts(DWORD style, DWORD ex_style) {
  font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // The negative height asks GDI for that character height, not a cell height, in the title
  // label's own font name.
  title_font_.reset(CreateFontA(-form_.lblTitle->FontHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                                DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                DEFAULT_PITCH, form_.lblTitle->FontName.c_str()));
  // The texts are in the module's language by now: the controls take the room they need in these fonts.
  measure_.emplace(font_, title_font_.get(), form_.lblTitle);
  RECT frame{0, 0, 0, 0};
  // On an empty rectangle this gives what the caption and borders add. For example {-8,-31,8,8}
  // passes 16 by 39 to the form as the frame's extra width and height.
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  form_.FitTexts([this](const TControl& shown_by, const std::string& text, TextChrome chrome,
                        int wrap_width) { return (*measure_)(shown_by, text, chrome, wrap_width); },
                 {frame.right - frame.left, frame.bottom - frame.top});
}

bool DialogFrame::CreateDialogWindow() {
  FitTexts(kWindowStyle, kWindowExStyle);
  // The bounds come from the form as FitTexts left them; ApplyFormBounds later keeps them on a
  // monitor.
  window_.reset(CreateWindowExA(kWindowExStyle, kOptionsDialogClassName, form_.Caption.c_str(), kWindowStyle,
                                form_.Left(), form_.Top(), form_.Width(), form_.Height(), owner_, nullptr,
                                GetModuleHandleA(nullptr), nullptr));
  hwnd_ = window_.get();
  if (!hwnd_) return false;
  // The frame is stored before the procedure is swapped, so WindowProc never runs for this window
  // without finding its frame.
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
  // Owned by the dialog window, it goes with it.
  tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, nullptr, nullptr);
  // Setting a maximum width lets long hints wrap over several lines.
  SendMessageA(tooltip_, TTM_SETMAXTIPWIDTH, 0, 400);
  // windows_ and editor_ exist only from here on, which is why WM_SIZE checks windows_.
  windows_.emplace(hwnd_, font_, tooltip_);
  // The editor gets two callbacks: one to sync the window, and one to ask whether a sync is
  // running.
  editor_.emplace(
      *windows_, &*measure_, [this] { Sync(); }, [this] { return syncing_; });
  CreateSideBar();
  CreateControls();
  // ApplyFormBounds places every control, and Sync then fills in their texts and states.
  ApplyFormBounds();
  Sync();
  return true;
}

void DialogFrame::CreateSideBar() {
  TzelSideBar& bar = *form_.SideBar;
  if (bar.ShowsGroupHeaders())
    for (const std::string& group : bar.Groups())
      group_headers_.push_back(windows_->Make("STATIC", group, SS_LEFT | WS_VISIBLE));
  for (std::size_t i = 0; i < bar.ButtonCount(); ++i) {
    TSideBarButton& button = bar.Button(i);
    // Push-like auto radio buttons, so the selected page's button shows pressed.
    HWND hwnd = windows_->Make("BUTTON", LiteralCaption(button.Caption),
                               BS_AUTORADIOBUTTON | BS_PUSHLIKE | BS_MULTILINE | WS_TABSTOP | WS_VISIBLE);
    side_buttons_.emplace_back(&button, hwnd);
  }
}

std::unique_ptr<PageView> DialogFrame::MakePageView(TNotebookPage& page) {
  // Pages that hold the XMLs or Filters grid get a GridPageView, the sample test page a
  // TestPageView, and every other page a plain PageView.
  if (form_.XMLs->Parent() == &page || form_.Filters->Parent() == &page)
    return std::make_unique<GridPageView>(page, *this);
  if (&form_.SampleTest().Page() == &page) return std::make_unique<TestPageView>(page, *this);
  return std::make_unique<PageView>(page, *this);
}

void DialogFrame::CreateControls() {
  // In tree order, which is the order of the tab key: the title, the pages, the bottom panel.
  for (TControl* child : form_.Controls()) {
    if (child != form_.Notebook) {
      own_.Create(*child, *windows_);
      continue;
    }
    for (TNotebookPage* page : form_.Notebook->Pages()) {
      pages_.push_back(MakePageView(*page));
      // The page's controls are created right after its view, keeping the tab order of the tree.
      pages_.back()->Create(*windows_);
    }
  }
  if (NativeControl* title = own_.FindByControl(form_.lblTitle))
    SendMessageA(title->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(title_font_.get()), FALSE);
  // Frames lie beneath what they hold: the innermost above the outer ones, all below the controls.
  for (auto page = pages_.rbegin(); page != pages_.rend(); ++page) {
    std::vector<NativeControl>& natives = (*page)->Controls().All();
    for (auto it = natives.rbegin(); it != natives.rend(); ++it)
      if (it->kind == NativeKind::Group || it->kind == NativeKind::RadioGroup)
        SetWindowPos(it->hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

std::optional<int> DialogFrame::ShowModal() {
  // The owner stays disabled for the whole loop and is enabled again when modal goes out of scope,
  // before Run destroys the window.
  ModalOwner modal(owner_);
  ShowWindow(hwnd_, SW_SHOW);
  // Focus starts on Cancel, which DM_GETDEFID also names as the default button.
  if (NativeControl* cancel = FindByControl(form_.btnCancel)) SetFocus(cancel->hwnd);
  std::optional<int> quit;
  MSG msg;
  while (!done_) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    // GetMessageA answers 0 for WM_QUIT, whose wParam is the exit code Run posts again, and -1 on
    // error, which ends the loop with no code.
    if (got == 0 || got == -1) {
      if (got == 0) quit = static_cast<int>(msg.wParam);
      break;
    }
    // F1 is handled straight from the thread's queue for whichever window has focus, and is never
    // dispatched.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1) {
      ShowHelp(GetFocus());
      continue;
    }
    // IsDialogMessageA handles Tab, arrows, Enter and Esc for the dialog's controls.
    if (!IsDialogMessageA(hwnd_, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  // The final bounds are read while the window still exists.
  ReadFormBounds();
  return quit;
}

void DialogFrame::Destroy() {
  form_.Layout().SetMeasure(nullptr);
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
  // The editor is reset before the window, whose children it uses.
  editor_.reset();
  window_.reset();
  hwnd_ = nullptr;
  form_.ExecuteFileBox = nullptr;
}

void DialogFrame::PaintNow() {
  // Frame, backgrounds and all children are repainted before RedrawWindow returns.
  RedrawWindow(hwnd_, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
  // A wait, even one that returns at once, hands what the thread has painted to the display (wine flushes its
  // window surfaces before any wait for messages).
  MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0);
}

void DialogFrame::ApplyFormBounds() {
  TBounds b = form_.Bounds();
  // Keep the window where a screen can show it: a monitor that went away leaves it on the nearest one.
  RECT wanted{b.Left, b.Top, b.Right(), b.Bottom()};
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(MonitorFromRect(&wanted, MONITOR_DEFAULTTONEAREST), &info)) {
    const RECT& work = info.rcWork;
    // Width and height shrink to the work area first, so the clamp ranges below are never
    // reversed. Example: with a work area from 0 to 1920, Left 1800 and Width 600, Left becomes
    // 1920 - 600 = 1320.
    b.Width = std::min<int>(b.Width, work.right - work.left);
    b.Height = std::min<int>(b.Height, work.bottom - work.top);
    b.Left = std::clamp<int>(b.Left, work.left, work.right - b.Width);
    b.Top = std::clamp<int>(b.Top, work.top, work.bottom - b.Height);
  }
  form_.SetBounds(b);
  // Recorded so that Sync applies bounds again only when the form's bounds differ from what was
  // set here.
  applied_bounds_ = b;
  SetWindowPos(hwnd_, nullptr, b.Left, b.Top, b.Width, b.Height, SWP_NOZORDER | SWP_NOACTIVATE);
  SyncPositions();
}

void DialogFrame::ReadFormBounds() {
  RECT r;
  // A minimised window's rectangle is not its usable size, so the bounds are left unchanged while
  // it is iconic.
  if (!hwnd_ || IsIconic(hwnd_) || !GetWindowRect(hwnd_, &r)) return;
  form_.SetBounds({r.left, r.top, r.right - r.left, r.bottom - r.top});
  applied_bounds_ = form_.Bounds();
}

void DialogFrame::PlaceSideBar() {
  // Buttons sit 4 pixels in from each side of the bar.
  const int button_width = form_.SideBar->Width() - 8;
  const int button_height = form_.Layout().SideBarButtonHeight();
  int y = 4;
  std::size_t header = 0;
  int last_group = -1;
  for (auto& [button, hwnd] : side_buttons_) {
    // Each change of Group takes the next header, 16 high, with 18 pixels taken. Example with
    // button height 40: header at 4, first button at 22, the next at 22 + 42 = 64.
    if (button->Group != last_group && header < group_headers_.size()) {
      MoveWindow(group_headers_[header++], 4, y, button_width, 16, FALSE);
      y += 18;
    }
    last_group = button->Group;
    // The caption is fitted again to the current button width on every placement.
    SetText(hwnd, measure_->SideBarText(*form_.SideBar, button->Caption, button_width));
    // Nothing repaints per move; SyncPositions invalidates the whole window at the end.
    MoveWindow(hwnd, 4, y, button_width, button_height, FALSE);
    y += button_height + 2;
  }
}

void DialogFrame::SyncPositions() {
  RECT client;
  GetClientRect(hwnd_, &client);
  // The form lays out its model controls for the client size, and each native window is then moved
  // to match.
  form_.ArrangeControls(client.right, client.bottom);
  PlaceSideBar();
  own_.Place(form_);
  for (auto& page : pages_) page->Controls().Place(form_);
  // An open cell editor is ended with End(true), since its cell may have moved.
  if (editor_) editor_->End(true);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void DialogFrame::Sync() {
  // While this is set, Handle ignores the WM_COMMAND and WM_NOTIFY messages that setting texts and
  // checks sends back, so a sync never feeds itself.
  syncing_ = true;
  SetText(hwnd_, form_.Caption);
  for (auto& [button, hwnd] : side_buttons_)
    SendMessageA(hwnd, BM_SETCHECK, button->PageNumber() == form_.SideBar->SelectedPage() ? BST_CHECKED : 0,
                 0);
  own_.Sync(form_);
  for (auto& page : pages_) page->Controls().Sync(form_);
  // Bounds that an event handler changed are applied here.
  if (!(form_.Bounds() == applied_bounds_)) ApplyFormBounds();
  syncing_ = false;
}

std::pair<NativeControl*, PageView*> DialogFrame::Find(HWND hwnd) {
  // The frame's own controls are searched before the pages; a hit among them has no page.
  if (NativeControl* native = own_.Find(hwnd)) return {native, nullptr};
  for (auto& page : pages_)
    if (NativeControl* native = page->Controls().Find(hwnd)) return {native, page.get()};
  return {nullptr, nullptr};
}

NativeControl* DialogFrame::FindByControl(const TControl* control) {
  if (NativeControl* native = own_.FindByControl(control)) return native;
  for (auto& page : pages_)
    if (NativeControl* native = page->Controls().FindByControl(control)) return native;
  return nullptr;
}

LRESULT DialogFrame::FindControl(const char* name) {
  if (name == nullptr) return 0;
  const std::string_view wanted(name);
  if (wanted.rfind("SideBar.", 0) == 0) {
    // Example: "SideBar.3" parses "3" and answers page 3's button. A suffix that does not parse
    // answers 0.
    const auto page = ParseInteger(wanted.substr(8));
    for (auto& [button, hwnd] : side_buttons_)
      if (page && button->PageNumber() == *page) return reinterpret_cast<LRESULT>(hwnd);
    return 0;
  }
  // For example, "XMLs.editor" is split at the first ".editor". It answers the editor only when
  // the grid being edited has that name, compared by ASCII letters without case.
  const std::size_t dot = wanted.find(".editor");
  if (dot != std::string_view::npos) {
    const TStringGrid* grid = editor_ ? editor_->Grid() : nullptr;
    return grid && SameTextAscii(grid->Name(), wanted.substr(0, dot))
               ? reinterpret_cast<LRESULT>(editor_->Window())
               : 0;
  }
  if (HWND hwnd = own_.FindByName(wanted)) return reinterpret_cast<LRESULT>(hwnd);
  for (auto& page : pages_)
    if (HWND hwnd = page->Controls().FindByName(wanted)) return reinterpret_cast<LRESULT>(hwnd);
  return 0;
}

std::string DialogFrame::ControlName(HWND hwnd) {
  for (auto& [button, button_hwnd] : side_buttons_)
    if (button_hwnd == hwnd) return "SideBar." + std::to_string(button->PageNumber());
  if (hwnd != nullptr && editor_ && hwnd == editor_->Window()) return editor_->Grid()->Name() + ".editor";
  const auto [native, page] = Find(hwnd);
  return native ? NativeName(*native, hwnd) : std::string();
}

LRESULT DialogFrame::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // IDs start at 1000, so IDCANCEL with no control window comes from IsDialogMessageA's
      // handling of Esc.
      if (lparam == 0 && LOWORD(wparam) == IDCANCEL) {
        Finish(TModalResult::mrCancel);
        return 0;
      }
      // Commands sent while syncing are echoes of Sync's own changes and are dropped.
      if (lparam != 0 && !syncing_) Command(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
      return 0;
    case WM_NOTIFY:
      return Notify(reinterpret_cast<NMHDR*>(lparam));
    case DM_GETDEFID:
      // Enter presses Cancel, because IsDialogMessageA asks for the default button through
      // DM_GETDEFID.
      if (NativeControl* cancel = FindByControl(form_.btnCancel))
        return MAKELRESULT(GetDlgCtrlID(cancel->hwnd), DC_HASDEFID);
      return 0;
    case WM_CLOSE:
      Finish(TModalResult::mrCancel);
      return 0;
    case WM_SIZE:
      // WM_SIZE also arrives during creation, before windows_ exists; nothing is placed then.
      if (wparam != SIZE_MINIMIZED && windows_) {
        ReadFormBounds();
        SyncPositions();
      }
      return 0;
    case WM_MOVE:
      ReadFormBounds();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      // The form's minimum sizes bound how small the user can drag the window.
      info->ptMinTrackSize.x = form_.MinWidth;
      info->ptMinTrackSize.y = form_.MinHeight;
      return 0;
    }
    case WM_HELP: {
      const auto* help = reinterpret_cast<const HELPINFO*>(lparam);
      // WM_HELP from the caption's help button names the window clicked; any other request falls
      // back to the focused window.
      ShowHelp(help && help->iContextType == HELPINFO_WINDOW ? static_cast<HWND>(help->hItemHandle)
                                                             : GetFocus());
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // Statics and buttons draw on the button face colour, matching the class background.
      SetBkColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
      if (const std::optional<LRESULT> answer = DriverMessage(message, wparam, lparam)) return *answer;
      return DefWindowProcA(hwnd_, message, wparam, lparam);
  }
}

std::optional<LRESULT> DialogFrame::DriverMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kMsgFindControl) return FindControl(reinterpret_cast<const char*>(lparam));
  if (message == kMsgControlName && lparam != 0) {
    const std::string name = ControlName(reinterpret_cast<HWND>(wparam));
    // Example: a 300-character name is cut to 255 characters plus a NUL in the 256-character
    // buffer, and 255 is answered.
    const std::size_t length = std::min(name.size(), kControlNameSize - 1);
    name.copy(reinterpret_cast<char*>(lparam), length);
    reinterpret_cast<char*>(lparam)[length] = '\0';
    return static_cast<LRESULT>(length);
  }
  if (message == kMsgPaintNow) {
    PaintNow();
    return 1;
  }
  return std::nullopt;
}

bool DialogFrame::SideBarClicked(HWND from, int code) {
  for (auto& [button, hwnd] : side_buttons_) {
    if (hwnd != from || code != BN_CLICKED) continue;
    // An open cell editor is ended before the page changes.
    if (editor_->IsOpen()) editor_->End(true);
    form_.SideBar->SelectPage(button->PageNumber());
    Sync();
    return true;
  }
  return false;
}

void DialogFrame::Command(HWND from, int code) {
  // Side bar buttons, then the open editor, then the controls of the tree; the first that claims
  // the window takes the command.
  if (SideBarClicked(from, code)) return;
  if (editor_->IsOpen() && from == editor_->Window()) {
    editor_->Notified(code);
    return;
  }
  NativeControl* native = Find(from).first;
  if (native == nullptr) return;
  if (native->kind == NativeKind::Button) {
    if (code == BN_CLICKED) ButtonClicked(static_cast<TButton&>(*native->control), from);
    return;
  }
  // Sync runs only when TakeUserInput returns true.
  if (TakeUserInput(*native, from, code)) Sync();
}

void DialogFrame::ButtonClicked(TButton& button, HWND from) {
  // An open cell editor ends before any button acts, so OnClick sees the tree without a pending
  // edit.
  if (editor_->IsOpen()) editor_->End(true);
  if (button.DropDownMenu) {
    DropDown(button, from);
    Sync();
    return;
  }
  if (button.OnClick) button.OnClick();
  // The button's own ModalResult wins over one that OnClick set on the form. Either ends the
  // dialog; otherwise the window is synced to OnClick's changes.
  if (button.ModalResult != TModalResult::mrNone) return Finish(button.ModalResult);
  if (form_.ModalResult() != TModalResult::mrNone) return Finish(form_.ModalResult());
  Sync();
}

LRESULT DialogFrame::Notify(NMHDR* header) {
  if (header == nullptr || syncing_) return 0;
  // Notifications name their source in the header, so the page that holds it can take grid
  // messages.
  const auto [native, page] = Find(header->hwndFrom);
  if (native == nullptr) return 0;
  if (native->kind == NativeKind::Spin && header->code == UDN_DELTAPOS) {
    MoveSpin(*native, reinterpret_cast<const NMUPDOWN*>(header)->iDelta);
    return TRUE;  // the arrows' own position stays in the middle of their range
  }
  if (native->kind != NativeKind::Grid || page == nullptr) return 0;
  return page->GridNotified(*native, *header);
}

void DialogFrame::DropDown(TButton& button, HWND hwnd) {
  TPopupMenu& menu = *button.DropDownMenu;
  if (menu.OnPopup) menu.OnPopup(menu);
  UniqueMenu popup(CreatePopupMenu());
  for (std::size_t i = 0; i < menu.Count(); ++i) {
    const TMenuItem& item = menu.Items(i);
    if (!item.Visible) continue;
    if (item.IsSeparator())
      AppendMenuA(popup.get(), MF_SEPARATOR, 0, nullptr);
    else
      AppendMenuA(popup.get(), MF_STRING, i + 1, item.Caption.c_str());
  }
  RECT r;
  GetWindowRect(hwnd, &r);
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      popup.get(), TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, r.left, r.bottom, 0, hwnd_, nullptr));
  // The menu is freed before the item's OnClick runs.
  popup.reset();
  // Example: choosing the third item answers 3, which runs Items(2); 0 or an ID beyond Count does
  // nothing.
  if (chosen == 0 || chosen > menu.Count()) return;
  TMenuItem& item = menu.Items(chosen - 1);
  if (item.OnClick) item.OnClick(item);
}

bool DialogFrame::ExecuteFileBox(TFileDialog& box) {
  const bool open = dynamic_cast<TOpenDialog*>(&box) != nullptr;
  const std::string filter = SystemFilter(box.Filter);
  std::string file = box.FileName;
  // The buffer holds the proposed name and then the chosen path. It is at least MAX_PATH * 4
  // characters, or the name plus its NUL when that is longer.
  file.resize(std::max<std::size_t>(file.size() + 1, MAX_PATH * 4), '\0');
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwnd_;
  ofn.lpstrFilter = filter.c_str();
  // A negative FilterIndex is passed as 0.
  ofn.nFilterIndex = static_cast<DWORD>(std::max(box.FilterIndex, 0));
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = box.InitialDir.empty() ? nullptr : box.InitialDir.c_str();
  ofn.lpstrDefExt = box.DefaultExt.empty() ? nullptr : box.DefaultExt.c_str();
  ofn.lpstrTitle = box.Title.empty() ? nullptr : box.Title.c_str();
  // A preset is loaded only from a file that exists; a new one may be saved under any name.
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR |
              (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
  const BOOL ok = open ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
  if (!ok) return false;
  // c_str() stops at the first NUL, dropping the buffer's padding.
  box.FileName = file.c_str();
  box.FilterIndex = static_cast<int>(ofn.nFilterIndex);
  return true;
}

void DialogFrame::ShowHelp(HWND focus) {
  int context = 0;
  if (NativeControl* native = Find(focus).first) {
    // The context comes from the focused control or its nearest parent that has one, then from the
    // active page, then from the form.
    for (const TControl* c = native->control; c != nullptr && context == 0; c = c->Parent())
      context = c->HelpContext;
  }
  if (context == 0 && form_.Notebook->ActivePage) context = form_.Notebook->ActivePage->HelpContext;
  if (context == 0) context = form_.HelpContext;
  // Without the help file, nothing is shown.
  if (GetFileAttributesA(form_.HelpFile.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  if (HtmlHelpFn help = LoadHtmlHelp())
    help(hwnd_, form_.HelpFile.c_str(), kHelpContextCommand, static_cast<DWORD_PTR>(context));
}

void DialogFrame::Finish(TModalResult result) {
  // Only the first result counts; any later call, such as WM_CLOSE after a button has finished, is
  // ignored.
  if (done_) return;
  result_ = result;
  done_ = true;
  // Wakes the loop when the request came from a sent message.
  PostMessageA(hwnd_, WM_NULL, 0, 0);
}

}  // namespace quendra::dialog_view
