/*
 * Checks how date and time text is read by a template and a locale into an OLE date (days since 30
 * December 1899, with the time of day as the fraction). A table of cases runs under a fixed
 * English-style locale and a fixed "now", both through the one-call reader and through a compiled
 * template that is copied, moved and read twice. Each case expects either a value, built by the
 * Ole helper from a day number, or the exact ConversionError text. Other tests check how the
 * locale's pictures expand, reading under real locale IDs, the fallback for unknown IDs, and
 * reading against the real clock.
 */
#include "text/date_template.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "text/conversion_error.h"
#include "text/ole_date.h"

namespace quendra {
namespace {

using platform::LocalDateTime;
using platform::LocaleInfo;

// An OLE date from a day number and a time of day, written out here rather than taken from the code.
double Ole(double days, int h = 0, int n = 0, int s = 0, int ms = 0) {
  // The time becomes milliseconds since midnight over the 86,400,000 in a day, so Ole(0, 6) gives
  // 6 * 3,600,000 / 86,400,000 = 0.25.
  double fraction = (((h * 60.0 + n) * 60.0 + s) * 1000.0 + ms) / 86400000.0;
  // Before 1899-12-30 the day part is negative but the time still counts away from zero, so 5 June
  // 1899 at 06:00 is -208 - 0.25 = -208.25, not -207.75.
  return days < 0 ? days - fraction : days + fraction;
}

// Day numbers of the dates the cases use.
constexpr double k1899_12_30 = 0;
// Days before 30 December 1899 are negative: 5 December 1899 is 25 days earlier, so it is -25.
constexpr double k1899_12_05 = -25;
constexpr double k1899_06_05 = -208;
constexpr double k2023_06_05 = 45082;
constexpr double k2021_03_05 = 44260;
constexpr double k2021_03_07 = 44262;
constexpr double k2021_08_07 = 44415;
constexpr double k2021_12_01 = 44531;
constexpr double k2021_12_15 = 44545;
// This date and the one below bracket the two-digit year pivot: "49" reads as 2049 and "50" as
// 1950.
constexpr double k2049_12_31 = 54788;
constexpr double k1950_12_31 = 18628;
constexpr double k2024_02_29 = 45351;
constexpr double k2024_06_05 = 45448;
constexpr double k2026_11_24 = 46350;

// A fixed locale shaped like Windows' en-US, so these cases do not depend on the platform's data.
LocaleInfo English() {
  // The expansion test below shows how these fields are used: short_date becomes "M/D/YYYY", and
  // the twelve-hour clock without a leading zero gives "H:NN AMPM" with the designator after the
  // time.
  LocaleInfo l;
  l.date_separator = "/";
  l.time_separator = ":";
  l.short_date = "M/d/yyyy";
  l.long_date = "dddd, MMMM d, yyyy";
  l.am = "AM";
  l.pm = "PM";
  l.hours_leading_zero = false;
  l.twelve_hour_clock = true;
  l.marker_before_time = false;
  l.short_months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  l.long_months = {"January", "February", "March",     "April",   "May",      "June",
                   "July",    "August",   "September", "October", "November", "December"};
  l.short_days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  l.long_days = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  return l;
}

LocaleInfo DotTimeSeparator() {
  LocaleInfo l = English();
  l.time_separator = std::string(1, '.');  // not a literal: works around a false -Wrestrict of g++ 12
  return l;
}

// With empty designators an AMPM token matches nothing, so the hour is left as read. The time
// pictures also drop AMPM: "TT" expands to "H:NN:SS".
LocaleInfo NoDesignators() {
  LocaleInfo l = English();
  l.am = "";
  l.pm = "";
  l.twelve_hour_clock = false;
  return l;
}

// This locale turns "T" into "AMPM HH:NN": the designator comes first, and the leading-zero flag
// doubles the hour letter.
LocaleInfo MarkerFirst() {
  LocaleInfo l = English();
  l.marker_before_time = true;
  l.hours_leading_zero = true;
  return l;
}

// Thursday 29 February 2024, 13:14:15.678: what "use current date/time" reads.
LocalDateTime Now() {
  // Cases that take the date or time from "now" expect exactly these fields, down to the 678
  // milliseconds.
  LocalDateTime now;
  now.year = 2024;
  now.month = 2;
  now.day_of_week = 5;
  now.day = 29;
  now.hour = 13;
  now.minute = 14;
  now.second = 15;
  now.millisecond = 678;
  return now;
}

// One reading case. With use_date or use_time set, the date or the time of day that the text does
// not give is taken from Now(). For example, "05.06" with use_date reads as 5 June 2024, and "HH"
// with both flags keeps 14:15.678 past the hour that was read.
struct TemplateCase {
  const char* name;
  std::string tmpl;
  std::string text;
  std::variant<double, std::string> expected;  // the value, or the reason text of the failure
  // A function rather than a value, so each run builds its own fresh LocaleInfo.
  LocaleInfo (*locale)() = English;
  bool use_date = false;
  bool use_time = false;
};

class DateTemplateTest : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(DateTemplateTest, ReadsAsTheTemplateSays) {
  const TemplateCase& c = GetParam();
  LocaleInfo locale = c.locale();
  // The type held in the variant picks the path: a double must be read, and a string must make the
  // read throw.
  if (const double* expected = std::get_if<double>(&c.expected)) {
    double value = DateTimeFromTemplate(c.tmpl, locale, c.text, c.use_date, c.use_time, Now());
    // A tolerance of 1e-9 day is about 0.086 ms, so a case that is off by a single millisecond
    // still fails.
    EXPECT_NEAR(value, *expected, 1e-9) << "template " << c.tmpl << " text " << c.text;
  } else {
    try {
      double value = DateTimeFromTemplate(c.tmpl, locale, c.text, c.use_date, c.use_time, Now());
      // Reaching this line means nothing was thrown, so the value that was read is reported as the
      // failure.
      ADD_FAILURE() << "expected a failure, got " << value;
    } catch (const ConversionError& e) {
      // The whole message is compared, including the "On format: <rest of template> string: <rest
      // of text>" form, where the text is upper-cased.
      EXPECT_EQ(std::string(e.what()), std::get<std::string>(c.expected));
    }
  }
}

// The same cases through a template compiled once, moved and copied about as settings holders do (a short
// template lives inside the string object, so its steps must follow it), and read twice.
TEST_P(DateTemplateTest, CompiledOnceReadsTheSame) {
  const TemplateCase& c = GetParam();
  const LocaleInfo locale = c.locale();
  std::vector<CompiledDateTemplate> held;
  // held[0] is compiled from the template and held[1] is copy-constructed from it.
  held.emplace_back(c.tmpl, locale);
  held.emplace_back(held[0]);
  held.reserve(16);  // moves both
  // A default-constructed holder is copy-assigned and then moved in, so the copy assignment and
  // the move constructor are both exercised.
  CompiledDateTemplate assigned;
  assigned = held[1];
  held.push_back(std::move(assigned));
  for (const CompiledDateTemplate& compiled : held) {
    // The second round catches any state that the first Read leaves behind in the compiled
    // template.
    for (int round = 0; round < 2; ++round) {
      if (const double* expected = std::get_if<double>(&c.expected)) {
        EXPECT_NEAR(compiled.Read(c.text, c.use_date, c.use_time, Now()), *expected, 1e-9)
            << "template " << c.tmpl << " text " << c.text;
      } else {
        try {
          const double value = compiled.Read(c.text, c.use_date, c.use_time, Now());
          ADD_FAILURE() << "expected a failure, got " << value;
        } catch (const ConversionError& e) {
          EXPECT_EQ(std::string(e.what()), std::get<std::string>(c.expected));
        }
      }
    }
  }
}

using std::string;

INSTANTIATE_TEST_SUITE_P(
    Templates, DateTemplateTest,
    ::testing::Values(
        TemplateCase{"DayMonthYear", "DD.MM.YYYY", "05.06.2023", Ole(k2023_06_05)},
        // Numbers and separators only, read by the one-pass path, and texts it hands on to the full reader.
        TemplateCase{"QuotedColons", "DD.MM.YYYY HH\":\"NN\":\"SS", "24.11.2026 04:42:30",
                     Ole(k2026_11_24, 4, 42, 30)},
        TemplateCase{"QuotedColonsTextEndsEarly", "DD.MM.YYYY HH\":\"NN\":\"SS", "24.11.2026 04",
                     Ole(k2026_11_24, 4)},
        TemplateCase{"QuotedColonsBlankBeforeHour", "DD.MM.YYYY HH\":\"NN\":\"SS", "24.11.2026  4:42:30",
                     Ole(k2026_11_24, 4, 42, 30)},
        TemplateCase{"QuotedColonsWrongSeparator", "DD.MM.YYYY HH\":\"NN\":\"SS", "24.11.2026 04.42.30",
                     string("On format: NN\":\"SS string: .42.30")},
        TemplateCase{"QuotedColonsLetterForDigit", "DD.MM.YYYY HH\":\"NN\":\"SS", "24.11.2026 04:4x:30",
                     string("On format: SS string: X:30")},
        TemplateCase{"MillisecondsAndYearPivot", "YYMMDD HHNNSSZZZ", "261124 044230123",
                     Ole(k2026_11_24, 4, 42, 30, 123)},
        TemplateCase{"TextLongerThanTemplate", "DD.MM.YYYY", "24.11.2026.", Ole(k2026_11_24)},
        TemplateCase{"NoDigitWhereANumberStands", "DD.MM.YYYY", "24.xx.2026",
                     string("'' is not a valid integer value")},
        TemplateCase{"MissingYearIsDefault", "DD.MM.YYYY", "05.06", Ole(k1899_06_05)},
        TemplateCase{"MissingYearFromToday", "DD.MM.YYYY", "05.06", Ole(k2024_06_05), English, true},
        TemplateCase{"TrailingTimeIgnored", "DD.MM.YYYY", "05.06.2023 12:30", Ole(k2023_06_05)},
        TemplateCase{"SpacesBeforeDigits", "DD.MM.YYYY", " 5. 6.2023", Ole(k2023_06_05)},
        TemplateCase{"SingleLetters", "D.M.YYYY", "5.6.2023", Ole(k2023_06_05)},
        TemplateCase{"LowerCaseTemplateYearPivotLow", "dd-mm-yy", "31-12-49", Ole(k2049_12_31)},
        TemplateCase{"YearPivotHigh", "dd-mm-yy", "31-12-50", Ole(k1950_12_31)},
        TemplateCase{"SingleLetterTime", "H:N:S", "9:5:7", Ole(k1899_12_30, 9, 5, 7)},
        TemplateCase{"NumbersReadAtMostTheirWidth", "HNN", "123", Ole(k1899_12_30, 12, 3)},
        TemplateCase{"TimeWithLocaleSeparator", "HH:NN", "14:05", Ole(k1899_12_30, 14, 5)},
        TemplateCase{"DotIsSeparatorCharacter", "HH.NN", "14.05", Ole(k1899_12_30, 14, 5)},
        TemplateCase{"ColonNeedsLocaleSeparator", "HH:NN", "14.05", string("On format: NN string: .05")},
        TemplateCase{"ColonReadsLocaleDot", "HH:NN", "14.05", Ole(k1899_12_30, 14, 5), DotTimeSeparator},
        TemplateCase{"SlashIsLocaleDateSeparator", "MM/DD/YYYY", "06/05/2023", Ole(k2023_06_05)},
        TemplateCase{"SlashMismatch", "MM/DD/YYYY", "06-05-2023",
                     string("On format: DD/YYYY string: -05-2023")},
        TemplateCase{"Midnight12Am", "H:NN AM/PM", "12:15 AM", Ole(k1899_12_30, 0, 15)},
        TemplateCase{"Noon12Pm", "H:NN AM/PM", "12:15 PM", Ole(k1899_12_30, 12, 15)},
        TemplateCase{"LowerCasePm", "H:NN AM/PM", "1:15 pm", Ole(k1899_12_30, 13, 15)},
        TemplateCase{"PmPastNoonInvalid", "H:NN AM/PM", "13:15 PM",
                     string("Invalid argument to time encode")},
        TemplateCase{"AmPmMismatch", "H:NN AM/PM", "1:15 XM", string("On format:  string: XM")},
        TemplateCase{"ShortDesignator", "H:NN A/P", "1:15 p", Ole(k1899_12_30, 13, 15)},
        TemplateCase{"ShortDesignatorAm", "H:NN A/P", "12:15 a", Ole(k1899_12_30, 0, 15)},
        TemplateCase{"LocaleDesignator", "HH:NN AMPM", "01:15 pm", Ole(k1899_12_30, 13, 15)},
        TemplateCase{"NoLocaleDesignatorsLeavesHour", "AMPMHH:NN", "10:00", Ole(k1899_12_30, 10, 0),
                     NoDesignators},
        TemplateCase{"MinuteFractionOneDigit", "HH:NN:SSS", "10:20:5", Ole(k1899_12_30, 10, 20, 30)},
        TemplateCase{"MinuteFractionTwoDigits", "HH:NN:SSS", "10:20:05", Ole(k1899_12_30, 10, 20, 3)},
        TemplateCase{"MinuteFractionThreeDigits", "HH:NN:SSS", "10:20:500", Ole(k1899_12_30, 10, 20, 30)},
        TemplateCase{"MinuteFractionAlmostWhole", "HH:NN:SSS", "10:20:999", Ole(k1899_12_30, 10, 20, 59)},
        TemplateCase{"Milliseconds", "HH:NN:SS.ZZZ", "10:20:30.123", Ole(k1899_12_30, 10, 20, 30, 123)},
        TemplateCase{"SingleZ", "S Z", "5 7", Ole(k1899_12_30, 0, 0, 5, 7)},
        TemplateCase{"LongMonthIgnoringCase", "DD MMMM YYYY", "7 march 2021", Ole(k2021_03_07)},
        TemplateCase{"ShortMonth", "DD MMM YYYY", "7 MAR 2021", Ole(k2021_03_07)},
        TemplateCase{"DayNamesConsumed", "DDD, DD MMM YYYY", "Sun, 07 Mar 2021", Ole(k2021_03_07)},
        TemplateCase{"DayNameNotCheckedAgainstDate", "DDDD DD.MM.YYYY", "Monday 07.03.2021",
                     Ole(k2021_03_07)},
        TemplateCase{"UnknownDayName", "DDDD DD", "Funday 07", string("On format:  DD string: FUNDAY 07")},
        TemplateCase{"UnknownMonthName", "DD MMM", "07 Mrz", string("On format:  string: MRZ")},
        TemplateCase{"SeparatorMismatch", "DD.MM.YYYY", "5/6/2023",
                     string("On format: MM.YYYY string: /6/2023")},
        TemplateCase{"NoTokenAtStart", "XDD", "05.06", string("On format:  string: 05.06")},
        TemplateCase{"NoTokenUpperCasesText", "XDD", "ab", string("On format:  string: AB")},
        TemplateCase{"RestOfTemplateIgnored", "DD.MM.YYYYQ", "05.06.2023", Ole(k2023_06_05)},
        TemplateCase{"LoneYStopsExpansion", "DD.MM.Y", "05.06.2023", Ole(k1899_06_05)},
        TemplateCase{"ThreeYStopExpansion", "DD.MM.YYY", "05.06.2023", Ole(k1899_06_05)},
        TemplateCase{"TwoZStopExpansion", "SS ZZ", "05 123", Ole(k1899_12_30, 0, 0, 5)},
        TemplateCase{"FiveMStopExpansion", "DD MMMMM", "05 June", Ole(k1899_12_05)},
        TemplateCase{"Day31InThirtyDayMonth", "DD.MM.YYYY", "31.04.2023",
                     string("Invalid argument to date encode")},
        TemplateCase{"YearZero", "DD.MM.YYYY", "01.01.0000", string("Invalid argument to date encode")},
        TemplateCase{"MonthThirteen", "MM", "13", string("Invalid argument to date encode")},
        TemplateCase{"February29NonLeap", "DD.MM.YYYY", "29.02.2023",
                     string("Invalid argument to date encode")},
        TemplateCase{"Hour24", "HH:NN", "24:00", string("Invalid argument to time encode")},
        TemplateCase{"Minute60", "HH:NN", "10:60", string("Invalid argument to time encode")},
        TemplateCase{"SpacesWithoutDigit", "D", "  5", string("'  ' is not a valid integer value")},
        TemplateCase{"EmptyText", "DD", "", string("'' is not a valid integer value")},
        TemplateCase{"LetterForNumber", "DD.MM", "ab.06", string("'' is not a valid integer value")},
        TemplateCase{"UnclosedLiteralRunsToEnd", "DD'x y", "05X Y", Ole(k1899_12_05)},
        TemplateCase{"UnclosedLiteralMismatch", "DD'x y", "05X Z", string("On format:  string: X Z")},
        TemplateCase{"QuotedColon", "HH':'NN", "14:05", Ole(k1899_12_30, 14, 5), DotTimeSeparator},
        TemplateCase{"DoubleQuotedLiteral", "HH\"h\"NN", "14h05", Ole(k1899_12_30, 14, 5)},
        TemplateCase{"OtherQuoteInsideLiteral", "'\"'HH", "\"14", Ole(k1899_12_30, 14)},
        TemplateCase{"DoubledQuoteStaysInLiteral", "'It''s' HH", "it'5 hh", Ole(k1899_12_30, 0, 0, 5)},
        TemplateCase{"QuotesBeforeBlankStayInLiteral", "'a'' 'HH", "a'' 14", Ole(k1899_12_30, 14)},
        TemplateCase{"SeparatorCharacters", "DD;MM#YYYY", "05;06#2023", Ole(k2023_06_05)},
        TemplateCase{"TabSeparator", "DD\tMM\tYYYY", "05\t06\t2023", Ole(k2023_06_05)},
        TemplateCase{"NegativeDateWithTime", "DD.MM.YYYY HH:NN", "05.06.1899 06:00", Ole(k1899_06_05, 6, 0)},
        TemplateCase{"CurrentTimeFillsTime", "DD.MM.YYYY", "05.06.2023", Ole(k2023_06_05, 13, 14, 15, 678),
                     English, false, true},
        TemplateCase{"CurrentDateFillsDate", "HH:NN", "14:05", Ole(k2024_02_29, 14, 5), English, true},
        TemplateCase{"BothCurrentKeepUnreadParts", "HH", "09", Ole(k2024_02_29, 9, 14, 15, 678), English,
                     true, true},
        TemplateCase{"EmptyTemplateIsC", "", "3/7/2021 2:05:09 PM", Ole(k2021_03_07, 14, 5, 9)},
        TemplateCase{"C", "c", "3/7/2021 2:05:09 am", Ole(k2021_03_07, 2, 5, 9)},
        TemplateCase{"ShortDate", "DDDDD", "3/7/2021", Ole(k2021_03_07)},
        TemplateCase{"LongDate", "DDDDDD", "Sunday, March 7, 2021", Ole(k2021_03_07)},
        TemplateCase{"SeventhDStartsNewToken", "DDDDDDD", "Sunday, March 7, 20215", Ole(k2021_03_05)},
        TemplateCase{"ShortTime", "T", "9:45 PM", Ole(k1899_12_30, 21, 45)},
        TemplateCase{"LongTime", "TT", "9:45:30 AM", Ole(k1899_12_30, 9, 45, 30)},
        TemplateCase{"MarkerBeforeTime", "TT", "PM 09:45:30", Ole(k1899_12_30, 21, 45, 30), MarkerFirst},
        TemplateCase{"TwentyFourHourClock", "T", "21:45", Ole(k1899_12_30, 21, 45), NoDesignators}),
    [](const ::testing::TestParamInfo<TemplateCase>& info) { return string(info.param.name); });

// Expansion upper-cases the template and replaces C (or an empty template), DDDDD, DDDDDD, T and
// TT with the locale's pictures. It stops at the first character it cannot take, so "XDD" gives
// "", "DD<MM" gives "DD", and a trailing Q is dropped.
TEST(ExpandDateTemplate, InsertsLocalePictures) {
  LocaleInfo en = English();
  struct Case {
    std::string tmpl;
    std::string expected;
  } cases[] = {
      {"", "M/D/YYYY H:NN:SS AMPM"},
      {"C", "M/D/YYYY H:NN:SS AMPM"},
      {"ddddd", "M/D/YYYY"},
      {"DDDDDD", "DDDD, MMMM D, YYYY"},
      {"T", "H:NN AMPM"},
      {"TT", "H:NN:SS AMPM"},
      {"dd.mm.yyyy", "DD.MM.YYYY"},
      {"DD.MM.YYYYQ", "DD.MM.YYYY"},
      {"XDD", ""},
      // The doubled quote is followed by a letter, so it closes the literal and "C" is read as a token.
      {"hh'o''clock'", "HH'O''M/D/YYYY H:NN:SS AMPM"},
      {"hh'o'' o'clock", "HH'O'' "},
      {"'a'' 'hh", "'A'' 'HH"},
      {"DD<MM", "DD"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandDateTemplate(c.tmpl, en), c.expected) << c.tmpl;
  // With the marker first and a leading-zero hour, T's picture becomes "AMPM HH:NN".
  EXPECT_EQ(ExpandDateTemplate("T", MarkerFirst()), "AMPM HH:NN");
  // With empty designators, TT's picture carries no AMPM at all.
  EXPECT_EQ(ExpandDateTemplate("TT", NoDesignators()), "H:NN:SS");
}

// Cases that read under a real locale ID: the platform's data (ICU on Linux, GetLocaleInfo on
// Windows) must give the same results.
struct LcidCase {
  const char* name;
  // A Windows locale ID; the cases use 1033, 1031 and 1036.
  std::int32_t lcid;
  std::string tmpl;
  std::string text;
  double expected;
};

class LcidTemplateTest : public ::testing::TestWithParam<LcidCase> {};

// These reads pass neither flag, so no "now" is needed, and parts that are not read stay at day 0
// and midnight.
TEST_P(LcidTemplateTest, ReadsUnderTheLocale) {
  const LcidCase& c = GetParam();
  EXPECT_NEAR(DateTimeFromTemplate(c.tmpl, c.lcid, c.text, false, false), c.expected, 1e-9)
      << "template " << c.tmpl << " text " << c.text;
}

// "EnglishLongDay" expects day 0: a day name is matched and consumed but sets no date. Both
// "5.6.2023" and "05.06.2023" must read under the German short date.
INSTANTIATE_TEST_SUITE_P(
    Locales, LcidTemplateTest,
    ::testing::Values(
        LcidCase{"EnglishLongMonth", 1033, "DD MMMM YYYY", "7 march 2021", Ole(k2021_03_07)},
        LcidCase{"EnglishShortMonthAndDay", 1033, "DDD, D MMM YYYY", "Sun, 7 Mar 2021", Ole(k2021_03_07)},
        LcidCase{"EnglishLongDay", 1033, "DDDD", "Wednesday", Ole(k1899_12_30)},
        LcidCase{"EnglishShortDate", 1033, "DDDDD", "3/7/2021", Ole(k2021_03_07)},
        LcidCase{"EnglishLongDate", 1033, "DDDDDD", "Sunday, March 7, 2021", Ole(k2021_03_07)},
        LcidCase{"EnglishC", 1033, "C", "3/7/2021 2:05:09 PM", Ole(k2021_03_07, 14, 5, 9)},
        LcidCase{"EnglishTime", 1033, "HH:NN", "14:05", Ole(k1899_12_30, 14, 5)},
        LcidCase{"EnglishDesignator", 1033, "H:NN AMPM", "1:15 pm", Ole(k1899_12_30, 13, 15)},
        LcidCase{"EnglishShortTime", 1033, "T", "9:45 PM", Ole(k1899_12_30, 21, 45)},
        LcidCase{"GermanLongMonth", 1031, "D. MMMM YYYY", "7. M\xE4rz 2021", Ole(k2021_03_07)},
        LcidCase{"GermanShortMonth", 1031, "DD. MMM YYYY", "15. Dez 2021", Ole(k2021_12_15)},
        LcidCase{"GermanLongDay", 1031, "DDDD, DD.MM.YYYY", "Sonntag, 07.03.2021", Ole(k2021_03_07)},
        LcidCase{"GermanShortDate", 1031, "DDDDD", "5.6.2023", Ole(k2023_06_05)},
        LcidCase{"GermanShortDatePadded", 1031, "DDDDD", "05.06.2023", Ole(k2023_06_05)},
        LcidCase{"GermanLongDate", 1031, "DDDDDD", "Sonntag, 7. M\xE4rz 2021", Ole(k2021_03_07)},
        LcidCase{"GermanLongTime", 1031, "TT", "14:05:09", Ole(k1899_12_30, 14, 5, 9)},
        LcidCase{"GermanC", 1031, "C", "07.03.2021 14:05:09", Ole(k2021_03_07, 14, 5, 9)},
        LcidCase{"FrenchLongDay", 1036, "DDDD D MMMM YYYY", "dimanche 7 mars 2021", Ole(k2021_03_07)},
        LcidCase{"FrenchShortDay", 1036, "DDD D MMM YYYY", "dim. 7 mars 2021", Ole(k2021_03_07)},
        LcidCase{"FrenchAccentedMonth", 1036, "D MMMM YYYY", "7 ao\xFBt 2021", Ole(k2021_08_07)},
        LcidCase{"FrenchShortMonthWithDot", 1036, "D MMM YYYY",
                 "1 d\xE9"
                 "c. 2021",
                 Ole(k2021_12_01)},
        LcidCase{"FrenchShortDate", 1036, "DDDDD", "07/03/2021", Ole(k2021_03_07)},
        LcidCase{"FrenchLongDate", 1036, "DDDDDD", "dimanche 7 mars 2021", Ole(k2021_03_07)},
        LcidCase{"FrenchTime", 1036, "TT", "14:05:09", Ole(k1899_12_30, 14, 5, 9)}),
    [](const ::testing::TestParamInfo<LcidCase>& info) { return std::string(info.param.name); });

// The IDs include zero, an unassigned number, a negative value and the largest 32-bit value. For
// each of them the locale data must match the current locale's.
TEST(DateTimeFromTemplate, UnknownLocaleFallsBackToCurrent) {
  const LocaleInfo current = platform::CurrentLocaleInfo();
  for (std::int32_t lcid : {0, 12345, -1, 0x7FFFFFFF}) {
    // The short date and the long month names are compared as two fields that differ between most
    // locales.
    const LocaleInfo& used = LocaleDataForLcid(lcid);
    EXPECT_EQ(used.short_date, current.short_date) << lcid;
    EXPECT_EQ(used.long_months, current.long_months) << lcid;
    // Reading with a template that needs no locale data works the same as with any locale.
    EXPECT_NEAR(DateTimeFromTemplate("DD.MM.YYYY", lcid, "05.06.2023", false, false), Ole(k2023_06_05), 1e-9);
  }
}

TEST(DateTimeFromTemplate, UseCurrentReadsTheClock) {
  // The clock may pass midnight between the reads, so the day must be one of the two read around.
  LocalDateTime before = platform::CurrentLocalDateTime();
  // Only the hour is read and use_date is set, so the date comes from the clock and the time is
  // exactly 10:00.
  double value = DateTimeFromTemplate("HH", 1033, "10", true, false);
  LocalDateTime after = platform::CurrentLocalDateTime();
  // The whole part is the date that was taken from the clock; what remains must be 10/24 of a day.
  double day = std::floor(value);
  EXPECT_NEAR(value - day, 10.0 / 24.0, 1e-9);
  // The date is read between the two clock readings, so it must equal the day of one of them.
  EXPECT_TRUE(day == *EncodeOleDate(before.year, before.month, before.day) ||
              day == *EncodeOleDate(after.year, after.month, after.day))
      << day;
}

}  // namespace
}  // namespace quendra
