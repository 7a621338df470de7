// Lists with an arena: their items, texts and names live in it and go all at once at Clear. What a reader of
// the list sees (names, types, values, row markers, the layout of items and texts) is the same as for any
// list, and copies out of an arena outlive it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/item_arena.h"
#include "common/item_names.h"
#include "common/params_list.h"

namespace quendra {
namespace {

using ListPtr = std::unique_ptr<TzelParamsList, ListDeleter<TzelParamsList>>;
using RowsPtr = std::unique_ptr<TzelRowsParamsList, ListDeleter<TzelRowsParamsList>>;

std::vector<std::string> printed(const TzelParamsList& list) {
  std::vector<std::string> lines;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TzelParamsListItem* item = list.GetItem(i);
    lines.push_back(std::string(item->name()) + "/" + std::string(ansi::view(item->LowerName)) + ":" +
                    std::to_string(static_cast<int>(item->Value.type())) + "=" + item->Value.to_ansi());
  }
  return lines;
}

// Rows made as the data path makes them: block values in the rows' arena, each leaf's own values moved in.
struct ArenaRows {
  RowsPtr rows{TzelRowsParamsList::create_with_arena()};
  ListPtr current{TzelParamsList::create_in_arena_of(*rows)};
  void Block(const char* packet, int leaves) {
    current->Clear();
    current->Add(*InternItemName("Packet"), ItemValue::Text(packet));
    current->Add("Mixed Case", OleVariant::from_ansi_string("ansi"));
    for (int leaf = 0; leaf < leaves; ++leaf) {
      const int32_t mark = current->Count();
      current->Add(*InternItemName("N"), ItemValue::Plain(OleVariant::from_int32(leaf)));
      ItemSlab unused;
      rows->AppendRowTaking(*current, mark, unused);
    }
  }
};

TEST(ParamsListArena, RowsReadAsAnyList) {
  ArenaRows r;
  r.Block("<Data/>", 2);
  const std::vector<std::string> expected = {
      "Packet/packet:8=<Data/>", "Mixed Case/mixed case:8=ansi", "N/n:3=0", "$NEW_ROW$/$new_row$:1=",
      "Packet/packet:8=<Data/>", "Mixed Case/mixed case:8=ansi", "N/n:3=1", "$NEW_ROW$/$new_row$:1=",
  };
  EXPECT_EQ(printed(*r.rows), expected);
  EXPECT_EQ(r.current->Count(), 2);
  EXPECT_EQ(r.rows->IndexOfName("mixed CASE", 4, -2), 5);
  // A text is a wide OLE string in the shared layout: byte length in front, a zero character after.
  const char16_t* text = reinterpret_cast<const char16_t*>(r.rows->GetItem(0)->Value.raw().Value.OleString);
  uint32_t bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<const char*>(text) - 4, 4);
  EXPECT_EQ(bytes, 14u);
  EXPECT_EQ(std::u16string(text, 8), std::u16string(u"<Data/>\0", 8));
  EXPECT_EQ(r.rows->GetItem(0)->ClassRec->ClassName, std::string("TzelParamsListItem"));
  EXPECT_EQ(r.rows->class_name(), "TzelRowsParamsList");
}

TEST(ParamsListArena, ClearKeepsTheArrayAndTheNextPacketReadsItsOwnRows) {
  ArenaRows r;
  r.Block("<Data>first</Data>", 40);
  const int32_t capacity = r.rows->raw()->Capacity;
  EXPECT_GE(capacity, 160);
  r.current->Clear();
  r.rows->Clear();
  EXPECT_EQ(r.rows->Count(), 0);
  EXPECT_EQ(r.rows->raw()->Capacity, capacity);
  r.Block("<Data>second</Data>", 1);
  const std::vector<std::string> expected = {"Packet/packet:8=<Data>second</Data>",
                                             "Mixed Case/mixed case:8=ansi", "N/n:3=0",
                                             "$NEW_ROW$/$new_row$:1="};
  EXPECT_EQ(printed(*r.rows), expected);
}

TEST(ParamsListArena, ItemsChangeHandsWithTheirArena) {
  ArenaRows r;
  RowsPtr out{TzelRowsParamsList::create_with_arena()};
  r.Block("<Data>1</Data>", 1);
  r.current->Clear();
  EXPECT_TRUE(out->TakeItems(*r.rows));
  EXPECT_EQ(r.rows->Count(), 0);
  // The source fills and clears its next packet's rows; the rows taken stay as they were.
  r.rows->Clear();
  r.Block("<Data>2</Data>", 3);
  const std::vector<std::string> expected = {"Packet/packet:8=<Data>1</Data>", "Mixed Case/mixed case:8=ansi",
                                             "N/n:3=0", "$NEW_ROW$/$new_row$:1="};
  EXPECT_EQ(printed(*out), expected);
  EXPECT_EQ(r.rows->Count(), 12);
}

