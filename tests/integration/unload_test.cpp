// A host may unload the library while threads that called it live on: those threads end later, and nothing
// of the library may run then (on Windows its code is gone; a thread-end callback left behind would crash).
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/module.h"
#include "plugin_library.h"

namespace quendra::host {
namespace {

TEST(Unload, ThreadsThatCalledTheLibraryEndAfterItIsUnloaded) {
  // A copy of its own, so that freeing it really unloads it: the other tests keep the library loaded.
  namespace fs = std::filesystem;
  fs::path original = QUENDRA_PLUGIN_PATH;
  // A bare file name (Windows) is the library beside this program.
  if (original.is_relative()) original = fs::path(platform::own_module_path()).parent_path() / original;
  const fs::path copy =
      original.parent_path() / ("unload-" + std::to_string(::getpid()) + "-" + original.filename().string());
  fs::copy_file(original, copy, fs::copy_options::overwrite_existing);
  std::optional<PluginLibrary> library(std::in_place, copy.string());
  const uint32_t handle = 700;
  {
    ParamsPtr params(TzelParamsList::create());
    ASSERT_EQ(library->command(handle, "LOAD", *params), 0);
    params->Clear();
    params->Add("DATA-SOURCES-IN-CFG", OleVariant::from_ansi_as_wide("1;A;A"));
    params->Add("RESULT", OleVariant::from_int32(1));
    ASSERT_EQ(library->command(handle, "SET-STATE", *params), 0);
  }

  std::mutex mutex;
  std::condition_variable changed;
  bool called = false, unloaded = false;
  int32_t result = -9;
  std::thread caller([&] {
    std::string data = "<Data><a>1</a></Data>";
    ParamsPtr params(TzelParamsList::create());
    QuendraCallRec rec = library->record(handle, params.get());
    rec.DataSourceID = 1;
    rec.DataType = QUENDRA_DT_TEXT;
    rec.Data = data.data();
    rec.DataSize = static_cast<int32_t>(data.size());
    const int32_t answer = library->api().ProcessData(&rec);
    params.reset();  // the host's own list, before the library goes
    std::unique_lock lock(mutex);
    result = answer;
    called = true;
    changed.notify_all();
    changed.wait(lock, [&] { return unloaded; });
  });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return called; });
  }
  EXPECT_EQ(result, static_cast<int32_t>(std::string("<Data><a>1</a></Data><{[::]}>").size()));
  {
    ParamsPtr params(TzelParamsList::create());
    library->command(handle, "UNLOAD", *params);
    QuendraCallRec release = library->record(handle, nullptr);
    release.ReleaseFlag = QUENDRA_RELEASE_FLAG;
    library->api().ExecutePluginCommand(&release);
  }
  library.reset();
  {
    std::lock_guard lock(mutex);
    unloaded = true;
  }
  changed.notify_all();
  caller.join();  // a crash here fails the whole test binary
  std::error_code ignored;
  fs::remove(copy, ignored);
}

}  // namespace
}  // namespace quendra::host
