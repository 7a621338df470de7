// quendra-host: a data-logging host in miniature. It loads the plug-in library and talks to it only through
// its exports, as a real host does: LOAD, SET-STATE with one data source, ITEMS, the input in chunks through
// ProcessData, UNLOAD and release. Rows go to stdout, log lines and a summary to stderr.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host_session.h"
#include "network_source.h"
#include "platform/ansi_codepage.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/module.h"
#include "platform/stop_request.h"
#include "platform/window.h"
#include "plugin_library.h"
#include "row_output.h"
#include "utf8_text.h"

namespace {

using quendra::host::Format;

constexpr std::string_view kBlockSeparator = "<{[::]}>";

struct Options {
  std::string plugin = QUENDRA_DEFAULT_PLUGIN;
  quendra::host::SessionOptions session;
  Format format = quendra::platform::stdout_is_terminal() ? Format::Table : Format::Csv;
  std::size_t chunk = 4096;
  std::string blocks_file;
  std::vector<std::string> hidden;
  int listen_port = -1;    // -1: read files instead
  double max_seconds = 0;  // 0: no limit
  int drain_seconds = 3;   // with --listen: how long a client may stay quiet while stopping
  std::vector<std::string> inputs;
  bool info = false;
  bool options = false;
  bool check = false;      // CHECK-SETTINGS after LOAD, then exit
  bool stats = false;      // STATISTICS after the Run
  double stats_every = 0;  // with --listen: STATISTICS every so many seconds too
};

void Usage() {
  std::fputs(
      "Usage: quendra-host [options] [FILE...|-]\n"
      "       quendra-host [--plugin PATH] --info\n"
      "  --plugin PATH          the plug-in library (default: the one built beside this program)\n"
      "  --settings FILE.ini    keep the settings in this INI file (default: the registry)\n"
      "  --registry-path PATH   registry key of the settings (default Software\\Quendra\\Host)\n"
      "  --section PREFIX       prefix of the settings' INI sections\n"
      "  --source-id N          data source number (default 1)\n"
      "  --source-name NAME     data source name (default \"Data source 1\")\n"
      "  --source-full-name N   data source full name (default: the name)\n"
      "  --client-id N          client of the data source (default 0)\n"
      "  --format table|csv|jsonl  how rows are printed (default: table on a terminal, else csv)\n"
      "  --chunk BYTES          size of the pieces fed to ProcessData (default 4096)\n"
      "  --blocks FILE          write the text of the accepted blocks to FILE\n"
      "  --hide NAME[,NAME...]  leave these values out of the printed rows\n"
      "  --listen PORT          Serve a TCP data source on 127.0.0.1:PORT (0: any free port); every\n"
      "                         connection is a client of the data source\n"
      "  --max-seconds S        with --listen: stop after S seconds (default: until SIGTERM or Ctrl-C)\n"
      "  --drain-seconds S      with --listen: on stopping, read each client until it closes or is quiet\n"
      "                         for S seconds, 10 S in all at most (default 3; 0: only what has arrived)\n"
      "  --language CODE        interface language of the plug-in\n"
      "  --info                 print what the plug-in reports about itself\n"
      "  --options              open the plug-in's options dialog (Windows)\n"
      "  --check                print how the plug-in understands the settings, and a warning per line it\n"
      "                         skips or misreads; exit 3 when there are warnings\n"
      "  --stats                print the plug-in's counters per client after the Run (to stderr)\n"
      "  --stats-every S        with --listen: print them every S seconds as well\n"
      "Exit codes: 0 done, 1 bad arguments or an output that could not be written, 2 library or settings\n"
      "could not be loaded, 3 --check found warnings.\n",
      stderr);
}

std::vector<std::string> SplitNames(std::string_view list) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    if (comma > start) names.emplace_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

bool ParseNumber(const char* text, long long min, long long max, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text, &end, 10);
  return end && *end == '\0' && end != text && out >= min && out <= max;
}