// Copies into a list without an arena (a host's list, say) are ordinary items that outlive the arena; copies
// between two arenas outlive the source's.
TEST(ParamsListArena, CopiesOutOfAnArenaOutliveIt) {
  ListPtr plain{TzelParamsList::create()};
  RowsPtr other{TzelRowsParamsList::create_with_arena()};
  std::vector<std::string> expected;
  {
    ArenaRows r;
    r.Block("<Data>copied</Data>", 1);
    EXPECT_TRUE(plain->AppendList(r.rows.get()));
    EXPECT_TRUE(other->AppendList(r.rows.get()));
    expected = printed(*r.rows);
    r.current->Clear();
    r.rows->Clear();
    r.Block("<Data>overwritten</Data>", 1);
  }
  EXPECT_EQ(printed(*plain), expected);
  EXPECT_EQ(printed(*other), expected);
  plain->Delete(0);  // an ordinary item, freed on its own
  EXPECT_EQ(plain->Count(), 3);
}

TEST(ParamsListArena, ValuesWrittenLaterGoToTheArena) {
  RowsPtr rows{TzelRowsParamsList::create_with_arena()};
  rows->Add("A", OleVariant::from_int32(1));
  rows->SetValue("A", OleVariant::from_ansi_as_wide("set"), false);
  rows->SetValue("B", OleVariant::from_ansi_string("added"), true);
  rows->GetItem(0)->SetItemValue(OleVariant::from_ansi_as_wide("item set"));
  const std::vector<std::string> expected = {"A/a:8=item set", "B/b:8=added"};
  EXPECT_EQ(printed(*rows), expected);
  rows->Delete(0);
  EXPECT_EQ(printed(*rows), std::vector<std::string>{"B/b:8=added"});
}

// A walk appends its rows through one RowAppender: whatever the lists keep their items in, the rows read as
// with AppendRowTaking, and the working list keeps the values above the leaf.
TEST(ParamsListArena, RowAppenderMakesTheRowsOfAppendRowTaking) {
  enum class Kind { shared_arena, own_arenas, no_arena };
  for (Kind kind : {Kind::shared_arena, Kind::own_arenas, Kind::no_arena}) {
    RowsPtr rows{kind == Kind::no_arena ? TzelRowsParamsList::create()
                                        : TzelRowsParamsList::create_with_arena()};
    ListPtr current{kind == Kind::shared_arena ? TzelParamsList::create_in_arena_of(*rows)
                    : kind == Kind::own_arenas ? TzelParamsList::create_with_arena()
                                               : TzelParamsList::create()};
    ItemSlab slab(2);
    TzelParamsList::RowAppender appender(*rows, *current);
    EXPECT_FALSE(appender.Append(0, slab));  // nothing to append yet
    current->Add(*InternItemName("Packet"), ItemValue::Text("<Data/>"));
    current->Add("Plain", OleVariant::from_ansi_string("text"));
    for (int32_t leaf = 0; leaf < 2; ++leaf) {
      const int32_t mark = current->Count();
      current->Add(*InternItemName("N"), ItemValue::Plain(OleVariant::from_int32(leaf)));
      EXPECT_TRUE(appender.Append(mark, slab));
    }
    // A working list that already ends its row gets no second marker; a mark past the end takes nothing.
    current->AddNewRow();
    EXPECT_TRUE(appender.Append(99, slab));
    EXPECT_EQ(current->Count(), 3);
    current->Clear();
    const std::vector<std::string> expected = {
        "Packet/packet:8=<Data/>",
        "Plain/plain:8=text",
        "N/n:3=0",
        "$NEW_ROW$/$new_row$:1=",
        "Packet/packet:8=<Data/>",
        "Plain/plain:8=text",
        "N/n:3=1",
        "$NEW_ROW$/$new_row$:1=",
        "Packet/packet:8=<Data/>",
        "Plain/plain:8=text",
        "$NEW_ROW$/$new_row$:1=",
    };
    EXPECT_EQ(printed(*rows), expected) << static_cast<int>(kind);
  }
}

TEST(ParamsListArena, OnlyAListWithAnArenaLendsIt) {
  ListPtr plain{TzelParamsList::create()};
  EXPECT_THROW(TzelParamsList::create_in_arena_of(*plain), std::logic_error);
}

TEST(ItemArena, KeepsItsChunksUpToTheBound) {
  ItemArena arena;
  for (int i = 0; i < 100; ++i) arena.Allocate(1000);
  const std::size_t held = arena.HeldBytes();
  EXPECT_GE(held, 100000u);
  arena.Reset();
  EXPECT_EQ(arena.HeldBytes(), held);  // below the bound: all kept
  for (int i = 0; i < 100; ++i) arena.Allocate(1000);
  EXPECT_EQ(arena.HeldBytes(), held);  // the next packet reuses them
  arena.Reset();
  arena.Allocate(3 * ItemArena::kKeptBytes);
  arena.Reset();
  EXPECT_LE(arena.HeldBytes(), ItemArena::kKeptBytes);
}

// Sizes that wrap around when rounded up to the alignment must fail, not hand out a place without room.
TEST(ItemArena, RefusesSizesThatCannotBeHad) {
  ItemArena arena;
  const auto* first = static_cast<const char*>(arena.Allocate(3));
  for (const std::size_t size : {SIZE_MAX, SIZE_MAX - 3, SIZE_MAX / 2 + 1}) {
    EXPECT_THROW(arena.Allocate(size), std::bad_alloc) << size;
  }
  const auto* next = static_cast<const char*>(arena.Allocate(8));
  EXPECT_EQ(next - first, static_cast<std::ptrdiff_t>(ItemArena::kAlign));  // unchanged by the failures
}

}  // namespace
}  // namespace quendra
