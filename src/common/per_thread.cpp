#include "common/per_thread.h"

#include <algorithm>
#include <vector>

#include "platform/thread_end.h"

namespace quendra::per_thread_detail {
namespace {

// The owners that hold a value for one thread; told when the thread ends. Weak, since an owner may be gone
// first (an instance released while the thread lives on). The thread is noted when the hook is made: on
// Windows the hook of a thread still alive at unload is destroyed on the unloading thread.
class ThreadOwners final : public platform::ThreadEndHook {
 public:
  ~ThreadOwners() override {
    for (const auto& owner : owners_)
      if (auto values = owner.lock()) values->ForgetThread(thread_);
  }

  void Add(const std::shared_ptr<Values>& values) {
    // Owners that are gone are dropped here, so a long-lived thread serving many instances keeps a short
    // list.
    std::erase_if(owners_, [](const std::weak_ptr<Values>& owner) { return owner.expired(); });
    const bool known = std::any_of(owners_.begin(), owners_.end(), [&](const std::weak_ptr<Values>& owner) {
      return owner.lock() == values;
    });
    if (!known) owners_.push_back(values);
  }

 private:
  const std::thread::id thread_ = std::this_thread::get_id();
  std::vector<std::weak_ptr<Values>> owners_;
};

}  // namespace

void ForgetAtThreadExit(const std::shared_ptr<Values>& values) {
  auto* owners = static_cast<ThreadOwners*>(platform::ThisThreadEndHook());
  if (!owners) {
    auto made = std::make_unique<ThreadOwners>();
    owners = made.get();
    // Without a hook (the library is being unloaded) the value waits for its owner's clear().
    if (!platform::SetThisThreadEndHook(std::move(made))) return;
  }
  owners->Add(values);
}

}  // namespace quendra::per_thread_detail
