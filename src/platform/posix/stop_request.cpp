/*
 * Turns the first SIGTERM or SIGINT into a flag that stop_requested() polls. A second signal
 * restores the default action and re-raises it, ending the process as that signal normally would.
 */
#include <signal.h>

#include <atomic>

#include "platform/stop_request.h"

namespace quendra::platform {

namespace {

std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnSignal(int number) {
  if (g_requested.exchange(true)) {
    // Asked twice: the user means it.
    signal(number, SIG_DFL);
    raise(number);
  }
}

}  // namespace

void catch_stop_requests() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted calls restart rather than fail with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool stop_requested() {
  return g_requested.load();
}

}  // namespace quendra::platform
