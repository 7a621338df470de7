#include <windows.h>

#include <atomic>

#include "platform/stop_request.h"

namespace quendra::platform {

namespace {

std::atomic<bool> g_requested{false};

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  // Asked twice: the system's own handler ends the process.
  return g_requested.exchange(true) ? FALSE : TRUE;
}

}  // namespace

void catch_stop_requests() {
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

bool stop_requested() {
  return g_requested.load();
}

}  // namespace quendra::platform
