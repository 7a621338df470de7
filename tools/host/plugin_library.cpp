/*
 * Loads a plug-in library, resolves its exports into a table, and routes the log lines its
 * instances produce to stderr. record() builds the call record every export call takes, and the
 * instance handle doubles as its SenderID. command() writes the command name and the log window's
 * handle into a params list before calling ExecutePluginCommand. An instance reaches the log
 * window either with a copy-data message holding the lines, which are printed directly, or with a
 * "lines waiting" notice, on which drain_log pulls the text through GetLogEx. Every line goes
 * through print_log_line, whose first byte picks its label.
 */
#include "plugin_library.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "common/thread_containers.h"
#include "platform/console.h"
#include "utf8_text.h"

namespace quendra::host {

namespace {

// Labels for the first byte of a log line: 1 is error, 2 warning, 3 info.
const char* kKinds[] = {"error", "warning", "info"};

}  // namespace

void print_log_line(std::string_view line) {
  if (line.empty()) return;
  // The first byte is the line's kind, counted from 1, and any other value prints as "log"; that
  // byte is dropped either way. Example: "\x02disk full" prints "[warning] disk full".
  int kind = static_cast<unsigned char>(line.front()) - 1;
  const char* label = kind >= 0 && kind < 3 ? kKinds[kind] : "log";
  // The plug-in writes its lines in the ANSI code page; the terminal gets UTF-8.
  std::string text = std::string("[") + label + "] " + ansi_to_utf8(line.substr(1)) + "\n";
  platform::write_utf8(stderr, text);
}

PluginLibrary::PluginLibrary(const std::string& path) {
  module_ = platform::load_library(path);
  if (!module_) throw std::runtime_error("cannot load " + path + ": " + platform::last_load_error());
// Expands once per export: each is looked up by its name, and the first missing one throws before
// the log window is created.
#define QUENDRA_HOST_RESOLVE(ordinal, name, type)                                 \
  api_.name = reinterpret_cast<type>(platform::find_entry_point(module_, #name)); \
  if (!api_.name) throw std::runtime_error(std::string("export missing: ") + #name);
  QUENDRA_EXPORTS(QUENDRA_HOST_RESOLVE)
#undef QUENDRA_HOST_RESOLVE
  log_window_ = platform::create_window(&PluginLibrary::log_window_proc, this);
}

PluginLibrary::~PluginLibrary() {
  platform::destroy_window(log_window_);
  platform::free_library(module_);
}

QuendraCallRec PluginLibrary::record(uint32_t handle, TzelParamsList* params) const {
  QuendraCallRec rec{};
  rec.RecSize = sizeof(QuendraCallRec);
  rec.Handle = handle;
  // log_window_proc relies on this: a "lines waiting" notice carries the SenderID, which it passes
  // back to drain_log as the instance handle.
  rec.SenderID = static_cast<int32_t>(handle);
  rec.ModuleTypes = 1u << QUENDRA_MTT_DATA_PARSER;
  rec.Params = params ? params->raw() : nullptr;
  return rec;
}

int32_t PluginLibrary::command(uint32_t handle, const std::string& name, TzelParamsList& params) const {
  // Both values are written into the caller's list, so the list still holds them after the call.
  params.SetValue("COMMAND", OleVariant::from_ansi_as_wide(name), true);
  params.SetValue("MessagesProcessorHandle", OleVariant::from_int64(static_cast<int64_t>(log_window_)), true);
  QuendraCallRec rec = record(handle, &params);
  return api_.ExecutePluginCommand(&rec);
}

void PluginLibrary::drain_log(uint32_t handle) const {
  std::vector<char> buffer(4096);
  // At most four tries. When GetLogEx copies nothing but reports in ResultValue a size larger than
  // the buffer, the buffer grows to that size and the call repeats; for example, a 4096-byte
  // buffer and a ResultValue of 10000 retry with 10000 bytes.
  for (int attempt = 0; attempt < 4; ++attempt) {
    // Each try gets a fresh, empty list.
    ParamsPtr params(TzelParamsList::create());
    QuendraCallRec rec = record(handle, params.get());
    rec.Data = buffer.data();
    rec.DataSize = static_cast<int32_t>(buffer.size());
    int32_t copied = api_.GetLogEx(&rec);
    if (copied > 0) {
      for (const auto& line : TThreadStringList::SplitLines(std::string_view(buffer.data(), copied)))
        print_log_line(line);
      return;
    }
    if (rec.ResultValue <= static_cast<intptr_t>(buffer.size())) return;
    buffer.resize(static_cast<std::size_t>(rec.ResultValue));  // the text grew: ask again with room for it
  }
}

intptr_t PluginLibrary::log_window_proc(void* context, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  auto* self = static_cast<PluginLibrary*>(context);
  // Copy-data messages carry the lines themselves: lparam points to a descriptor giving their
  // bytes and size.
  if (message == QUENDRA_WM_COPYDATA && lparam) {
    const auto* data = reinterpret_cast<const QuendraCopyData*>(lparam);
    std::string_view text(static_cast<const char*>(data->Data), data->Size);
    for (const auto& line : TThreadStringList::SplitLines(text)) print_log_line(line);
    return 1;
  }
  if (message == QUENDRA_WM_LOG_WAITING) {
    self->drain_log(static_cast<uint32_t>(wparam));  // this host uses the instance handle as SenderID
    return 1;
  }
  // 1 tells the sender the message was handled; anything else gets 0.
  return 0;
}

}  // namespace quendra::host
