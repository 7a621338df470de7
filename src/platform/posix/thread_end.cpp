// POSIX: the hook is a thread_local owner. The C library runs its destructor when the thread ends, and keeps
// a shared library that registered one loaded until then, so nothing is left to do at unload.
#include "platform/thread_end.h"

namespace quendra::platform {
namespace {

thread_local std::unique_ptr<ThreadEndHook> t_hook;

}  // namespace

ThreadEndHook* ThisThreadEndHook() noexcept {
  return t_hook.get();
}

bool SetThisThreadEndHook(std::unique_ptr<ThreadEndHook> hook) {
  t_hook = std::move(hook);
  return true;
}

void EndThreadEndHooks() noexcept {}

}  // namespace quendra::platform
