/*
 * Backs each caller's procedure with a hidden message-only window: create_window hands the window
 * a heap WindowData, which dispatch stores in the window's user data at WM_NCCREATE and frees at
 * WM_NCDESTROY. dispatch passes only copy-data, timer and WM_USER-and-above messages to the
 * procedure, under call_mutex and only while alive is set; destroy_window clears alive under that
 * mutex first. The other functions are thin wrappers that refuse a zero handle.
 */
#include "platform/window.h"

#include <windows.h>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace quendra::platform {

namespace {

constexpr wchar_t kClassName[] = L"QuendraMessageWindow";

// Lives as long as the system window. `call_mutex` is held while the procedure runs and by destroy_window,
// so once destroy_window returns the procedure is never entered again, whichever thread destroyed it.
struct WindowData {
  WindowProc proc;
  void* context;
  // Recursive because the procedure may send to its own window, or call destroy_window, on the
  // owner thread, which takes this lock again on the same thread.
  std::recursive_mutex call_mutex;
  bool alive = true;
};

LRESULT CALLBACK dispatch(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages arriving before WM_NCCREATE find null user data and go to the default procedure.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* data = reinterpret_cast<WindowData*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // The procedure sees the messages this layer defines (copy-data, timers, application messages); the
  // system's own window management stays with the default procedure.
  if (data && (message == WM_COPYDATA || message == WM_TIMER || message >= WM_USER)) {
    std::lock_guard lock(data->call_mutex);
    return data->alive ? data->proc(data->context, message, wparam, lparam) : 0;
  }
  // WM_NCDESTROY is the window's last message; clearing the user data before freeing keeps a later
  // lookup from finding the freed object.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    std::unique_ptr<WindowData> owned(data);  // the window owned it; gone with the window
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The address of dispatch picks this library's module rather than the host executable, without
// changing its reference count.
HINSTANCE OwnInstance() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&dispatch), &module);
  return module;
}

void RegisterClassOnce() {
  // Registered once per process by the static's initialiser; a class already registered counts as
  // success, and a failure is remembered so every later call throws.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = dispatch;
    wc.hInstance = OwnInstance();
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  if (!registered) throw std::runtime_error("cannot register the message window class");
}

HWND HwndOf(WindowHandle window) {
  return reinterpret_cast<HWND>(window);
}

}  // namespace

WindowHandle create_window(WindowProc proc, void* context) {
  if (!proc) throw std::invalid_argument("window procedure missing");
  RegisterClassOnce();
  auto data = std::make_unique<WindowData>();
  data->proc = proc;
  data->context = context;
  HWND hwnd =
      CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, OwnInstance(), data.get());
  if (!hwnd) throw std::runtime_error("cannot create a message window");
  data.release();  // owned by the window from now on: freed at WM_NCDESTROY
  return reinterpret_cast<WindowHandle>(hwnd);
}

void destroy_window(WindowHandle window) {
  HWND hwnd = HwndOf(window);
  if (!window || !IsWindow(hwnd)) return;
  if (auto* data = reinterpret_cast<WindowData*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
    // Taking call_mutex waits for a procedure running on another thread to return; once alive is
    // false, dispatch answers 0 instead of calling it.
    std::lock_guard lock(data->call_mutex);
    data->alive = false;
  }
  // Only the owner thread may destroy a window; any other asks it to, and the procedure is already off.
  if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
    DestroyWindow(hwnd);
  else
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

bool send_message_timeout(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                          uint32_t timeout_ms, intptr_t* result) {
  DWORD_PTR answer = 0;
  if (!window ||
      !SendMessageTimeoutW(HwndOf(window), message, wparam, lparam, SMTO_ABORTIFHUNG, timeout_ms, &answer))
    return false;
  if (result) *result = static_cast<intptr_t>(answer);
  return true;
}

bool send_copy_data(WindowHandle window, uintptr_t wparam, uintptr_t tag, const void* data, uint32_t size,
                    uint32_t timeout_ms) {
  // SendMessageTimeoutW waits for the answer, so the stack descriptor outlives the receiver's use;
  // its fields are the tag, the byte count and the address.
  COPYDATASTRUCT descriptor{tag, size, const_cast<void*>(data)};
  return send_message_timeout(window, WM_COPYDATA, wparam, reinterpret_cast<intptr_t>(&descriptor),
                              timeout_ms);
}

bool post_message(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return window && PostMessageW(HwndOf(window), message, wparam, lparam);
}

bool set_timer(WindowHandle window, uintptr_t id, uint32_t interval_ms) {
  return window && SetTimer(HwndOf(window), id, interval_ms, nullptr);
}

bool kill_timer(WindowHandle window, uintptr_t id) {
  return window && KillTimer(HwndOf(window), id);
}

void pump_messages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void wait_messages(uint32_t timeout_ms) {
  // With no handles it waits only on the queue; MWMO_INPUTAVAILABLE returns at once even for input
  // already seen but not removed.
  MsgWaitForMultipleObjectsEx(0, nullptr, timeout_ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

bool get_window_rect(WindowHandle window, WindowRect& rect) {
  RECT r;
  if (!window || !GetWindowRect(HwndOf(window), &r)) return false;
  rect = {r.left, r.top, r.right, r.bottom};
  return true;
}

bool set_window_rect(WindowHandle window, const WindowRect& rect) {
  // Converts edges to size: {10, 20, 110, 70} moves to (10, 20) with width 100 and height 50,
  // without repainting.
  return window && MoveWindow(HwndOf(window), rect.left, rect.top, rect.right - rect.left,
                              rect.bottom - rect.top, FALSE);
}

}  // namespace quendra::platform
