/*
 * Tests RunSample, which runs a sample text through the packet pipeline with settings from a
 * TDataSourceCfg, and LastCutBlock. A run reports values per row with name, data type and text,
 * the numbers of blocks cut and accepted, warnings about the settings, and a log of failures
 * during the run. Try starts from default settings and applies one optional change, as the options
 * dialog's controls would. OwnValues strips the six standard values every row begins with, so the
 * cases list only what rules and options produce.
 */
#include "quendra/sample_run.h"

#include "quendra/packet_pipeline.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quendra {
namespace {}  // namespace

// gtest uses PrintTo to show a SampleValue in failure messages. It sits directly in namespace
// quendra, where argument-dependent lookup for SampleValue finds it.
void PrintTo(const SampleValue& v, std::ostream* out) {
  *out << v.Row << " | " << v.Name << " | " << v.DataType << " | " << v.Value;
}

namespace {

// The values every row starts with, whatever the rules: shown once in full, left out of the other tables.
bool IsStandardValue(const SampleValue& value) {
  // The match is by exact name.
  for (const char* name : {"FULL_DATA_PACKET", "DATA_PACKET", "DATE_TIME_STAMP", "DATA_SOURCE_ID",
                           "DATA_SOURCE_FULL_NAME", "DATA_SOURCE_NAME"})
    if (value.Name == name) return true;
  return false;
}

std::vector<SampleValue> OwnValues(const SampleRun& run) {
  std::vector<SampleValue> own;
  for (const SampleValue& value : run.Values)
    if (!IsStandardValue(value)) own.push_back(value);
  return own;
}

std::string Describe(const std::vector<SampleValue>& values) {
  std::string out;
  for (const SampleValue& v : values)
    out += "\n  " + std::to_string(v.Row) + " | " + v.Name + " | " + v.DataType + " | " + v.Value;
  return out;
}

// Settings as the dialog's controls would give them: the defaults, with what `change` sets.
using Change = std::function<void(TDataSourceCfg&)>;

// change may be empty, as in the unfinished-block test that passes nullptr.
SampleRun Try(const Change& change, const std::string& sample) {
  TDataSourceCfg cfg;
  if (change) change(cfg);
  const TTextResources texts;
  const TOperatorTexts operator_texts;
  return RunSample(cfg, sample, texts, operator_texts);
}

Change Rules(std::string rules) {
  // XMLs_Hint is the setting that holds the XML nodes table.
  return [rules](TDataSourceCfg& cfg) { cfg.XMLs_Hint = rules; };
}

TEST(RunSample, ARowStartsWithTheStandardValuesOfItsBlock) {
  const std::string block = "<Data><t>5</t></Data>";
  // The block is cut out from between noise and tail text, so both packet values are the block
  // alone. Rule type 8 shows as Integer.
  const SampleRun run = Try(Rules("t||1||1||8\r\n"), "noise" + block + "tail");
  ASSERT_EQ(run.Values.size(), 7u) << Describe(run.Values);
  EXPECT_EQ(run.Values[0], (SampleValue{1, "FULL_DATA_PACKET", "String", block}));
  EXPECT_EQ(run.Values[1], (SampleValue{1, "DATA_PACKET", "String", block}));
  EXPECT_EQ(run.Values[2].Name, "DATE_TIME_STAMP");
  EXPECT_EQ(run.Values[2].DataType, "DateTime");
  // Now, to the millisecond: "YYYY-MM-DD HH:MM:SS" and maybe ".mmm".
  EXPECT_GE(run.Values[2].Value.size(), 19u) << run.Values[2].Value;
  EXPECT_EQ(run.Values[2].Value[10], ' ') << run.Values[2].Value;
  // With default settings the data source is number 1 and named Sample.
  EXPECT_EQ(run.Values[3], (SampleValue{1, "DATA_SOURCE_ID", "Integer", "1"}));
  EXPECT_EQ(run.Values[4], (SampleValue{1, "DATA_SOURCE_FULL_NAME", "String", "Sample"}));
  EXPECT_EQ(run.Values[5], (SampleValue{1, "DATA_SOURCE_NAME", "String", "Sample"}));
  EXPECT_EQ(run.Values[6], (SampleValue{1, "t", "Integer", "5"}));
  EXPECT_EQ(run.BlocksCut, 1u);
  EXPECT_EQ(run.BlocksAccepted, 1u);
  EXPECT_TRUE(run.Warnings.empty());
  EXPECT_TRUE(run.Log.empty());
}

TEST(RunSample, TheSampleGoesThroughTheWholePipeline) {
  const std::string weather =
      "<Weather seq=\"1\"><Station id=\"WS-01\" site=\"Hilltop\">\n"
      "  <Time>11.12.2026 06:00:00</Time>\n"
      "  <Temp unit=\"C\">-3.5</Temp>\n"
      "  <Wind dir=\"N\"><Speed>12.4</Speed></Wind>\n"
      "  <Status>OK</Status>\n"
      "</Station></Weather>\n";
  // The settings change the root to Weather, give Time, Temp and Speed types, and drop the unit
  // attribute. They also add a filter row on the MAINT status and put node names before attribute
  // names.
  const Change weather_settings = [](TDataSourceCfg& cfg) {
    cfg.BegSign_Text = "Weather";
    cfg.XMLs_Hint = "Time||1||1||11\r\nTemp||1||1||5\r\nSpeed||1||1||5\r\nunit||2||0||0\r\n";
    cfg.Filters_Hint = "1||0||<Status>MAINT</Status>||0\r\n";
    cfg.chkAddNodeName_Checked = true;
  };
  struct Case {
    const char* what;
    Change settings;
    std::string sample;
    std::vector<SampleValue> expected;  // without the standard values
    std::size_t cut, accepted;
  };
  // In the first case each leaf below Station makes a row that repeats Station's attributes, and
  // the root's seq attribute never appears. Time, read as day.month.year, comes out as
  // year-month-day.
  const Case cases[] = {
      {"rules; the attributes on the way down below the root; node names before attribute names",
       weather_settings,
       weather,
       {{1, "Station.id", "String", "WS-01"},
        {1, "Station.site", "String", "Hilltop"},
        {1, "Time", "DateTime", "2026-12-11 06:00:00"},
        {2, "Station.id", "String", "WS-01"},
        {2, "Station.site", "String", "Hilltop"},
        {2, "Temp", "Float", "-3.5"},
        {3, "Station.id", "String", "WS-01"},
        {3, "Station.site", "String", "Hilltop"},
        {3, "Wind.dir", "String", "N"},
        {3, "Speed", "Float", "12.4"},
        {4, "Station.id", "String", "WS-01"},
        {4, "Station.site", "String", "Hilltop"},
        {4, "Status", "String", "OK"}},
       1,
       1},
      {"a filter that holds drops the block",
       weather_settings,
       "<Weather><Status>MAINT</Status></Weather><Weather><Status>OK</Status></Weather>",
       {{1, "Status", "String", "OK"}},
       2,
       1},
      {"the RAW data map applies before cutting: '#' removed joins the root's start tag",
       [](TDataSourceCfg& cfg) {
         // Keep-all defaults, then code 35 ('#') removed.
         std::vector<std::string> map = {"N", "N", "0"};
         map.resize(3 + 35, "");
         map.push_back("R");
         cfg.MapTransl2_Strings.SetLines(map);
       },
       "<Da#ta><v>x</v></Data>",
       {{1, "v", "String", "x"}},
       1,
       1},
      {"another root name cuts nothing",
       [](TDataSourceCfg& cfg) { cfg.BegSign_Text = "Other"; },
       "<Data><v>x</v></Data>",
       {},
       0,
       0},
      {"the date format of the settings tried",
       [](TDataSourceCfg& cfg) {
         // Type 9 gives DateTime. The value is read with FmtDate_Text and shown with a zero time.
         cfg.XMLs_Hint = "d||1||1||9\r\n";
         cfg.FmtDate_Text = "YYYY-MM-DD";
       },
       "<Data><d>2026-12-11</d></Data>",
       {{1, "d", "DateTime", "2026-12-11 00:00:00"}},
       1,
       1},
  };
  for (const Case& c : cases) {
    const SampleRun run = Try(c.settings, c.sample);
    EXPECT_EQ(OwnValues(run), c.expected) << c.what << Describe(OwnValues(run));
    EXPECT_EQ(run.BlocksCut, c.cut) << c.what;
    EXPECT_EQ(run.BlocksAccepted, c.accepted) << c.what;
    // No case may log anything; on failure, the first log entry is printed.
    EXPECT_TRUE(run.Log.empty()) << c.what << ": " << (run.Log.empty() ? "" : run.Log.front());
  }
}

TEST(RunSample, WarningsOfTheSettingsAndFailuresOfTheRunAreReported) {
  // Type 99 is unknown, so the warning names the table line and its row, and that value stays
  // text. abc cannot become type 8, so it also stays String, and the log entry names the value.
  const SampleRun run = Try(Rules("n||1||1||8\r\nbad||1||1||99\r\n"), "<Data><n>abc</n><bad>7</bad></Data>");
  EXPECT_EQ(run.Warnings, (std::vector<std::string>{
                              "Warning: XML nodes table, line 2 \"bad||1||1||99\": the data type \"99\" is "
                              "unknown, values stay text"}));
  EXPECT_EQ(OwnValues(run), (std::vector<SampleValue>{{1, "n", "String", "abc"}, {2, "bad", "String", "7"}}))
      << Describe(OwnValues(run));
  ASSERT_EQ(run.Log.size(), 1u);
  EXPECT_NE(run.Log[0].find("abc"), std::string::npos) << run.Log[0];
}

TEST(RunSample, AnUnfinishedBlockGivesNothing) {
  // Without the end tag no block is cut, so not even the standard values appear.
  const SampleRun run = Try(nullptr, "<Data><v>x</v>");
  EXPECT_TRUE(run.Values.empty());
  EXPECT_EQ(run.BlocksCut, 0u);
}

// What the options dialog offers as its first sample: the block as it left the stream buffer, before the
// Data packet map, also when that map changes it.
TEST(LastCutBlock, IsTheLastBlockAsCutWhateverTheDataPacketMapMakesOfIt) {
  // The second case's map turns the result text upper-case, while LastCutBlock must still give the
  // block as cut.
  const struct {
    std::vector<std::string> data_packet_map;
    std::string result_text;
  } cases[] = {
      {{}, "<Data>a</Data><{[::]}><Data>b</Data><{[::]}>"},
      {{"N", "N", "1"}, "<DATA>A</DATA><{[::]}><DATA>B</DATA><{[::]}>"},
  };
  for (const auto& c : cases) {
    TDataSourceCfg cfg;
    cfg.MapTransl0_Strings.SetLines(c.data_packet_map);
    // The snapshot below is taken from cfg after LoadConfig, so it sees the map set just before.
    cfg.LoadConfig(TDataSourceCfg::kAllModuleTypes);
    const rules::RootSigns signs = rules::RootSigns::FromRootName("Data");
    const rules::NodeRuleTable rules;
    const TTextResources texts;
    const std::function<void(int, const std::string&)> log = [](int, const std::string&) {};
    const ConversionSnapshot conversion(cfg);
    const ParserState state{cfg, conversion.settings(), signs, 1, rules, nullptr, texts, log};
    TSerialPortDM container(nullptr, 1, "Source", "Source");
    TPluginCallRec rec{};
    TCustomParserClient client(nullptr, rec);
    // Before any packet, LastCutBlock gives an empty string.
    EXPECT_EQ(LastCutBlock(client), "");
    // RunPacket is called with the client's stream locked, between Lock and Unlock.
    client.Stream.Lock();
    // Two whole blocks with text between them and an unfinished start at the end. Each cut block
    // goes to ResultText followed by the separator, and the unfinished "<Da" stays out.
    RunPacket(state, container, client, "<Data>a</Data>x<Data>b</Data><Da");
    client.Stream.Unlock();
    EXPECT_EQ(client.ResultText, c.result_text);
    EXPECT_EQ(LastCutBlock(client), "<Data>b</Data>");
  }
}

}  // namespace
}  // namespace quendra
