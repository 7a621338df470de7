#include "common/item_arena.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/ansi_codepage.h"
#include "platform/ole_string.h"

namespace quendra {

// A chunk's header; its bytes follow, from a multiple of 16 on.
struct alignas(16) ItemArena::Chunk {
  Chunk* next;
  std::size_t size;  // bytes after the header
  char* bytes() noexcept { return reinterpret_cast<char*>(this + 1); }
};

// A value of a kind the platform owns, cleared at Reset.
struct ItemArena::Kept {
  Kept* next;
  QuendraVariant value;
};

ItemArena::~ItemArena() {
  Reset();
  for (Chunk* chunk = spare_; chunk;) {
    Chunk* next = chunk->next;
    FreeChunk(chunk);
    chunk = next;
  }
}

void ItemArena::FreeChunk(Chunk* chunk) noexcept {
  std::allocator<Chunk>().deallocate(chunk, 1 + (chunk->size + sizeof(Chunk) - 1) / sizeof(Chunk));
}

void* ItemArena::AllocateSlow(std::size_t size) {
  static_assert(sizeof(Chunk) % kAlign == 0, "chunks keep the room left a multiple of kAlign");
  // Detect and prevent integer overflow of the chunk's size.
  if (size > SIZE_MAX / 2) throw std::bad_alloc();
  size = Aligned(size);
  // A kept chunk that fits comes first; otherwise a new one, larger as the arena grows.
  Chunk** link = &spare_;
  while (*link && (*link)->size < size) link = &(*link)->next;
  Chunk* chunk = *link;
  if (chunk) {
    *link = chunk->next;
  } else {
    const std::size_t wanted = std::max(size, std::clamp(held_, kFirstChunk, kLargestChunk));
    const std::size_t units = 1 + (wanted + sizeof(Chunk) - 1) / sizeof(Chunk);
    chunk = std::allocator<Chunk>().allocate(units);  // throws std::bad_alloc
    chunk->size = (units - 1) * sizeof(Chunk);
    held_ += chunk->size;
  }
  chunk->next = used_;
  used_ = chunk;
  next_ = chunk->bytes() + size;
  end_ = chunk->bytes() + chunk->size;
  return chunk->bytes();
}

char16_t* ItemArena::AllocateWideText(uint32_t length) {
  // Detect and prevent integer overflow of the byte length.
  if (length > (UINT32_MAX - 8) / sizeof(char16_t)) throw std::bad_alloc();
  const uint32_t bytes = length * static_cast<uint32_t>(sizeof(char16_t));
  auto* block = static_cast<char*>(Allocate(sizeof(uint32_t) + bytes + sizeof(char16_t)));
  std::memcpy(block, &bytes, sizeof bytes);
  auto* chars = reinterpret_cast<char16_t*>(block + sizeof(uint32_t));
  chars[length] = 0;
  return chars;
}

char16_t* ItemArena::WidenAnsiText(std::string_view text) {
  const platform::AnsiCodePage& code_page = platform::AnsiCodePage::System();
  if (!code_page.single_byte()) {
    const std::u16string wide = code_page.ToUtf16(text);
    char16_t* chars = AllocateWideText(static_cast<uint32_t>(wide.size()));
    std::memcpy(chars, wide.data(), wide.size() * sizeof(char16_t));
    return chars;
  }
  // Detect and prevent integer overflow of the 32-bit length.
  if (text.size() > UINT32_MAX / sizeof(char16_t) - 8) throw std::bad_alloc();
  char16_t* chars = AllocateWideText(static_cast<uint32_t>(text.size()));
  code_page.WidenSingleByte(text, chars);
  return chars;
}

char16_t* ItemArena::CopyWideText(const char16_t* text) {
  if (!text) return nullptr;
  const uint32_t length = platform::ole_string_length(text);
  char16_t* chars = AllocateWideText(length);
  std::memcpy(chars, text, std::size_t{length} * sizeof(char16_t));
  return chars;
}

QuendraAnsiStr ItemArena::ConstantAnsiString(std::string_view text) {
  if (text.empty()) return nullptr;
  // Detect and prevent integer overflow of the 32-bit length.
  if (text.size() > UINT32_MAX - 16) throw std::bad_alloc();
  auto* block = static_cast<char*>(Allocate(8 + text.size() + 1));
  const int32_t refs = -1;
  const auto length = static_cast<uint32_t>(text.size());
  std::memcpy(block, &refs, sizeof refs);
  std::memcpy(block + 4, &length, sizeof length);
  std::memcpy(block + 8, text.data(), text.size());
  block[8 + text.size()] = '\0';
  return block + 8;
}

void ItemArena::KeepUntilReset(QuendraVariant& value) {
  auto* kept = static_cast<Kept*>(Allocate(sizeof(Kept)));
  kept->value = value;
  kept->next = kept_;
  kept_ = kept;
  value = QuendraVariant{};
}

void ItemArena::Reset() noexcept {
  for (Kept* kept = kept_; kept; kept = kept->next) platform::variant_clear_foreign(&kept->value);
  kept_ = nullptr;
  // Chunks are kept while they fit the bound: a packet far larger than the usual ones gives its room back.
  std::size_t kept_bytes = 0;
  for (Chunk* chunk = spare_; chunk; chunk = chunk->next) kept_bytes += chunk->size;
  for (Chunk* chunk = used_; chunk;) {
    Chunk* next = chunk->next;
    if (kept_bytes + chunk->size <= kKeptBytes) {
      kept_bytes += chunk->size;
      chunk->next = spare_;
      spare_ = chunk;
    } else {
      held_ -= chunk->size;
      FreeChunk(chunk);
    }
    chunk = next;
  }
  used_ = nullptr;
  next_ = end_ = nullptr;
}

}  // namespace quendra
