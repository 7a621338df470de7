// The plug-in end to end, as a host drives it through its exports, next to what the same bytes cost in other
// hands: our tree reader, pugixml and expat parsing the cut blocks, the pugixml program a user would write to
// get rows, and memcpy. Every case reports bytes_per_second; the row-making ones also rows per second.
//
// The stream is generated at build time (QUENDRA_BENCH_STREAM, or the file named by the environment variable
// of that name). The plug-in gets the settings of bench_settings.h, written into a temporary folder.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <pugixml.hpp>

#include "bench_settings.h"
#include "host_session.h"
#include "plugin_library.h"
#include "xml/xml_tree.h"

namespace quendra::bench {
namespace {

constexpr std::size_t kChunkSize = 4096;
constexpr int32_t kClientCount = 16;
constexpr int kIdleClients = 1000;

// ---- The stream and its blocks ----------------------------------------------------------------------------

struct Stream {
  std::string text;
  std::vector<std::string_view> blocks;  // "<Data ...>" .. "</Data>", in stream order
  std::size_t block_bytes = 0;
  // The stream's blocks dealt round-robin to the clients, each client's share cut into chunks, and the
  // chunks interleaved: client 0's first chunk, client 1's first chunk, ...
  std::vector<std::string> client_streams;
  std::vector<std::pair<int32_t, std::string_view>> interleaved;
};

const Stream& LoadStream() {
  static const Stream stream = [] {
    Stream s;
    const char* path = std::getenv("QUENDRA_BENCH_STREAM");
    std::ifstream in(path ? path : QUENDRA_BENCH_STREAM, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open the benchmark stream");
    s.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::string_view text = s.text;
    constexpr std::string_view end_tag = "</Data>";
    for (std::size_t pos = 0;;) {
      std::size_t start = text.find("<Data", pos);
      while (start != std::string_view::npos && start + 5 < text.size() && text[start + 5] != ' ' &&
             text[start + 5] != '>')
        start = text.find("<Data", start + 1);
      if (start == std::string_view::npos) break;
      const std::size_t end = text.find(end_tag, start);
      if (end == std::string_view::npos) break;
      s.blocks.push_back(text.substr(start, end + end_tag.size() - start));
      s.block_bytes += s.blocks.back().size();
      pos = end + end_tag.size();
    }
    s.client_streams.resize(kClientCount);
    for (std::size_t i = 0; i < s.blocks.size(); ++i) {
      s.client_streams[i % kClientCount].append(s.blocks[i]).append("\r\n");
    }
    for (std::size_t at = 0;; at += kChunkSize) {
      bool any = false;
      for (int32_t c = 0; c < kClientCount; ++c) {
        const std::string_view own = s.client_streams[c];
        if (at >= own.size()) continue;
        s.interleaved.emplace_back(c + 1, own.substr(at, kChunkSize));
        any = true;
      }
      if (!any) break;
    }
    return s;
  }();
  return stream;
}

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// ---- The plug-in, loaded once
// --------------------------------------------------------------------------------

class SettingsFolder {
 public:
  SettingsFolder() {
    dir_ = std::filesystem::temp_directory_path() / ("quendra-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::ofstream(path(), std::ios::binary) << "[Common]\r\n" << kSettingsLines;
  }
  ~SettingsFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string path() const { return (dir_ / "settings.ini").string(); }

 private:
  std::filesystem::path dir_;
};

// One plug-in instance with two data sources (1 and 2), each used by at most one benchmark thread at a time.
struct Host {
  explicit Host(uint32_t handle) : session(library(), Options(handle)) {
    const int32_t result = session.command(
        "SET-STATE", {{"DATA-SOURCES-IN-CFG", OleVariant::from_ansi_as_wide("1;Source 1;Source 1\r\n"
                                                                            "2;Source 2;Source 2")},
                      {"RESULT", OleVariant::from_int32(1)}});
    if (result < 0) throw std::runtime_error("SET-STATE failed");
  }

  static const host::PluginLibrary& library() {
    static const host::PluginLibrary lib(QUENDRA_PLUGIN_PATH);
    return lib;
  }
  static const SettingsFolder& settings() {
    static const SettingsFolder folder;
    return folder;
  }
  host::SessionOptions Options(uint32_t handle) {
    host::SessionOptions options;
    options.settings = settings().path();
    options.handle = handle;
    options.source_id = 1;
    options.source_name = "Source 1";
    handle_ = handle;
    return options;
  }

  uint32_t handle_ = 0;
  host::HostSession session;
};

Host& SharedHost() {
  static Host host(1);
  return host;
}

// What one host thread keeps for its data calls.
class Caller {
 public:
  Caller(Host& host, int32_t source)
      : host_(host), source_(source), name_("Source " + std::to_string(source)) {}

  // The rows the call handed back (null when none), valid until the next call.
  const TzelParamsList* ProcessRows(int32_t client, std::string_view chunk) {
    QuendraCallRec rec = Host::library().record(host_.handle_, params_.get());
    rec.DataSourceID = source_;
    std::memset(rec.DataSourceName, 0, sizeof rec.DataSourceName);
    std::memcpy(rec.DataSourceName, name_.data(), std::min(name_.size(), sizeof rec.DataSourceName));
    rec.ClientID = client;
    rec.DataType = QUENDRA_DT_TEXT;
    rec.Data = const_cast<char*>(chunk.data());
    rec.DataSize = static_cast<int32_t>(chunk.size());
    Host::library().api().ProcessData(&rec);
    if (rec.ResultType != QUENDRA_DT_PARAMS_LIST || !rec.ResultValue) return nullptr;
    return TzelParamsList::from(reinterpret_cast<QuendraParamsList*>(rec.ResultValue));
  }

  // Returns the number of rows the call produced.
  int64_t Process(int32_t client, std::string_view chunk) {
    const TzelParamsList* rows = ProcessRows(client, chunk);
    if (!rows || !count_rows_) return 0;
    int64_t count = 0;
    for (int32_t i = 0; i < rows->Count(); ++i) count += rows->GetItem(i)->is_row_marker() ? 1 : 0;
    return count;
  }
  void CountRows(bool on) { count_rows_ = on; }

 private:
  Host& host_;
  int32_t source_;
  std::string name_;
  host::ParamsPtr params_{TzelParamsList::create()};
  bool count_rows_ = false;
};

// Feeds the whole stream in chunks from one client; returns the rows.
int64_t FeedStream(Caller& caller, int32_t client) {
  const std::string_view text = LoadStream().text;
  int64_t rows = 0;
  for (std::size_t at = 0; at < text.size(); at += kChunkSize)
    rows += caller.Process(client, text.substr(at, kChunkSize));
  return rows;
}

int64_t FeedInterleaved(Caller& caller) {
  int64_t rows = 0;
  for (const auto& [client, chunk] : LoadStream().interleaved) rows += caller.Process(client, chunk);
  return rows;
}

// Rows of one pass, counted once outside the timed loop (the stream is the same every pass).
template <typename Feed>
int64_t RowsPerPass(Caller& caller, Feed feed) {
  caller.CountRows(true);
  const int64_t rows = feed(caller);
  caller.CountRows(false);
  return rows;
}

void Report(benchmark::State& state, std::size_t bytes_per_pass, int64_t rows_per_pass) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes_per_pass));
  if (rows_per_pass > 0)
    state.counters["rows_per_second"] =
        benchmark::Counter(static_cast<double>(rows_per_pass) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// ---- End to end
// ------------------------------------------------------------------------------------------------

// With more than one thread, thread n feeds data source n + 1, so the sources run side by side. The threads
// enter and leave the timed loop together, so the first thread's clock from its first pass to the loop's end
// gives the bytes of all threads per wall-clock second ("wall_bytes_per_second").
void BM_Quendra_EndToEnd(benchmark::State& state) {
  LoadStream();
  Caller caller(SharedHost(), static_cast<int32_t>(state.thread_index()) + 1);
  const int64_t rows = RowsPerPass(caller, [](Caller& c) { return FeedStream(c, 0); });
  std::chrono::steady_clock::time_point start;
  bool first = true;
  for (auto _ : state) {
    if (first) start = std::chrono::steady_clock::now();
    first = false;
    FeedStream(caller, 0);
  }
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  Report(state, LoadStream().text.size(), rows);
  if (state.thread_index() == 0) {
    state.counters["wall_bytes_per_second"] = static_cast<double>(state.threads()) *
                                              static_cast<double>(state.iterations()) *
                                              static_cast<double>(LoadStream().text.size()) / wall.count();
  }
}

void BM_Quendra_EndToEnd_16Clients(benchmark::State& state) {
  LoadStream();
  Caller caller(SharedHost(), 1);
  const int64_t rows = RowsPerPass(caller, FeedInterleaved);
  for (auto _ : state) FeedInterleaved(caller);
  std::size_t bytes = 0;
  for (const std::string& own : LoadStream().client_streams) bytes += own.size();
  Report(state, bytes, rows);
}

// 1,000 clients that connected and sent the beginning of a block: what they cost in resident memory. Runs
// first, on an instance of its own, before the other cases have grown the heap.
void BM_Quendra_IdleClients(benchmark::State& state) {
  for (auto _ : state) {
    Host host(7);
    Caller caller(host, 1);
    caller.Process(kIdleClients + 1, "<Data id=\"0\">");  // the data source's first client
    const std::size_t before = ResidentBytes();
    for (int32_t client = 1; client <= kIdleClients; ++client)
      caller.Process(client, "<Data id=\"1\" ts=\"2026-12-10 14:30:05.123\">\r\n  <Counter>1</Counter>");
    const std::size_t after = ResidentBytes();
    state.counters["clients"] = kIdleClients;
    state.counters["resident_mib"] = static_cast<double>(after - before) / (1024.0 * 1024.0);
  }
}

// The harness at full speed for QUENDRA_BENCH_SOAK_SECONDS (registered only when it is set): resident memory
// after the first minute (or the first sixth of a shorter run) and at the end, from which the growth.
void BM_Quendra_Soak(benchmark::State& state) {
  const double seconds = std::atof(std::getenv("QUENDRA_BENCH_SOAK_SECONDS"));
  const double settle = std::min(60.0, seconds / 6);
  for (auto _ : state) {
    Caller caller(SharedHost(), 1);
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::size_t settled = 0;
    int64_t passes = 0;
    while (elapsed() < seconds) {
      FeedStream(caller, 0);
      ++passes;
      if (settled == 0 && elapsed() >= settle) settled = ResidentBytes();
    }
    const double mib = 1024.0 * 1024.0;
    state.counters["passes"] = static_cast<double>(passes);
    state.counters["resident_mib_settled"] = static_cast<double>(settled) / mib;
    state.counters["resident_mib_end"] = static_cast<double>(ResidentBytes()) / mib;
  }
}

// ---- Parsing only, and the user's pugixml program
// ------------------------------------------------------------

void ReportBlocks(benchmark::State& state, int64_t rows_per_pass = 0) {
  Report(state, LoadStream().block_bytes, rows_per_pass);
}

void BM_XmlTree_Parse(benchmark::State& state) {
  const Stream& stream = LoadStream();
  TtolXMLTree tree;  // reused from block to block, as the plug-in does
  for (std::string_view block : stream.blocks) tree.parse(block);  // grows its room before timing
  for (auto _ : state) {
    for (std::string_view block : stream.blocks) {
      const XmlParseResult result = tree.parse(block);
      benchmark::DoNotOptimize(result);
      benchmark::DoNotOptimize(tree.Descendants().data());
    }
  }
  ReportBlocks(state);
}

void BM_Pugixml_Parse(benchmark::State& state) {
  const Stream& stream = LoadStream();
  pugi::xml_document document;
  for (auto _ : state) {
    for (std::string_view block : stream.blocks) {
      const pugi::xml_parse_result result = document.load_buffer(block.data(), block.size());
      benchmark::DoNotOptimize(result);
      benchmark::DoNotOptimize(document.first_child().internal_object());
    }
  }
  ReportBlocks(state);
}

// Expat builds no tree; the handlers only count, which is the least any user of it does.
void BM_Expat_Parse(benchmark::State& state) {
  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                      &XML_ParserFree);
  std::size_t events = 0;
  const Stream& stream = LoadStream();
  for (auto _ : state) {
    for (std::string_view block : stream.blocks) {
      XML_ParserReset(parser.get(), nullptr);
      XML_SetUserData(parser.get(), &events);
      XML_SetElementHandler(
          parser.get(),
          [](void* data, const XML_Char*, const XML_Char**) { ++*static_cast<std::size_t*>(data); },
          [](void* data, const XML_Char*) { ++*static_cast<std::size_t*>(data); });
      XML_SetCharacterDataHandler(
          parser.get(), [](void* data, const XML_Char*, int) { ++*static_cast<std::size_t*>(data); });
      const XML_Status status =
          XML_Parse(parser.get(), block.data(), static_cast<int>(block.size()), XML_TRUE);
      benchmark::DoNotOptimize(status);
    }
  }
  benchmark::DoNotOptimize(events);
  ReportBlocks(state);
}

// The straightforward program: parse, walk, and for every leaf element a row of name/value pairs holding the
// values on the way down and the leaf's own, numbers converted with strtoll/strtod by the element's name.
struct UserField {
  std::string name;
  std::string text;
  std::variant<std::monostate, long long, double> number;
};
using UserRow = std::vector<UserField>;

class UserRows {
 public:
  UserRows() {
    for (const char* name : {"Counter", "BatchNo", "Status", "ErrorCode", "Cycles", "PartCount", "Speed",
                             "Level", "Position", "StepNo", "no"})
      kinds_[name] = Kind::Integer;
    for (const char* name : {"Temperature", "Pressure", "Flow", "Voltage", "Current", "Weight", "Torque",
                             "Humidity", "Density", "Viscosity"})
      kinds_[name] = Kind::Float;
  }

