// A careless host: releasing or unloading an instance while another thread is inside a data call on it, and
// changing its own lists between calls. Nothing may crash or touch freed memory (run under ASan and TSan).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "plugin_library.h"

namespace quendra::host {
namespace {

const PluginLibrary& library() {
  static PluginLibrary lib(QUENDRA_PLUGIN_PATH);
  return lib;
}

int32_t command(uint32_t handle, const char* name,
                std::initializer_list<std::pair<const char*, OleVariant>> values = {}) {
  ParamsPtr params(TzelParamsList::create());
  for (const auto& [key, value] : values) params->Add(key, value);
  params->Add("COMMAND", OleVariant::from_ansi_as_wide(name));
  QuendraCallRec rec = library().record(handle, params.get());
  return library().api().ExecutePluginCommand(&rec);
}

void load_with_source(uint32_t handle) {
  command(handle, "LOAD");
  command(handle, "SET-STATE",
          {{"DATA-SOURCES-IN-CFG", OleVariant::from_ansi_as_wide("1;A;A")},
           {"RESULT", OleVariant::from_int32(1)}});
}

std::string many_blocks() {
  std::string data;
  for (int i = 0; i < 300; ++i) data += "<Data><a x=\"1\">" + std::to_string(i) + "</a><b>2</b></Data>";
  return data;
}

// Feeds `data` to data source 1 of `handle` until `stop`; counts answers other than success or refusal.
void process_until(uint32_t handle, const std::string& data, const std::atomic<bool>& stop,
                   std::atomic<int>& bad) {
  ParamsPtr params(TzelParamsList::create());
  while (!stop) {
    QuendraCallRec rec = library().record(handle, params.get());
    rec.DataSourceID = 1;
    rec.DataType = QUENDRA_DT_TEXT;
    rec.Data = const_cast<char*>(data.data());
    rec.DataSize = static_cast<int32_t>(data.size());
    if (library().api().ProcessData(&rec) < -1) ++bad;
  }
}

void release(uint32_t handle) {
  QuendraCallRec rec = library().record(handle, nullptr);
  rec.ReleaseFlag = QUENDRA_RELEASE_FLAG;
  library().api().ExecutePluginCommand(&rec);
}

TEST(Misuse, ReleaseWhileAnotherThreadProcesses) {
  const uint32_t handle = 300;
  const std::string data = many_blocks();
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread worker([&] { process_until(handle, data, stop, bad); });
  for (int i = 0; i < 40; ++i) {
    load_with_source(handle);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    release(handle);
  }
  stop = true;
  worker.join();
  EXPECT_EQ(bad.load(), 0);
  release(handle);
}

TEST(Misuse, UnloadWhileAnotherThreadProcesses) {
  const uint32_t handle = 301;
  const std::string data = many_blocks();
  load_with_source(handle);
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread worker([&] { process_until(handle, data, stop, bad); });
  for (int i = 0; i < 40; ++i) {
    command(handle, "UNLOAD");
    load_with_source(handle);
  }
  stop = true;
  worker.join();
  EXPECT_EQ(bad.load(), 0);
  release(handle);
}

TEST(Misuse, HostChangesItsListsBetweenCalls) {
  const uint32_t handle = 302;
  load_with_source(handle);
  ParamsPtr params(TzelParamsList::create());
  QuendraCallRec rec = library().record(handle, params.get());
  params->Add("COMMAND", OleVariant::from_ansi_as_wide("EVENTS-SUPPORT"));
  EXPECT_EQ(library().api().ExecutePluginCommand(&rec), 0);
  params->Clear();  // no COMMAND any more
  EXPECT_EQ(library().api().ExecutePluginCommand(&rec), -1);
  params->Add("COMMAND", OleVariant::from_int32(5));  // a number where text belongs
  EXPECT_EQ(library().api().ExecutePluginCommand(&rec), -2);
  QuendraParamsList* raw = params->raw();
  const uint32_t magic = raw->Magic;
  raw->Magic = 0;  // the host tore the list down
  EXPECT_EQ(library().api().ExecutePluginCommand(&rec), -3);
  EXPECT_EQ(library().api().ProcessData(&rec), -3);
  raw->Magic = magic;
  release(handle);
}

// A host that passes a number that is not the handle of a loaded module (made up, or stale: the module has
// gone) gets no entry points looked up there: the instance loads and works as for a host without them.
TEST(Misuse, LoadWithAHandleThatIsNoLoadedModule) {
  const std::vector<unsigned char> junk(4096, 0xA5);  // memory that a lookup would read as a module
  int on_stack = 0;
  struct Case {
    const char* what;
    int64_t handle;
  };
  const Case cases[] = {
      {"small made-up number", 0x1234},
      {"heap memory", static_cast<int64_t>(reinterpret_cast<intptr_t>(junk.data()))},
      {"stack memory", static_cast<int64_t>(reinterpret_cast<intptr_t>(&on_stack))},
      {"code inside the library",
       static_cast<int64_t>(reinterpret_cast<intptr_t>(library().api().ExecutePluginCommand))},
      {"all bits set", -1},
  };
  uint32_t handle = 310;
  for (const Case& c : cases) {
    EXPECT_EQ(command(handle, "LOAD", {{"HANDLE", OleVariant::from_int64(c.handle)}}), 0) << c.what;
    EXPECT_EQ(command(handle, "SET-STATE",
                      {{"DATA-SOURCES-IN-CFG", OleVariant::from_ansi_as_wide("1;A;A")},
                       {"RESULT", OleVariant::from_int32(1)}}),
              0)
        << c.what;
    std::string data = "<Data><a>1</a></Data>";
    ParamsPtr params(TzelParamsList::create());
    QuendraCallRec rec = library().record(handle, params.get());
    rec.DataSourceID = 1;
    rec.DataType = QUENDRA_DT_TEXT;
    rec.Data = data.data();
    rec.DataSize = static_cast<int32_t>(data.size());
    EXPECT_EQ(library().api().ProcessData(&rec), 29) << c.what;  // the block and the separator "<{[::]}>"
    EXPECT_EQ(command(handle, "UNLOAD"), 0) << c.what;
    release(handle++);
  }
}

// The lines waiting in the instance's log, taken out of it.
std::string take_log(uint32_t handle) {
  QuendraCallRec rec = library().record(handle, nullptr);
  char none = 0;
  rec.Data = &none;
  rec.DataSize = 1;
  library().api().GetLogEx(&rec);  // too small: tells the size
  std::string text(static_cast<std::size_t>(rec.ResultValue), '\0');
  if (text.empty()) return text;
  rec.Data = text.data();
  rec.DataSize = static_cast<int32_t>(text.size());
  EXPECT_EQ(library().api().GetLogEx(&rec), static_cast<int32_t>(text.size()));
  return text;
}

// A section prefix the INI format cannot hold: SAVE-SETTINGS-NOW answers as always, writes nothing, and
// the log says which file could not be saved and why.
TEST(Misuse, SaveWithASectionPrefixTheIniFileCannotHold) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("quendra_misuse_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(dir);
  const std::string ini = (dir / "settings.ini").string();
  const uint32_t handle = 320;
  EXPECT_EQ(command(handle, "LOAD",
                    {{"INISectionPrefix", OleVariant::from_ansi_as_wide("a]b")},
                     {"INI-FILE", OleVariant::from_ansi_as_wide(ini)},
                     {"MessagesProcessorHandle", OleVariant::from_int32(1)}}),  // no such window: lines wait
            0);
  take_log(handle);
  EXPECT_EQ(command(handle, "SAVE-SETTINGS-NOW", {{"INI-FILE", OleVariant::from_ansi_as_wide(ini)}}), 0);
  EXPECT_FALSE(std::filesystem::exists(ini));
  const std::string log = take_log(handle);
  const std::string expected =
      "\x01Quendra. Error occurred while changing the configuration (the settings could not be saved to " +
      ini + ": Invalid INI section name: a]b.Common (";
  EXPECT_EQ(log.substr(0, expected.size()), expected) << log;
  EXPECT_TRUE(log.ends_with(" settings not saved))\r\n")) << log;
  EXPECT_EQ(command(handle, "UNLOAD"), 0);
  release(handle);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace quendra::host
