// A small hash map from short texts (element and value names) to values, for lookups made once per value on
// the data path: open addressing in one array, no division, looked up by string view without a copy.
//
// A name of up to 16 bytes is kept as two words padded with zeros, so comparing one is two word compares
// whatever its length; longer names are kept as strings.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quendra {

namespace name_map_detail {

static_assert(std::endian::native == std::endian::little, "names are read as little-endian words");

// Names up to this length are kept as two words.
inline constexpr std::size_t kShortName = 16;

// Reads of 1 to 8 bytes as one word, without a loop or a library call.
inline uint64_t Load(const char* p, std::size_t n) noexcept {
  uint64_t word = 0;
  if (n >= 8) {
    std::memcpy(&word, p, 8);
  } else if (n >= 4) {
    uint32_t head;
    uint32_t tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    word = (uint64_t{tail} << 32) | head;
  } else if (n > 0) {
    word = (uint64_t{static_cast<unsigned char>(p[0])} << 16) |
           (uint64_t{static_cast<unsigned char>(p[n / 2])} << 8) | static_cast<unsigned char>(p[n - 1]);
  }
  return word;
}

// A short name's bytes in order, zero past its end.
struct Words {
  uint64_t low = 0;
  uint64_t high = 0;
  bool operator==(const Words&) const = default;
};

// Per length, the bits of the two words that hold the name.
inline constexpr auto kMasks = [] {
  std::array<Words, kShortName + 1> masks{};
  for (std::size_t n = 0; n <= kShortName; ++n) {
    const std::size_t low = n < 8 ? n : 8;
    const std::size_t high = n - low;
    masks[n].low = low == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * low)) - 1;
    masks[n].high = high == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * high)) - 1;
  }
  return masks;
}();

// A name of at most kShortName bytes, read without touching a byte past its end.
inline Words ShortWords(const char* p, std::size_t n) noexcept {
  char bytes[kShortName] = {};
  if (n > 0) std::memcpy(bytes, p, n);
  Words words;
  std::memcpy(&words.low, bytes, 8);
  std::memcpy(&words.high, bytes + 8, 8);
  return words;
}

// The same from a name followed by enough readable bytes to make kShortName in all: two loads and two
// masks, no branch on the length.
inline Words PaddedWords(const char* p, std::size_t n) noexcept {
  Words words;
  std::memcpy(&words.low, p, 8);
  std::memcpy(&words.high, p + 8, 8);
  words.low &= kMasks[n].low;
  words.high &= kMasks[n].high;
  return words;
}

inline uint64_t HashWords(const Words& words, std::size_t n) noexcept {
  uint64_t h = (words.low ^ n) * 0xFF51AFD7ED558CCDu;
  h ^= words.high * 0xC4CEB9FE1A85EC53u;
  return h ^ (h >> 29);
}

inline uint64_t HashLong(std::string_view s) noexcept {
  const char* p = s.data();
  std::size_t n = s.size();
  uint64_t h = 0x9E3779B97F4A7C15u ^ n;
  for (; n > 8; n -= 8, p += 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * 0xFF51AFD7ED558CCDu;
    h ^= h >> 32;
  }
  h = (h ^ Load(p, n)) * 0xC4CEB9FE1A85EC53u;
  return h ^ (h >> 29);
}

}  // namespace name_map_detail

// A quick hash for short names.
inline uint64_t HashName(std::string_view s) noexcept {
  using namespace name_map_detail;
  return s.size() <= kShortName ? HashWords(ShortWords(s.data(), s.size()), s.size()) : HashLong(s);
}

// Equality of short names, compared in place rather than through a library call.
inline bool EqualNames(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n > 16) return a == b;
  using name_map_detail::Load;
  // Up to 16 bytes: the first and the last (at most) eight, which overlap in shorter names.
  const std::size_t head = n < 8 ? n : 8;
  if (Load(a.data(), head) != Load(b.data(), head)) return false;
  return n <= 8 || Load(a.data() + n - 8, 8) == Load(b.data() + n - 8, 8);
}