  void Walk(const pugi::xml_node& element, std::vector<UserRow>& rows) {
    for (const pugi::xml_node& child : element.children()) {
      if (child.type() != pugi::node_element) continue;
      const std::size_t mark = path_.size();
      const bool leaf =
          !child.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
      if (leaf) path_.push_back(Field(child.name(), child.child_value()));
      for (const pugi::xml_attribute& attribute : child.attributes())
        path_.push_back(Field(std::string(child.name()) + "." + attribute.name(), attribute.value()));
      if (leaf) {
        rows.push_back(path_);
      } else {
        Walk(child, rows);
      }
      path_.resize(mark);
    }
  }

 private:
  enum class Kind { Text, Integer, Float };

  UserField Field(std::string name, const char* text) {
    UserField field{std::move(name), text, {}};
    const auto kind = kinds_.find(field.name);
    if (kind != kinds_.end() && kind->second == Kind::Integer) field.number = std::strtoll(text, nullptr, 10);
    if (kind != kinds_.end() && kind->second == Kind::Float) field.number = std::strtod(text, nullptr);
    return field;
  }

  std::unordered_map<std::string, Kind> kinds_;
  UserRow path_;
};

void BM_Pugixml_ParseWalkRows(benchmark::State& state) {
  const Stream& stream = LoadStream();
  pugi::xml_document document;
  UserRows walker;
  int64_t rows_per_pass = 0;
  for (auto _ : state) {
    int64_t rows_now = 0;
    for (std::string_view block : stream.blocks) {
      std::vector<UserRow> rows;
      if (document.load_buffer(block.data(), block.size())) walker.Walk(document.document_element(), rows);
      rows_now += static_cast<int64_t>(rows.size());
      benchmark::DoNotOptimize(rows.data());
    }
    rows_per_pass = rows_now;
  }
  ReportBlocks(state, rows_per_pass);
}

// ---- The same host-visible rows, written with pugixml by a careful user
// ------------------------------------

// What the plug-in hands the host, as such a user keeps it: a std::vector of items per row, each item a name
// (made once per distinct name), a type and a value, texts as std::wstring; the block's text is shared by the
// rows of the block. The rules and settings are those of bench_settings.h.
struct HostItem {
  enum class Kind : uint8_t { Text, Int32, Int64, Double, Date };
  HostItem(const std::string* name_, Kind kind_) : name(name_), kind(kind_) {}
  const std::string* name;
  Kind kind;
  int64_t integer = 0;
  double number = 0;
  std::wstring text;
  std::shared_ptr<const std::wstring> shared_text;  // the block's text, the same for all its rows
};
using HostRow = std::vector<HostItem>;

class HostRows {
 public:
  HostRows() {
    for (const char* name : {"Counter", "BatchNo", "Status", "ErrorCode", "Cycles", "PartCount", "Speed",
                             "Level", "Position", "StepNo"})
      types_[name] = HostItem::Kind::Int64;
    for (const char* name : {"Temperature", "Pressure", "Flow", "Voltage", "Current", "Weight", "Torque",
                             "Humidity", "Density", "Viscosity"})
      types_[name] = HostItem::Kind::Double;
    for (const char* name : {"StartTime", "EndTime", "Timestamp", "LastService", "ProdDate"})
      types_[name] = HostItem::Kind::Date;
    attribute_types_["no"] = HostItem::Kind::Int32;
  }

