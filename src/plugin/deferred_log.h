// Log lines held back while the caller holds locks that other threads wait for, and sent once the locks are
// released, in the order they came: a host log window that is slow to answer then holds up only the thread
// that logged, never the threads waiting for its locks.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plugin/log_channel.h"

namespace quendra {

class DeferredLog {
 public:
  explicit DeferredLog(LogChannel& channel) : channel_(channel) {}
  // Sends what is still held: make the object before taking the locks, so it ends after they are released.
  ~DeferredLog() { Send(); }
  DeferredLog(const DeferredLog&) = delete;
  DeferredLog& operator=(const DeferredLog&) = delete;

  // Keeps the line for Send. A line logged while the channel is closed is dropped now, as the channel would
  // drop it. Never fails the caller.
  void Add(int msg_type, std::string_view text) noexcept;
  // Hands the kept lines to the channel, oldest first, and forgets them.
  void Send() noexcept;

 private:
  LogChannel& channel_;
  std::vector<std::pair<int, std::string>> lines_;
};

}  // namespace quendra
