/*
 * Implements RowPrinter. add() splits each call's rows and does one of three things with each row:
 * writes it at once as a JSON line, collects its cells for the waiting table page, or encodes its
 * cells into the spill file for CSV. column_of maps each plug-in name to column numbers in order
 * of first appearance, for both table and CSV, and print_table_page and print_csv turn the
 * collected cells back into lines. For CSV, finish() must come last, since only then is the full
 * header known and the spill file read back through SpillReader; after the first call, finish()
 * returns true and does nothing.
 */
#include <algorithm>
#include <stdexcept>

#include "platform/console.h"
#include "row_output.h"
#include "spill_file.h"

namespace quendra::host {

namespace {

// Quotes only when the text holds a comma, quote, CR or LF. For example, he said "hi" becomes "he
// said ""hi""".
std::string CsvQuote(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += c;  // doubled inside quotes
  }
  out += '"';
  return out;
}

// CSV rows wait in the temporary file as: cell count, then per cell its column and its text's length (each a
// base-128 number, low bits first) and the text.
void PutNumber(std::string& out, uint64_t n) {
  // Seven bits per byte, with the high bit set on every byte but the last: 300 is written as 0xAC,
  // 0x02.
  for (; n >= 0x80; n >>= 7) out += static_cast<char>(0x80 | (n & 0x7F));
  out += static_cast<char>(n);
}

// Reads the spill file back in 64 KiB blocks and decodes the numbers and texts that add() wrote
// through PutNumber.
class SpillReader {
 public:
  explicit SpillReader(SpillFile& file) : file_(file), buffer_(1 << 16) {}

  bool at_end() { return !fill(); }
  // False at the end of the file or when a row was cut short (the file failed).
  bool number(uint64_t& n) {
    n = 0;
    // A number takes at most ten bytes (shifts 0 to 63); a longer run of high-bit bytes counts as
    // a broken file.
    for (int shift = 0; shift < 64; shift += 7) {
      if (!fill()) return false;
      const auto byte = static_cast<unsigned char>(buffer_[at_++]);
      n |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if (byte < 0x80) return true;
    }
    return false;
  }
  // The text may span several blocks, and fill() refills as often as needed.
  bool text(std::size_t size, std::string& out) {
    out.clear();
    while (out.size() < size) {
      if (!fill()) return false;
      const std::size_t take = std::min(size - out.size(), end_ - at_);
      out.append(buffer_.data() + at_, take);
      at_ += take;
    }
    return true;
  }

 private:
  // Refills only once the block is used up. A read of zero bytes means the end of the file or a
  // failure.
  bool fill() {
    if (at_ < end_) return true;
    at_ = 0;
    end_ = file_.read(buffer_.data(), buffer_.size());
    return end_ > 0;
  }

  SpillFile& file_;
  std::vector<char> buffer_;
  std::size_t at_ = 0, end_ = 0;
};

}  // namespace

RowPrinter::RowPrinter(Format format, std::FILE* out, std::vector<std::string> hidden)
    : format_(format), out_(out), hidden_(hidden.begin(), hidden.end()) {
  // Only CSV needs the temporary file, and making it may throw.
  if (format_ == Format::Csv) spill_ = std::make_unique<SpillFile>();
}

// Defined here, where SpillFile is a complete type, as unique_ptr's deleter requires.
RowPrinter::~RowPrinter() = default;

// Row numbers from add() start at 1, so a new Name's default row 0 never matches, and its first
// use resets seen. Example: a row holding a, a, b gives columns 0 "a", 1 "a#2" and 2 "b", and the
// next row's single a reuses column 0.
uint32_t RowPrinter::column_of(std::string_view plugin_name, std::size_t row) {
  auto known = columns_.of_name.find(plugin_name);
  if (known == columns_.of_name.end()) {
    Name fresh;
    fresh.printed = ansi_to_utf8(plugin_name);
    // A name is matched against hidden_ after conversion, once per name. The hidden entry is kept,
    // so later values of that name return kHidden without converting again.
    fresh.hidden = hidden_.contains(fresh.printed);
    known = columns_.of_name.emplace(plugin_name, std::move(fresh)).first;
  }
  Name& name = known->second;
  if (name.hidden) return kHidden;
  if (name.row != row) name.row = row, name.seen = 0;
  const uint32_t nth = name.seen++;
  if (nth == name.columns.size()) {
    name.columns.push_back(static_cast<uint32_t>(columns_.names.size()));
    columns_.names.push_back(nth == 0 ? name.printed : name.printed + "#" + std::to_string(nth + 1));
  }
  return name.columns[nth];
}

void RowPrinter::add_json_row(const std::vector<const TzelParamsListItem*>& row) {
  std::string line = "{";
  for (const TzelParamsListItem* item : row) {
    const std::string name = ansi_to_utf8(item->name());
    // JSON rows keep no column table, so the hidden check runs for each value.
    if (hidden_.contains(name)) continue;
    // A line longer than "{" already holds a field, so a separator is needed.
    if (line.size() > 1) line += ", ";
    line += json_quote(name);
    line += ": ";
    line += format_value(item->Value.raw(), true);
  }
  line += "}\n";
  platform::write_utf8(out_, line);
  unflushed_ = true;
}