// Arguments arrive as UTF-8 (platform::utf8_arguments). A text the plug-in receives (a name, a registry path,
// a section) goes to it in its ANSI code page; a file path in the form the file functions take. Throws
// std::invalid_argument when an argument cannot be put so.
std::string PluginText(const std::string& option, const std::string& value) {
  if (auto ansi = quendra::host::utf8_to_ansi(value)) return *ansi;
  if (!quendra::host::utf8_to_utf16(value))
    throw std::invalid_argument(option + " \"" + value + "\" is not UTF-8 text");
  throw std::invalid_argument(option + " \"" + value + "\" holds a character that the ANSI code page (" +
                              std::to_string(quendra::platform::AnsiCodePage::System().number()) +
                              ") cannot hold");
}
std::string FilePath(const std::string& option, const std::string& value) {
  if (auto path = quendra::platform::narrow_path(value)) return *path;
  throw std::invalid_argument((option.empty() ? "input" : option) + " \"" + value +
                              "\" cannot be given to the file functions: it holds a character that the ANSI "
                              "code page cannot hold");
}

bool Parse(const std::vector<std::string>& args, Options& o) {
  const int argc = static_cast<int>(args.size());
  for (int i = 0; i < argc; ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? args[++i].c_str() : nullptr; };
    long long n = 0;
    if (arg == "--info") {
      o.info = true;
    } else if (arg == "--check") {
      o.check = true;
    } else if (arg == "--stats") {
      o.stats = true;
    } else if (arg == "--options") {
      o.options = true;
    } else if (arg == "-" || arg.rfind("--", 0) != 0) {
      o.inputs.push_back(arg == "-" ? arg : FilePath("", arg));
    } else {
      const char* v = value();
      if (!v) return false;
      if (arg == "--plugin")
        o.plugin = FilePath(arg, v);
      else if (arg == "--settings")
        o.session.settings = FilePath(arg, v);
      else if (arg == "--registry-path")
        o.session.registry_path = PluginText(arg, v);
      else if (arg == "--section")
        o.session.section = PluginText(arg, v);
      else if (arg == "--source-name")
        o.session.source_name = PluginText(arg, v);
      else if (arg == "--source-full-name")
        o.session.source_full_name = PluginText(arg, v);
      else if (arg == "--blocks")
        o.blocks_file = FilePath(arg, v);
      else if (arg == "--language")
        o.session.language = PluginText(arg, v);
      else if (arg == "--hide")
        o.hidden = SplitNames(v);
      else if (arg == "--listen" && ParseNumber(v, 0, 65535, n))
        o.listen_port = static_cast<int>(n);
      else if (arg == "--stats-every" && ParseNumber(v, 1, 1 << 30, n))
        o.stats = true, o.stats_every = static_cast<double>(n);
      else if (arg == "--max-seconds" && ParseNumber(v, 1, 1 << 30, n))
        o.max_seconds = static_cast<double>(n);
      else if (arg == "--drain-seconds" && ParseNumber(v, 0, 1 << 20, n))
        o.drain_seconds = static_cast<int>(n);
      else if (arg == "--source-id" && ParseNumber(v, INT32_MIN, INT32_MAX, n))
        o.session.source_id = static_cast<int32_t>(n);
      else if (arg == "--client-id" && ParseNumber(v, INT32_MIN, INT32_MAX, n))
        o.session.client_id = static_cast<int32_t>(n);
      else if (arg == "--chunk" && ParseNumber(v, 1, 1 << 30, n))
        o.chunk = static_cast<std::size_t>(n);
      else if (arg == "--format" && std::strcmp(v, "table") == 0)
        o.format = Format::Table;
      else if (arg == "--format" && std::strcmp(v, "csv") == 0)
        o.format = Format::Csv;
      else if (arg == "--format" && std::strcmp(v, "jsonl") == 0)
        o.format = Format::Jsonl;
      else
        return false;
    }
  }
  if (o.inputs.empty() && !o.info && !o.options && !o.check && o.listen_port < 0) o.inputs.push_back("-");
  return true;
}

std::string ModuleTypeText(int32_t type) {
  static const char* const kNames[] = {"mttDataQuery", "mttDataParser", "mttDataExport",  "mttEventsHandling",
                                       "mttLogging",   "mttFilter",     "mttDeviceLayer", "mttMenuExt"};
  std::string names;
  for (int bit = 0; bit < 8; ++bit)
    if (type & (1 << bit)) names += std::string(names.empty() ? "" : ", ") + kNames[bit];
  return std::to_string(type) + " [" + names + "]";
}

