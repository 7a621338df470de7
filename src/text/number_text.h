// Reading numbers out of 8-bit text, independent of the process locale: no strtod, no locale
// decimal separator. Every reader takes the whole text and fails (std::nullopt) if anything is left.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quendra {

// Optional spaces, an optional "+" or "-", then decimal digits, or hexadecimal digits after "$", "x",
// "X", "0x" or "0X"; nothing after them. A decimal value must fit the signed type; a hexadecimal one is
// a bit pattern of the type's width (at most 8 or 16 significant digits), so "$FFFFFFFF" is -1, and a
// sign in front of it negates that pattern.
std::optional<std::int32_t> ParseInt32Text(std::string_view text);
std::optional<std::int64_t> ParseInt64Text(std::string_view text);

// Optional spaces, an optional sign, digits with at most one `decimal_separator` and at least one
// digit, an optional exponent ("E" or "e", optional sign, digits), optional spaces, nothing else.
// Fails beyond the range of a double; a value too small for one becomes zero.
std::optional<double> ParseFloatText(std::string_view text, char decimal_separator = '.');
// The same with either "." or "," as the decimal separator (still at most one of them): "1,5" and "1.5" are
// both 1.5, "1,234.5" fails.
std::optional<double> ParseFloatPointOrComma(std::string_view text);

// 0..15 for a hexadecimal digit of either case, -1 for anything else.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace quendra
