// Printing the rows a plug-in hands back: as an aligned table, as CSV, or as JSON lines.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/params_list.h"
#include "utf8_text.h"

namespace quendra::host {

enum class Format { Table, Csv, Jsonl };

// Text as a JSON string, quotes included.
std::string json_quote(std::string_view text);
// One value as text: `json` gives JSON (strings quoted, empty and null as null), otherwise the plain text.
std::string format_value(const QuendraVariant& value, bool json);
// An OLE date as "YYYY-MM-DDTHH:MM:SS", with ".mmm" when the milliseconds are not zero.
std::string format_ole_date(double date);

using Row = std::vector<std::pair<std::string, QuendraVariant>>;

// Splits a rows list into rows: each "$NEW_ROW$" item closes one.
std::vector<std::vector<const TzelParamsListItem*>> split_rows(const TzelParamsList& rows);

class SpillFile;

// Prints rows as they come, in memory that does not grow with their number and in time proportional to what
// it writes. JSON lines go out at once. CSV's header names every value seen, so rows wait in a temporary file
// and come after the header at finish(). A table prints in pages of at most kTablePageRows rows, each with
// its own header and column widths.
class RowPrinter {
 public:
  static constexpr std::size_t kTablePageRows = 1000;

  // Values whose printed (UTF-8) name is in `hidden` are left out. Throws std::runtime_error when CSV's
  // temporary file cannot be made.
  RowPrinter(Format format, std::FILE* out, std::vector<std::string> hidden = {});
  ~RowPrinter();
  RowPrinter(const RowPrinter&) = delete;
  RowPrinter& operator=(const RowPrinter&) = delete;

  // Takes the rows of one call.
  void add(const TzelParamsList& rows);
  // Writes out what may go now: the waiting table page, the stream's buffer. CSV rows keep waiting.
  void flush();
  // Writes everything still waiting. False when rows were lost because the temporary file failed.
  bool finish();
  std::size_t rows() const { return row_count_; }

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  static constexpr uint32_t kHidden = ~uint32_t{0};
  struct Cell {
    uint32_t column;
    std::string text;
  };
  using Cells = std::vector<Cell>;
  // One name as the plug-in writes it, converted and checked once. A row may hold several values of one name
  // (attributes of different elements); each gets a column of its own: "name", "name#2", "name#3"...
  struct Name {
    std::string printed;  // UTF-8
    bool hidden = false;
    std::vector<uint32_t> columns;  // the column of the name's first, second... value in a row
    std::size_t row = 0;            // the row the name was last seen in
    uint32_t seen = 0;              // values of the name in that row so far
  };
  struct Columns {
    std::unordered_map<std::string, Name, NameHash, std::equal_to<>> of_name;
    std::vector<std::string> names;  // printed names (UTF-8) in order of first appearance
  };

  // The column of the next value named `plugin_name` in row number `row`; kHidden when it is left out.
  uint32_t column_of(std::string_view plugin_name, std::size_t row);
  void add_json_row(const std::vector<const TzelParamsListItem*>& row);
  void print_table_page();
  bool print_csv();

  Format format_;
  std::FILE* out_;
  std::unordered_set<std::string, NameHash, std::equal_to<>> hidden_;
  Columns columns_;                   // CSV: every name so far; table: the names of the waiting page
  std::vector<Cells> page_;           // table rows waiting
  std::unique_ptr<SpillFile> spill_;  // CSV rows waiting
  std::size_t row_count_ = 0;
  bool unflushed_ = false;
  bool finished_ = false;
};

}  // namespace quendra::host
