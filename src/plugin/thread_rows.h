// The output rows of a module instance, one list per host thread. Each data call fills and hands out the list
// of the thread that makes it, so calls running at the same time on one instance never clear or mix each
// other's rows. A thread's rows stay valid until its own next data call on the instance, or until the thread
// ends, when they are freed: memory is bounded by the threads alive, not by every thread that ever called.
// Each list keeps its rows in an arena (params_list.h), released in one step when the next call clears it.
#pragma once

#include <atomic>
#include <memory>

#include "common/params_list.h"
#include "common/per_thread.h"

namespace quendra {

class ThreadRows {
 public:
  // Lists exist between create() (LOAD) and reset() (UNLOAD).
  void create() { live_.store(true); }
  void reset() noexcept;
  explicit operator bool() const { return live_.load(); }

  // The calling thread's list, made on its first use; null while the lists do not exist.
  TzelRowsParamsList* get();
  TzelRowsParamsList* operator->() { return get(); }

 private:
  using ListPtr = std::unique_ptr<TzelRowsParamsList, ListDeleter<TzelRowsParamsList>>;
  std::atomic<bool> live_{false};
  PerThread<ListPtr> lists_;
};

}  // namespace quendra