// A name kept for comparing with names that may be read past their end, as NameMap::FindPadded reads them.
class PaddedName {
 public:
  explicit PaddedName(std::string_view name) : size_(name.size()) {
    if (name.size() <= name_map_detail::kShortName) {
      words_ = name_map_detail::ShortWords(name.data(), name.size());
    } else {
      long_.assign(name);
    }
  }
  // `other` must have kShortName readable bytes from its start when it is no longer than that.
  bool EqualsPadded(std::string_view other) const noexcept {
    if (other.size() != size_) return false;
    if (size_ > name_map_detail::kShortName) return other == long_;
    return name_map_detail::PaddedWords(other.data(), size_) == words_;
  }

 private:
  name_map_detail::Words words_;
  std::size_t size_;
  std::string long_;
};

template <typename Value>
class NameMap {
 public:
  // Bytes FindPadded may read from the start of a key.
  static constexpr std::size_t kReadFromKey = name_map_detail::kShortName;

  // The value stored under `key`, or null.
  const Value* Find(std::string_view key) const noexcept {
    if (key.size() > name_map_detail::kShortName) return FindLong(key);
    return FindShort(name_map_detail::ShortWords(key.data(), key.size()), key.size());
  }
  Value* Find(std::string_view key) noexcept { return const_cast<Value*>(std::as_const(*this).Find(key)); }

  // As Find, for a key whose first kReadFromKey bytes may be read even where they lie past its end (a
  // name in a buffer with that much padding): a short key is then found without a branch on its length.
  Value* FindPadded(std::string_view key) noexcept {
    if (key.size() > name_map_detail::kShortName) return const_cast<Value*>(FindLong(key));
    return const_cast<Value*>(FindShort(name_map_detail::PaddedWords(key.data(), key.size()), key.size()));
  }

  // Stores `value` under `key` unless the key is there already; returns the stored value.
  Value& Insert(std::string_view key, Value value) {
    if (Value* found = Find(key)) return *found;
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    Slot made;
    made.size = static_cast<uint32_t>(key.size()) + 1;
    made.hash = HashName(key);
    if (key.size() <= name_map_detail::kShortName) {
      made.words = name_map_detail::ShortWords(key.data(), key.size());
    } else {
      made.long_key = static_cast<uint32_t>(long_keys_.size()) + 1;
      long_keys_.emplace_back(key);
    }
    made.value = std::move(value);
    Slot& slot = slots_[FreeSlot(made.hash)];
    slot = std::move(made);
    ++size_;
    return slot.value;
  }

  std::size_t size() const noexcept { return size_; }
  void clear() noexcept {
    slots_.clear();
    long_keys_.clear();
    mask_ = 0;
    size_ = 0;
  }

 private:
  struct Slot {
    name_map_detail::Words words;  // a short key
    uint64_t hash = 0;
    uint32_t size = 0;      // the key's length + 1; 0 for a free slot
    uint32_t long_key = 0;  // a long key's place in long_keys_ + 1
    Value value{};
  };

  const Value* FindShort(const name_map_detail::Words& words, std::size_t n) const noexcept {
    if (slots_.empty()) return nullptr;
    const auto size = static_cast<uint32_t>(n) + 1;
    for (std::size_t i = name_map_detail::HashWords(words, n) & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.words == words && slot.size == size) return &slot.value;
      if (slot.size == 0) return nullptr;
    }
  }

  const Value* FindLong(std::string_view key) const noexcept {
    if (slots_.empty()) return nullptr;
    const uint64_t hash = name_map_detail::HashLong(key);
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.size == 0) return nullptr;
      if (slot.hash == hash && slot.long_key != 0 && long_keys_[slot.long_key - 1] == key) return &slot.value;
    }
  }

  std::size_t FreeSlot(uint64_t hash) const noexcept {
    std::size_t i = hash & mask_;
    while (slots_[i].size != 0) i = (i + 1) & mask_;
    return i;
  }

  void Grow() {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.empty() ? 16 : slots_.size() * 2));
    mask_ = slots_.size() - 1;
    for (Slot& slot : old) {
      if (slot.size != 0) slots_[FreeSlot(slot.hash)] = std::move(slot);
    }
  }

  std::vector<Slot> slots_;
  std::vector<std::string> long_keys_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

}  // namespace quendra
