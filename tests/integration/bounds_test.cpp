// What one block or one host thread may cost: a block asking for more values than the bound gives no rows,
// and the rows and text a thread was handed are given back when the thread ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <sanitizer/allocator_interface.h>
#define QUENDRA_HEAP_IN_USE() __sanitizer_get_current_allocated_bytes()
#elif defined(__GLIBC__)
#include <malloc.h>
#define QUENDRA_HEAP_IN_USE() mallinfo2().uordblks
#endif

#include "plugin_library.h"
#include "row_output.h"

namespace quendra::host {
namespace {

const PluginLibrary& library() {
  static PluginLibrary lib(QUENDRA_PLUGIN_PATH);
  return lib;
}

// An instance loaded with default settings whose log lines wait in its buffer (its log window does not
// exist).
class Instance {
 public:
  explicit Instance(uint32_t handle) : handle_(handle) {
    dir_ = std::filesystem::temp_directory_path() /
           ("quendra-bounds-" + std::to_string(::getpid()) + "-" + std::to_string(handle));
    std::filesystem::create_directories(dir_);
    ini_ = (dir_ / "settings.ini").string();
    std::ofstream(ini_, std::ios::binary) << "[Common]\r\n";
    EXPECT_EQ(command("LOAD", {}), 0);
    EXPECT_EQ(command("SET-STATE", {{"DATA-SOURCES-IN-CFG", OleVariant::from_ansi_as_wide("1;COM1;Port 1")},
                                    {"RESULT", OleVariant::from_int32(1)}}),
              0);
  }
  ~Instance() {
    command("UNLOAD", {});
    QuendraCallRec release = library().record(handle_, nullptr);
    release.ReleaseFlag = QUENDRA_RELEASE_FLAG;
    library().api().ExecutePluginCommand(&release);
    std::filesystem::remove_all(dir_);
  }

  int32_t command(const char* name, std::initializer_list<std::pair<const char*, OleVariant>> values) {
    ParamsPtr params(TzelParamsList::create());
    for (const auto& [key, value] : values) params->Add(key, value);
    params->Add("INI-FILE", OleVariant::from_ansi_as_wide(ini_));
    params->Add("MessagesProcessorHandle", OleVariant::from_int32(1));
    params->Add("COMMAND", OleVariant::from_ansi_as_wide(name));
    QuendraCallRec rec = library().record(handle_, params.get());
    return library().api().ExecutePluginCommand(&rec);
  }

  struct Answer {
    std::string text;
    std::vector<std::string> rows;  // each row's values other than the standard ones, "name=value;"
  };
  Answer process(std::string_view chunk) {
    ParamsPtr params(TzelParamsList::create());
    QuendraCallRec rec = library().record(handle_, params.get());
    rec.DataSourceID = 1;
    rec.DataType = QUENDRA_DT_TEXT;
    rec.Data = const_cast<char*>(chunk.data());
    rec.DataSize = static_cast<int32_t>(chunk.size());
    Answer answer;
    if (library().api().ProcessData(&rec) > 0)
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

  std::string log() {
    std::vector<char> buffer(1 << 16);
    QuendraCallRec rec = library().record(handle_, nullptr);
    rec.Data = buffer.data();
    rec.DataSize = static_cast<int32_t>(buffer.size());
    const int32_t size = library().api().GetLogEx(&rec);
    return std::string(buffer.data(), static_cast<std::size_t>(std::max(size, 0)));
  }

 private:
  uint32_t handle_;
  std::filesystem::path dir_;
  std::string ini_;
};

// `depth` nested elements each with a text, then `leaves` empty leaves: every leaf's row repeats all the
// ancestors' values.
std::string deep_block(int depth, int leaves) {
  std::string block = "<Data>";
  for (int i = 0; i < depth; ++i) block += "<b>x";
  for (int i = 0; i < leaves; ++i) block += "<c/>";
  for (int i = 0; i < depth; ++i) block += "</b>";
  return block + "</Data>";
}

TEST(Bounds, ABlockPastTheValueBoundGivesNoRowsButKeepsItsText) {
  Instance instance(601);
  const std::string huge = deep_block(1500, 1000);  // about 1.5 million values from 16,000 bytes
  ASSERT_LT(huge.size(), 16384u);
  const Instance::Answer answer = instance.process("<Data><t>1</t></Data>" + huge + "<Data><t>2</t></Data>");
  EXPECT_EQ(answer.text, "<Data><t>1</t></Data><{[::]}>" + huge + "<{[::]}><Data><t>2</t></Data><{[::]}>");
  EXPECT_EQ(answer.rows, (std::vector<std::string>{"t=\"1\";", "t=\"2\";"}));
  EXPECT_EQ(instance.log(),
            "\x02Quendra. A data block was given no rows: it would produce more than 1000000 values\r\n");
}

#ifdef QUENDRA_HEAP_IN_USE
// A thread that made one large data call and ended leaves nothing of it behind.
TEST(Bounds, RowsOfAThreadThatEndedAreFreed) {
  Instance instance(602);
  const std::string block = deep_block(400, 2000);  // about 820,000 values, below the bound
  instance.process("<Data><t>0</t></Data>");        // the instance's lasting state exists before the measure
  const std::size_t before = QUENDRA_HEAP_IN_USE();
  std::size_t rows = 0;
  std::thread([&] { rows = instance.process(block).rows.size(); }).join();
  const std::size_t after = QUENDRA_HEAP_IN_USE();
  EXPECT_EQ(rows, 2000u);
  // The rows took about 40 MB; what stays is the data source's reusable room (the parsed tree, an array).
  EXPECT_LT(after, before + 12 * 1024 * 1024) << "before " << before << " after " << after;
}
#endif

}  // namespace
}  // namespace quendra::host
