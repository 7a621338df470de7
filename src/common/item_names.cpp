/*
 * Hands out one process-wide entry per item name. InternItemName turns away blank names and names
 * over kMaxNameLength, then NameTable::Find looks the name up under a mutex. On a miss it makes
 * constant counted strings for the name and for its lower case in the system ANSI code page,
 * stores the pair in a deque and indexes a pointer to it. Entries are never removed, so a returned
 * pointer stays valid until the table is destroyed.
 */
#include "common/item_names.h"

#include <deque>
#include <mutex>

#include "base/ascii_text.h"
#include "common/ansi_string.h"
#include "common/name_map.h"
#include "platform/ansi_codepage.h"

namespace quendra {

namespace {

// Received data chooses the names: the Table stops growing at these bounds and never shrinks.
constexpr std::size_t kMaxNames = 4096;
constexpr std::size_t kMaxNameLength = 128;

class NameTable {
 public:
  ~NameTable() {
    for (const ItemName& name : entries_) {
      // When lower-casing changed nothing, both fields hold one string, which is freed only once.
      if (name.LowerName != name.Name) ansi::free_constant(name.LowerName);
      ansi::free_constant(name.Name);
    }
  }

  const ItemName* Find(std::string_view name) {
    std::lock_guard lock(mutex_);
    if (const ItemName* const* found = index_.Find(name)) return *found;
    if (index_.size() >= kMaxNames) return nullptr;
    std::string lower = platform::AnsiCodePage::System().ToLower(name);
    ItemName entry{ansi::make_constant(name), nullptr};
    try {
      // Sharing one string here is why the destructor and the catch block compare LowerName with
      // Name before freeing it.
      entry.LowerName = lower == name ? entry.Name : ansi::make_constant(lower);
      const ItemName* stored = &entries_.emplace_back(entry);
      index_.Insert(name, stored);
      return stored;
    } catch (...) {
      if (entry.LowerName && entry.LowerName != entry.Name) ansi::free_constant(entry.LowerName);
      ansi::free_constant(entry.Name);
      // If emplace_back succeeded but Insert threw, the last entry holds the strings just freed,
      // so it is dropped; a matching Name pointer shows that the entry was added.
      if (!entries_.empty() && entries_.back().Name == entry.Name) entries_.pop_back();
      throw;
    }
  }

 private:
  std::mutex mutex_;
  std::deque<ItemName> entries_;  // addresses stay put as it grows
  NameMap<const ItemName*> index_;
};

NameTable& Table() {
  static NameTable names;
  return names;
}

}  // namespace

const ItemName* InternItemName(std::string_view name) {
  if (TrimBlanks(name).empty() || name.size() > kMaxNameLength) return nullptr;
  return Table().Find(name);
}

void StartItemNames() {
  Table();
}

}  // namespace quendra
