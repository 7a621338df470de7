/*
 * Checks the helpers for OLE dates, which count days from 1899-12-30 and hold the time of day as a
 * fraction. Invalid fields give std::nullopt, and serials that cannot be printed give an empty
 * text.
 */
#include "text/ole_date.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace quendra {
namespace {

struct DateCase {
  int year, month, day;
  std::optional<double> expected;
};

// Example: 1900-03-01 is 61, that is 2 days to the end of 1899 plus 59 for January and February,
// since 1900 has no 29 February.
TEST(EncodeOleDate, DaysSinceEndOf1899) {
  const DateCase cases[] = {
      {1899, 12, 30, 0.0},         {1899, 12, 31, 1.0},         {1900, 1, 1, 2.0},
      {1900, 3, 1, 61.0},          {2000, 1, 1, 36526.0},       {2023, 6, 5, 45082.0},
      {2021, 3, 7, 44262.0},       {1899, 6, 5, -208.0},        {2000, 2, 29, 36585.0},
      {1, 1, 1, -693593.0},        {9999, 12, 31, 2958465.0},   {2023, 2, 29, std::nullopt},
      {1900, 2, 29, std::nullopt}, {2023, 4, 31, std::nullopt}, {0, 1, 1, std::nullopt},
      {10000, 1, 1, std::nullopt}, {2023, 13, 1, std::nullopt}, {2023, 0, 1, std::nullopt},
      {2023, 1, 0, std::nullopt},  {2023, 1, 32, std::nullopt},
  };
  for (const DateCase& c : cases)
    EXPECT_EQ(EncodeOleDate(c.year, c.month, c.day), c.expected) << c.year << "-" << c.month << "-" << c.day;
}

// Before the base the fraction counts away from zero, so -1.25 is 06:00 on 1899-12-29. A time of
// 86399.9999 seconds rounds up into the next day.
TEST(OleDateText, DateAndTimeOfTheDay) {
  const struct {
    double date;
    const char* expected;
  } cases[] = {
      {0.0, "1899-12-30 00:00:00"},
      {1.0, "1899-12-31 00:00:00"},
      {61.0, "1900-03-01 00:00:00"},
      {36585.0, "2000-02-29 00:00:00"},
      {45082.5, "2023-06-05 12:00:00"},
      {46367.25, "2026-12-11 06:00:00"},
      {0.75, "1899-12-30 18:00:00"},
      {-1.25, "1899-12-29 06:00:00"},
      {-693593.0, "0001-01-01 00:00:00"},
      {2958465.0, "9999-12-31 00:00:00"},
      {36526.0 + 1.5 / 86400.0, "2000-01-01 00:00:01.500"},
      {36526.0 + 86399.9999 / 86400.0, "2000-01-02 00:00:00"},
      {2958466.0, ""},
      {-693594.0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(OleDateText(c.date), c.expected) << c.date;
  EXPECT_EQ(OleDateText(std::numeric_limits<double>::quiet_NaN()), "");
}

TEST(EncodeOleTime, FractionOfDay) {
  EXPECT_EQ(EncodeOleTime(0, 0, 0, 0), 0.0);
  EXPECT_EQ(EncodeOleTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(EncodeOleTime(6, 0, 0, 0), 0.25);
  EXPECT_DOUBLE_EQ(*EncodeOleTime(23, 59, 59, 999), 86399999.0 / 86400000.0);
  EXPECT_EQ(EncodeOleTime(24, 0, 0, 0), std::nullopt);
  EXPECT_EQ(EncodeOleTime(0, 60, 0, 0), std::nullopt);
  EXPECT_EQ(EncodeOleTime(0, 0, 60, 0), std::nullopt);
  EXPECT_EQ(EncodeOleTime(0, 0, 0, 1000), std::nullopt);
  EXPECT_EQ(EncodeOleTime(-1, 0, 0, 0), std::nullopt);
}

// A negative date has the time subtracted, giving the same -1.25 that OleDateText reads as 06:00.
TEST(CombineOleDateTime, TimeCountsAwayFromZeroBeforeBase) {
  EXPECT_EQ(CombineOleDateTime(2.0, 0.25), 2.25);
  EXPECT_EQ(CombineOleDateTime(0.0, 0.25), 0.25);
  EXPECT_EQ(CombineOleDateTime(-1.0, 0.25), -1.25);
}

}  // namespace
}  // namespace quendra