  // The rows of one block (data source 1, "Source 1", client 0), appended to `rows`.
  void Block(std::string_view block, std::vector<HostRow>& rows) {
    if (!document_.load_buffer(block.data(), block.size(), pugi::parse_default | pugi::parse_trim_pcdata))
      return;
    const pugi::xml_node root = document_.child("Data");
    if (!root) return;
    path_.clear();
    auto packet = std::make_shared<const std::wstring>(Widen(block));
    path_.push_back(Shared(Name("FULL_DATA_PACKET"), packet));
    path_.push_back(Shared(Name("DATA_PACKET"), packet));
    HostItem stamp{Name("DATE_TIME_STAMP"), HostItem::Kind::Date};
    stamp.number = NowAsOleDate();
    path_.push_back(std::move(stamp));
    HostItem id{Name("DATA_SOURCE_ID"), HostItem::Kind::Int32};
    id.integer = 1;
    path_.push_back(std::move(id));
    path_.push_back(Text(Name("DATA_SOURCE_FULL_NAME"), "Source 1"));
    path_.push_back(Text(Name("DATA_SOURCE_NAME"), "Source 1"));
    Walk(root, rows);
  }

 private:
  static std::wstring Widen(std::string_view text) {
    std::wstring wide(text.size(), L'\0');
    for (std::size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<unsigned char>(text[i]);
    return wide;
  }
  static HostItem Text(const std::string* name, std::string_view text) {
    HostItem item{name, HostItem::Kind::Text};
    item.text = Widen(text);
    return item;
  }
  static HostItem Shared(const std::string* name, std::shared_ptr<const std::wstring> text) {
    HostItem item{name, HostItem::Kind::Text};
    item.shared_text = std::move(text);
    return item;
  }
  static double NowAsOleDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return OleDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           static_cast<double>((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000.0 /
               86400000.0;
  }
  static double OleDate(int year, int month, int day) {
    auto days = [](int y, int m, int d) {
      static constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
      const long long p = y - 1;
      long long n = p * 365 + p / 4 - p / 100 + p / 400 + kBefore[m - 1] + d - 1;
      if (m > 2 && y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ++n;
      return n;
    };
    return static_cast<double>(days(year, month, day) - days(1899, 12, 30));
  }
  const std::string* Name(std::string_view name) {
    key_.assign(name);
    auto found = names_.find(key_);
    if (found == names_.end()) found = names_.emplace(key_, std::make_unique<std::string>(key_)).first;
    return found->second.get();
  }
  static std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
    return s;
  }
  template <typename T>
  static bool Integer(std::string_view s, T& out) {
    s = Trimmed(s);
    if (s.starts_with('+')) s.remove_prefix(1);
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && error == std::errc() && end == s.data() + s.size();
  }
  // "DD.MM.YYYY HH:NN:SS" as an OLE date.
  static bool Date(std::string_view s, double& out) {
    s = Trimmed(s);
    int field[6];
    const char separators[] = {'.', '.', ' ', ':', ':'};
    for (int i = 0; i < 6; ++i) {
      const std::size_t width = i == 2 ? 4 : 2;
      std::size_t n = 0;
      field[i] = 0;
      while (n < width && n < s.size() && s[n] >= '0' && s[n] <= '9')
        field[i] = field[i] * 10 + (s[n++] - '0');
      if (n == 0) return false;
      s.remove_prefix(n);
      if (i < 5) {
        if (s.empty() || s.front() != separators[i]) return false;
        s.remove_prefix(1);
      }
    }
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int year = field[2], month = field[1], day = field[0];
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > kDays[month - 1] + (month == 2 && leap ? 1 : 0) || field[3] > 23 || field[4] > 59 ||
        field[5] > 59)
      return false;
    out = OleDate(year, month, day) +
          static_cast<double>(((field[3] * 60LL + field[4]) * 60 + field[5]) * 1000) / 86400000.0;
    return true;
  }
  // The value of a text under its type; a text that does not convert stays text.
  static HostItem Value(const std::string* name, HostItem::Kind kind, std::string_view text) {
    HostItem item{name, kind};
    bool done = false;
    switch (kind) {
      case HostItem::Kind::Int64:
        done = Integer(text, item.integer);
        break;
      case HostItem::Kind::Int32: {
        int32_t value = 0;
        done = Integer(text, value);
        item.integer = value;
        break;
      }
      case HostItem::Kind::Double: {
        std::string copy(Trimmed(text));
        std::replace(copy.begin(), copy.end(), ',', '.');
        std::string_view number = copy;
        if (number.starts_with('+')) number.remove_prefix(1);
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), item.number);
        done = !number.empty() && error == std::errc() && end == number.data() + number.size();
        break;
      }
      case HostItem::Kind::Date:
        done = Date(text, item.number);
        break;
      case HostItem::Kind::Text:
        break;
    }
    return done ? item : Text(name, text);
  }
  void Walk(const pugi::xml_node& element, std::vector<HostRow>& rows) {
    for (const pugi::xml_node& child : element.children()) {
      if (child.type() != pugi::node_element) continue;
      const std::size_t mark = path_.size();
      const bool leaf =
          !child.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
      const std::string_view text = child.child_value();
      if (leaf || !text.empty()) {
        const auto type = types_.find(child.name());
        path_.push_back(
            Value(Name(child.name()), type == types_.end() ? HostItem::Kind::Text : type->second, text));
      }
      for (const pugi::xml_attribute& attribute : child.attributes()) {
        const auto type = attribute_types_.find(attribute.name());
        attribute_name_.assign(child.name()).append(1, '.').append(attribute.name());
        path_.push_back(Value(Name(attribute_name_),
                              type == attribute_types_.end() ? HostItem::Kind::Text : type->second,
                              attribute.value()));
      }
      if (!leaf) {
        Walk(child, rows);
      } else if (path_.size() > mark) {
        rows.push_back(path_);
      }
      path_.erase(path_.begin() + static_cast<std::ptrdiff_t>(mark), path_.end());
    }
  }

