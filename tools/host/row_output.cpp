/*
 * Turns the values a plug-in returns into text: it quotes strings for JSON, writes OLE dates as
 * ISO-like timestamps, renders each variant type as plain or JSON text, and splits a rows list at
 * its row markers. format_value dispatches on the variant's type, and its date and string cases
 * use format_ole_date and json_quote. Shortest gives the shortest text that reads back as the same
 * float, and "null" for non-finite values in both modes.
 */
#include "row_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "common/ole_variant.h"
#include "platform/console.h"
#include "utf8_text.h"

namespace quendra::host {

namespace {

template <typename T>
std::string Shortest(T value) {
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  // 64 bytes hold any float or double in its shortest form, so to_chars has room here.
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

}  // namespace

std::string json_quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

namespace {

// Days from 1970-01-01 to a civil date and back (proleptic Gregorian).
void CivilFromDays(int64_t z, int& y, unsigned& m, unsigned& d) {
  // Example: z = 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence d = 1, m = 1 and y =
  // 369 + 1600 + 1 = 1970.
  z += 719468;
  // An era is 400 years (see era * 400 below). Subtracting 146096 first makes the division floor
  // negative counts, so doe stays within 0..146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March: mp 0 is month 3, and mp 10 and 11 are January and February, which
  // is why those two add one to the year.
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

}  // namespace

std::string format_ole_date(double date) {
  // NaN, infinities and values beyond 3e6 days give "invalid date" instead of a timestamp.
  if (!std::isfinite(date) || std::fabs(date) > 3e6) return "invalid date";
  // OLE dates count days from 1899-12-30; before it the fraction still counts forward from midnight.
  double whole = std::trunc(date);
  // The fraction is taken as a magnitude, so a negative date's time still runs forward from
  // midnight: -1.25 gives whole -1 and ms 21600000, that is, 1899-12-29T06:00:00.
  int64_t ms = std::llround(std::fabs(date - whole) * 86400000.0);
  int64_t days = static_cast<int64_t>(whole);
  // Rounding can reach a full day, as with 0.99999999999. The day then moves one step further from
  // zero and the time becomes midnight, so that value prints 1899-12-31T00:00:00.
  if (ms >= 86400000) {
    ms -= 86400000;
    days += date < 0 ? -1 : 1;
  }
  int y;
  unsigned m, d;
  // 25569 is the distance from the OLE epoch 1899-12-30 to 1970-01-01, where CivilFromDays counts
  // from. For example, 25569.5 prints 1970-01-01T12:00:00.
  CivilFromDays(days - 25569, y, m, d);
  char text[40];
  int n = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", y, m, d,
                        static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                        static_cast<int>(ms / 1000 % 60));
  // Milliseconds are appended only when they are not zero, after the n characters already written.
  if (ms % 1000) std::snprintf(text + n, sizeof text - n, ".%03d", static_cast<int>(ms % 1000));
  return text;
}

std::string format_value(const QuendraVariant& raw, bool json) {
  // The same bytes serve as an OleVariant for its type and string accessors, while the numeric
  // cases read the raw union directly.
  const OleVariant& value = *reinterpret_cast<const OleVariant*>(&raw);
  switch (value.type()) {
    case VarType::Empty:
    case VarType::Null:
      // Empty and null become JSON null, or an empty cell in plain text.
      return json ? "null" : "";
    case VarType::Bool:
      return raw.Value.Bool ? "true" : "false";
    case VarType::Single:
      return Shortest(raw.Value.Single);
    case VarType::Double:
      return Shortest(raw.Value.Double);
    case VarType::Currency:
      // Currency is an integer count of ten-thousandths: 12345 prints 1.2345.
      return Shortest(static_cast<double>(raw.Value.Int64) / 10000.0);
    case VarType::Date: {
      std::string text = format_ole_date(raw.Value.Double);
      return json ? json_quote(text) : text;
    }
    case VarType::OleStr: {
      std::string text = utf16_to_utf8(value.wide_view());
      return json ? json_quote(text) : text;
    }
    case VarType::AnsiString: {
      std::string text = ansi_to_utf8(value.ansi_view());
      return json ? json_quote(text) : text;
    }
    default:
      // The remaining integer types print in full. A UInt64 that to_int64 does not give is printed
      // from its raw bits as unsigned, and any other type prints as null or empty.
      if (auto n = value.to_int64()) return std::to_string(*n);
      if (value.type() == VarType::UInt64) return std::to_string(static_cast<uint64_t>(raw.Value.Int64));
      return json ? "null" : "";
  }
}

std::vector<std::vector<const TzelParamsListItem*>> split_rows(const TzelParamsList& rows) {
  // Starts with one open row, so items before the first marker form the first row. [a, marker, b,
  // marker] gives [[a], [b]], [marker, a] gives [[], [a]], and an empty list gives none. Only a
  // trailing empty row is dropped, so two consecutive markers leave an empty row between them.
  std::vector<std::vector<const TzelParamsListItem*>> result(1);
  for (int32_t i = 0; i < rows.Count(); ++i) {
    const TzelParamsListItem* item = rows.GetItem(i);
    if (item->is_row_marker())
      result.emplace_back();
    else
      result.back().push_back(item);
  }
  if (result.back().empty()) result.pop_back();
  return result;
}

}  // namespace quendra::host
