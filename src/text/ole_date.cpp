/*
 * Converts between calendar dates and OLE automation date doubles by counting days from 0001-01-01
 * in the proleptic Gregorian calendar. DaysFromCivil and CivilFromDays map a date to that count
 * and back, and the public functions shift the count by that of 30 December 1899. EncodeOleDate
 * and EncodeOleTime check every field before encoding. CombineOleDateTime and OleDateText both
 * read the fraction of a negative value as counting away from zero.
 */
#include "text/ole_date.h"

#include <cmath>
#include <cstdio>

namespace quendra {
namespace {

// Days from 0001-01-01 to the given date, counting that day as 0.
long long DaysFromCivil(int year, int month, int day) {
  long long y = year - 1;
  static constexpr int kBeforeMonth[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // The terms y/4 - y/100 + y/400 count the leap days of the whole years before `year`. The table
  // holds a common year's days before each month, so a leap day is added only after February.
  long long days = y * 365 + y / 4 - y / 100 + y / 400 + kBeforeMonth[month - 1] + day - 1;
  if (month > 2 && IsLeapYear(year)) ++days;
  return days;
}

// The date of a day counted from 0001-01-01 (day 0); the inverse of DaysFromCivil.
void CivilFromDays(long long days, int& year, int& month, int& day) {
  // Shifted to 0000-03-01, so the leap day ends each 400-year era.
  const long long z = days + 306;
  const long long era = z / 146097;
  const long long doe = z - era * 146097;
  // Worked for day 0: z = 306, doe = 306, yoe = 0, doy = 306 and mp = 10, giving day 1, month 1
  // and year 1. January and February belong to the era year that began the March before, hence the
  // +1 for months up to 2.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

std::string OleDateText(double date) {
  static const long long kBase = DaysFromCivil(1899, 12, 30);
  static const long long kLast = DaysFromCivil(9999, 12, 31) - kBase;
  // The bounds allow one day of slack because the rounding to milliseconds below can still carry
  // into the next day. The exact range check follows after that carry.
  if (!std::isfinite(date) || date < -kBase - 1 || date > kLast + 1) return {};
  // Before the base the fraction still counts forward from midnight (-1.25 is 29 December 1899, 06:00).
  double whole = std::trunc(date);
  long long ms = std::llround(std::fabs(date - whole) * 86400000.0);
  long long days = static_cast<long long>(whole);
  // Rounding can reach a whole day: 0.9999999999 gives 86400000 ms. That day is carried away from
  // zero, the same direction in which a negative value's fraction counts.
  if (ms >= 86400000) {
    ms -= 86400000;
    days += date < 0 ? -1 : 1;
  }
  if (days < -kBase || days > kLast) return {};
  int year = 0, month = 0, day = 0;
  CivilFromDays(days + kBase, year, month, day);
  char text[40];
  // The range check keeps the year at four digits and every other field at two, so 40 bytes hold
  // the widest text with its milliseconds.
  int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day,
                        static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                        static_cast<int>(ms / 1000 % 60));
  if (ms % 1000 != 0 && n > 0)
    std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), ".%03d", static_cast<int>(ms % 1000));
  return text;
}

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<double> EncodeOleDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return std::nullopt;
  static const long long kBase = DaysFromCivil(1899, 12, 30);
  return static_cast<double>(DaysFromCivil(year, month, day) - kBase);
}

std::optional<double> EncodeOleTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    return std::nullopt;
  // Summed in whole milliseconds and divided once, so 12:00:00.000 gives exactly 0.5.
  long long ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  return static_cast<double>(ms) / 86400000.0;
}

double CombineOleDateTime(double date, double time) {
  // A negative date's fraction counts away from zero, so -1 with 0.25 gives -1.25 (29 December
  // 1899, 06:00). A date of 0 is not negative, so the time is added to it.
  return date < 0 ? date - time : date + time;
}

}  // namespace quendra
