// The byte layout hosts are written against: the packed call record and the list objects of 32-bit builds,
// first as the header declares them, then as the built library reads and writes them at run time.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "host_session.h"
#include "plugin_library.h"
#include "quendra_api/plugin_api.h"

namespace quendra::host {
namespace {

constexpr bool kThirtyTwoBit = sizeof(void*) == 4;

struct Field {
  const char* name;
  std::size_t offset;
  std::size_t width;
  std::size_t expected_offset;
  std::size_t expected_width;
};

// One row: the member as declared, then its offset and width as hosts expect them.
#define QUENDRA_FIELD(type, member, at, bytes) \
  { #type "." #member, offsetof(type, member), sizeof(type::member), at, bytes }

void expect_layout(const Field* begin, const Field* end) {
  for (const Field* f = begin; f != end; ++f) {
    EXPECT_EQ(f->offset, f->expected_offset) << f->name;
    EXPECT_EQ(f->width, f->expected_width) << f->name;
  }
}

TEST(RecordLayout, CallRecordFields) {
  if (!kThirtyTwoBit) GTEST_SKIP() << "64-bit builds widen the pointer fields";
  const Field fields[] = {
      QUENDRA_FIELD(QuendraCallRec, RecSize, 0, 4),
      QUENDRA_FIELD(QuendraCallRec, ReleaseFlag, 4, 1),
      QUENDRA_FIELD(QuendraCallRec, Handle, 5, 4),
      QUENDRA_FIELD(QuendraCallRec, SenderID, 9, 4),
      QUENDRA_FIELD(QuendraCallRec, DataSourceID, 13, 4),
      QUENDRA_FIELD(QuendraCallRec, ClientID, 17, 4),
      QUENDRA_FIELD(QuendraCallRec, ModuleTypes, 21, 1),
      QUENDRA_FIELD(QuendraCallRec, Params, 22, 4),
      QUENDRA_FIELD(QuendraCallRec, Reserved26, 26, 4),
      QUENDRA_FIELD(QuendraCallRec, DataSize, 30, 4),
      QUENDRA_FIELD(QuendraCallRec, DataType, 34, 1),
      QUENDRA_FIELD(QuendraCallRec, Data, 35, 4),
      QUENDRA_FIELD(QuendraCallRec, Reserved39, 39, 4),
      QUENDRA_FIELD(QuendraCallRec, ResultSize, 43, 4),
      QUENDRA_FIELD(QuendraCallRec, ResultType, 47, 1),
      QUENDRA_FIELD(QuendraCallRec, ResultValue, 48, 4),
      QUENDRA_FIELD(QuendraCallRec, DataSourceName, 52, 50),
  };
  expect_layout(std::begin(fields), std::end(fields));
  EXPECT_EQ(sizeof(QuendraCallRec), 102u);
  EXPECT_EQ(alignof(QuendraCallRec), 1u);
}

TEST(RecordLayout, ListAndItemFields) {
  if (!kThirtyTwoBit) GTEST_SKIP() << "64-bit builds widen the pointer fields";
  const Field fields[] = {
      QUENDRA_FIELD(QuendraParamsItem, ClassRec, 0, 4),
      QUENDRA_FIELD(QuendraParamsItem, Name, 4, 4),
      QUENDRA_FIELD(QuendraParamsItem, LowerName, 8, 4),
      QUENDRA_FIELD(QuendraParamsItem, Reserved12, 12, 4),
      QUENDRA_FIELD(QuendraParamsItem, State, 16, 1),
      QUENDRA_FIELD(QuendraParamsItem, Reserved17, 17, 7),
      QUENDRA_FIELD(QuendraParamsItem, Value, 24, 16),
      QUENDRA_FIELD(QuendraParamsList, ClassRec, 0, 4),
      QUENDRA_FIELD(QuendraParamsList, Items, 4, 4),
      QUENDRA_FIELD(QuendraParamsList, Count, 8, 4),
      QUENDRA_FIELD(QuendraParamsList, Capacity, 12, 4),
      QUENDRA_FIELD(QuendraParamsList, Magic, 16, 4),
      QUENDRA_FIELD(QuendraParamsList, ListID, 20, 4),
      QUENDRA_FIELD(QuendraParamsList, Reserved24, 24, 4),
      QUENDRA_FIELD(QuendraRowsParamsList, List, 0, 28),
      QUENDRA_FIELD(QuendraRowsParamsList, Reserved28, 28, 4),
      QUENDRA_FIELD(QuendraVariant, Type, 0, 2),
      QUENDRA_FIELD(QuendraVariant, Value, 8, 8),
  };
  expect_layout(std::begin(fields), std::end(fields));
  EXPECT_EQ(sizeof(QuendraParamsItem), 40u);
  EXPECT_EQ(sizeof(QuendraParamsList), 28u);
  EXPECT_EQ(sizeof(QuendraRowsParamsList), 32u);
  EXPECT_EQ(sizeof(QuendraVariant), 16u);
}

#undef QUENDRA_FIELD

// Reads and writes of little-endian words at byte offsets, as a host written in another language does.
int32_t word_at(const void* base, std::size_t offset) {
  int32_t value;
  std::memcpy(&value, static_cast<const unsigned char*>(base) + offset, 4);
  return value;
}
const unsigned char* pointer_at(const void* base, std::size_t offset) {
  uint32_t value;
  std::memcpy(&value, static_cast<const unsigned char*>(base) + offset, 4);
  return reinterpret_cast<const unsigned char*>(static_cast<uintptr_t>(value));
}
void put_word(unsigned char* record, std::size_t offset, int32_t value) {
  std::memcpy(record + offset, &value, 4);
}
void put_pointer(unsigned char* record, std::size_t offset, const void* pointer) {
  const auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
  std::memcpy(record + offset, &value, 4);
}

// A counted 8-bit string: its length is the word before the first character.
std::string counted_string(const unsigned char* text) {
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(word_at(text - 4, 0)));
}

// A 102-byte record made byte by byte; the reserved words carry a pattern the library must leave alone.
struct RawRecord {
  unsigned char bytes[102];
  RawRecord(uint32_t handle, TzelParamsList& params) {
    std::memset(bytes, 0, sizeof bytes);
    put_word(bytes, 0, 102);
    put_word(bytes, 5, static_cast<int32_t>(handle));
    put_word(bytes, 13, 1);  // DataSourceID
    bytes[21] = 1u << 1;     // ModuleTypes: the parser role
    put_pointer(bytes, 22, params.raw());
    put_word(bytes, 26, 0x5A5A5A5A);
    put_word(bytes, 39, 0x3C3C3C3C);
    std::memcpy(bytes + 52, "Data source 1", 13);
  }
  QuendraCallRec* rec() { return reinterpret_cast<QuendraCallRec*>(bytes); }
};

const PluginLibrary& library() {
  static PluginLibrary lib(QUENDRA_PLUGIN_PATH);
  return lib;
}

class SettingsFile {
 public:
  SettingsFile() {
    dir_ = std::filesystem::temp_directory_path() / ("quendra-layout-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::ofstream(path(), std::ios::binary) << "[Common]\r\n";
  }
  ~SettingsFile() { std::filesystem::remove_all(dir_); }
  std::string path() const { return (dir_ / "settings.ini").string(); }

 private:
  std::filesystem::path dir_;
};

TEST(RecordLayout, ExportsUseTheRecordAndListsAtTheirByteOffsets) {
  if (!kThirtyTwoBit) GTEST_SKIP() << "the byte offsets are those of 32-bit builds";
  SettingsFile settings;
  SessionOptions options;
  options.settings = settings.path();
  options.handle = 77;
  HostSession session(library(), options);

  ParamsPtr params(TzelParamsList::create());
#ifndef _WIN32
  // Options dialog (none on this platform): the result's size, type and value at 43, 47 and 48.
  RawRecord dialog(77, *params);
  library().api().ShowOptionsDialog(dialog.rec());
  EXPECT_EQ(word_at(dialog.bytes, 43), 4);
  EXPECT_EQ(dialog.bytes[47], 5);
  EXPECT_EQ(word_at(dialog.bytes, 48), 0);
#endif

  // A data call: the text goes in at 30 (size), 34 (type) and 35 (pointer); the accepted blocks come back
  // there, the rows list at 48 with type 1 at 47.
  const std::string chunk = "xx<Data><t>5</t></Data>";
  RawRecord data(77, *params);
  put_word(data.bytes, 30, static_cast<int32_t>(chunk.size()));
  data.bytes[34] = 2;
  put_pointer(data.bytes, 35, chunk.data());
  ASSERT_GE(library().api().ProcessData(data.rec()), 0);
  const std::string expected_text = "<Data><t>5</t></Data><{[::]}>";
  ASSERT_EQ(data.bytes[34], 2);
  ASSERT_EQ(word_at(data.bytes, 30), static_cast<int32_t>(expected_text.size()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pointer_at(data.bytes, 35)), expected_text.size()),
            expected_text);
  EXPECT_EQ(word_at(data.bytes, 26), 0x5A5A5A5A);
  EXPECT_EQ(word_at(data.bytes, 39), 0x3C3C3C3C);
  ASSERT_EQ(data.bytes[47], 1);
  const unsigned char* rows = pointer_at(data.bytes, 48);
  ASSERT_NE(rows, nullptr);

