/*
 * Checks the text-to-number parsers against tables of input texts and the value each must give,
 * with std::nullopt meaning the text is rejected. The integer parsers accept leading spaces, a
 * sign, and decimal or hex written with $, x, X, 0x or 0X. Hex that fills the whole width is read
 * as a two's-complement bit pattern. The float parser is checked for syntax and overflow, for
 * matching std::from_chars bit for bit on short decimals, and for a chosen decimal separator.
 * ParseFloatPointOrComma takes a point or a comma, but not both.
 */
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace quendra {
namespace {

struct Int32Case {
  std::string text;
  std::optional<std::int32_t> expected;
};

TEST(ParseInt32Text, DecimalHexSignsAndFailures) {
  // Decimal bounds apply to the signed value, so 2147483648 fails even though it fits in 32
  // unsigned bits. Hex is read as a 32-bit pattern instead: $FFFFFFFF gives -1 and $80000000 gives
  // the minimum. A ninth significant hex digit overflows. Only spaces may lead and nothing may
  // trail, so tabs and trailing blanks fail.
  const Int32Case cases[] = {
      {"0", 0},
      {"31", 31},
      {"  31", 31},
      {"+31", 31},
      {"-31", -31},
      {"$1F", 31},
      {"$1f", 31},
      {"x1F", 31},
      {"X1F", 31},
      {"0x1F", 31},
      {"0X1F", 31},
      {"-$1F", -31},
      {"+0x10", 16},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"4294967295", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$FFFFFFFF", -1},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", std::numeric_limits<std::int32_t>::min()},
      {"$00000001F", 31},  // leading zeros are no significant digits
      {"$100000000", std::nullopt},
      {"00012", 12},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"x", std::nullopt},
      {"abc", std::nullopt},
      {"12a", std::nullopt},
      {"12 ", std::nullopt},
      {"1 2", std::nullopt},
      {"- 5", std::nullopt},
      {"\t5", std::nullopt},
      {"$1G", std::nullopt},
      {"1.0", std::nullopt},
      {"--1", std::nullopt},
      {"0x-1", std::nullopt},
  };
  // The text is printed with each failure, so an empty or blank input still shows in the message.
  for (const Int32Case& c : cases)
    EXPECT_EQ(ParseInt32Text(c.text), c.expected) << "text: '" << c.text << "'";
}

struct Int64Case {
  std::string text;
  std::optional<std::int64_t> expected;
};

TEST(ParseInt64Text, DecimalHexSignsAndFailures) {
  // The same rules hold at 64 bits. Hex now fills 16 digits before it overflows, so $FFFFFFFF is
  // the positive 4294967295 and 0x8000000000000000 is the minimum. Leading zeros beyond 20 digits
  // do not count toward overflow.
  const Int64Case cases[] = {
      {"-5000000000", -5000000000LL},
      {"5000000000", 5000000000LL},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"$FFFFFFFF", 4294967295LL},
      {"$FFFFFFFFFFFFFFFF", -1},
      {"0x8000000000000000", std::numeric_limits<std::int64_t>::min()},
      {"$10000000000000000", std::nullopt},
      {"999999999999999999", 999999999999999999LL},
      {"-999999999999999999", -999999999999999999LL},
      {"99999999999999999x", std::nullopt},
      {"00000000000000000000000000042", 42},
      {"  +42", 42},
      {"", std::nullopt},
      {"4x", std::nullopt},
  };
  for (const Int64Case& c : cases)
    EXPECT_EQ(ParseInt64Text(c.text), c.expected) << "text: '" << c.text << "'";
}

// The results are compared with EXPECT_EQ on std::optional<double>, so each must equal the literal
// exactly, with no tolerance.
struct FloatCase {
  std::string text;
  std::optional<double> expected;
};

