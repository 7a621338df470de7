/*
 * Sends a module instance's log lines to the host's log window as copy-data messages, falling back
 * to a bounded buffer plus a waiting notice when a send fails. Add flushes the buffer as one block
 * before the new line. The buffer is emptied under its lock, and sending happens with that lock
 * released.
 */
#include "plugin/log_channel.h"

#include "quendra_api/plugin_api.h"

namespace quendra {

std::string LogChannel::FormatLine(int msg_type, std::string_view text) const {
  std::string line;
  line.reserve(1 + title_.size() + 2 + text.size());
  // The type is shifted by one, so type 0 becomes the byte 1; with title "Reader" and text
  // "a\r\nb" the line is that byte, then "Reader. a  b".
  line += static_cast<char>(msg_type + 1);
  if (!title_.empty()) {
    line += title_;
    line += ". ";
  }
  for (char c : text) line += (c == '\r' || c == '\n') ? ' ' : c;
  return line;
}

bool LogChannel::Send(uintptr_t tag, const std::string& text) const {
  return platform::send_copy_data(window_.load(), static_cast<uintptr_t>(SenderID()), tag, text.data(),
                                  static_cast<uint32_t>(text.size()), kLogSendTimeoutMs);
}

void LogChannel::Add(int msg_type, std::string_view text) noexcept {
  try {
    if (!window_.load()) return;
    std::string waiting = buffer_.with_lock([](TThreadStringList::List& lines) {
      std::string block = TThreadStringList::JoinLines(lines);
      lines.clear();
      return block;
    });
    if (!waiting.empty() && !Send(QUENDRA_COPYDATA_LOG_BLOCK, waiting)) {
      // Undelivered lines go back in front of anything other threads buffered meanwhile.
      buffer_.with_lock([&](TThreadStringList::List& lines) {
        auto old = TThreadStringList::SplitLines(waiting);
        lines.insert(lines.begin(), old.begin(), old.end());
      });
      // This line is buffered after the restored block rather than sent, keeping the order in
      // which lines were added.
      AddBuffered(msg_type, text);
      return;
    }
    if (!Send(QUENDRA_COPYDATA_LOG_LINE, FormatLine(msg_type, text))) AddBuffered(msg_type, text);
  } catch (...) {
  }
}

void LogChannel::AddBuffered(int msg_type, std::string_view text) noexcept {
  try {
    if (!window_.load()) return;
    std::string line = FormatLine(msg_type, text);
    buffer_.with_lock([&](TThreadStringList::List& lines) {
      lines.push_back(std::move(line));
      // Past 100 lines the oldest go: with 101 held, the first one is erased.
      if (lines.size() > kLogBufferLines) lines.erase(lines.begin(), lines.end() - kLogBufferLines);
    });
    NotifyWaiting();
  } catch (...) {
  }
}

void LogChannel::NotifyWaiting() noexcept {
  try {
    platform::WindowHandle window = window_.load();
    if (!window) return;
    // Posting does not wait; only when it fails does a blocking send with the 1000 ms timeout try
    // instead.
    if (!platform::post_message(window, QUENDRA_WM_LOG_WAITING, static_cast<uintptr_t>(SenderID()), 0))
      platform::send_message_timeout(window, QUENDRA_WM_LOG_WAITING, static_cast<uintptr_t>(SenderID()), 0,
                                     kLogSendTimeoutMs);
  } catch (...) {
  }
}

}  // namespace quendra
