// The system's ANSI code page: the 8-bit character set that all text inside the plug-in is in.
//
// One process-wide instance, built on first use and immutable afterwards, so any thread may use it
// without locking. Win32 asks the system (CharUpperBuffA, MultiByteToWideChar); POSIX uses code page
// 1252 unless the environment variable QUENDRA_ANSI_CODEPAGE names another one (read once, at first use).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quendra::platform {

class AnsiCodePage {
 public:
  // The code page of this process. Never fails: an unusable QUENDRA_ANSI_CODEPAGE falls back to 1252.
  static const AnsiCodePage& System();

  unsigned number() const { return number_; }

  // Case mapping of single bytes, covering every letter of the code page (not only a..z). A byte whose
  // other-case letter does not exist in the code page maps to itself.
  unsigned char Upper(unsigned char c) const { return upper_[c]; }
  unsigned char Lower(unsigned char c) const { return lower_[c]; }
  const std::array<unsigned char, 256>& lower_table() const { return lower_; }

  // In place over a buffer; the length never changes.
  void ToUpper(char* data, std::size_t size) const { Map(upper_, data, size); }
  void ToLower(char* data, std::size_t size) const { Map(lower_, data, size); }
  std::string ToUpper(std::string_view text) const {
    std::string result(text);
    ToUpper(result.data(), result.size());
    return result;
  }
  std::string ToLower(std::string_view text) const {
    std::string result(text);
    ToLower(result.data(), result.size());
    return result;
  }

  // 8-bit text to UTF-16; no byte is ever dropped. Win32 gives what the system's own conversion gives (for
  // bytes a code page leaves undefined, its best fit or its default character). POSIX gives the same where
  // ICU's tables hold the byte or pair, and U+FFFD for each byte or pair they do not.
  std::u16string ToUtf16(std::string_view text) const;
  // Single-byte code pages widen one unit per byte, straight into the caller's buffer of text.size() units.
  bool single_byte() const { return single_byte_; }
  void WidenSingleByte(std::string_view text, char16_t* out) const {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    if (keeps_ascii_) {
#ifdef __SSE2__
      // 7-bit text widens by unpacking, in pieces of 16, 8 or 4 bytes. The last piece ends at the text's end
      // and may overlap the one before: widening a byte twice gives the same unit, and most texts (names,
      // short values) are shorter than 16 bytes, so this spares them a loop over single bytes.
      if (size >= 16) {
        for (; i + 16 <= size; i += 16) WidenPiece<16>(in + i, out + i);
        if (i < size) WidenPiece<16>(in + size - 16, out + size - 16);
        return;
      }
      if (size >= 8) {
        WidenPiece<8>(in, out);
        WidenPiece<8>(in + size - 8, out + size - 8);
        return;
      }
      if (size >= 4) {
        WidenPiece<4>(in, out);
        WidenPiece<4>(in + size - 4, out + size - 4);
        return;
      }
#else
      // Runs of 7-bit text widen without the table, sixteen bytes at a time (the loops vectorise).
      constexpr std::size_t kRun = 16;
      for (; i + kRun <= size; i += kRun) {
        unsigned char high = 0;
        for (std::size_t j = 0; j < kRun; ++j) high |= in[i + j];
        if (high < 0x80) {
          for (std::size_t j = 0; j < kRun; ++j) out[i + j] = in[i + j];
        } else {
          for (std::size_t j = 0; j < kRun; ++j) out[i + j] = to_utf16_[in[i + j]];
        }
      }
#endif
    }
    for (; i < size; ++i) out[i] = to_utf16_[in[i]];
  }
  // UTF-16 to 8-bit text; characters the code page cannot hold become '?'.
  std::string FromUtf16(std::u16string_view text) const;

  // Builds the tables of a given code page; throws std::runtime_error when the platform does not know
  // it. Public so tests can check a code page other than the process one.
  explicit AnsiCodePage(unsigned number);

 private:
  // Single-byte code pages convert through to_utf16_, the same on every platform.
  std::u16string TableToUtf16(std::string_view text) const {
    std::u16string result(text.size(), u'\0');
    WidenSingleByte(text, result.data());
    return result;
  }
#ifdef __SSE2__
  // `N` (16, 8 or 4) bytes widened: by unpacking when all are 7-bit, else through the table.
  template <std::size_t N>
  void WidenPiece(const unsigned char* in, char16_t* out) const {
    __m128i bytes;
    if constexpr (N == 16) {
      bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    } else if constexpr (N == 8) {
      bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
    } else {
      static_assert(N == 4);
      int32_t word;
      std::memcpy(&word, in, sizeof word);
      bytes = _mm_cvtsi32_si128(word);
    }
    if (_mm_movemask_epi8(bytes) != 0) {
      for (std::size_t j = 0; j < N; ++j) out[j] = to_utf16_[in[j]];
      return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    if constexpr (N == 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
    } else if constexpr (N == 8) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
    } else {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), low);
    }
  }
#endif
  static void Map(const std::array<unsigned char, 256>& table, char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
      data[i] = static_cast<char>(table[static_cast<unsigned char>(data[i])]);
  }

  // Whether bytes 0..127 stand for themselves, as in every ANSI code page; set once the tables are built.
  bool KeepsAscii() const {
    for (unsigned b = 0; b < 0x80; ++b)
      if (to_utf16_[b] != b) return false;
    return true;
  }

  unsigned number_;
  bool single_byte_ = true;
  bool keeps_ascii_ = false;
  std::array<unsigned char, 256> upper_{};
  std::array<unsigned char, 256> lower_{};
  // The UTF-16 unit of each byte on its own (U+FFFD for a lead byte); multi-byte texts convert as a whole.
  std::array<char16_t, 256> to_utf16_{};
  // POSIX, double-byte code pages: for each byte from 0x80, 0 or its row in pairs_ plus 1; each row holds
  // the character of the byte followed by each second byte, 0 where the two make no pair.
  std::array<uint16_t, 128> pair_rows_{};
  std::vector<char32_t> pairs_;
};

}  // namespace quendra::platform
