#include "plugin/deferred_log.h"

namespace quendra {

void DeferredLog::Add(int msg_type, std::string_view text) noexcept {
  if (!channel_.Window()) return;
  try {
    lines_.emplace_back(msg_type, std::string(text));
  } catch (...) {
    // Out of memory: the line is lost, the caller goes on.
  }
}

void DeferredLog::Send() noexcept {
  for (const auto& [msg_type, text] : lines_) channel_.Add(msg_type, text);
  lines_.clear();
}

}  // namespace quendra