  pugi::xml_document document_;
  std::unordered_map<std::string, HostItem::Kind> types_;
  std::unordered_map<std::string, HostItem::Kind> attribute_types_;
  std::unordered_map<std::string, std::unique_ptr<std::string>> names_;
  std::string key_;
  std::string attribute_name_;
  HostRow path_;
};

// Empty when the rows of HostRows equal those the plug-in hands the host for the whole stream (fed as the
// end-to-end case feeds it), item by item: names, types and values (the time stamp by type alone); otherwise
// where they first differ. Counts the rows and items compared.
std::string CompareHostRowsWithPlugin(int64_t& rows_compared, int64_t& items_compared) {
  const Stream& stream = LoadStream();
  Caller caller(SharedHost(), 1);
  HostRows user;
  std::vector<HostRow> pending;
  std::size_t next_row = 0;
  std::size_t next_block = 0;
  auto next_user_row = [&]() -> const HostRow* {
    while (next_row == pending.size()) {
      if (next_block == stream.blocks.size()) return nullptr;
      pending.clear();
      next_row = 0;
      user.Block(stream.blocks[next_block++], pending);
    }
    return &pending[next_row++];
  };
  auto wide_of = [](const HostItem& item) -> const std::wstring& {
    return item.shared_text ? *item.shared_text : item.text;
  };
  rows_compared = items_compared = 0;
  const std::string_view text = stream.text;
  for (std::size_t at = 0; at < text.size(); at += kChunkSize) {
    const TzelParamsList* rows = caller.ProcessRows(0, text.substr(at, kChunkSize));
    if (!rows) continue;
    const HostRow* row = nullptr;
    std::size_t index = 0;
    for (int32_t i = 0; i < rows->Count(); ++i) {
      const TzelParamsListItem* item = rows->GetItem(i);
      const std::string where = "row " + std::to_string(rows_compared) + " item " + std::to_string(index) +
                                " (" + std::string(item->name()) + "): ";
      if (!row && !(row = next_user_row())) return where + "the user program has no more rows";
      if (item->is_row_marker()) {
        if (index != row->size()) return where + "the row ends early";
        ++rows_compared;
        row = nullptr;
        index = 0;
        continue;
      }
      if (index >= row->size()) return where + "the row goes on";
      const HostItem& expected = (*row)[index++];
      ++items_compared;
      if (item->name() != *expected.name) return where + "name " + *expected.name + " expected";
      const QuendraVariant& value = item->Value.raw();
      using Kind = HostItem::Kind;
      switch (expected.kind) {
        case Kind::Text: {
          const std::u16string_view got = item->Value.wide_view();
          const std::wstring& want = wide_of(expected);
          if (item->Value.type() != VarType::OleStr || got.size() != want.size() ||
              !std::equal(got.begin(), got.end(), want.begin(),
                          [](char16_t a, wchar_t b) { return static_cast<wchar_t>(a) == b; }))
            return where + "text '" + item->Value.to_ansi() + "' differs";
          break;
        }
        case Kind::Int32:
          if (item->Value.type() != VarType::Int32 || value.Value.Int32 != expected.integer)
            return where + "32-bit integer differs: " + item->Value.to_ansi();
          break;
        case Kind::Int64:
          if (item->Value.type() != VarType::Int64 || value.Value.Int64 != expected.integer)
            return where + "64-bit integer differs: " + item->Value.to_ansi();
          break;
        case Kind::Double:
          if (item->Value.type() != VarType::Double || value.Value.Double != expected.number)
            return where + "floating value differs: " + item->Value.to_ansi();
          break;
        case Kind::Date:
          if (item->Value.type() != VarType::Date ||
              (item->name() != "DATE_TIME_STAMP" && value.Value.Double != expected.number))
            return where + "date differs: " + item->Value.to_ansi();
          break;
      }
    }
    if (row) return "a row of the plug-in has no end marker";
  }
  if (next_user_row()) return "the user program has rows the plug-in did not give";
  return {};
}

void BM_Pugixml_HostRows(benchmark::State& state) {
  const Stream& stream = LoadStream();
  int64_t rows_compared = 0;
  int64_t items_compared = 0;
  const std::string difference = CompareHostRowsWithPlugin(rows_compared, items_compared);
  if (!difference.empty()) {
    state.SkipWithError(("rows differ from the plug-in's: " + difference).c_str());
    return;
  }
  HostRows user;
  int64_t rows_per_pass = 0;
  for (auto _ : state) {
    int64_t rows_now = 0;
    for (std::string_view block : stream.blocks) {
      std::vector<HostRow> rows;
      user.Block(block, rows);
      rows_now += static_cast<int64_t>(rows.size());
      benchmark::DoNotOptimize(rows.data());
    }
    rows_per_pass = rows_now;
  }
  ReportBlocks(state, rows_per_pass);
  state.counters["rows_checked"] = static_cast<double>(rows_compared);
  state.counters["items_checked"] = static_cast<double>(items_compared);
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<char> copy(kChunkSize);
  const std::string_view text = LoadStream().text;
  for (auto _ : state) {
    for (std::size_t at = 0; at < text.size(); at += kChunkSize) {
      const std::size_t n = std::min(kChunkSize, text.size() - at);
      std::memcpy(copy.data(), text.data() + at, n);
      benchmark::ClobberMemory();
    }
  }
  Report(state, text.size(), 0);
}

BENCHMARK(BM_Quendra_IdleClients)->Iterations(1);
// Single-thread rates are per CPU second, as the parse-only cases, so that other work on the machine does not
// enter the ratios. The speed-up of two threads is measured on the wall clock, one thread against two.
BENCHMARK(BM_Quendra_EndToEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quendra_EndToEnd)->Threads(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quendra_EndToEnd)->Threads(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quendra_EndToEnd_16Clients)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlTree_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pugixml_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Expat_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pugixml_ParseWalkRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pugixml_HostRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kSoakRegistered = std::getenv("QUENDRA_BENCH_SOAK_SECONDS") != nullptr &&
                                              benchmark::RegisterBenchmark("BM_Quendra_Soak", BM_Quendra_Soak)
                                                      ->Iterations(1)
                                                      ->Unit(benchmark::kSecond) != nullptr;

}  // namespace
}  // namespace quendra::bench

BENCHMARK_MAIN();
