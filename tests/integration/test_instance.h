// One plug-in instance driven through the exports with raw records, as a host does: loaded from a settings
// file of the test's own, data sources switched on, packets from any data source and client, and the log read
// back with GetLogEx (its log window does not exist, so lines wait in its buffer).
#pragma once

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugin_library.h"
#include "row_output.h"

namespace quendra::host {

inline const PluginLibrary& test_library() {
  static PluginLibrary lib(QUENDRA_PLUGIN_PATH);
  return lib;
}

class TestInstance {
 public:
  // `common_lines`: the [Common] section's lines; `sources`: the DATA-SOURCES-IN-CFG text.
  explicit TestInstance(uint32_t handle, const std::string& common_lines = "",
                        const std::string& sources = "1;COM1;Port 1", const std::string& other_sections = "")
      : handle_(handle) {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("quendra-instance-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    ini_ = (dir_ / "settings.ini").string();
    std::ofstream(ini_, std::ios::binary) << "[Common]\r\n" << common_lines << other_sections;
    loaded_ = command("LOAD", {});
    state_ = command("SET-STATE", {{"DATA-SOURCES-IN-CFG", OleVariant::from_ansi_as_wide(sources)},
                                   {"RESULT", OleVariant::from_int32(1)}});
  }
  ~TestInstance() {
    command("UNLOAD", {});
    QuendraCallRec release = test_library().record(handle_, nullptr);
    release.ReleaseFlag = QUENDRA_RELEASE_FLAG;
    test_library().api().ExecutePluginCommand(&release);
    std::filesystem::remove_all(dir_);
  }
  TestInstance(const TestInstance&) = delete;
  TestInstance& operator=(const TestInstance&) = delete;

  bool ready() const { return loaded_ == 0 && state_ == 0; }
  uint32_t handle() const { return handle_; }
  // The settings file every command of this instance names.
  const std::string& ini() const { return ini_; }

  int32_t command(const char* name, std::initializer_list<std::pair<const char*, OleVariant>> values,
                  TzelParamsList* keep_params = nullptr, QuendraCallRec* keep_rec = nullptr) {
    ParamsPtr owned(TzelParamsList::create());
    TzelParamsList* params = keep_params ? keep_params : owned.get();
    for (const auto& [key, value] : values) params->Add(key, value);
    params->Add("INI-FILE", OleVariant::from_ansi_as_wide(ini_));
    params->Add("MessagesProcessorHandle", OleVariant::from_int32(1));
    params->Add("COMMAND", OleVariant::from_ansi_as_wide(name));
    QuendraCallRec rec = test_library().record(handle_, params);
    const int32_t result = test_library().api().ExecutePluginCommand(&rec);
    if (keep_rec) *keep_rec = rec;
    return result;
  }

  struct Answer {
    int32_t result = 0;
    std::string text;
    std::vector<std::string> rows;  // each row's values other than the standard ones, "name=value;"
  };
  Answer process(std::string_view chunk, int32_t source = 1, int32_t client = 0) {
    ParamsPtr params(TzelParamsList::create());
    QuendraCallRec rec = test_library().record(handle_, params.get());
    rec.DataSourceID = source;
    rec.ClientID = client;
    rec.DataType = QUENDRA_DT_TEXT;
    rec.Data = const_cast<char*>(chunk.data());
    rec.DataSize = static_cast<int32_t>(chunk.size());
    Answer answer;
    answer.result = test_library().api().ProcessData(&rec);
    if (answer.result > 0)
      answer.text.assign(static_cast<const char*>(rec.Data), static_cast<std::size_t>(rec.DataSize));
    if (rec.ResultType != QUENDRA_DT_PARAMS_LIST || !rec.ResultValue) return answer;
    auto* rows = TzelParamsList::from(reinterpret_cast<QuendraParamsList*>(rec.ResultValue));
    for (const auto& row : split_rows(*rows)) {
      std::string text;
      for (const TzelParamsListItem* item : row)
        if (item->name().find('_') == std::string_view::npos && item->name() != "CLIENTID")
          text += std::string(item->name()) + "=" + format_value(item->Value.raw(), true) + ";";
      answer.rows.push_back(text);
    }
    return answer;
  }

  // The log lines waiting in the instance's buffer, taken out of it.
  std::string log() {
    std::vector<char> buffer(1 << 16);
    QuendraCallRec rec = test_library().record(handle_, nullptr);
    rec.Data = buffer.data();
    rec.DataSize = static_cast<int32_t>(buffer.size());
    const int32_t size = test_library().api().GetLogEx(&rec);
    return std::string(buffer.data(), static_cast<std::size_t>(std::max(size, 0)));
  }

 private:
  uint32_t handle_;
  std::filesystem::path dir_;
  std::string ini_;
  int32_t loaded_ = -1, state_ = -1;
};

}  // namespace quendra::host
