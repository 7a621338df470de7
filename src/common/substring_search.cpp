#include "common/substring_search.h"

#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quendra {

namespace {

bool Matches(const char* at, std::string_view needle) noexcept {
  return std::memcmp(at, needle.data(), needle.size()) == 0;
}

// Bytes every tag has: probing a needle's own letters instead tells far more places apart ("</Data>" is
// probed at 'D' and 'a', not at '<' and '>', which every short end tag has too).
bool IsMarkup(char c) noexcept {
  return c == '<' || c == '>' || c == '/' || c == ' ' || c == '=' || c == '"' || c == '\'';
}

// The two positions of the needle whose bytes are tested at every step.
struct Probes {
  std::size_t first;
  std::size_t last;
};

Probes ProbesOf(std::string_view needle) noexcept {
  std::size_t first = 0;
  while (first < needle.size() && IsMarkup(needle[first])) ++first;
  if (first == needle.size()) return {0, needle.size() - 1};
  std::size_t last = needle.size() - 1;
  while (last > first && IsMarkup(needle[last])) --last;
  return {first, last};
}

#ifdef __SSE2__
constexpr std::size_t kStep = 16;

// Candidates among the `kStep` positions from `at`: bit k set when both probed bytes match there.
inline unsigned CandidateBits(const char* at, Probes p, __m128i first, __m128i last) noexcept {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + p.first));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + p.last));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
}
#else
constexpr std::size_t kStep = 8;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kLows = 0x7f7f7f7f7f7f7f7full;

inline std::uint64_t LoadWord(const char* p) noexcept {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}
// High bit set in exactly the bytes of `word` equal to the byte broadcast in `pattern` (exact per byte: no
// carry crosses from one byte into the next).
inline std::uint64_t EqualBytes(std::uint64_t word, std::uint64_t pattern) noexcept {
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
  const Probes p = ProbesOf(needle);
  const std::size_t end = size - (n - 1);  // one past the last position a match may start at
  std::size_t at = from;
  if (std::endian::native == std::endian::little) {
    // Both probes are within the needle, so a step's loads stay within the text while at + kStep <= end.
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(needle[p.first]);
    const __m128i last = _mm_set1_epi8(needle[p.last]);
    for (; at + kStep <= end; at += kStep) {
      for (unsigned hits = CandidateBits(text + at, p, first, last); hits != 0; hits &= hits - 1) {
        const std::size_t k = at + static_cast<std::size_t>(std::countr_zero(hits));
        if (Matches(text + k, needle)) return k;
      }
    }
#else
    const std::uint64_t first = kOnes * static_cast<unsigned char>(needle[p.first]);
    const std::uint64_t last = kOnes * static_cast<unsigned char>(needle[p.last]);
    for (; at + kStep <= end; at += kStep) {
      std::uint64_t hits =
          EqualBytes(LoadWord(text + at + p.first), first) & EqualBytes(LoadWord(text + at + p.last), last);
      for (; hits != 0; hits &= hits - 1) {
        const std::size_t k = at + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
        if (Matches(text + k, needle)) return k;
      }
    }
#endif
  }
  // The last positions, fewer than one step.
  for (; at < end; ++at) {
    if (text[at + p.first] == needle[p.first] && text[at + p.last] == needle[p.last] &&
        Matches(text + at, needle))
      return at;
  }
  return std::string_view::npos;
}

}  // namespace quendra
