#include "common/per_thread.h"

#include <algorithm>
#include <vector>

namespace quendra::per_thread_detail {

#ifndef _WIN32
namespace {

// The owners that hold a value for this thread; told at the thread's end. Weak, since an owner may be gone
// first (an instance released while the thread lives on).
struct ThreadExitHook {
  std::vector<std::weak_ptr<Values>> owners;
  ~ThreadExitHook() {
    const std::thread::id self = std::this_thread::get_id();
    for (const auto& owner : owners)
      if (auto values = owner.lock()) values->ForgetThread(self);
  }
};

thread_local ThreadExitHook t_hook;

}  // namespace

void ForgetAtThreadExit(const std::shared_ptr<Values>& values) {
  auto& owners = t_hook.owners;
  // Owners that are gone are dropped here, so a long-lived thread serving many instances keeps a short list.
  std::erase_if(owners, [](const std::weak_ptr<Values>& owner) { return owner.expired(); });
  const bool known = std::any_of(owners.begin(), owners.end(),
                                 [&](const std::weak_ptr<Values>& owner) { return owner.lock() == values; });
  if (!known) owners.push_back(values);
}
#else
// The mingw runtime runs a DLL's thread_local destructors at thread detach, where they met the heap of
// instances already released (crashes under wine in Misuse tests); on Windows a thread's values wait for the
// owner's next clear() (UNLOAD) instead, until a DLL_THREAD_DETACH hook takes this over.
void ForgetAtThreadExit(const std::shared_ptr<Values>&) {}
#endif

}  // namespace quendra::per_thread_detail