std::string FileVersionText(const std::string& path) {
  try {
    auto v = quendra::platform::file_version(path);
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + " build " +
           std::to_string(v[3]);
  } catch (const std::exception&) {
    return "unknown";
  }
}

int PrintInfo(const quendra::host::PluginLibrary& library, const std::string& path, uint32_t handle) {
  const auto& api = library.api();
  quendra::host::ParamsPtr params(quendra::TzelParamsList::create());
  QuendraCallRec rec = library.record(handle, params.get());
  const char* description = api.GetModuleDescription(&rec);
  std::printf("interface version:    %d\n", api.GetPluginIntfVersion());
  std::fflush(stdout);
  quendra::platform::write_utf8(
      stdout, "description:          " + quendra::host::ansi_to_utf8(description ? description : "") + "\n");
  std::printf("version:              %s\n", FileVersionText(path).c_str());
  std::printf("module type:          %s\n", ModuleTypeText(api.GetModuleType(&rec)).c_str());
  std::printf("minimum host version: %.1f\n", static_cast<double>(api.GetAppMinVersion(&rec)));
  std::printf("multi-thread support: %s\n", api.MultiThreadSupport(&rec) ? "yes" : "no");
  library.drain_log(handle);
  QuendraCallRec release = library.record(handle, nullptr);
  release.ReleaseFlag = QUENDRA_RELEASE_FLAG;
  api.ExecutePluginCommand(&release);
  return 0;
}

std::size_t CountBlocks(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t at = text.find(kBlockSeparator); at != std::string_view::npos;
       at = text.find(kBlockSeparator, at + kBlockSeparator.size()))
    ++n;
  return n;
}

// The plug-in's counters: a small table per row (the instance's, then one per client), or with --format
// jsonl one JSON object {"instance": {...}, "clients": [{...}, ...]}; on stderr, beside the summary.
void PrintStatistics(quendra::host::HostSession& session, const Options& o) {
  const bool json = o.format == Format::Jsonl;
  const auto report = session.ask("STATISTICS", false, json);
  if (report.result < 0) {
    std::fprintf(stderr, "quendra-host: STATISTICS answered %d\n", report.result);
    return;
  }
  const auto object = [](const std::vector<std::pair<std::string, std::string>>& row) {
    std::string text = "{";
    for (const auto& [name, value] : row)
      text += (text.size() > 1 ? ", " : "") + quendra::host::json_quote(name) + ": " + value;
    return text + "}";
  };
  std::string out;
  if (json) {
    out = "{\"instance\": " + (report.rows.empty() ? std::string("{}") : object(report.rows[0])) +
          ", \"clients\": [";
    for (std::size_t r = 1; r < report.rows.size(); ++r) out += (r > 1 ? ", " : "") + object(report.rows[r]);
    out += "]}\n";
  } else {
    for (const auto& row : report.rows) {
      std::size_t width = 0;
      for (const auto& [name, value] : row) width = std::max(width, name.size());
      out += row.size() > 0 && row.front().first == "PACKETS" ? "instance\n" : "client\n";
      for (const auto& [name, value] : row)
        out += "  " + name + std::string(width - name.size() + 2, ' ') + value + "\n";
    }
  }
  quendra::platform::write_utf8(stderr, out);
}

struct Totals {
  std::size_t blocks = 0, bytes = 0;
};

void Feed(quendra::host::HostSession& session, std::istream& in, const Options& o,
          quendra::host::RowPrinter& printer, std::ofstream* blocks, Totals& totals) {
  std::vector<char> chunk(o.chunk);
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    totals.bytes += got;
    auto answer = session.process(std::string_view(chunk.data(), got), o.session.client_id);
    if (answer.rows) printer.add(*answer.rows);
    totals.blocks += CountBlocks(answer.text);
    if (blocks) blocks->write(answer.text.data(), static_cast<std::streamsize>(answer.text.size()));
  }
}

