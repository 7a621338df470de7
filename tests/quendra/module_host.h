// A host in miniature for this plug-in's module: the instance registry with TaPlugin, commands and data calls
// through the exports' logic, settings in an INI file of the test's own, and a host log window owned by a
// thread of its own that pumps its messages, as a host's user-interface thread does.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/window.h"
#include "plugin/plugin_exports.h"
#include "plugin/plugin_registry.h"
#include "quendra/quendra_module.h"
#include "quendra_api/plugin_api.h"

namespace quendra::testing {

using ParamsPtr = std::unique_ptr<TzelParamsList, ListDeleter<TzelParamsList>>;

// What reached the host log window, in arrival order.
struct WindowMessage {
  uint32_t message = 0;  // QUENDRA_WM_COPYDATA or QUENDRA_WM_LOG_WAITING
  uintptr_t tag = 0;     // of a copy-data message: QUENDRA_COPYDATA_LOG_LINE or QUENDRA_COPYDATA_LOG_BLOCK
  std::string text;
};

// The host's log window. `on_line` (optional) runs on the window's thread for each line before the window
// answers, so a test can keep the window from answering.
class HostLogWindow {
 public:
  explicit HostLogWindow(std::function<void(const std::string& line)> on_line = nullptr)
      : on_line_(std::move(on_line)) {
    std::promise<platform::WindowHandle> made;
    std::future<platform::WindowHandle> handle = made.get_future();
    thread_ = std::thread([this, &made] {
      const platform::WindowHandle window = platform::create_window(&HostLogWindow::proc, this);
      made.set_value(window);
      while (!stop_.load()) {
        platform::wait_messages(50);
        platform::pump_messages();
      }
      platform::destroy_window(window);
    });
    handle_ = handle.get();
  }
  ~HostLogWindow() {
    stop_.store(true);
    thread_.join();
  }
  HostLogWindow(const HostLogWindow&) = delete;
  HostLogWindow& operator=(const HostLogWindow&) = delete;

  platform::WindowHandle handle() const { return handle_; }
  std::vector<WindowMessage> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  static intptr_t proc(void* context, uint32_t message, uintptr_t, intptr_t lparam) {
    auto& self = *static_cast<HostLogWindow*>(context);
    WindowMessage received{message, 0, {}};
    if (message == QUENDRA_WM_COPYDATA) {
      const auto* data = reinterpret_cast<const QuendraCopyData*>(lparam);
      received.tag = data->Tag;
      received.text.assign(static_cast<const char*>(data->Data), data->Size);
    } else if (message != QUENDRA_WM_LOG_WAITING) {
      return 0;
    }
    {
      std::lock_guard lock(self.mutex_);
      self.messages_.push_back(received);
    }
    if (message == QUENDRA_WM_COPYDATA && self.on_line_) self.on_line_(received.text);
    return 1;
  }

  std::function<void(const std::string&)> on_line_;
  mutable std::mutex mutex_;
  std::vector<WindowMessage> messages_;
  std::atomic<bool> stop_{false};
  platform::WindowHandle handle_ = 0;
  std::thread thread_;
};

// The registry with this plug-in's module class, for one test; one instance with its settings file.
class ModuleHost : public ::testing::Test {
 protected:
  static constexpr uint32_t kHandle = 41;
  static constexpr uint8_t kParser = 1u << QUENDRA_MTT_DATA_PARSER;

  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("quendra-module-host-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    ini_ = (dir_ / "settings.ini").string();
    StartPluginRegistry();
    RegisterModuleClass();
  }
  void TearDown() override {
    ShutdownPluginRegistry();
    std::filesystem::remove_all(dir_);
  }

  // Writes the settings file: the [Common] section's lines.
  void Settings(const std::string& common_lines) {
    std::ofstream(ini_, std::ios::binary) << "[Common]\r\n" << common_lines;
  }

  int32_t Command(const char* name, std::initializer_list<std::pair<const char*, OleVariant>> values,
                  uint8_t module_types = kParser) {
    ParamsPtr params(TzelParamsList::create());
    for (const auto& [key, value] : values) params->Add(key, value);
    params->Add("INI-FILE", OleVariant::from_ansi_as_wide(ini_));
    params->Add("COMMAND", OleVariant::from_ansi_as_wide(name));
    QuendraCallRec rec = Record(params.get(), module_types);
    return exports::ExecutePluginCommand(&rec);
  }

  // LOAD with the host log window, then SET-STATE with the data sources ("ID;Name;FullName" lines).
  void LoadWithSources(platform::WindowHandle log_window, const std::string& sources) {
    const OleVariant window = OleVariant::from_int64(static_cast<int64_t>(log_window));
    ASSERT_EQ(Command("LOAD", {{"MessagesProcessorHandle", window}}), 0);
    ASSERT_EQ(Command("SET-STATE", {{"DATA-SOURCES-IN-CFG", OleVariant::from_ansi_as_wide(sources)},
                                    {"RESULT", OleVariant::from_int32(1)}}),
              0);
  }

  struct Answer {
    int32_t result = 0;
    std::string text;  // the accepted blocks' text
  };
  Answer Process(std::string_view chunk, int32_t source, int32_t client, uint8_t module_types = kParser) {
    ParamsPtr params(TzelParamsList::create());
    QuendraCallRec rec = Record(params.get(), module_types);
    rec.DataSourceID = source;
    rec.ClientID = client;
    rec.DataType = QUENDRA_DT_TEXT;
    // An empty chunk is a call without data.
    rec.Data = chunk.empty() ? nullptr : const_cast<char*>(chunk.data());
    rec.DataSize = static_cast<int32_t>(chunk.size());
    Answer answer;
    answer.result = exports::ProcessData(&rec);
    if (answer.result > 0) answer.text.assign(static_cast<const char*>(rec.Data), rec.DataSize);
    return answer;
  }

  // The lines waiting in the instance's log buffer, taken out of it.
  std::string WaitingLog() {
    std::vector<char> buffer(1 << 16);
    QuendraCallRec rec = Record(nullptr, kParser);
    rec.Data = buffer.data();
    rec.DataSize = static_cast<int32_t>(buffer.size());
    const int32_t size = exports::GetLogEx(&rec);
    return std::string(buffer.data(), static_cast<std::size_t>(std::max(size, 0)));
  }

 private:
  QuendraCallRec Record(TzelParamsList* params, uint8_t module_types) {
    QuendraCallRec rec{};
    rec.RecSize = sizeof rec;
    rec.Handle = kHandle;
    rec.SenderID = static_cast<int32_t>(kHandle);
    rec.ModuleTypes = module_types;
    rec.Params = params ? params->raw() : nullptr;
    return rec;
  }

  std::filesystem::path dir_;
  std::string ini_;
};

}  // namespace quendra::testing
