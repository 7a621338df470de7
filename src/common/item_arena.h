// Memory for the rows a list hands out: items, their wide texts and names, taken by bumping a pointer and
// given back all at once when the list is cleared. The chunks stay for the next packet (up to a bound), so a
// steady stream of packets allocates nothing per value.
//
// What lives here is never freed one by one: the host must not free or change rows it was handed, and this
// side forgets an item by dropping its pointer. Values of kinds the platform owns (interfaces, arrays) are
// kept as copies and cleared at Reset. One thread at a time, as the list that owns the arena.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quendra_api/plugin_api.h"

namespace quendra {

class ItemArena {
 public:
  ItemArena() = default;
  ~ItemArena();
  ItemArena(const ItemArena&) = delete;
  ItemArena& operator=(const ItemArena&) = delete;

  static constexpr std::size_t kAlign = 8;

  // `size` bytes aligned to kAlign. Throws std::bad_alloc when no room can be had; the arena is unchanged
  // then. Inline: it runs for every item and text of every row.
  void* Allocate(std::size_t size) {
    // The room left is a multiple of kAlign, so a size that fits still fits once rounded up.
    if (size <= static_cast<std::size_t>(end_ - next_)) {
      char* at = next_;
      next_ += Aligned(size);
      return at;
    }
    return AllocateSlow(size);
  }
  // A wide OLE string of `length` characters in the shared layout (byte length in front, a zero character
  // after), its characters not yet written. Null for length 0 is never returned: the empty text has room too.
  char16_t* AllocateWideText(uint32_t length);
  // 8-bit text as a wide OLE string, through the ANSI code page.
  char16_t* WidenAnsiText(std::string_view text);
  // A copy of a wide OLE string (null stays null).
  char16_t* CopyWideText(const char16_t* text);
  // A counted 8-bit string with a negative reference count, so retain and release leave it alone.
  QuendraAnsiStr ConstantAnsiString(std::string_view text);
  // Takes over `value` (a kind the platform clears) until Reset; `value` is left empty.
  void KeepUntilReset(QuendraVariant& value);

  // Forgets everything handed out; keeps chunks for what comes next, up to kKeptBytes.
  void Reset() noexcept;

  // Bytes in chunks held now, in use or kept.
  std::size_t HeldBytes() const noexcept { return held_; }

  static constexpr std::size_t kFirstChunk = 16 * 1024;
  static constexpr std::size_t kLargestChunk = 256 * 1024;
  static constexpr std::size_t kKeptBytes = 1024 * 1024;

 private:
  // `size` rounded up to kAlign; it wraps round for a size within kAlign of SIZE_MAX, so check first.
  static constexpr std::size_t Aligned(std::size_t size) noexcept {
    return (size + kAlign - 1) & ~(kAlign - 1);
  }

  struct Chunk;
  struct Kept;
  void* AllocateSlow(std::size_t size);
  static void FreeChunk(Chunk* chunk) noexcept;

  Chunk* used_ = nullptr;   // handed out from, newest first
  Chunk* spare_ = nullptr;  // kept from before the last Reset
  char* next_ = nullptr;
  char* end_ = nullptr;
  Kept* kept_ = nullptr;
  std::size_t held_ = 0;
};

}  // namespace quendra
