// What an operator can ask a loaded instance: how its settings are understood (CHECK-SETTINGS) and what
// happened to each client's data (STATISTICS).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "test_instance.h"

namespace quendra::host {
namespace {

// Stored lines as a settings file holds them: one text, lines joined by an encoded CR LF.
std::string stored(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "%0d%0a";
  return text;
}

std::string check_settings(TestInstance& instance, int32_t& warnings) {
  ParamsPtr params(TzelParamsList::create());
  warnings = instance.command("CHECK-SETTINGS", {}, params.get());
  return params->GetValue("RESULT").to_ansi();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Every kind of line the readers skip or read as something other than what it says, each with its warning.
TEST(Operator, CheckSettingsWarnsOfEveryMisreadLineByNumber) {
  TestInstance instance(701,
                        "XMLs=" +
                            stored({"t||1||1||5", "short||1||1", "||1||1||5", "k||7||1||5", "a||1||5||5",
                                    "d||1||1||Decimal", "T||1||1||8", "data||1||1||5"}) +
                            "\r\nFilter=" +
                            stored({"1||0||ERR||0", "x||0||a||0", "0||0||a||0", "1||1||([||0", "3||0||x||0",
                                    "1||7||x||0", "1||0||x||5", "1||0||   ||0"}) +
                            "\r\n",
                        "1;COM1;Port 1",
                        "[Translation]\r\nMap0=" + stored({"N", "N", "0", "X", "S", "R"}) + "\r\n");
  ASSERT_TRUE(instance.ready());
  int32_t warnings = -1;
  const std::string text = check_settings(instance, warnings);
  const std::vector<std::string> expected = {
      "Warning: XML nodes table, line 2 \"short||1||1\": fewer than four fields, the line is skipped",
      "Warning: XML nodes table, line 3 \"||1||1||5\": the name is empty, the line is skipped",
      "Warning: XML nodes table, line 4 \"k||7||1||5\": the kind \"7\" is not 0, 1 or 2 and is read as 0 "
      "(all)",
      "Warning: XML nodes table, line 5 \"a||1||5||5\": the action \"5\" is not 0 or 1, the line is skipped",
      "Warning: XML nodes table, line 6 \"d||1||1||Decimal\": the data type \"Decimal\" is unknown, values "
      "stay "
      "text",
      "Warning: XML nodes table, line 7 \"T||1||1||8\": the rule never applies: line 1 decides for this name "
      "first",
      "Warning: XML nodes table, line 8 \"data||1||1||5\": the rule names the root element, which is never "
      "walked",
      "Warning: filter table, line 2 \"x||0||a||0\": the situation \"x\" cannot be read, the line is skipped",
      "Warning: filter table, line 4 \"1||1||([||0\": the expression does not compile: PCRE2 error 106 "
      "(compile): missing terminating ] for character class at offset 2",
      "Warning: filter table, line 5 \"3||0||x||0\": the situation \"3\" is not 1 or 2, the filter never "
      "decides",
      "Warning: filter table, line 6 \"1||7||x||0\": the type \"7\" is not 0 or 1, the filter never finds "
      "anything",
      "Warning: filter table, line 7 \"1||0||x||5\": the action \"5\" is not 0 or 1 and is read as 0 "
      "(ignore)",
      "Warning: filter table, line 8 \"1||0||   ||0\": the expression is empty, the line is skipped",
      "Warning: map \"Data packet\", line 4 \"X\": the entry for character #00 is not understood and keeps "
      "the "
      "character",
      "Warning: map \"Data packet\", line 5 \"S\": the entry for character #01 is empty and removes the "
      "character",
  };
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(
      lines[0],
      "Root element: start tag \"<Data\" followed by a space, tab, CR, LF or \">\", end tag \"</Data>\"");
  EXPECT_EQ(lines[1], "Rule 1: \"t\", kind Node, action Parse, data type Float");
  EXPECT_EQ(lines[2], "Rule 2: \"k\", kind All, action Parse, data type Float");
  const auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("Filter 2: Contains, Reg. expr., action Ignore, expression \"([\"")) << text;
  EXPECT_TRUE(has("Map \"Data packet\": #01 -> \"\", #02 removed")) << text;
  EXPECT_TRUE(has("Map \"RAW data\": keeps every character")) << text;
  EXPECT_TRUE(has("Date template \"DD.MM.YYYY\" reads as \"DD.MM.YYYY\" (locale 1033)")) << text;
  std::vector<std::string> got;
  for (const std::string& line : lines)
    if (line.rfind("Warning: ", 0) == 0) got.push_back(line);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(warnings, static_cast<int32_t>(expected.size()));

  // The same warnings reach the log once per load, after the summary.
  const std::string log = instance.log();
  EXPECT_NE(log.find("\x02Quendra. 5 rules, 5 filters, root <Data>\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\x02Quendra. " + expected.back() + "\r\n"), std::string::npos) << log;
}

TEST(Operator, CleanSettingsHaveNoWarnings) {
  TestInstance instance(702, "XMLs=" + stored({"t||1||1||5"}) + "\r\n");
  int32_t warnings = -1;
  const std::string text = check_settings(instance, warnings);
  EXPECT_EQ(warnings, 0) << text;
  EXPECT_EQ(text.find("Warning"), std::string::npos) << text;
}

// The counters of one STATISTICS answer, by client: name -> value as text ("" for an empty value).
using ClientStats = std::map<std::string, std::string>;

std::map<int32_t, ClientStats> statistics(TestInstance& instance, bool reset, std::string* text = nullptr,
                                          ClientStats* instance_row = nullptr) {
  ParamsPtr params(TzelParamsList::create());
  if (reset) params->Add("RESET", OleVariant::from_int32(1));
  QuendraCallRec rec{};
  EXPECT_EQ(instance.command("STATISTICS", {}, params.get(), &rec), 0);
  if (text) *text = params->GetValue("RESULT").to_ansi();
  std::map<int32_t, ClientStats> by_client;
  EXPECT_EQ(+rec.ResultType, QUENDRA_DT_PARAMS_LIST);
  if (rec.ResultType != QUENDRA_DT_PARAMS_LIST || !rec.ResultValue) return by_client;
  auto* rows = TzelParamsList::from(reinterpret_cast<QuendraParamsList*>(rec.ResultValue));
  bool first = true;
  for (const auto& row : split_rows(*rows)) {
    ClientStats values;
    for (const TzelParamsListItem* item : row)
      values[std::string(item->name())] = item->Value.is_missing() ? "" : item->Value.to_ansi();
    if (first && instance_row) *instance_row = values;
    if (!first) by_client[std::stoi(values["DATA_SOURCE_ID"]) * 100 + std::stoi(values["CLIENTID"])] = values;
    first = false;
  }
  return by_client;
}

#ifndef _WIN32
// The tick counter moved by hand, so a block's time-out happens when the test says.
std::atomic<uint32_t> g_ticks{1000};
uint32_t fake_ticks() {
  return g_ticks.load();
}
#endif

// One block of every fate for each client, fed in the same order; every count is known in advance.
struct FateStream {
  std::vector<std::string> packets;  // sent one ProcessData call each
  std::size_t sent = 0;              // bytes
  std::size_t cut = 0;               // bytes of the blocks cut, tags included
};

FateStream fate_stream(bool with_timeout) {
  FateStream s;
  const auto block = [&](const std::string& text) {
    s.cut += text.size();
    return text;
  };
  s.packets.push_back("junk" + block("<Data><v>1</v></Data>"));  // delivered, one row
  s.packets.push_back(block("<Data><x>DROP</x></Data>"));        // filtered
  s.packets.push_back(block("<Data><v>abc</v></Data>"));         // delivered, a value not an Integer
  s.packets.push_back(block("<Data></a></b><v>1</v></Data>"));   // delivered, does not parse
  if (with_timeout) {
    s.packets.push_back("<Data><v>2</v>");  // times out (the clock moves after it)
    s.packets.push_back("x");
  }
  s.packets.push_back("<Data><v>");
  s.packets.push_back(std::string(16400, 'y'));                         // overflows the buffer
  s.packets.push_back("</v></Data>" + block("<Data><v>3</v></Data>"));  // delivered after the overflow
  for (const std::string& p : s.packets) s.sent += p.size();
  return s;
}

const std::string kFateSettings =
    "XMLs=" + stored({"v||1||1||Integer"}) + "\r\nFilter=" + stored({"1||0||DROP||0"}) + "\r\n";

ClientStats expected_fates(int32_t source, int32_t client, const FateStream& stream, bool timed_out) {
  return {
      {"DATA_SOURCE_ID", std::to_string(source)},
      {"DATA_SOURCE_NAME", "COM" + std::to_string(source)},
      {"CLIENTID", std::to_string(client)},
      {"BYTES_RECEIVED", std::to_string(stream.sent)},
      {"BYTES_CUT", std::to_string(stream.cut)},
      {"BYTES_DISCARDED", std::to_string(stream.sent - stream.cut)},
      {"BLOCKS_CUT", "5"},
      {"BLOCKS_DELIVERED", "4"},
      {"BLOCKS_FILTERED", "1"},
      {"BLOCKS_OVERFLOWED", "1"},
      {"BLOCKS_TIMED_OUT", timed_out ? "1" : "0"},
      {"BLOCKS_UNPARSED", "1"},
      {"BLOCKS_OVER_VALUE_LIMIT", "0"},
      {"ROWS", "3"},
      {"CONVERSION_FAILURES", "1"},
      {"CONVERSION_FAILURES_INTEGER", "1"},
      {"BUFFER_FILL_AT_RESET", "0"},
      {"BUFFER_FILL", "0"},
  };
}

TEST(Operator, StatisticsCountEveryFateOfEveryClient) {
#ifndef _WIN32
  platform::set_tick_source(fake_ticks);
#endif
  {
#ifdef _WIN32
    const bool timed_out = false;  // the clock cannot be moved from here: no time-out, no block times out
#else
    const bool timed_out = true;
#endif
    TestInstance instance(703, kFateSettings + (timed_out ? "Sign timeout=1000\r\n" : "Sign timeout=0\r\n"),
                          "1;COM1;Port 1\r\n2;COM2;Port 2");
    ASSERT_TRUE(instance.ready());
    const FateStream stream = fate_stream(timed_out);
    const std::pair<int32_t, int32_t> clients[] = {{1, 7}, {2, 9}};
    for (std::size_t i = 0; i < stream.packets.size(); ++i) {
      for (const auto& [source, client] : clients) instance.process(stream.packets[i], source, client);
#ifndef _WIN32
      if (i == 4) g_ticks += 1500;  // after "<Data><v>2</v>"
#endif
    }
    std::string text;
    ClientStats whole;
    const auto stats = statistics(instance, false, &text, &whole);
    EXPECT_EQ(whole["PACKETS"], std::to_string(2 * stream.packets.size()));
    EXPECT_EQ(whole["FAILED_PACKETS"], "0");
    EXPECT_EQ(whole["REGEX_SEARCHES_STOPPED"], "0");
    ASSERT_EQ(stats.size(), 2u) << text;
    for (const auto& [source, client] : clients) {
      ClientStats got = stats.at(source * 100 + client);
      EXPECT_NE(got["LAST_BLOCK_TIME"], "") << source;
      got.erase("LAST_BLOCK_TIME");
      const ClientStats expected = expected_fates(source, client, stream, timed_out);
      EXPECT_EQ(got, expected) << "source " << source << "\n" << text;
    }
    // A reset clears what it read.
    statistics(instance, true);
    const auto after = statistics(instance, false);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after.at(107).at("BLOCKS_CUT"), "0");
    EXPECT_EQ(after.at(107).at("BYTES_RECEIVED"), "0");
  }
#ifndef _WIN32
  platform::set_tick_source(nullptr);
#endif
}

// Four threads feed four clients of two sources while another reads the counters; the sums are exact.
TEST(Operator, StatisticsUnderConcurrentFeeding) {
  TestInstance instance(704, kFateSettings + "Sign timeout=0\r\n", "1;COM1;Port 1\r\n2;COM2;Port 2");
  ASSERT_TRUE(instance.ready());
  const FateStream stream = fate_stream(false);
  const std::pair<int32_t, int32_t> clients[] = {{1, 1}, {1, 2}, {2, 3}, {2, 4}};
  std::atomic<int> feeding{4};
  std::vector<std::thread> threads;
  for (const auto& [source, client] : clients) {
    threads.emplace_back([&, source = source, client = client] {
      for (int round = 0; round < 20; ++round)
        for (const std::string& packet : stream.packets) instance.process(packet, source, client);
      --feeding;
    });
  }
  while (feeding.load() > 0) statistics(instance, false);
  for (auto& thread : threads) thread.join();
  const auto stats = statistics(instance, false);
  ASSERT_EQ(stats.size(), 4u);
  for (const auto& [source, client] : clients) {
    ClientStats got = stats.at(source * 100 + client);
    got.erase("LAST_BLOCK_TIME");
    ClientStats expected = expected_fates(source, client, stream, false);
    for (const char* count : {"BYTES_RECEIVED", "BYTES_CUT", "BYTES_DISCARDED", "BLOCKS_CUT",
                              "BLOCKS_DELIVERED", "BLOCKS_FILTERED", "BLOCKS_OVERFLOWED", "BLOCKS_UNPARSED",
                              "ROWS", "CONVERSION_FAILURES", "CONVERSION_FAILURES_INTEGER"})
      expected[count] = std::to_string(std::stoull(expected[count]) * 20);
    EXPECT_EQ(got, expected) << source << "/" << client;
  }
}

uint64_t count_of(const ClientStats& stats, const char* name) {
  const auto found = stats.find(name);
  EXPECT_NE(found, stats.end()) << name;
  return found == stats.end() ? 0 : std::stoull(found->second);
}

// The bytes of one answer as an operator reads them: where every byte received (and every byte held at the
// last reset) is.
struct ByteCounts {
  uint64_t fill_at_reset, received, cut, discarded, fill;
  explicit ByteCounts(const ClientStats& s)
      : fill_at_reset(count_of(s, "BUFFER_FILL_AT_RESET")),
        received(count_of(s, "BYTES_RECEIVED")),
        cut(count_of(s, "BYTES_CUT")),
        discarded(count_of(s, "BYTES_DISCARDED")),
        fill(count_of(s, "BUFFER_FILL")) {}
  bool balanced() const { return fill_at_reset + received == cut + discarded + fill; }
  std::string text() const {
    return "at reset " + std::to_string(fill_at_reset) + " + received " + std::to_string(received) +
           " vs cut " + std::to_string(cut) + " + discarded " + std::to_string(discarded) + " + fill " +
           std::to_string(fill);
  }
};

// Every received byte is in a cut block, discarded or still held, after every chunk of every size, whatever
// became of the blocks (filtered, unparsed, timed out, overflowed), with and without resets between.
TEST(Operator, StatisticsAccountForEveryByteAfterEveryChunk) {
#ifndef _WIN32
  platform::set_tick_source(fake_ticks);
  const bool clock_moves = true;
#else
  const bool clock_moves = false;  // the clock cannot be moved from here: the time-out case is left out
#endif
  struct Case {
    const char* name;
    std::vector<std::string> parts;      // the clock moves past the sign time-out between parts
    std::vector<std::size_t> chunks;     // chunk sizes; empty: every size from 1 to the stream's
    std::vector<uint64_t> whole_stream;  // fed at once: received, cut, discarded, fill, blocks cut
    bool needs_clock = false;
  };
  const std::string big(16400, 'y');
  const Case cases[] = {
      {"a pending start tag", {"<Data><n>b3"}, {}, {11, 0, 0, 11, 0}},
      {"garbage before a pending block",
       {"<Data><n>b1</n></Data><Data><n>b2</n></Data>garbage<Data><n>b3"},
       {},
       {62, 44, 7, 11, 2}},
      {"filtered, unparsed, a bad value, a start tag over two lines, no start",
       {"<Data><x>DROP</x></Data>yy<Data></a></b><v>1</v></Data><Data\r\n id='1'><v>abc</v></Data>< "
        "Data><Da"},
       {},
       {97, 85, 7, 5, 3}},
      {"a block that times out",
       {"<Data><v>2</v>", "x", "<Data><v>3</v></Data>"},
       {},
       {36, 21, 15, 0, 1},
       true},
      {"a block that overflows the buffer",
       {"<Data><v>" + big + "</v></Data><Data><v>3</v></Data>"},
       {1000, 4096, 16383, 16384, 16385},
       {16441, 21, 16420, 0, 1}},
  };
  uint32_t handle = 710;
  for (const Case& c : cases) {
    if (c.needs_clock && !clock_moves) continue;
    std::size_t total = 0;
    for (const std::string& part : c.parts) total += part.size();
    std::vector<std::size_t> chunks = c.chunks;
    if (chunks.empty())
      for (std::size_t size = 1; size <= total; ++size) chunks.push_back(size);
    chunks.push_back(0);  // each part at once, answers never reset: the literal counts
    for (const std::size_t chunk : chunks) {
      TestInstance instance(handle++, kFateSettings + "Sign timeout=1000\r\n");
      ASSERT_TRUE(instance.ready());
      const std::string what = std::string(c.name) + ", chunks of " + std::to_string(chunk);
      uint64_t received = 0, cut = 0, discarded = 0, answers = 0;
      ByteCounts last(ClientStats{{"BUFFER_FILL_AT_RESET", "0"},
                                  {"BYTES_RECEIVED", "0"},
                                  {"BYTES_CUT", "0"},
                                  {"BYTES_DISCARDED", "0"},
                                  {"BUFFER_FILL", "0"}});
      for (const std::string& part : c.parts) {
        const std::size_t step = chunk == 0 ? part.size() : chunk;
        for (std::size_t at = 0; at < part.size(); at += step) {
          instance.process(std::string_view(part).substr(at, step));
          // Every third answer resets the counts (never with the whole stream at once).
          const bool reset = chunk != 0 && ++answers % 3 == 0;
          const auto stats = statistics(instance, reset);
          ASSERT_EQ(stats.size(), 1u) << what;
          const ByteCounts now(stats.begin()->second);
          ASSERT_TRUE(now.balanced()) << what << " at " << at << ": " << now.text();
          if (reset) {
            received += now.received, cut += now.cut, discarded += now.discarded;
            last = ByteCounts(ClientStats{{"BUFFER_FILL_AT_RESET", std::to_string(now.fill)},
                                          {"BYTES_RECEIVED", "0"},
                                          {"BYTES_CUT", "0"},
                                          {"BYTES_DISCARDED", "0"},
                                          {"BUFFER_FILL", std::to_string(now.fill)}});
          } else {
            // The bytes held at a reset are what that answer said the buffer held.
            EXPECT_EQ(now.fill_at_reset, last.fill_at_reset) << what;
            last = now;
          }
        }
#ifndef _WIN32
        g_ticks += 1500;
#endif
      }
      // The answers together account for the stream once.
      EXPECT_EQ(received + last.received, total) << what;
      EXPECT_EQ(cut + last.cut + discarded + last.discarded + last.fill, total) << what;
      if (chunk == 0) {
        const ClientStats whole = statistics(instance, false).begin()->second;
        const std::vector<uint64_t> got = {count_of(whole, "BYTES_RECEIVED"), count_of(whole, "BYTES_CUT"),
                                           count_of(whole, "BYTES_DISCARDED"), count_of(whole, "BUFFER_FILL"),
                                           count_of(whole, "BLOCKS_CUT")};
        EXPECT_EQ(got, c.whole_stream) << what;
      }
    }
  }
#ifndef _WIN32
  platform::set_tick_source(nullptr);
#endif
}

// The counts of one STATISTICS answer read from its text, which is the caller's own (the rows list is the
// instance's, replaced by the next STATISTICS command from any thread): the instance's row, then by client.
std::map<int32_t, ClientStats> statistics_text(TestInstance& instance, bool reset,
                                               ClientStats& instance_row) {
  ParamsPtr params(TzelParamsList::create());
  if (reset) params->Add("RESET", OleVariant::from_int32(1));
  EXPECT_EQ(instance.command("STATISTICS", {}, params.get()), 0);
  const std::string text = params->GetValue("RESULT").to_ansi();
  std::map<int32_t, ClientStats> by_client;
  bool first = true;
  for (const std::string& line : lines_of(text)) {
    if (line.empty()) continue;
    ClientStats values;
    for (std::size_t at = 0; at < line.size();) {
      std::size_t end = line.find("; ", at);
      if (end == std::string::npos) end = line.size();
      const std::string field = line.substr(at, end - at);
      const std::size_t equals = field.find('=');
      values[field.substr(0, equals)] = equals == std::string::npos ? "" : field.substr(equals + 1);
      at = end + 2;
    }
    if (first) {
      instance_row = values;
    } else {
      by_client[std::stoi(values["DATA_SOURCE_ID"]) * 100 + std::stoi(values["CLIENTID"])] = values;
    }
    first = false;
  }
  return by_client;
}

// Two threads feed while two others read the counts and reset them: every packet, byte and block is in
// exactly one answer.
TEST(Operator, ResetWhileDataFlowsLosesNoCount) {
  TestInstance instance(730, kFateSettings + "Sign timeout=0\r\n", "1;COM1;Port 1\r\n2;COM2;Port 2");
  ASSERT_TRUE(instance.ready());
  const std::string packet = "<Data><v>1</v></Data>x";  // one block, one row, one byte discarded
  constexpr int kPackets = 3000;                        // per feeding thread
  std::atomic<int> feeding{2};
  std::mutex answers_mutex;
  std::vector<std::pair<ClientStats, std::map<int32_t, ClientStats>>> answers;
  const auto ask = [&] {
    ClientStats whole;
    auto clients = statistics_text(instance, true, whole);
    std::lock_guard lock(answers_mutex);
    answers.emplace_back(std::move(whole), std::move(clients));
  };
  std::vector<std::thread> threads;
  for (int32_t source : {1, 2}) {
    threads.emplace_back([&, source] {
      for (int i = 0; i < kPackets; ++i) instance.process(packet, source, 5);
      --feeding;
    });
  }
  for (int reader = 0; reader < 2; ++reader) {
    threads.emplace_back([&] {
      while (feeding.load() > 0) ask();
    });
  }
  for (auto& thread : threads) thread.join();
  ask();  // what came after the readers' last answers
  uint64_t packets = 0, received = 0, cut = 0, blocks = 0, rows = 0, discarded = 0, fill = 0;
  for (const auto& [whole, clients] : answers) {
    packets += count_of(whole, "PACKETS");
    for (const auto& [id, client] : clients) {
      received += count_of(client, "BYTES_RECEIVED");
      cut += count_of(client, "BYTES_CUT");
      discarded += count_of(client, "BYTES_DISCARDED");
      blocks += count_of(client, "BLOCKS_CUT");
      rows += count_of(client, "ROWS");
    }
  }
  for (const auto& [id, client] : answers.back().second) fill += count_of(client, "BUFFER_FILL");
  EXPECT_EQ(packets, 6000u);
  EXPECT_EQ(received, 132000u);
  EXPECT_EQ(cut, 126000u);
  EXPECT_EQ(discarded + fill, 6000u);
  EXPECT_EQ(blocks, 6000u);
  EXPECT_EQ(rows, 6000u);
}

}  // namespace
}  // namespace quendra::host
