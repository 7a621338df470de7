#include "common/params_list.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

#include "base/ascii_text.h"
#include "common/errors.h"
#include "common/item_arena.h"
#include "platform/ansi_codepage.h"
#include "platform/guid.h"
#include "platform/ole_string.h"
#include "platform/shared_heap.h"

namespace quendra {

namespace {

void QUENDRA_CALL clear_list(void* self) {
  static_cast<TzelParamsList*>(self)->Clear();
}
void QUENDRA_CALL destroy_list(void* self) {
  TzelParamsList::destroy(static_cast<TzelParamsList*>(self));
}
void QUENDRA_CALL no_op(void*) {}

constexpr QuendraClassRec kParamsListClass{QUENDRA_PARAMS_LIST_CLASS, clear_list, destroy_list};
constexpr QuendraClassRec kRowsListClass{QUENDRA_ROWS_LIST_CLASS, clear_list, destroy_list};
constexpr QuendraClassRec kItemClass{QUENDRA_PARAMS_ITEM_CLASS, no_op, no_op};
// Lists whose items live in an arena, and those items: the same class names for the host.
constexpr QuendraClassRec kArenaParamsListClass{QUENDRA_PARAMS_LIST_CLASS, clear_list, destroy_list};
constexpr QuendraClassRec kArenaRowsListClass{QUENDRA_ROWS_LIST_CLASS, clear_list, destroy_list};
constexpr QuendraClassRec kArenaItemClass{QUENDRA_PARAMS_ITEM_CLASS, no_op, no_op};

// Items compare by LowerName, the name in the code page's lower case; the key is made the same way, so a name
// always finds its own item, letters outside A..Z included.
std::string LookupKey(std::string_view name) {
  return platform::AnsiCodePage::System().ToLower(name);
}

// The code page's lower case of `name` as a counted string; the name's own string when lower-casing changes
// nothing (counted strings are shared by reference, so the item then makes one string instead of two).
QuendraAnsiStr MakeLowerName(std::string_view name, QuendraAnsiStr made_name) {
  const auto& lower = platform::AnsiCodePage::System().lower_table();
  std::size_t i = 0;
  while (i < name.size() && lower[static_cast<unsigned char>(name[i])] == static_cast<unsigned char>(name[i]))
    ++i;
  if (i == name.size()) return ansi::retain(made_name);
  QuendraAnsiStr lowered = ansi::make(name);
  // A fresh string is ours alone until it is stored, so it may be written in place.
  platform::AnsiCodePage::System().ToLower(const_cast<char*>(lowered) + i, name.size() - i);
  return lowered;
}

// Items of this side's own lists (which the host only reads and never frees) carry a hidden header in front
// of them: copies of a text value made for rows share one string through it instead of copying the text once
// per row. Items this side adds to a host's list are plain blocks that the host may free.
constexpr QuendraClassRec kOwnItemClass{QUENDRA_PARAMS_ITEM_CLASS, no_op, no_op};

bool UsesArena(const QuendraClassRec* cls) {
  return cls == &kArenaParamsListClass || cls == &kArenaRowsListClass;
}

bool IsOwnList(const QuendraClassRec* cls) {
  return cls == &kParamsListClass || cls == &kRowsListClass || UsesArena(cls);
}

// In front of a list of an arena class: its own arena, or the list whose arena it uses.
struct alignas(8) ArenaLink {
  std::unique_ptr<ItemArena> arena;
  TzelParamsList* lender = nullptr;
};
constexpr std::size_t kArenaLinkSize = (sizeof(ArenaLink) + 15) & ~std::size_t{15};

ArenaLink& LinkOf(const TzelParamsList* list) {
  return *reinterpret_cast<ArenaLink*>(reinterpret_cast<char*>(const_cast<TzelParamsList*>(list)) -
                                       kArenaLinkSize);
}

// An arena item carries its arena in front of it, so a value written to it later goes there too.
struct alignas(8) ArenaItemHeader {
  ItemArena* arena;
};
constexpr std::size_t kArenaSlotSize = sizeof(ArenaItemHeader) + sizeof(TzelParamsListItem);
static_assert(kArenaSlotSize % 8 == 0);

bool IsArenaItem(const TzelParamsListItem* item) {
  return item->ClassRec == &kArenaItemClass;
}

ItemArena* ArenaOfItem(const TzelParamsListItem* item) {
  return reinterpret_cast<const ArenaItemHeader*>(reinterpret_cast<const char*>(item) -
                                                  sizeof(ArenaItemHeader))
      ->arena;
}

// `count` zeroed items in one piece of the arena.
TzelParamsListItem* ArenaItems(ItemArena& arena, std::size_t count) {
  auto* block = static_cast<char*>(arena.Allocate(count * kArenaSlotSize));
  return reinterpret_cast<TzelParamsListItem*>(block + sizeof(ArenaItemHeader));
}

// A fresh item at `item` (room from ArenaItems): empty value, no names.
TzelParamsListItem* InitArenaItem(TzelParamsListItem* item, ItemArena& arena) {
  new (reinterpret_cast<char*>(item) - sizeof(ArenaItemHeader)) ArenaItemHeader{&arena};
  std::memset(static_cast<void*>(item), 0, sizeof(TzelParamsListItem));
  new (&item->Value) OleVariant();
  item->ClassRec = &kArenaItemClass;
  item->State = kItemStateAdded;
  return item;
}

TzelParamsListItem* NewArenaItem(ItemArena& arena) {
  return InitArenaItem(ArenaItems(arena, 1), arena);
}

// The bits of `value` as an arena item holds them: texts copied into the arena (8-bit text widened), values
// the platform owns copied and kept until the arena's Reset. `value` keeps what it owns.
QuendraVariant ArenaBits(ItemArena& arena, const OleVariant& value) {
  QuendraVariant bits = value.raw();
  if (value.is_plain()) return bits;
  switch (value.type()) {
    case VarType::OleStr:
      bits.Value.OleString = reinterpret_cast<uint16_t*>(
          arena.CopyWideText(reinterpret_cast<const char16_t*>(value.raw().Value.OleString)));
      return bits;
    case VarType::AnsiString:
      bits.Type = static_cast<uint16_t>(VarType::OleStr);
      bits.Value.OleString = reinterpret_cast<uint16_t*>(arena.WidenAnsiText(value.ansi_view()));
      return bits;
    default: {
      // A kind the platform owns: a copy of it lives until the arena's Reset, or none when it cannot copy it.
      QuendraVariant owned{};
      if (!platform::variant_copy_foreign(&owned, &value.raw())) return QuendraVariant{};
      bits = owned;
      try {
        arena.KeepUntilReset(owned);
      } catch (...) {
        platform::variant_clear_foreign(&owned);
        throw;
      }
      return bits;
    }
  }
}

void SetArenaValue(TzelParamsListItem& item, const QuendraVariant& bits) {
  std::memcpy(static_cast<void*>(&item.Value), &bits, sizeof bits);
}

// A row marker's value, read from constant memory rather than made on the stack for each row.
constexpr QuendraVariant kNullBits{static_cast<uint16_t>(VarType::Null), 0, 0, 0, {}};

// A value whose bits several items hold; the last item to let go clears it.
struct SharedValue {
  std::atomic<int32_t> refs;
  OleVariant value;
};

// The items copied for one row are made in one allocation; the block goes when its last item does.
struct alignas(8) ItemBlock {
  std::atomic<int32_t> refs;
};

struct alignas(8) ItemHeader {
  std::atomic<SharedValue*> shared;
  ItemBlock* block;  // null: the item was allocated alone
};
constexpr std::size_t kSlotSize = sizeof(ItemHeader) + sizeof(TzelParamsListItem);
static_assert(sizeof(ItemHeader) % alignof(TzelParamsListItem) == 0);

ItemHeader* HeaderOf(TzelParamsListItem* item) {
  return reinterpret_cast<ItemHeader*>(reinterpret_cast<char*>(item) - sizeof(ItemHeader));
}

void ReleaseShared(SharedValue* shared) noexcept {
  if (shared->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  shared->~SharedValue();
  platform::shared_free(shared);
}

// Lets go of the item's value: clears its own, or forgets the bits of a shared one.
void DropValue(TzelParamsListItem* item) noexcept {
  if (IsArenaItem(item)) {
    // The arena keeps what the value refers to until its Reset.
    std::memset(static_cast<void*>(&item->Value), 0, sizeof(item->Value));
    return;
  }
  if (item->ClassRec == &kOwnItemClass) {
    // Changing or freeing an item is a write to its list, which no other thread makes or reads at the
    // same time: a plain load will do.
    std::atomic<SharedValue*>& slot = HeaderOf(item)->shared;
    if (SharedValue* shared = slot.load(std::memory_order_acquire)) {
      slot.store(nullptr, std::memory_order_relaxed);
      std::memset(static_cast<void*>(&item->Value), 0, sizeof(item->Value));
      ReleaseShared(shared);
      return;
    }
  }
  item->Value.clear();
}

// The item's value as a shared one, with a reference taken for a copy. An item that still owns its value
// hands the value's bits over to a new SharedValue that it references itself.
SharedValue* ShareValue(TzelParamsListItem& item) {
  ItemHeader* header = HeaderOf(&item);
  SharedValue* shared = header->shared.load(std::memory_order_acquire);
  if (!shared) {
    auto* made = static_cast<SharedValue*>(platform::shared_alloc(sizeof(SharedValue)));
    new (made) SharedValue{};
    made->refs.store(1, std::memory_order_relaxed);
    std::memcpy(static_cast<void*>(&made->value), &item.Value, sizeof(item.Value));
    if (header->shared.compare_exchange_strong(shared, made, std::memory_order_acq_rel)) {
      shared = made;
    } else {
      // Another copy shared it first: this shell never owned the bits.
      std::memset(static_cast<void*>(&made->value), 0, sizeof(made->value));
      ReleaseShared(made);
    }
  }
  shared->refs.fetch_add(1, std::memory_order_relaxed);
  return shared;
}

// A zeroed item with an empty value at `at`; `own` puts the header of an own list's item in front of it.
TzelParamsListItem* InitItem(char* at, bool own, ItemBlock* block) {
  const std::size_t prefix = own ? sizeof(ItemHeader) : 0;
  std::memset(at, 0, prefix + sizeof(TzelParamsListItem));
  if (own) new (at) ItemHeader{nullptr, block};
  auto* item = reinterpret_cast<TzelParamsListItem*>(at + prefix);
  new (&item->Value) OleVariant();
  item->ClassRec = own ? &kOwnItemClass : &kItemClass;
  item->State = kItemStateAdded;
  return item;
}

TzelParamsListItem* AllocItem(bool own) {
  const std::size_t size = (own ? sizeof(ItemHeader) : 0) + sizeof(TzelParamsListItem);
  return InitItem(static_cast<char*>(platform::shared_alloc(size)), own, nullptr);
}

void ReleaseBlock(ItemBlock* block, int32_t count) noexcept {
  if (block->refs.fetch_sub(count, std::memory_order_acq_rel) == count) platform::shared_free(block);
}

// References to slab blocks given back together: freeing a list's items in order meets each block's items
// one after another, so one count change per block does instead of one per item.
class BlockReleases {
 public:
  BlockReleases() = default;
  BlockReleases(const BlockReleases&) = delete;
  BlockReleases& operator=(const BlockReleases&) = delete;
  ~BlockReleases() { flush(); }

  void add(ItemBlock* block) noexcept {
    if (block != block_) {
      flush();
      block_ = block;
    }
    ++count_;
  }
  void flush() noexcept {
    if (block_) ReleaseBlock(block_, count_);
    block_ = nullptr;
    count_ = 0;
  }

 private:
  ItemBlock* block_ = nullptr;
  int32_t count_ = 0;
};

void FreeItem(TzelParamsListItem* item, BlockReleases* releases = nullptr) noexcept {
  if (!item || IsArenaItem(item)) return;  // an arena item goes with its arena
  ansi::release(item->Name);
  ansi::release(item->LowerName);
  DropValue(item);
  item->Value.~OleVariant();
  if (item->ClassRec != &kOwnItemClass) {
    platform::shared_free(item);
  } else if (ItemBlock* block = HeaderOf(item)->block) {
    if (releases) {
      releases->add(block);
    } else {
      ReleaseBlock(block, 1);
    }
  } else {
    platform::shared_free(HeaderOf(item));
  }
}

}  // namespace

ItemSlab::ItemSlab(int32_t run) : run_(run > 0 ? run : 1) {}

ItemSlab::~ItemSlab() {
  if (next_ < count_) ReleaseBlock(static_cast<ItemBlock*>(block_), count_ - next_);
}

char* ItemSlab::next_slot() {
  if (next_ == count_) {
    // A run is counted as taken in full; the slab gives back what it did not hand out.
    auto* block = static_cast<ItemBlock*>(
        platform::shared_alloc(sizeof(ItemBlock) + static_cast<std::size_t>(run_) * kSlotSize));
    new (block) ItemBlock{};
    block->refs.store(run_, std::memory_order_relaxed);
    block_ = block;
    count_ = run_;
    next_ = 0;
  }
  return reinterpret_cast<char*>(static_cast<ItemBlock*>(block_) + 1) +
         static_cast<std::size_t>(next_++) * kSlotSize;
}

TzelParamsListItem* ItemSlab::take() {
  char* at = next_slot();
  return InitItem(at, true, static_cast<ItemBlock*>(block_));
}

TzelParamsListItem* ItemSlab::take_copy_of(const TzelParamsListItem& source) {
  char* at = next_slot();
  new (at) ItemHeader{nullptr, static_cast<ItemBlock*>(block_)};
  auto* item = reinterpret_cast<TzelParamsListItem*>(at + sizeof(ItemHeader));
  std::memcpy(static_cast<void*>(item), &source, sizeof(TzelParamsListItem));
  return item;
}

namespace {

TzelParamsListItem* NewItem(bool own, std::string_view name, OleVariant&& value) {
  TzelParamsListItem* item = AllocItem(own);
  try {
    item->Value = std::move(value);
    item->Value.widen_ansi_text();
    item->Name = ansi::make(name);
    item->LowerName = MakeLowerName(name, item->Name);
  } catch (...) {
    FreeItem(item);
    throw;
  }
  return item;
}

// A list of the other side keeps names only it counts: a constant string of this library is copied for it.
QuendraAnsiStr NameFor(QuendraAnsiStr name, bool own) {
  return own || !ansi::is_constant(name) ? ansi::retain(name) : ansi::make(ansi::view(name));
}

// `item` (a fresh own item) holds the value of `source` (an own item) by sharing it.
void TakeSharedValue(TzelParamsListItem& item, TzelParamsListItem& source) {
  SharedValue* shared = ShareValue(source);
  HeaderOf(&item)->shared.store(shared, std::memory_order_relaxed);
  std::memcpy(static_cast<void*>(&item.Value), &shared->value, sizeof(item.Value));
}

bool IsShareable(const OleVariant& value) {
  return value.type() == VarType::OleStr && value.wide_view().size() > 0;
}

// A copy of an item this side made: its names are shared by reference; a text value is shared too when both
// items belong to own lists, and copied otherwise.
TzelParamsListItem* CopyOwnItem(TzelParamsListItem& source, bool own, ItemSlab* slots) {
  TzelParamsListItem* item = nullptr;
  if (slots && own && source.ClassRec == &kOwnItemClass) {
    // Between this side's own lists: the item's bits are copied whole, then its names counted once more.
    item = slots->take_copy_of(source);
    ansi::retain(item->Name);
    ansi::retain(item->LowerName);
    if (item->Value.is_plain()) return item;
    new (&item->Value) OleVariant();  // the source's value is not the copy's until it is shared or copied
  } else {
    item = slots ? slots->take() : AllocItem(own);
    try {
      item->Name = NameFor(source.Name, own);
      item->LowerName =
          source.LowerName == source.Name ? ansi::retain(item->Name) : NameFor(source.LowerName, own);
    } catch (...) {
      FreeItem(item);
      throw;
    }
    if (source.Value.is_plain()) {
      std::memcpy(static_cast<void*>(&item->Value), &source.Value, sizeof(item->Value));
      return item;
    }
  }
  try {
    if (own && source.ClassRec == &kOwnItemClass && IsShareable(source.Value)) {
      TakeSharedValue(*item, source);
    } else {
      item->Value = source.Value;
      item->Value.widen_ansi_text();
    }
  } catch (...) {
    FreeItem(item);
    throw;
  }
  return item;
}

// The row marker's names, constant counted strings (a negative count: never freed) in the shared layout.
struct ConstantName {
  int32_t refs;
  uint32_t length;
  char text[12];
};
ConstantName kNewRowName{-1, 9, "$NEW_ROW$"};
ConstantName kNewRowLowerName{-1, 9, "$new_row$"};
static_assert(kNewRow.size() == 9);

// A name of `source` for an item of `arena`: process-wide constants and strings of the same arena are shared,
// anything else is copied into the arena.
QuendraAnsiStr ArenaName(ItemArena& arena, const TzelParamsListItem& source, QuendraAnsiStr name) {
  if (!name) return nullptr;
  if (IsArenaItem(&source)
          ? ArenaOfItem(&source) == &arena
          : (source.ClassRec == &kOwnItemClass || source.ClassRec == &kItemClass) && ansi::is_constant(name))
    return name;
  return arena.ConstantAnsiString(ansi::view(name));
}

// The code page's lower case of `name` as an arena string; `made` (the name's own string) when lower-casing
// changes nothing.
QuendraAnsiStr ArenaLowerName(ItemArena& arena, std::string_view name, QuendraAnsiStr made) {
  const auto& lower = platform::AnsiCodePage::System().lower_table();
  std::size_t i = 0;
  while (i < name.size() && lower[static_cast<unsigned char>(name[i])] == static_cast<unsigned char>(name[i]))
    ++i;
  if (i == name.size()) return made;
  QuendraAnsiStr lowered = arena.ConstantAnsiString(name);
  platform::AnsiCodePage::System().ToLower(const_cast<char*>(lowered) + i, name.size() - i);
  return lowered;
}

// A copy of `source` made in `arena` at `item` (room from ArenaItems). An item of the same arena is copied
// bit for bit: its names and value live there, or for ever, as long as the copy.
TzelParamsListItem* CopyIntoArena(ItemArena& arena, TzelParamsListItem* item,
                                  const TzelParamsListItem& source) {
  if (IsArenaItem(&source) && ArenaOfItem(&source) == &arena) {
    new (reinterpret_cast<char*>(item) - sizeof(ArenaItemHeader)) ArenaItemHeader{&arena};
    std::memcpy(static_cast<void*>(item), &source, sizeof(TzelParamsListItem));
    return item;
  }
  InitArenaItem(item, arena);
  item->Name = ArenaName(arena, source, source.Name);
  const bool ours =
      IsArenaItem(&source) || source.ClassRec == &kOwnItemClass || source.ClassRec == &kItemClass;
  if (!ours) {
    // Another side's item may spell its lower-case name its own way: that one is made anew.
    item->LowerName = ArenaLowerName(arena, source.name(), item->Name);
  } else {
    item->LowerName =
        source.LowerName == source.Name ? item->Name : ArenaName(arena, source, source.LowerName);
  }
  SetArenaValue(*item, ArenaBits(arena, source.Value));
  return item;
}

}  // namespace

template <typename List>
List* TzelParamsList::create_arena_list(const QuendraClassRec* cls, TzelParamsList* lender) {
  auto* base = static_cast<char*>(platform::shared_alloc(kArenaLinkSize + sizeof(List)));
  auto* link = new (base) ArenaLink{};
  auto* list = reinterpret_cast<List*>(base + kArenaLinkSize);
  try {
    if (lender) {
      link->lender = lender;
    } else {
      link->arena = std::make_unique<ItemArena>();
    }
    init(list, cls);
  } catch (...) {
    link->~ArenaLink();
    platform::shared_free(base);
    throw;
  }
  return list;
}

TzelParamsList* TzelParamsList::create_with_arena() {
  return create_arena_list<TzelParamsList>(&kArenaParamsListClass, nullptr);
}

TzelParamsList* TzelParamsList::create_in_arena_of(TzelParamsList& lender) {
  if (!UsesArena(lender.class_rec_)) throw std::logic_error("a list without an arena lends none");
  TzelParamsList* owner = LinkOf(&lender).lender ? LinkOf(&lender).lender : &lender;
  return create_arena_list<TzelParamsList>(&kArenaParamsListClass, owner);
}

TzelRowsParamsList* TzelRowsParamsList::create_with_arena() {
  TzelRowsParamsList* list = create_arena_list<TzelRowsParamsList>(&kArenaRowsListClass, nullptr);
  list->reserved28_ = nullptr;
  return list;
}

namespace {

// The arena the items of `list` (a list of an arena class) live in.
ItemArena& ItemsArena(const TzelParamsList* list) {
  const ArenaLink& link = LinkOf(list);
  return link.lender ? *LinkOf(link.lender).arena : *link.arena;
}

}  // namespace

static_assert(sizeof(TzelParamsListItem) == sizeof(QuendraParamsItem));
static_assert(offsetof(TzelParamsListItem, State) == offsetof(QuendraParamsItem, State));
static_assert(offsetof(TzelParamsListItem, Value) == offsetof(QuendraParamsItem, Value));
static_assert(sizeof(TzelParamsList) == sizeof(QuendraParamsList));
static_assert(sizeof(TzelRowsParamsList) == sizeof(QuendraRowsParamsList));
#if defined(_WIN32) && !defined(_WIN64)
// The i686 product shares these exact layouts with its hosts.
static_assert(sizeof(QuendraParamsItem) == 40 && offsetof(QuendraParamsItem, Name) == 4 &&
              offsetof(QuendraParamsItem, LowerName) == 8 && offsetof(QuendraParamsItem, Reserved12) == 12 &&
              offsetof(QuendraParamsItem, State) == 16 && offsetof(QuendraParamsItem, Value) == 24);
static_assert(sizeof(QuendraParamsList) == 28 && offsetof(QuendraParamsList, Items) == 4 &&
              offsetof(QuendraParamsList, Count) == 8 && offsetof(QuendraParamsList, Capacity) == 12 &&
              offsetof(QuendraParamsList, Magic) == 16 && offsetof(QuendraParamsList, ListID) == 20 &&
              offsetof(QuendraParamsList, Reserved24) == 24);
static_assert(sizeof(QuendraRowsParamsList) == 32 && offsetof(QuendraRowsParamsList, Reserved28) == 28);
static_assert(sizeof(QuendraVariant) == 16);
#endif

void TzelParamsList::init(TzelParamsList* list, const QuendraClassRec* cls) {
  list->class_rec_ = cls;
  list->items_ = nullptr;
  list->count_ = 0;
  list->capacity_ = 0;
  list->reserved24_ = nullptr;
  list->list_id_ = nullptr;
  list->magic_ = QUENDRA_LIST_MAGIC;
  list->list_id_ = ansi::make(platform::new_guid_text());
}

TzelParamsList* TzelParamsList::create() {
  auto* list = static_cast<TzelParamsList*>(platform::shared_alloc(sizeof(TzelParamsList)));
  try {
    init(list, &kParamsListClass);
  } catch (...) {
    platform::shared_free(list);
    throw;
  }
  return list;
}

TzelRowsParamsList* TzelRowsParamsList::create() {
  auto* list = static_cast<TzelRowsParamsList*>(platform::shared_alloc(sizeof(TzelRowsParamsList)));
  try {
    init(list, &kRowsListClass);
    list->reserved28_ = nullptr;
  } catch (...) {
    platform::shared_free(list);
    throw;
  }
  return list;
}

void TzelParamsList::destroy(TzelParamsList* list) noexcept {
  if (!list) return;
  list->magic_ = 0;
  list->Clear();
  ansi::release(list->list_id_);
  list->list_id_ = nullptr;
  if (UsesArena(list->class_rec_)) {
    platform::shared_free(list->items_);
    ArenaLink* link = &LinkOf(list);
    link->~ArenaLink();
    platform::shared_free(link);
    return;
  }
  platform::shared_free(list);
}

bool TzelParamsList::is_valid(const QuendraParamsList* list) noexcept {
  return list && list->Magic == QUENDRA_LIST_MAGIC;
}

std::string_view TzelParamsList::class_name() const noexcept {
  return class_rec_ && class_rec_->ClassName ? std::string_view(class_rec_->ClassName) : std::string_view();
}

bool TzelParamsList::is_rows_list() const noexcept {
  std::string_view name = class_name();
  constexpr std::string_view rows = QUENDRA_ROWS_LIST_CLASS;
  if (name.size() != rows.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if ((name[i] | 0x20) != (rows[i] | 0x20)) return false;
  return true;
}

void TzelParamsList::check_magic() const {
  if (magic_ != QUENDRA_LIST_MAGIC) throw AssertionFailure(kParamListUnit);
}

TzelParamsListItem* TzelParamsList::GetItem(int32_t index) const noexcept {
  return index >= 0 && index < count_ ? items_[index] : nullptr;
}

void TzelParamsList::reserve(int32_t count) {
  if (count <= capacity_) return;
  int32_t grown = capacity_ < 8 ? 8 : capacity_;
  while (grown < count) {
    // Detect and prevent integer overflow of the 32-bit capacity.
    if (grown > INT32_MAX / 2) throw std::bad_alloc();
    grown *= 2;
  }
  items_ = static_cast<TzelParamsListItem**>(
      platform::shared_realloc(items_, static_cast<std::size_t>(grown) * sizeof(TzelParamsListItem*)));
  capacity_ = grown;
}

TzelParamsListItem* TzelParamsList::Add(std::string_view name, const OleVariant& value) {
  if (TrimBlanks(name).empty()) return nullptr;
  return Add(name, OleVariant(value));
}

TzelParamsListItem* TzelParamsList::Add(std::string_view name, OleVariant&& value) {
  if (TrimBlanks(name).empty()) return nullptr;
  if (count_ == capacity_) reserve(count_ + 1);
  if (UsesArena(class_rec_)) {
    ItemArena& arena = ItemsArena(this);
    TzelParamsListItem* item = NewArenaItem(arena);
    item->Name = arena.ConstantAnsiString(name);
    item->LowerName = ArenaLowerName(arena, name, item->Name);
    SetArenaValue(*item, ArenaBits(arena, value));
    items_[count_++] = item;
    return item;
  }
  TzelParamsListItem* item = NewItem(IsOwnList(class_rec_), name, std::move(value));
  items_[count_++] = item;
  return item;
}

TzelParamsListItem* TzelParamsList::Add(const ItemName& name, OleVariant&& value, ItemSlab* room) {
  if (count_ == capacity_) reserve(count_ + 1);
  if (UsesArena(class_rec_)) {
    ItemArena& arena = ItemsArena(this);
    TzelParamsListItem* item = NewArenaItem(arena);
    item->Name = name.Name;  // names made once for the process
    item->LowerName = name.LowerName;
    SetArenaValue(*item, ArenaBits(arena, value));
    items_[count_++] = item;
    return item;
  }
  const bool own = IsOwnList(class_rec_);
  TzelParamsListItem* item = own && room ? room->take() : AllocItem(own);
  try {
    item->Value = std::move(value);
    item->Value.widen_ansi_text();
    item->Name = NameFor(name.Name, own);
    item->LowerName = name.LowerName == name.Name ? ansi::retain(item->Name) : NameFor(name.LowerName, own);
  } catch (...) {
    FreeItem(item);
    throw;
  }
  items_[count_++] = item;
  return item;
}

TzelParamsListItem* TzelParamsList::AddSameValue(const ItemName& name, TzelParamsListItem& source) {
  if (UsesArena(class_rec_) && IsArenaItem(&source) && ArenaOfItem(&source) == &ItemsArena(this)) {
    // Both items live in one arena: the text is shared by lifetime, not counted.
    if (count_ == capacity_) reserve(count_ + 1);
    TzelParamsListItem* item = NewArenaItem(ItemsArena(this));
    item->Name = name.Name;
    item->LowerName = name.LowerName;
    SetArenaValue(*item, source.Value.raw());
    items_[count_++] = item;
    return item;
  }
  if (!IsOwnList(class_rec_) || source.ClassRec != &kOwnItemClass || !IsShareable(source.Value))
    return Add(name, OleVariant(source.Value));
  if (count_ == capacity_) reserve(count_ + 1);
  TzelParamsListItem* item = AllocItem(true);
  item->Name = name.Name;
  item->LowerName = name.LowerName;
  TakeSharedValue(*item, source);
  items_[count_++] = item;
  return item;
}

TzelParamsListItem* TzelParamsList::Add(const ItemName& name, const ItemValue& value, ItemSlab* room) {
  if (!UsesArena(class_rec_)) return Add(name, value.ToVariant(), room);
  if (count_ == capacity_) reserve(count_ + 1);
  ItemArena& arena = ItemsArena(this);
  TzelParamsListItem* item = NewArenaItem(arena);
  item->Name = name.Name;
  item->LowerName = name.LowerName;
  if (value.is_text) {
    QuendraVariant bits{};
    bits.Type = static_cast<uint16_t>(VarType::OleStr);
    bits.Value.OleString = reinterpret_cast<uint16_t*>(arena.WidenAnsiText(value.text));
    SetArenaValue(*item, bits);
  } else {
    SetArenaValue(*item, value.plain);
  }
  items_[count_++] = item;
  return item;
}

OleVariant ItemValue::ToVariant() const {
  if (is_text) return OleVariant::from_ansi_as_wide(text);
  return OleVariant::copy_of(plain);
}

int32_t TzelParamsList::IndexOfName(std::string_view name, int32_t first, int32_t last) const {
  check_magic();
  if (count_ <= 0) return -1;
  const std::string key = LookupKey(name);
  const bool within_row = last == -2;
  if (first < 0) first = 0;
  if (last < 0 || last >= count_) last = count_ - 1;
  for (int32_t i = first; i <= last; ++i) {
    const TzelParamsListItem* item = items_[i];
    if (ansi::view(item->LowerName) == key) return i;
    if (within_row && item->is_row_marker()) return -1;
  }
  return -1;
}

TzelParamsListItem* TzelParamsList::FindItem(std::string_view name, int32_t first, int32_t last) const {
  if (count_ <= 0) return nullptr;
  return GetItem(IndexOfName(name, first, last));
}

OleVariant TzelParamsList::GetValue(std::string_view name, int32_t first, int32_t last) const {
  if (const TzelParamsListItem* item = FindItem(name, first, last)) return item->Value;
  return {};
}

TzelParamsListItem* TzelParamsList::SetValue(std::string_view name, const OleVariant& value,
                                             bool add_if_missing) {
  TzelParamsListItem* item = FindItem(name);
  if (!item && add_if_missing) item = Add(name, OleVariant::null());
  if (!item) return nullptr;
  item->SetItemValue(value);
  item->Value.widen_ansi_text();
  return item;
}

TzelParamsListItem* TzelParamsList::add_copy(const TzelParamsListItem* item, ItemSlab* slots) {
  if (!item) return nullptr;
  if (UsesArena(class_rec_)) {
    if (count_ == capacity_) reserve(count_ + 1);
    ItemArena& arena = ItemsArena(this);
    TzelParamsListItem* copy = CopyIntoArena(arena, ArenaItems(arena, 1), *item);
    items_[count_++] = copy;
    return copy;
  }
  // Another side's item may spell its lower-case name its own way: that one is made anew.
  if (item->ClassRec != &kItemClass && item->ClassRec != &kOwnItemClass)
    return Add(item->name(), item->Value);
  // This side's items got past Add's check of the name when they were made, and names never change.
  if (count_ == capacity_) reserve(count_ + 1);
  TzelParamsListItem* copy =
      CopyOwnItem(*const_cast<TzelParamsListItem*>(item), IsOwnList(class_rec_), slots);
  items_[count_++] = copy;
  return copy;
}

bool TzelParamsList::AppendList(const TzelParamsList* source) {
  return append_items(source, false, nullptr);
}

bool TzelParamsList::AppendRow(const TzelParamsList* source) {
  return append_items(source, true, nullptr);
}

bool TzelParamsList::append_items(const TzelParamsList* source, bool as_row, ItemSlab* room) {
  if (!source) return false;
  source->check_magic();
  if (source->empty()) return false;
  // Count first: appending a list to itself must copy only what was there.
  const int32_t n = source->count_;
  if (n > INT32_MAX - count_ - 1) throw std::bad_alloc();
  reserve(count_ + n + 1);
  const bool marker = as_row && !source->items_[n - 1]->is_row_marker();
  std::optional<ItemSlab> slab;
  // Slabs make items of this side's own lists; a host's list gets plain blocks it may free itself.
  if (!IsOwnList(class_rec_)) {
    room = nullptr;
  } else if (!room) {
    room = &slab.emplace(n + (marker ? 1 : 0));
  }
  for (int32_t i = 0; i < n; ++i) add_copy(source->items_[i], room);
  if (marker) add_row_marker(room);
  return true;
}

TzelParamsList::RowAppender::RowAppender(TzelParamsList& rows, TzelParamsList& source)
    : rows_(rows), source_(source) {
  source.check_magic();
  if (UsesArena(rows.class_rec_) && UsesArena(source.class_rec_) && &source != &rows &&
      &ItemsArena(&rows) == &ItemsArena(&source))
    arena_ = &ItemsArena(&rows);
}

bool TzelParamsList::RowAppender::Append(int32_t first_taken, ItemSlab& room) {
  if (!arena_) return rows_.AppendRowTaking(source_, first_taken, room);
  if (source_.empty()) return false;
  AppendInArena(first_taken);
  return true;
}

// One arena: the row's copies are made in one piece, bit for bit, and its own items change lists.
void TzelParamsList::RowAppender::AppendInArena(int32_t first_taken) {
  TzelParamsList& rows = rows_;
  const int32_t n = source_.count_;
  first_taken = std::clamp(first_taken, 0, n);
  if (n > INT32_MAX - rows.count_ - 1) throw std::bad_alloc();
  rows.reserve(rows.count_ + n + 1);
  ItemArena& arena = *arena_;
  TzelParamsListItem* const* from = source_.items_;
  const bool marker = !from[n - 1]->is_row_marker();
  const auto made = static_cast<std::size_t>(first_taken + (marker ? 1 : 0));
  char* slot = made ? static_cast<char*>(arena.Allocate(made * kArenaSlotSize)) : nullptr;
  // Runs once per copied value of every row: kept in locals, so no store to the list waits on another.
  TzelParamsListItem** out = rows.items_ + rows.count_;
  for (int32_t i = 0; i < first_taken; ++i, slot += kArenaSlotSize) {
    auto* copy = reinterpret_cast<TzelParamsListItem*>(slot + sizeof(ArenaItemHeader));
    const TzelParamsListItem* item = from[i];
    if (IsArenaItem(item) && ArenaOfItem(item) == &arena) {
      // The usual case, inline: header and item copied whole.
      std::memcpy(slot, reinterpret_cast<const char*>(item) - sizeof(ArenaItemHeader), kArenaSlotSize);
      *out++ = copy;
    } else {
      *out++ = CopyIntoArena(arena, copy, *item);
    }
  }
  // The leaf's own few values: a loop, not a call.
  for (int32_t i = first_taken; i < n; ++i) *out++ = from[i];
  source_.count_ = first_taken;
  if (marker) {
    TzelParamsListItem* item =
        InitArenaItem(reinterpret_cast<TzelParamsListItem*>(slot + sizeof(ArenaItemHeader)), arena);
    SetArenaValue(*item, kNullBits);
    item->Name = const_cast<char*>(kNewRowName.text);
    item->LowerName = const_cast<char*>(kNewRowLowerName.text);
    *out++ = item;
  }
  rows.count_ = static_cast<int32_t>(out - rows.items_);
}

bool TzelParamsList::AppendRowTaking(TzelParamsList& source, int32_t first_taken, ItemSlab& room) {
  RowAppender appender(*this, source);  // checks the source
  if (source.empty()) return false;
  if (appender.arena_) {
    appender.AppendInArena(first_taken);
    return true;
  }
  const int32_t n = source.count_;
  first_taken = std::clamp(first_taken, 0, n);
  if (&source == this || !IsOwnList(class_rec_) || !IsOwnList(source.class_rec_) || UsesArena(class_rec_) ||
      UsesArena(source.class_rec_)) {
    append_items(&source, true, &room);
    source.Truncate(first_taken);
    return true;
  }
  if (n > INT32_MAX - count_ - 1) throw std::bad_alloc();
  reserve(count_ + n + 1);
  const bool marker = !source.items_[n - 1]->is_row_marker();
  for (int32_t i = 0; i < first_taken; ++i) add_copy(source.items_[i], &room);
  const auto taken = static_cast<std::size_t>(n - first_taken);
  std::memcpy(items_ + count_, source.items_ + first_taken, taken * sizeof(*items_));
  count_ += n - first_taken;
  source.count_ = first_taken;
  if (marker) add_row_marker(&room);
  return true;
}

bool TzelParamsList::TakeItems(TzelParamsList& source) {
  source.check_magic();
  if (source.empty() || &source == this) return false;
  if (UsesArena(class_rec_) || UsesArena(source.class_rec_)) {
    const bool both = UsesArena(class_rec_) && UsesArena(source.class_rec_);
    if (both && count_ == 0 && !LinkOf(this).lender && !LinkOf(&source).lender) {
      // The items, their array and their arena change hands together; this list's spare array and arena go
      // to the source for its next items.
      std::swap(items_, source.items_);
      std::swap(capacity_, source.capacity_);
      std::swap(LinkOf(this).arena, LinkOf(&source).arena);
      count_ = source.count_;
      source.count_ = 0;
      return true;
    }
    if (!both || &ItemsArena(this) != &ItemsArena(&source)) {
      AppendList(&source);
      source.Clear();
      return true;
    }
    // One arena: the pointers move below.
  } else if (IsOwnList(class_rec_) != IsOwnList(source.class_rec_)) {
    // Items change hands only between lists of the same side.
    AppendList(&source);
    source.Clear();
    return true;
  }
  if (count_ == 0) {
    // The source's array changes hands; this list's spare one goes to the source for its next items.
    std::swap(items_, source.items_);
    std::swap(capacity_, source.capacity_);
    count_ = source.count_;
  } else {
    if (source.count_ > INT32_MAX - count_) throw std::bad_alloc();
    reserve(count_ + source.count_);
    std::memcpy(items_ + count_, source.items_, static_cast<std::size_t>(source.count_) * sizeof(*items_));
    count_ += source.count_;
  }
  source.count_ = 0;
  return true;
}

void TzelParamsList::AddNewRow() {
  add_row_marker(nullptr);
}

void TzelParamsList::add_row_marker(ItemSlab* slots) {
  if (count_ == capacity_) reserve(count_ + 1);
  TzelParamsListItem* item = UsesArena(class_rec_) ? NewArenaItem(ItemsArena(this))
                             : slots               ? slots->take()
                                                   : AllocItem(IsOwnList(class_rec_));
  item->Value = OleVariant::null();
  item->Name = const_cast<char*>(kNewRowName.text);
  item->LowerName = const_cast<char*>(kNewRowLowerName.text);
  items_[count_++] = item;
}

void TzelParamsList::Delete(int32_t index) noexcept {
  if (index < 0 || index >= count_) return;
  TzelParamsListItem* item = items_[index];
  items_[index] = nullptr;
  FreeItem(item);
  std::memmove(items_ + index, items_ + index + 1,
               static_cast<std::size_t>(count_ - index - 1) * sizeof(*items_));
  --count_;
}

void TzelParamsList::Truncate(int32_t count) noexcept {
  if (count < 0) count = 0;
  while (count_ > count) {
    TzelParamsListItem* item = items_[--count_];
    items_[count_] = nullptr;
    FreeItem(item);
  }
}

void TzelParamsList::Clear() noexcept {
  if (UsesArena(class_rec_)) {
    // The items go with the arena, at once; the array keeps its room for the next packet. A list using a
    // lender's arena only forgets its items.
    count_ = 0;
    if (ArenaLink& link = LinkOf(this); !link.lender) link.arena->Reset();
    return;
  }
  BlockReleases releases;
  for (int32_t i = 0; i < count_; ++i) {
    TzelParamsListItem* item = items_[i];
    items_[i] = nullptr;
    FreeItem(item, &releases);
  }
  releases.flush();
  platform::shared_free(items_);
  items_ = nullptr;
  count_ = 0;
  capacity_ = 0;
}

void TzelParamsListItem::SetItemValue(const OleVariant& value) {
  if (IsArenaItem(this)) {
    SetArenaValue(*this, ArenaBits(*ArenaOfItem(this), value));
    return;
  }
  OleVariant copy(value);  // `value` may be this item's own
  DropValue(this);
  Value = std::move(copy);
}

std::optional<std::string> TzelParamsList::text(std::string_view name) const {
  OleVariant value = GetValue(name);
  if (value.is_missing()) return std::nullopt;
  return value.to_ansi();
}

std::optional<int64_t> TzelParamsList::integer(std::string_view name) const {
  OleVariant value = GetValue(name);
  if (value.is_missing()) return std::nullopt;
  return value.to_int64();
}

}  // namespace quendra
