// Work done when a thread ends: each thread may carry one hook, destroyed when the thread ends. One hook per
// thread means one user of this service in the program; it keeps whatever list it needs inside its hook.
//
// Where the hook's destructor runs:
// - POSIX: on the ending thread, among its thread_local destructors.
// - Win32: on the ending thread from a fiber-local storage callback, which runs before the loader's
//   thread-detach notifications and outside the loader lock, but while the system holds its own lock on
//   fiber-local storage; or, for threads still alive when the library is unloaded, on the unloading thread
//   from EndThreadEndHooks (then inside the loader lock).
// So a hook's destructor must not ask which thread it runs on, and may take only locks that no thread holds
// while it sets a hook or waits for another thread to end. Threads that never set a hook cost nothing when
// they end. Threads killed at process exit run no hook; EndThreadEndHooks frees theirs.
#pragma once

#include <memory>

namespace quendra::platform {

class ThreadEndHook {
 public:
  virtual ~ThreadEndHook() = default;
};

// The calling thread's hook; null until the thread sets one.
ThreadEndHook* ThisThreadEndHook() noexcept;

// Gives the calling thread `hook`, which must have none yet. Returns false, destroying `hook` at once, when
// hooks have ended (the library is being unloaded) or the system has no room for them; the caller then frees
// what the hook would have freed some other way.
bool SetThisThreadEndHook(std::unique_ptr<ThreadEndHook> hook);

// Called once while the library is unloaded, after its last owner of per-thread values is gone: destroys the
// hooks of the threads still alive, here, so no thread ends later into code that is no longer mapped.
// Hooks cannot be set afterwards.
void EndThreadEndHooks() noexcept;

}  // namespace quendra::platform
