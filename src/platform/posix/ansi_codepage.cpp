// POSIX: the code page comes from QUENDRA_ANSI_CODEPAGE (default 1252); its tables are built once
// through ICU converters.
#include "platform/ansi_codepage.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace quendra::platform {
namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// ICU knows the Windows code pages as "windows-NNNN" (874, 1250..1258) or by their IBM numbers.
Converter OpenConverter(unsigned number) {
  for (const char* prefix : {"windows-", "ibm-", "cp"}) {
    std::string name = prefix + std::to_string(number);
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &status));
    if (U_SUCCESS(status) && converter) return converter;
  }
  throw std::runtime_error("Unknown ANSI code page " + std::to_string(number));
}

// What ICU cannot decode becomes U+FFFD, one per undecodable byte sequence it reports, so no byte vanishes
// and none turns into a control character (ICU's IBM tables give U+001A for unassigned single bytes).
void ReplaceUndecodable(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                        UConverterCallbackReason reason, UErrorCode* status) {
  if (reason > UCNV_IRREGULAR) return;  // the converter resets or closes
  *status = U_ZERO_ERROR;
  const UChar replacement = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

// `bytes` decoded by `converter` from its initial state.
std::u16string Decode(UConverter* converter, std::string_view bytes) {
  ucnv_resetToUnicode(converter);
  std::u16string result(bytes.size() * 2 + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n =
      ucnv_toUChars(converter, reinterpret_cast<UChar*>(result.data()), static_cast<int32_t>(result.size()),
                    bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  result.resize(U_SUCCESS(status) ? static_cast<std::size_t>(n) : 0);
  return result;
}

// The double-byte code pages (932, 936, 949, 950) convert through a table of every byte pair that starts
// with a lead byte. ICU decodes a well-formed pair to one unit (U+FFFD when the code page leaves it
// unassigned), and an ill-formed one to the lead byte's replacement followed by the second byte on its own:
// a pair that gives one unit (or two surrogates) is a character, anything else is no pair.
struct PairTable {
  std::array<uint16_t, 128> rows{};
  std::vector<char32_t> pairs;
};
PairTable BuildPairs(UConverter* converter) {
  PairTable table;
  for (unsigned lead = 0x80; lead < 256; ++lead) {
    std::array<char32_t, 256> row{};
    bool any = false;
    for (unsigned trail = 0; trail < 256; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string units = Decode(converter, std::string(pair, 2));
      if (units.size() == 1) {
        row[trail] = units[0];
      } else if (units.size() == 2 && units[0] >= 0xD800 && units[0] < 0xDC00 && units[1] >= 0xDC00 &&
                 units[1] < 0xE000) {
        row[trail] = 0x10000 + ((char32_t{units[0]} - 0xD800) << 10) + (units[1] - 0xDC00);
      } else {
        continue;
      }
      any = true;
    }
    if (!any) continue;
    table.rows[lead - 0x80] = static_cast<uint16_t>(table.pairs.size() / 256 + 1);
    table.pairs.insert(table.pairs.end(), row.begin(), row.end());
  }
  return table;
}

unsigned CodePageFromEnvironment() {
  const char* value = std::getenv("QUENDRA_ANSI_CODEPAGE");
  if (value == nullptr) return 1252;
  std::string_view text(value);
  unsigned number = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec != std::errc() || end != text.data() + text.size() || number == 0) return 1252;
  return number;
}

}  // namespace

AnsiCodePage::AnsiCodePage(unsigned number) : number_(number) {
  Converter converter = OpenConverter(number);
  const int max_char_size = ucnv_getMaxCharSize(converter.get());
  single_byte_ = max_char_size == 1;
  UErrorCode callback_status = U_ZERO_ERROR;
  ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &callback_status);
  callback_status = U_ZERO_ERROR;
  ucnv_setToUCallBack(converter.get(), ReplaceUndecodable, nullptr, nullptr, nullptr, &callback_status);
  for (unsigned b = 0; b < 256; ++b) {
    upper_[b] = lower_[b] = static_cast<unsigned char>(b);
    // Every ANSI code page keeps 7-bit ASCII, as Windows converts it; ICU's IBM tables for some of them
    // (932) swap the controls 0x1A, 0x1C and 0x7F instead.
    char16_t unit = static_cast<char16_t>(b);
    if (b >= 0x80) {
      const std::u16string decoded = Decode(converter.get(), std::string(1, static_cast<char>(b)));
      // Lead bytes of a multi-byte code page are no characters of their own.
      unit = decoded.size() == 1 ? decoded[0] : u'\uFFFD';
    }
    to_utf16_[b] = unit;
    if (unit == u'\uFFFD') continue;
    // Map a byte's letter to the other case only when that letter is a single byte of this code page.
    auto encode = [&](UChar32 cp) -> int {
      if (cp == unit || cp > 0xFFFF) return -1;
      UChar source = static_cast<UChar>(cp);
      char out[4];
      UErrorCode st = U_ZERO_ERROR;
      int32_t n = ucnv_fromUChars(converter.get(), out, 4, &source, 1, &st);
      if (U_FAILURE(st) || n != 1) return -1;
      return static_cast<unsigned char>(out[0]);
    };
    if (int up = encode(u_toupper(unit)); up >= 0) upper_[b] = static_cast<unsigned char>(up);
    if (int low = encode(u_tolower(unit)); low >= 0) lower_[b] = static_cast<unsigned char>(low);
  }
  keeps_ascii_ = KeepsAscii();
  if (max_char_size == 2) {
    PairTable table = BuildPairs(converter.get());
    pair_rows_ = table.rows;
    pairs_ = std::move(table.pairs);
  }
}

