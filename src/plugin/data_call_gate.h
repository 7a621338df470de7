// The gate every data call of a module instance passes, and the load state that opens and closes it.
//
// Lock rule: no lock. Every member is atomic. LOAD and UNLOAD change the load count and the unloaded flag
// (under the instance's command lock); data calls read them on any thread, and count themselves in and out
// while they run, so that UNLOAD can wait for the running ones before it frees what they hand out.
#pragma once

#include <atomic>
#include <cstdint>

namespace quendra {

class DataCallGate {
 public:
  // Counts one data call as running for its lifetime.
  class Scope {
   public:
    explicit Scope(DataCallGate& gate) : gate_(gate) { gate_.running_.fetch_add(1); }
    ~Scope() { gate_.running_.fetch_sub(1); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    DataCallGate& gate_;
  };

  // Waits while a data call is running on an unloaded instance, at most `timeout_ms`: true when the gate
  // may be entered (the instance is loaded, or nothing runs any more).
  bool WaitUntilEnterable(uint32_t timeout_ms) const;
  bool Unloaded() const { return unloaded_.load(); }
  void SetUnloaded(bool unloaded) { unloaded_.store(unloaded); }
  void SetBusy(bool busy) { busy_.store(busy); }

  // LOAD and UNLOAD nest: each returns the count after its own step.
  int32_t AddLoad() { return load_count_.fetch_add(1) + 1; }
  int32_t RemoveLoad() { return load_count_.fetch_sub(1) - 1; }
  void ResetLoadCount() { load_count_.store(0); }
  int32_t LoadCount() const { return load_count_.load(); }

  int32_t RunningDataCalls() const { return running_.load(); }
  // Waits for the running data calls to end, pumping the thread's messages (a running call may be logging to
  // a window of this thread). False when one still runs after `timeout_ms`.
  bool WaitForDataCalls(uint32_t timeout_ms) const;

 private:
  std::atomic<int32_t> load_count_{0};
  std::atomic<bool> unloaded_{false};
  std::atomic<bool> busy_{false};
  std::atomic<int32_t> running_{0};
};

}  // namespace quendra
