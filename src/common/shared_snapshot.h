// A value that many threads read and that is only ever replaced as a whole: a reader takes the current
// version and keeps it for as long as it needs it, a writer builds a new version and swaps it in. No version
// changes once it is shared, so a reader never sees half of an old value and half of a new one, and holds no
// lock while it reads.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace quendra {

template <typename T>
class SharedSnapshot {
 public:
  explicit SharedSnapshot(std::shared_ptr<const T> initial) : value_(std::move(initial)) {}
  SharedSnapshot(const SharedSnapshot&) = delete;
  SharedSnapshot& operator=(const SharedSnapshot&) = delete;

  // The current version; it stays valid and unchanged for as long as the caller keeps it.
  std::shared_ptr<const T> Get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  // Makes `value` the current version. Readers that took the old one keep it until they let it go.
  void Set(std::shared_ptr<const T> value) {
    {
      std::lock_guard lock(mutex_);
      value_.swap(value);
    }
    // `value` now holds the old version: freed here, outside the lock, when nobody else holds it.
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const T> value_;
};

}  // namespace quendra