// Serves a TCP data source until a stop request (SIGTERM, Ctrl-C) or --max-seconds: every connection is a
// client of it, fed through ProcessData by a few worker threads. This thread owns the host log window and the
// plug-in's timer windows: it waits for their messages and pumps them at once, so a worker that logs inside
// ProcessData is not held up. On stopping, what the clients had sent is processed before the end.
Totals Serve(quendra::host::HostSession& session, const Options& o, quendra::host::RowPrinter& printer,
             std::ofstream* blocks) {
  using Clock = std::chrono::steady_clock;
  std::mutex output_mutex;
  Totals totals;
  auto handle = [&](int32_t client, std::string_view chunk) {
    auto answer = session.process(chunk, client);
    std::lock_guard lock(output_mutex);
    totals.bytes += chunk.size();
    totals.blocks += CountBlocks(answer.text);
    if (answer.rows) printer.add(*answer.rows);
    if (blocks) blocks->write(answer.text.data(), static_cast<std::streamsize>(answer.text.size()));
  };
  auto log = [](const std::string& line) { quendra::platform::write_utf8(stderr, line + "\n"); };
  quendra::host::NetworkSource::Options network;
  network.port = static_cast<uint16_t>(o.listen_port);
  network.chunk = o.chunk;
  network.workers = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
  network.drain = std::chrono::seconds(o.drain_seconds);
  quendra::host::NetworkSource source(network, handle, log);
  quendra::platform::catch_stop_requests();
  source.start();
  std::fprintf(stderr, "quendra-host: listening on 127.0.0.1:%u\n", static_cast<unsigned>(source.port()));

  // Rows that wait in the output (a table page, the stream's buffer) go out about once a second.
  constexpr auto kFlushEvery = std::chrono::seconds(1);
  // Longest wait for messages: how soon a stop request or the end of --max-seconds is seen.
  constexpr auto kLongestWait = std::chrono::milliseconds(100);
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(o.max_seconds));
  auto next_flush = Clock::now() + kFlushEvery;
  const auto stats_every =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.stats_every));
  auto next_stats = Clock::now() + stats_every;
  for (;;) {
    quendra::platform::pump_messages();
    const auto now = Clock::now();
    if (quendra::platform::stop_requested() || (o.max_seconds > 0 && now >= deadline)) break;
    if (now >= next_flush) {
      std::lock_guard lock(output_mutex);
      printer.flush();
      next_flush = now + kFlushEvery;
    }
    if (o.stats_every > 0 && now >= next_stats) {
      PrintStatistics(session, o);
      next_stats = now + stats_every;
    }
    auto wait = kLongestWait;
    if (o.max_seconds > 0)
      wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
    quendra::platform::wait_messages(static_cast<uint32_t>(std::max<long long>(wait.count(), 1)));
  }
  source.request_stop();
  while (!source.finished()) {
    quendra::platform::pump_messages();
    quendra::platform::wait_messages(10);
  }
  source.join();
  const auto counts = source.counts();
  std::fprintf(stderr, "quendra-host: %llu connections served, %llu refused\n",
               static_cast<unsigned long long>(counts.accepted),
               static_cast<unsigned long long>(counts.refused));
  return totals;
}

// --options: opens the options dialog as a host does and tells whether the user confirmed it.
void ShowOptions(const quendra::host::PluginLibrary& library, const Options& o) {
  // The call carries the settings file as every command does; without it the module would use the registry.
  quendra::host::ParamsPtr params(quendra::TzelParamsList::create());
  using quendra::OleVariant;
  if (!o.session.settings.empty()) params->Add("INI-FILE", OleVariant::from_ansi_as_wide(o.session.settings));
  if (!o.session.language.empty()) params->Add("LANGUAGE", OleVariant::from_ansi_as_wide(o.session.language));
  QuendraCallRec rec = library.record(o.session.handle, params.get());
  library.api().ShowOptionsDialog(&rec);
  library.drain_log(o.session.handle);
  std::fprintf(stderr, "quendra-host: options dialog %s\n",
               rec.ResultValue == 1 ? "confirmed" : "not confirmed");
}

// --check: prints how the module understands its settings; the exit code (3 when there are warnings).
int CheckSettings(quendra::host::HostSession& session) {
  const auto report = session.ask("CHECK-SETTINGS");
  std::string text;  // lines end with CR LF in the answer; the terminal's own line end here
  for (char c : report.text)
    if (c != '\r') text += c;
  quendra::platform::write_utf8(stdout, text);
  std::fflush(stdout);
  if (report.result < 0) {
    std::fprintf(stderr, "quendra-host: CHECK-SETTINGS answered %d\n", report.result);
    return 2;
  }
  return report.result > 0 ? 3 : 0;
}

