#include "common/substring_search.h"

#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quendra {

namespace {

// True when the needle's bytes between its first and last equal the text's at `at`.
bool middle_matches(const char* at, std::string_view needle) noexcept {
  return needle.size() <= 2 || std::memcmp(at + 1, needle.data() + 1, needle.size() - 2) == 0;
}

#ifdef __SSE2__
constexpr std::size_t kStep = 16;

// Candidates among the `kStep` positions from `at`: bit k set when the first byte matches at at + k and the
// last byte at at + k + span.
inline unsigned candidates(const char* at, std::size_t span, __m128i first, __m128i last) noexcept {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + span));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
}
#else
constexpr std::size_t kStep = 8;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kLows = 0x7f7f7f7f7f7f7f7full;

inline std::uint64_t load_word(const char* p) noexcept {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}
// High bit set in exactly the bytes of `word` equal to the byte broadcast in `pattern` (exact per byte: no
// carry crosses from one byte into the next).
inline std::uint64_t equal_bytes(std::uint64_t word, std::uint64_t pattern) noexcept {
  const std::uint64_t x = word ^ pattern;
  return ~(((x & kLows) + kLows) | x | kLows);
}
#endif

}  // namespace

std::size_t FindSubstring(std::string_view haystack, std::string_view needle, std::size_t from) noexcept {
  const std::size_t size = haystack.size();
  const std::size_t n = needle.size();
  if (from > size || n > size - from) return n == 0 && from <= size ? from : std::string_view::npos;
  if (n == 0) return from;
  const char* text = haystack.data();
  if (n == 1) {
    const void* hit = std::memchr(text + from, needle[0], size - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text) : std::string_view::npos;
  }
  const std::size_t span = n - 1;       // distance from the first byte to the last
  const std::size_t end = size - span;  // one past the last position a match may start at
  std::size_t at = from;
  if (std::endian::native == std::endian::little) {
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[span]);
    for (; at + kStep <= end; at += kStep) {
      for (unsigned hits = candidates(text + at, span, first, last); hits != 0; hits &= hits - 1) {
        const std::size_t k = at + static_cast<std::size_t>(std::countr_zero(hits));
        if (middle_matches(text + k, needle)) return k;
      }
    }
#else
    const std::uint64_t first = kOnes * static_cast<unsigned char>(needle[0]);
    const std::uint64_t last = kOnes * static_cast<unsigned char>(needle[span]);
    for (; at + kStep <= end; at += kStep) {
      std::uint64_t hits =
          equal_bytes(load_word(text + at), first) & equal_bytes(load_word(text + at + span), last);
      for (; hits != 0; hits &= hits - 1) {
        const std::size_t k = at + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
        if (middle_matches(text + k, needle)) return k;
      }
    }
#endif
  }
  // The last positions, fewer than one step.
  for (; at < end; ++at) {
    if (text[at] == needle[0] && text[at + span] == needle[span] && middle_matches(text + at, needle))
      return at;
  }
  return std::string_view::npos;
}

}  // namespace quendra
