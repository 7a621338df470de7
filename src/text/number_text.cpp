#include "text/number_text.h"

#include <cfloat>
#include <charconv>
#include <limits>
#include <string>
#include <type_traits>

namespace quendra {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

template <typename Signed>
std::optional<Signed> ParseIntegerText(std::string_view text) {
  using Unsigned = std::make_unsigned_t<Signed>;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i == text.size()) return std::nullopt;
  Unsigned value = 0;
  if (hex) {
    constexpr Unsigned kTopNibble = Unsigned{0xF} << (std::numeric_limits<Unsigned>::digits - 4);
    for (; i < text.size(); ++i) {
      int digit = HexDigitValue(text[i]);
      if (digit < 0) return std::nullopt;
      if (value & kTopNibble) return std::nullopt;  // more significant digits than the type holds
      value = static_cast<Unsigned>((value << 4) | static_cast<Unsigned>(digit));
    }
    // Two's complement wrap: the digits are a bit pattern, the sign negates it.
    if (negative) value = static_cast<Unsigned>(Unsigned{0} - value);
    return static_cast<Signed>(value);
  }
  // The magnitude may reach max + 1 only for a negative value.
  const Unsigned limit = static_cast<Unsigned>(std::numeric_limits<Signed>::max()) + (negative ? 1u : 0u);
  if (text.size() - i <= static_cast<std::size_t>(std::numeric_limits<Signed>::digits10)) {
    // Too few digits to overflow: no check per digit.
    for (; i < text.size(); ++i) {
      if (!IsDigit(text[i])) return std::nullopt;
      value = static_cast<Unsigned>(value * 10 + static_cast<Unsigned>(text[i] - '0'));
    }
  }
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    Unsigned digit = static_cast<Unsigned>(text[i] - '0');
    // Detect and prevent integer overflow.
    if (value > (limit - digit) / 10) return std::nullopt;
    value = static_cast<Unsigned>(value * 10 + digit);
  }
  if (negative) return static_cast<Signed>(Unsigned{0} - value);
  return static_cast<Signed>(value);
}

// One division of exact doubles is rounded once only where doubles are computed as doubles. The x87 unit
// that plain i686 code uses (the 32-bit library's) works in a wider format and rounds twice, now and then
// one unit in the last place away from the nearest double; there the library's reading does it all.
constexpr bool kDoublesRoundOnce = FLT_EVAL_METHOD == 0;

// `mantissa` / 10^`decimals`, both exact as doubles: one correctly rounded division gives the very double
// from_chars would, so the common short decimal needs nothing more.
double ShortDecimal(uint64_t mantissa, std::size_t decimals, bool negative) {
  constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double value = static_cast<double>(mantissa) / kPowersOfTen[decimals];
  return negative ? -value : value;
}

// Whether a number (digits with an optional '.', an optional exponent) out of a double's range is too small
// rather than too large: told by the decimal exponent of its first significant digit.
bool Underflows(std::string_view number) {
  std::size_t p = 0;
  std::size_t integer_digits = 0;
  bool seen_point = false, seen_significant = false;
  long long fraction_zeros = 0;
  for (; p < number.size() && number[p] != 'e' && number[p] != 'E'; ++p) {
    if (number[p] == '.') {
      seen_point = true;
    } else if (!seen_significant && number[p] == '0') {
      if (seen_point) ++fraction_zeros;
    } else {
      seen_significant = true;
      if (!seen_point) ++integer_digits;
    }
  }
  long long exponent = 0;
  if (p < number.size()) {
    // Exponent digits beyond what a long long holds are clamped: the sign alone decides then.
    std::string_view e = number.substr(p + 1);
    const bool exp_negative = !e.empty() && e[0] == '-';
    if (!e.empty() && (e[0] == '-' || e[0] == '+')) e.remove_prefix(1);
    for (char c : e) {
      exponent = exponent > 100000000 ? exponent : exponent * 10 + (c - '0');
    }
    if (exp_negative) exponent = -exponent;
  }
  const long long magnitude =
      exponent + (integer_digits > 0 ? static_cast<long long>(integer_digits) : -fraction_zeros);
  return magnitude < 0;
}

}  // namespace

std::optional<std::int32_t> ParseInt32Text(std::string_view text) {
  return ParseIntegerText<std::int32_t>(text);
}

std::optional<std::int64_t> ParseInt64Text(std::string_view text) {
  return ParseIntegerText<std::int64_t>(text);
}

namespace {

// Either of `mark` and `other_mark` may be the decimal separator (at most one of them, once).
std::optional<double> ReadFloat(std::string_view text, char mark, char other_mark) {
  // Check the syntax here and read a short decimal at once; hand std::from_chars any other number where it
  // stands ("123.45e6", after the sign): it reads that the same everywhere. Only a separator other than '.'
  // makes a copy, to be rewritten.
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t number_start = i;
  // The digits before the separator and after it, each run in a loop of its own. The mantissa is exact
  // while there are no more than 19 digits; only up to 15 are ever used.
  uint64_t mantissa = 0;
  const auto read_digits = [&] {
    const std::size_t start = i;
    for (; i < text.size() && IsDigit(text[i]); ++i)
      mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - '0');
    return i - start;
  };
  std::size_t digits = read_digits();
  std::size_t fraction_digits = 0;
  char separator = 0;  // the one met
  if (i < text.size() && (text[i] == mark || text[i] == other_mark)) {
    separator = text[i++];
    fraction_digits = read_digits();
    digits += fraction_digits;
  }
  if (digits == 0) return std::nullopt;
  // Up to 15 digits and 22 decimals, both the digits and the power of ten are exact doubles.
  if (kDoublesRoundOnce && i == text.size() && digits <= 15 && fraction_digits <= 22)
    return ShortDecimal(mantissa, fraction_digits, negative);
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) ++exponent_digits;
    if (exponent_digits == 0) return std::nullopt;
  }
  std::string_view number = text.substr(number_start, i - number_start);
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return std::nullopt;

  std::string rewritten;
  if (separator && separator != '.') {
    rewritten.assign(number);
    for (char& c : rewritten) {
      if (c == separator) {
        c = '.';
        break;
      }
    }
    number = rewritten;
  }
  double value = 0;
  const char* first = number.data();
  const char* last = number.data() + number.size();
  auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports underflow and overflow alike.
    if (Underflows(number)) return negative ? -0.0 : 0.0;
    return std::nullopt;
  }
  if (ec != std::errc() || end != last) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace

std::optional<double> ParseFloatText(std::string_view text, char decimal_separator) {
  return ReadFloat(text, decimal_separator, decimal_separator);
}

std::optional<double> ParseFloatPointOrComma(std::string_view text) {
  return ReadFloat(text, '.', ',');
}

}  // namespace quendra