TEST(ParseFloatText, SyntaxAndRange) {
  // Unlike the integer parsers, spaces may surround the number here, but tabs, inf, nan, hex and
  // digit grouping are rejected. Overflow past the largest double fails, while underflow such as
  // 1e-400 gives zero. 123456789e301 fails because its value, about 1.2e309, overflows although
  // the exponent alone would not.
  const FloatCase cases[] = {
      {"3.5", 3.5},
      {"-1.5E3", -1500.0},
      {" -1.5e3 ", -1500.0},
      {"+2", 2.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e+2", 100.0},
      {"1E-2", 0.01},
      {"0.1", 0.1},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"1e309", std::nullopt},
      {"-1e309", std::nullopt},
      {"123456789e301", std::nullopt},
      {"0.000001e-400", 0.0},
      {"1e-400", 0.0},
      {"", std::nullopt},
      {" ", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1,5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"e5", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"0x10", std::nullopt},
      {"1 000", std::nullopt},
      {"\t1", std::nullopt},
      {"1.5x", std::nullopt},
      {"+.5e1", 5.0},
      {"  123456789012345678901234.5  ", 123456789012345678901234.5},
      {"-0.000000000000000000000000000000125", -1.25e-31},
  };
  for (const FloatCase& c : cases)
    EXPECT_EQ(ParseFloatText(c.text), c.expected) << "text: '" << c.text << "'";
}

// Short decimals are read without from_chars; they must give the very double it gives, last bit included.
TEST(ParseFloatText, ShortDecimalsRoundLikeFromChars) {
  // The expected values are C++ literals, rounded to nearest. 9007199254740993 is 2^53 + 1,
  // halfway between two doubles, and must round to the even one, 2^53.
  const FloatCase cases[] = {
      {"0.3", 0.3},
      {"2.675", 2.675},
      {"-125.93", -125.93},
      {"764.090710", 764.09071},
      {"123456789012345", 123456789012345.0},
      {"12345678901234.5", 12345678901234.5},
      {"0.0000000000000000000001", 1e-22},
      {"0.00000000000000000000001", 1e-23},
      {"9007199254740993", 9007199254740992.0},
      {"1234567890123456789", 1234567890123456789.0},
  };
  for (const FloatCase& c : cases)
    EXPECT_EQ(ParseFloatText(c.text), c.expected) << "text: '" << c.text << "'";
  // Negative zero must keep its sign bit, which EXPECT_EQ cannot see because -0.0 == 0.0.
  EXPECT_TRUE(std::signbit(*ParseFloatText("-0.0")));

  // A sweep of digit counts and separator places against from_chars.
  uint64_t state = 20261213;
  // Each step advances a 64-bit linear congruential state with wrapping unsigned arithmetic. It
  // takes 1 to 17 leading digits of the state's decimal form and inserts a point anywhere from the
  // front to the end, so texts like .123 and 123. both occur. std::from_chars then gives the
  // reference value.
  for (int n = 0; n < 20000; ++n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const int digits = 1 + static_cast<int>((state >> 33) % 17);
    std::string text = std::to_string(state >> 1).substr(0, static_cast<std::size_t>(digits));
    const std::size_t point = (state >> 20) % (text.size() + 1);
    text.insert(point, 1, '.');
    double expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    EXPECT_EQ(ParseFloatText(text), expected) << "text: '" << text << "'";
  }
}

// Either a point or a comma may act as the decimal mark, but only one mark may appear, and only
// once. A text with both, such as 1,234.5, is rejected rather than read with a grouping separator.
TEST(ParseFloatPointOrComma, EitherMarkOnce) {
  const FloatCase cases[] = {
      {"1,5", 1.5},
      {"1.5", 1.5},
      {",5", 0.5},
      {" -12,5e1 ", -125.0},
      {"1,2345678901234567", 1.2345678901234567},
      {"1,234.5", std::nullopt},
      {"1.234,5", std::nullopt},
      {"1,,5", std::nullopt},
      {",", std::nullopt},
  };
  for (const FloatCase& c : cases)
    EXPECT_EQ(ParseFloatPointOrComma(c.text), c.expected) << "text: '" << c.text << "'";
}

// Passing ',' makes the comma the only mark, so 3.5 is then rejected. Underflow keeps the sign:
// -1e-999 gives zero with its sign bit set.
TEST(ParseFloatText, OtherDecimalSeparator) {
  EXPECT_EQ(ParseFloatText("3,5", ','), 3.5);
  EXPECT_EQ(ParseFloatText("3.5", ','), std::nullopt);
  EXPECT_EQ(ParseFloatText(" -12,5e1 ", ','), -125.0);
  EXPECT_EQ(ParseFloatText("1,2,3", ','), std::nullopt);
  std::optional<double> tiny_negative = ParseFloatText("-1e-999");
  ASSERT_TRUE(tiny_negative.has_value());
  EXPECT_EQ(*tiny_negative, 0.0);
  EXPECT_TRUE(std::signbit(*tiny_negative));
}

}  // namespace
}  // namespace quendra