  // The rows list: class name through the header, item array at 4, count at 8, magic at 16, ID at 20.
  const unsigned char* class_rec = pointer_at(rows, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(pointer_at(class_rec, 0)), "TzelRowsParamsList");
  EXPECT_EQ(static_cast<uint32_t>(word_at(rows, 16)), 0x0FDE2E4Bu);
  EXPECT_EQ(counted_string(pointer_at(rows, 20)).size(), 38u);  // {8-4-4-4-12}
  EXPECT_EQ(word_at(rows, 24), 0);
  EXPECT_EQ(word_at(rows, 28), 0);
  const int32_t count = word_at(rows, 8);
  ASSERT_GT(count, 1);
  EXPECT_GE(word_at(rows, 12), count);

  // Items: name at 4, lower-case name at 8, state at 16, the variant at 24 (type, then the value at 8).
  const unsigned char* items = pointer_at(rows, 4);
  const unsigned char* value_item = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    const unsigned char* item = pointer_at(items, static_cast<std::size_t>(i) * 4);
    EXPECT_EQ(item[16], 2) << i;
    if (counted_string(pointer_at(item, 4)) == "t") value_item = item;
  }
  const unsigned char* marker = pointer_at(items, static_cast<std::size_t>(count - 1) * 4);
  EXPECT_EQ(counted_string(pointer_at(marker, 4)), "$NEW_ROW$");
  EXPECT_EQ(counted_string(pointer_at(marker, 8)), "$new_row$");
  EXPECT_EQ(word_at(marker, 24) & 0xFFFF, 1);  // null
  ASSERT_NE(value_item, nullptr);
  EXPECT_EQ(counted_string(pointer_at(value_item, 8)), "t");
  EXPECT_EQ(word_at(value_item, 12), 0);
  ASSERT_EQ(word_at(value_item, 24) & 0xFFFF, 8);  // OLE string
  const unsigned char* wide = pointer_at(value_item, 32);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(word_at(wide - 4, 0), 2);  // byte length of one UTF-16 unit
  EXPECT_EQ(wide[0], '5');
  EXPECT_EQ(wide[1], 0);

  // Release: the flag at 4, no Params.
  RawRecord release(77, *params);
  put_pointer(release.bytes, 22, nullptr);
  release.bytes[4] = 0xFF;
  EXPECT_EQ(library().api().ExecutePluginCommand(release.rec()), -1);
}

}  // namespace
}  // namespace quendra::host
