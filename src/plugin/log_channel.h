// The log channel of a module instance: lines go at once to the host's log window when there is one, and
// otherwise wait in a bounded buffer that the host drains with GetLogEx.
//
// Lock rule: the window and the sender id are atomics, read on any thread (commands set them); the buffered
// lines are guarded by the buffer's own lock, which is never held while a line is sent to the window.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/thread_containers.h"
#include "platform/window.h"

namespace quendra {

constexpr int kLogBufferLines = 100;
constexpr uint32_t kLogSendTimeoutMs = 1000;

class LogChannel {
 public:
  // `title` is the module's log title; it must outlive the channel.
  explicit LogChannel(const std::string& title) : title_(title) {}

  // Delivers the waiting lines and then this one to the window; what cannot be delivered waits in the buffer.
  // Nothing happens without a window.
  void Add(int msg_type, std::string_view text) noexcept;
  // Puts the line in the buffer and tells the window that lines wait.
  void AddBuffered(int msg_type, std::string_view text) noexcept;
  void NotifyWaiting() noexcept;
  // The line as the host gets it: the message type plus 1, the title and ". " unless it is empty, then the
  // text with line breaks made spaces.
  std::string FormatLine(int msg_type, std::string_view text) const;

  platform::WindowHandle Window() const { return window_.load(); }
  void SetWindow(platform::WindowHandle window) { window_.store(window); }
  // Sent back with every message to the window.
  int32_t SenderID() const { return sender_id_.load(); }
  void SetSenderID(int32_t id) { sender_id_.store(id); }
  TThreadStringList& Buffer() { return buffer_; }

 private:
  bool Send(uintptr_t tag, const std::string& text) const;

  const std::string& title_;
  std::atomic<platform::WindowHandle> window_{0};
  std::atomic<int32_t> sender_id_{0};
  TThreadStringList buffer_;
};

}  // namespace quendra
