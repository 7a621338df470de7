// One value per host thread for an owner (the rows and the text a data call hands out), given back when the
// thread ends or the owner clears them, so memory is bounded by the threads alive rather than by every thread
// that ever called.
//
// Threads: local() and clear() may be called from any thread. A thread's value is used only by that thread;
// it is destroyed by the thread-end hook (platform/thread_end.h) when the thread ends, or by clear() on
// another thread once the owner knows no call is using it. Either may come first, and the owner may be gone
// before the thread ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace quendra {

namespace per_thread_detail {

// The part of a PerThread that the thread-end hook reaches, shared so that either may go first.
class Values {
 public:
  virtual ~Values() = default;
  // Destroys the value of `thread`, which has ended (or, on Windows, whose fiber was deleted).
  virtual void ForgetThread(std::thread::id thread) noexcept = 0;
};

// Makes `values` forget the calling thread when it ends. Never called with a Values' mutex held: the hook
// takes that mutex while the system may hold a lock of its own that setting a hook takes too.
void ForgetAtThreadExit(const std::shared_ptr<Values>& values);

// 1, 2, 3, ... for the owners made in the process.
inline std::uint64_t NextOwnerId() noexcept {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace per_thread_detail

template <typename T>
class PerThread {
 public:
  PerThread() { values_->owner_epoch = &epoch_; }
  ~PerThread() {
    clear();
    // A thread ending from now on finds no value and leaves the epoch alone.
    std::lock_guard lock(values_->mutex);
    values_->owner_epoch = nullptr;
  }
  PerThread(const PerThread&) = delete;
  PerThread& operator=(const PerThread&) = delete;

  // The calling thread's value, made on its first use; valid until clear() or the thread's end.
  T& local() {
    // Each thread remembers the value it used last, so the usual call (the same thread on the same owner)
    // takes no lock: threads working side by side would otherwise pass the lock's memory between them at
    // every call.
    thread_local Recent recent;
    if (recent.owner == id_ && recent.epoch == epoch_.load(std::memory_order_acquire)) return *recent.value;
    const std::thread::id self = std::this_thread::get_id();
    T* value = nullptr;
    std::uint64_t epoch = 0;
    bool made = false;
    {
      // Read under the lock: a thread ending bumps the epoch under it, so what is remembered here goes
      // stale when this value is destroyed.
      std::lock_guard lock(values_->mutex);
      epoch = epoch_.load(std::memory_order_relaxed);
      std::unique_ptr<T>& slot = values_->by_thread[self];
      if (!slot) {
        slot = std::make_unique<T>();
        made = true;
      }
      value = slot.get();
    }
    if (made) per_thread_detail::ForgetAtThreadExit(values_);
    recent = {id_, epoch, value};
    return *value;
  }

  // Destroys every thread's value.
  void clear() noexcept {
    std::unordered_map<std::thread::id, std::unique_ptr<T>> doomed;
    epoch_.fetch_add(1, std::memory_order_release);  // the owner clears only when no call uses a value
    std::lock_guard lock(values_->mutex);
    doomed.swap(values_->by_thread);
  }

 private:
  struct Values final : per_thread_detail::Values {
    std::mutex mutex;
    std::unordered_map<std::thread::id, std::unique_ptr<T>> by_thread;
    // The owner's epoch while the owner lives; guarded by `mutex`.
    std::atomic<std::uint64_t>* owner_epoch = nullptr;
    void ForgetThread(std::thread::id thread) noexcept override {
      std::unique_ptr<T> doomed;
      std::lock_guard lock(mutex);
      auto it = by_thread.find(thread);
      if (it == by_thread.end()) return;
      doomed = std::move(it->second);
      by_thread.erase(it);
      // The thread itself may go on (a deleted fiber's thread), and must not reach the freed value.
      if (owner_epoch) owner_epoch->fetch_add(1, std::memory_order_release);
    }
  };
  // What a thread remembers of its last call: the owner (never 0), the owner's epoch then, and the value.
  struct Recent {
    std::uint64_t owner = 0;
    std::uint64_t epoch = 0;
    T* value = nullptr;
  };

  std::shared_ptr<Values> values_ = std::make_shared<Values>();
  // Owners are told apart by a number never given twice: a new owner at a freed one's address is new.
  const std::uint64_t id_ = per_thread_detail::NextOwnerId();
  // Bumped whenever values are destroyed: what each thread remembers from before is stale from then on.
  std::atomic<std::uint64_t> epoch_{0};
};

}  // namespace quendra
