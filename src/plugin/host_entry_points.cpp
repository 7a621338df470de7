#include "plugin/host_entry_points.h"

#include <atomic>
#include <cstdint>

namespace quendra {

namespace {

// Hosts sharing the library share one icon; without an application icon only the count is kept.
std::atomic<int32_t> g_icon_users{0};

}  // namespace

void HostEntryPoints::Take(platform::ModuleHandle host_module) {
  module_ = host_module;
  send_data_ = send_string_ = send_byte_ = nullptr;
  if (!module_) return;
  g_icon_users.fetch_add(1);
  send_data_ = platform::find_entry_point(module_, "fSendData");
  send_string_ = platform::find_entry_point(module_, "fSendString");
  send_byte_ = platform::find_entry_point(module_, "fSendByte");
}

void HostEntryPoints::ReleaseIcon() {
  if (module_) g_icon_users.fetch_sub(1);
}

}  // namespace quendra