void RowPrinter::add(const TzelParamsList& rows) {
  // Reused across rows so its storage is kept.
  std::string record;
  for (const auto& row : split_rows(rows)) {
    // Counts every row, even one whose values are all hidden. print_csv compares the number of
    // rows it reads back against this count.
    ++row_count_;
    if (format_ == Format::Jsonl) {
      add_json_row(row);
      continue;
    }
    Cells cells;
    cells.reserve(row.size());
    for (const TzelParamsListItem* item : row) {
      const uint32_t column = column_of(item->name(), row_count_);
      if (column != kHidden) cells.push_back({column, format_value(item->Value.raw(), false)});
    }
    if (format_ == Format::Table) {
      page_.push_back(std::move(cells));
      if (page_.size() >= kTablePageRows) print_table_page();
      continue;
    }
    record.clear();
    // Encoding of one row: a single cell {column 2, "ab"} gives the bytes 1, 2, 2, 'a', 'b'.
    PutNumber(record, cells.size());
    for (const Cell& cell : cells) {
      PutNumber(record, cell.column);
      PutNumber(record, cell.text.size());
      record += cell.text;
    }
    spill_->write(record);
  }
}

void RowPrinter::print_table_page() {
  if (page_.empty()) return;
  const std::vector<std::string>& names = columns_.names;
  // A row's cells by column; column_of() gives each value of a row a column of its own.
  std::vector<const std::string*> by_column(names.size());
  auto spread = [&](const Cells& cells) {
    // Each row starts blank. A column the row has no value in stays null and prints as spaces.
    std::fill(by_column.begin(), by_column.end(), nullptr);
    for (const Cell& cell : cells)
      if (!by_column[cell.column]) by_column[cell.column] = &cell.text;
  };
  std::vector<std::size_t> width(names.size());
  // Widths start at the header's display width and grow to the widest cell of this page only.
  for (std::size_t i = 0; i < names.size(); ++i) width[i] = display_width(names[i]);
  for (const Cells& cells : page_)
    for (const Cell& cell : cells)
      width[cell.column] = std::max(width[cell.column], display_width(cell.text));
  std::string line;
  auto print_line = [&](auto&& text_of) {
    line.clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string* text = text_of(i);
      const std::size_t shown = text ? display_width(*text) : 0;
      if (text) line += *text;
      // Every column takes its width plus two spaces, and trailing spaces are trimmed. Example:
      // widths 3 and 5 with cells "ab" and "x" give "ab   x".
      line.append(width[i] - std::min(width[i], shown) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    line += '\n';
    platform::write_utf8(out_, line);
  };
  if (!names.empty()) print_line([&](std::size_t i) { return &names[i]; });
  for (const Cells& cells : page_) {
    spread(cells);
    print_line([&](std::size_t i) { return by_column[i]; });
  }
  page_.clear();
  // column_of() numbers columns per page, so the cells of the next page refer to a fresh table.
  columns_ = {};  // the next page names its own columns
  unflushed_ = true;
}

bool RowPrinter::print_csv() {
  const std::vector<std::string>& names = columns_.names;
  std::string line;
  for (const std::string& name : names) {
    if (!line.empty()) line += ',';
    line += CsvQuote(name);
  }
  // With no names, no row has a cell to print, so a header would be empty and each row prints as
  // an empty line.
  if (!names.empty()) platform::write_utf8(out_, line + "\n");
  spill_->rewind();
  SpillReader reader(*spill_);
  Cells cells;
  std::size_t printed = 0;
  // A row is printed only when all its cells decode and each column lies within the header. A
  // cut-short or bad row ends the reading.
  for (uint64_t count = 0; reader.number(count); ++printed) {
    cells.resize(count);
    bool whole = true;
    for (Cell& cell : cells) {
      uint64_t column = 0, size = 0;
      whole = whole && reader.number(column) && column < names.size() && reader.number(size) &&
              reader.text(size, cell.text);
      cell.column = static_cast<uint32_t>(column);
    }
    if (!whole) break;
    // Columns in header order, one cell each.
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Cell& a, const Cell& b) { return a.column < b.column; });
    // Field k follows k commas.
    line.clear();
    // Example with three names and cells "x" in column 0 and "y" in column 2: no comma, then x,
    // then two commas, then y, and none at the end, giving "x,,y". A row with only column 0 gives
    // "x,,".
    std::size_t commas = 0, filled = 0;
    for (const Cell& cell : cells) {
      // Each column takes only its first cell; later cells in the same column are skipped.
      if (cell.column < filled) continue;
      line.append(cell.column - commas, ',');
      commas = cell.column;
      line += CsvQuote(cell.text);
      filled = cell.column + 1;
    }
    // Pads the line to names.size() - 1 commas in all, so every line has as many fields as the
    // header.
    if (!names.empty()) line.append(names.size() - 1 - commas, ',');
    line += '\n';
    platform::write_utf8(out_, line);
  }
  // False when the file reported a failure or fewer rows came back than add() counted.
  return !spill_->failed() && printed == row_count_;
}

void RowPrinter::flush() {
  // The table page is printed here as well, so output after a flush starts a new page with its own
  // header and widths.
  if (format_ == Format::Table) print_table_page();
  if (unflushed_) std::fflush(out_);
  unflushed_ = false;
}

bool RowPrinter::finish() {
  if (finished_) return true;
  finished_ = true;
  bool whole = true;
  if (format_ == Format::Csv) whole = print_csv();
  if (format_ == Format::Table) print_table_page();
  std::fflush(out_);
  unflushed_ = false;
  return whole;
}

}  // namespace quendra::host