const AnsiCodePage& AnsiCodePage::System() {
  static const AnsiCodePage instance = [] {
    try {
      return AnsiCodePage(CodePageFromEnvironment());
    } catch (const std::runtime_error&) {
      return AnsiCodePage(1252);
    }
  }();
  return instance;
}

std::u16string AnsiCodePage::ToUtf16(std::string_view text) const {
  if (single_byte_) return TableToUtf16(text);
  if (pairs_.empty()) {
    // A code page of longer sequences (none of Windows' ANSI ones): ICU converts the whole text.
    Converter converter = OpenConverter(number_);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), ReplaceUndecodable, nullptr, nullptr, nullptr, &status);
    return Decode(converter.get(), text);
  }
  std::u16string result;
  result.reserve(text.size());
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = in[i];
    if (b >= 0x80 && pair_rows_[b - 0x80] != 0 && i + 1 < text.size()) {
      const char32_t c = pairs_[(pair_rows_[b - 0x80] - 1) * std::size_t{256} + in[i + 1]];
      if (c != 0) {
        if (c < 0x10000) {
          result += static_cast<char16_t>(c);
        } else {
          result += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
          result += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        ++i;
        continue;
      }
    }
    // A byte on its own; a lead byte without its second byte is U+FFFD, and the byte after it is read anew.
    result += to_utf16_[b];
  }
  return result;
}

std::string AnsiCodePage::FromUtf16(std::u16string_view text) const {
  Converter converter = OpenConverter(number_);
  // '?' for what the code page cannot hold, as the Windows conversion does by default.
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setSubstChars(converter.get(), "?", 1, &status);
  status = U_ZERO_ERROR;
  std::string result(text.size() * static_cast<std::size_t>(ucnv_getMaxCharSize(converter.get())) + 1, '\0');
  int32_t n = ucnv_fromUChars(converter.get(), result.data(), static_cast<int32_t>(result.size()),
                              reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                              &status);
  result.resize(U_SUCCESS(status) ? static_cast<std::size_t>(n) : 0);
  return result;
}

}  // namespace quendra::platform
