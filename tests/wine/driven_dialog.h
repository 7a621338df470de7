// Opening the options dialog through the library's export while a driver works it from another thread, as
// the wine tests of the dialog do.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "plugin_library.h"

namespace quendra::host {

// Opens instance 1's options dialog on the settings file `ini` (in `language`, when given) while `drive`
// works it on a thread of its own; returns the call's ResultValue once the dialog has closed and the driver
// is done.
template <class Drive>
intptr_t ShowOptionsDriven(PluginLibrary& library, const std::string& ini, Drive drive,
                           const std::string& language = {}) {
  std::thread driver(std::move(drive));
  ParamsPtr params(TzelParamsList::create());
  params->Add("INI-FILE", OleVariant::from_ansi_as_wide(ini));
  if (!language.empty()) params->Add("LANGUAGE", OleVariant::from_ansi_as_wide(language));
  QuendraCallRec rec = library.record(1, params.get());
  library.api().ShowOptionsDialog(&rec);
  driver.join();
  library.drain_log(1);
  return rec.ResultValue;
}

// A folder of its own for one test's files, under the temporary folder and named by `prefix` and the process,
// removed with everything in it when the test ends, however it ends.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix)
      : path_(std::filesystem::temp_directory_path() / (prefix + std::to_string(GetCurrentProcessId()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace quendra::host
