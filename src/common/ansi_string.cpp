/*
 * Makes counted strings on the shared heap: an 8-byte header of reference count and length, then
 * the characters and a zero byte. make starts the count at 1 and make_constant at -1; retain and
 * release change it atomically, the last release frees the block, and free_constant frees a
 * constant outright.
 */
#include "common/ansi_string.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>

#include "platform/shared_heap.h"

namespace quendra::ansi {

namespace {

struct Header {
  int32_t refs;
  uint32_t length;
};

Header* HeaderOf(const char* s) {
  return reinterpret_cast<Header*>(const_cast<char*>(s) - sizeof(Header));
}

// Throws before allocating when the length could not fit the 32-bit field together with the header
// and terminator.
QuendraAnsiStr MakeCounted(std::string_view text, int32_t refs) {
  // Detect and prevent integer overflow: the length field is 32 bits.
  if (text.size() > UINT32_MAX - sizeof(Header) - 1) throw std::bad_alloc();
  auto* block = static_cast<char*>(platform::shared_alloc(sizeof(Header) + text.size() + 1));
  new (block) Header{refs, static_cast<uint32_t>(text.size())};
  char* chars = block + sizeof(Header);
  std::memcpy(chars, text.data(), text.size());
  chars[text.size()] = '\0';
  return chars;
}

}  // namespace

QuendraAnsiStr make(std::string_view text) {
  if (text.empty()) return nullptr;
  return MakeCounted(text, 1);
}

QuendraAnsiStr make_constant(std::string_view text) {
  if (text.empty()) return nullptr;
  return MakeCounted(text, -1);
}

void free_constant(QuendraAnsiStr s) noexcept {
  if (s) platform::shared_free(HeaderOf(s));
}

static_assert(sizeof(Header) == 8 && offsetof(Header, length) == 4, "the layout the inline readers use");

QuendraAnsiStr detail::retain_counted(QuendraAnsiStr s) noexcept {
  std::atomic_ref<int32_t>(HeaderOf(s)->refs).fetch_add(1, std::memory_order_relaxed);
  return s;
}

void detail::release_counted(QuendraAnsiStr s) noexcept {
  Header* h = HeaderOf(s);
  // fetch_sub returns the old count, so 1 means this call dropped the last reference and the block
  // can go.
  if (std::atomic_ref<int32_t>(h->refs).fetch_sub(1, std::memory_order_acq_rel) == 1)
    platform::shared_free(h);
}

}  // namespace quendra::ansi
