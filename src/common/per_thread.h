// One value per host thread for an owner (the rows and the text a data call hands out), given back when the
// thread ends (POSIX; on Windows at the owner's next clear) or the owner clears them, so memory is bounded by
// the threads alive rather than by every thread that ever called.
//
// Threads: local() and clear() may be called from any thread. A thread's value is used only by that thread;
// it is destroyed on that thread at its exit, or by clear() on another thread once the owner knows no call is
// using it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace quendra {

namespace per_thread_detail {

// The part of a PerThread that the thread-exit hook reaches, shared so that either may go first.
class Values {
 public:
  virtual ~Values() = default;
  virtual void ForgetThread(std::thread::id thread) noexcept = 0;
};

// Makes `values` forget the calling thread when it ends.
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
  PerThread() = default;
  ~PerThread() { clear(); }
  PerThread(const PerThread&) = delete;
  PerThread& operator=(const PerThread&) = delete;

  // The calling thread's value, made on its first use; valid until clear() or the thread's end.
  T& local() {
    // Each thread remembers the value it used last, so the usual call (the same thread on the same owner)
    // takes no lock: threads working side by side would otherwise pass the lock's memory between them at
    // every call.
    thread_local Recent recent;
    const std::uint64_t epoch = epoch_.load(std::memory_order_acquire);
    if (recent.owner == id_ && recent.epoch == epoch) return *recent.value;
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard lock(values_->mutex);
    std::unique_ptr<T>& value = values_->by_thread[self];
    if (!value) {
      value = std::make_unique<T>();
      per_thread_detail::ForgetAtThreadExit(values_);
    }
    recent = {id_, epoch, value.get()};
    return *value;
  }

  // Destroys every thread's value.
  void clear() noexcept {
    std::unordered_map<std::thread::id, std::unique_ptr<T>> doomed;
    epoch_.fetch_add(1, std::memory_order_acq_rel);  // what each thread remembers is stale from here on
    std::lock_guard lock(values_->mutex);
    doomed.swap(values_->by_thread);
  }

 private:
  struct Values final : per_thread_detail::Values {
    std::mutex mutex;
    std::unordered_map<std::thread::id, std::unique_ptr<T>> by_thread;
    void ForgetThread(std::thread::id thread) noexcept override {
      std::unique_ptr<T> doomed;
      std::lock_guard lock(mutex);
      auto it = by_thread.find(thread);
      if (it == by_thread.end()) return;
      doomed = std::move(it->second);
      by_thread.erase(it);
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
  std::atomic<std::uint64_t> epoch_{0};
};

}  // namespace quendra
