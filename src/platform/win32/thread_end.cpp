// Win32: the hook lives in a fiber-local storage slot whose callback destroys it.
//
// Not a thread_local destructor: the mingw runtime runs those from the DLL's thread-detach notification,
// where its emulated thread-local storage may already be freed. Not DLL_THREAD_DETACH either: that runs
// inside the loader lock, so every lock a hook takes (a values' mutex, the heap) would rank below the loader
// lock, and it would need a list of its own to reach the hooks of threads still alive at unload. The slot's
// callback runs only for threads that set a hook, before the loader's notifications and outside its lock; and
// freeing the slot at unload runs it for every thread that still has one, so no callback is left pointing
// into an unmapped library.
#include "platform/thread_end.h"

#include <windows.h>

#include <mutex>

namespace quendra::platform {
namespace {

// Constant-initialised and never destroyed, so they serve threads that end during the library's unload.
std::mutex g_slot_mutex;  // guards g_slot and g_ended; never held by a hook's destructor
DWORD g_slot = FLS_OUT_OF_INDEXES;
bool g_ended = false;

void WINAPI DestroyHook(void* hook) noexcept {
  const std::unique_ptr<ThreadEndHook> owned(static_cast<ThreadEndHook*>(hook));
}

}  // namespace

ThreadEndHook* ThisThreadEndHook() noexcept {
  // The slot only ever goes from none to one index, and then to none at unload, when no call is running.
  std::lock_guard lock(g_slot_mutex);
  if (g_slot == FLS_OUT_OF_INDEXES) return nullptr;
  return static_cast<ThreadEndHook*>(FlsGetValue(g_slot));
}

bool SetThisThreadEndHook(std::unique_ptr<ThreadEndHook> hook) {
  std::lock_guard lock(g_slot_mutex);
  if (g_ended) return false;
  if (g_slot == FLS_OUT_OF_INDEXES) {
    g_slot = FlsAlloc(&DestroyHook);
    if (g_slot == FLS_OUT_OF_INDEXES) return false;
  }
  if (!FlsSetValue(g_slot, hook.get())) return false;
  hook.release();  // the slot owns it now
  return true;
}

void EndThreadEndHooks() noexcept {
  std::lock_guard lock(g_slot_mutex);
  g_ended = true;
  if (g_slot == FLS_OUT_OF_INDEXES) return;
  FlsFree(g_slot);  // runs DestroyHook here for every thread whose slot holds a hook
  g_slot = FLS_OUT_OF_INDEXES;
}

}  // namespace quendra::platform