// Feeds every input in turn ("-" is stdin); false when a file cannot be read (the rest are not fed).
bool FeedInputs(quendra::host::HostSession& session, const Options& o, quendra::host::RowPrinter& printer,
                std::ofstream* blocks, Totals& totals) {
  for (const std::string& input : o.inputs) {
    if (input == "-") {
      quendra::platform::set_binary_stdio();
      Feed(session, std::cin, o, printer, blocks, totals);
      continue;
    }
    std::ifstream file(input, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "quendra-host: cannot read %s\n", input.c_str());
      return false;
    }
    Feed(session, file, o, printer, blocks, totals);
  }
  return true;
}

// After the session has ended: the rows still waiting, then the summary line; the exit code.
int FinishOutput(quendra::host::RowPrinter& printer, const Totals& totals, double seconds) {
  const bool whole = printer.finish();
  std::fflush(stdout);
  if (!whole) std::fprintf(stderr, "quendra-host: rows lost: the temporary file for CSV rows failed\n");
  std::fprintf(stderr, "blocks %zu rows %zu bytes %zu seconds %.3f MB/s %.1f\n", totals.blocks,
               printer.rows(), totals.bytes, seconds,
               seconds > 0 ? static_cast<double>(totals.bytes) / 1e6 / seconds : 0.0);
  return whole ? 0 : 1;
}

// A settings file that is there but cannot be read (no permission, a folder, a FIFO) would load as the
// defaults and the run would look like a success; a missing one is fine (the settings then come from the
// registry).
bool SettingsReadable(const std::string& settings) {
  if (settings.empty()) return true;
  try {
    quendra::platform::read_whole_file(settings);  // never opens a FIFO in a way that waits for a writer
    return true;
  } catch (const quendra::platform::FileError& failure) {
    std::fprintf(stderr, "quendra-host: the settings could not be loaded: %s\n", failure.what());
    return false;
  }
}

int Run(const Options& o) {
  std::unique_ptr<quendra::host::PluginLibrary> library;
  try {
    library = std::make_unique<quendra::host::PluginLibrary>(o.plugin);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quendra-host: %s\n", failure.what());
    return 2;
  }
  if (o.info) return PrintInfo(*library, o.plugin, o.session.handle);
  if (!SettingsReadable(o.session.settings)) return 2;

  std::ofstream blocks;
  if (!o.blocks_file.empty()) {
    blocks.open(o.blocks_file, std::ios::binary);
    if (!blocks) {
      std::fprintf(stderr, "quendra-host: cannot write %s\n", o.blocks_file.c_str());
      return 1;
    }
  }
  std::ofstream* const blocks_out = blocks.is_open() ? &blocks : nullptr;
  std::unique_ptr<quendra::host::HostSession> session;
  try {
    session = std::make_unique<quendra::host::HostSession>(*library, o.session);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quendra-host: %s\n", failure.what());
    return 2;
  }
  if (o.options) {
    ShowOptions(*library, o);
    if (o.inputs.empty()) return 0;
  }
  if (o.check) return CheckSettings(*session);
  std::string items = session->items();
  std::fprintf(stderr, "quendra-host: %zu parser items\n",
               items.empty() ? 0 : 1 + std::count(items.begin(), items.end(), '\n'));

  std::unique_ptr<quendra::host::RowPrinter> printer;
  try {
    printer = std::make_unique<quendra::host::RowPrinter>(o.format, stdout, o.hidden);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quendra-host: %s\n", failure.what());
    return 1;
  }
  Totals totals;
  const auto start = std::chrono::steady_clock::now();
  if (o.listen_port >= 0) {
    try {
      totals = Serve(*session, o, *printer, blocks_out);
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "quendra-host: %s\n", failure.what());
      return 2;
    }
  }
  if (!FeedInputs(*session, o, *printer, blocks_out, totals)) return 1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (o.stats) PrintStatistics(*session, o);
  session.reset();  // UNLOAD and release
  return FinishOutput(*printer, totals, seconds);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Usage();
      return 0;
    }
  Options options;
  try {
    if (!Parse(quendra::platform::utf8_arguments(argc, argv), options)) {
      Usage();
      return 1;
    }
  } catch (const std::invalid_argument& failure) {
    quendra::platform::write_utf8(stderr, std::string("quendra-host: ") + failure.what() + "\n");
    return 1;
  }
  return Run(options);
}
