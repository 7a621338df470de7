// What quendra-host prints, run as a user runs it: names, values and log lines reach the terminal as UTF-8 in
// every format, whatever the plug-in's code page; rows stream in every format rather than pile up.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness_process.h"

namespace quendra::host::testing {
namespace {

const std::string kStandardNames =
    "FULL_DATA_PACKET,DATA_PACKET,DATE_TIME_STAMP,DATA_SOURCE_ID,DATA_SOURCE_FULL_NAME,DATA_SOURCE_NAME";

// Code page 1252. The rule for "été" reads it as an Integer and names are upper-cased, so its name is "ÉTÉ"
// and its value "café" stays a text and is logged as unreadable; <n> is exported as a node of its own row.
const std::string kSettings =
    "[Common]\r\nXMLs=\xE9t\xE9||1||1||8%0d%0a\r\nExport upper case name=True\r\nExport nodes=True\r\n";
const std::string kInput = "<Data><\xE9t\xE9>caf\xE9</\xE9t\xE9><n>1</n></Data>";

TEST(HarnessOutput, NamesValuesAndLogLinesAreUtf8InEveryFormat) {
  struct Case {
    const char* format;
    std::string hide;
    std::string out;
  };
  const Case cases[] = {
      {"jsonl", kStandardNames, "{\"\xC3\x89T\xC3\x89\": \"caf\xC3\xA9\"}\n{\"N\": \"1\"}\n"},
      {"csv", kStandardNames, "\xC3\x89T\xC3\x89,N\ncaf\xC3\xA9,\n,1\n"},
      // Columns line up by characters, not bytes: "ÉTÉ" and "café" take 3 and 4 columns.
      {"table", kStandardNames, "\xC3\x89T\xC3\x89   N\ncaf\xC3\xA9\n      1\n"},
      // A name to leave out is given as the terminal shows it.
      {"jsonl", kStandardNames + ",\xC3\x89T\xC3\x89", "{}\n{\"N\": \"1\"}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " hiding " + c.hide);
    HarnessProcess host({{"--format", c.format, "--hide", c.hide, "-"}, kSettings, kInput});
    ASSERT_TRUE(host.exited_with(0)) << host.err();
    EXPECT_EQ(host.out(), c.out);
    const std::string err = host.err();
    EXPECT_TRUE(is_utf8(err)) << err;
    EXPECT_NE(
        err.find("[error] Quendra. Error occurred while parameter formatting ('caf\xC3\xA9' is not a valid "
                 "integer value)\n"),
        std::string::npos)
        << err;
  }
}

// Rows do not pile up in memory until the end in any format: a table keeps one page, CSV keeps its rows in a
// temporary file (its header, every name, comes first). Kept in memory until the end, these rows took three
// times the memory of JSON lines, which go out at once.
TEST(HarnessOutput, RowsDoNotPileUpInMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer holds freed memory back, so peaks compare nothing here";
#endif
  // Blocks of about 200 bytes; each gives one row that holds its text twice (the standard values).
  const std::string padding(120, 'x');
  std::string input;
  for (int n = 0; n < 30000; ++n)
    input += "<Data><r n=\"" + std::to_string(n) + "\" pad=\"" + padding + "\"><t>" + std::to_string(n) +
             "</t></r></Data>\n";
  auto peak_kib = [&](const char* format) {
    HarnessProcess host({{"--format", format, "-"}, "[Common]\r\nExport nodes=True\r\n", input});
    EXPECT_TRUE(host.exited_with(0)) << host.err();
    EXPECT_NE(host.err().find("\nblocks 30000 rows "), std::string::npos) << host.err();
    return host.peak_resident_kib();
  };
  const long streamed = peak_kib("jsonl");
  for (const char* format : {"csv", "table"}) {
    SCOPED_TRACE(format);
    EXPECT_LE(peak_kib(format), streamed + 8 * 1024) << "JSON lines: " << streamed << " KiB";
  }
}

}  // namespace
}  // namespace quendra::host::testing

namespace quendra::host::testing {
namespace {

// --check prints how the settings are understood and exits 3 with warnings, 0 without.
TEST(HarnessOutput, CheckExitsThreeOnWarnings) {
  struct Case {
    std::string settings;
    int exit_code;
    const char* warning;
  };
  const Case cases[] = {
      {"[Common]\r\nXMLs=t||1||1||5%0d%0a\r\n", 0, nullptr},
      {"[Common]\r\nXMLs=t||1||1||5%0d%0at||1||1||8%0d%0a\r\n", 3,
       "Warning: XML nodes table, line 2 \"t||1||1||8\": the rule never applies: line 1 decides for this "
       "name "
       "first\n"},
  };
  for (const Case& c : cases) {
    HarnessProcess host({{"--check"}, c.settings, ""});
    ASSERT_TRUE(host.exited_with(c.exit_code)) << host.err();
    EXPECT_EQ(host.out().rfind(
                  "Root element: start tag \"<Data\" followed by a space, tab, CR, LF or \">\", end tag "
                  "\"</Data>\"\n",
                  0),
              0u)
        << host.out();
    if (c.warning) {
      EXPECT_NE(host.out().find(c.warning), std::string::npos) << host.out();
    }
  }
}

// --stats prints the counters after the run: one JSON object with --format jsonl.
TEST(HarnessOutput, StatsAfterTheRun) {
  HarnessProcess host(
      {{"--stats", "--format", "jsonl", "-"}, "[Common]\r\n", "x<Data><t>1</t></Data><Data>"});
  ASSERT_TRUE(host.exited_with(0)) << host.err();
  EXPECT_NE(host.err().find(
                "{\"instance\": {\"PACKETS\": 1, \"FAILED_PACKETS\": 0, \"REGEX_SEARCHES_STOPPED\": 0}, "
                "\"clients\": [{\"DATA_SOURCE_ID\": 1, \"DATA_SOURCE_NAME\": \"Data source 1\", "
                "\"CLIENTID\": 0, \"BYTES_RECEIVED\": 28, \"BYTES_CUT\": 21, \"BYTES_DISCARDED\": 1, "
                "\"BLOCKS_CUT\": 1, "
                "\"BLOCKS_DELIVERED\": 1, \"BLOCKS_FILTERED\": 0, \"BLOCKS_OVERFLOWED\": 0, "
                "\"BLOCKS_TIMED_OUT\": 0, \"BLOCKS_UNPARSED\": 0, \"BLOCKS_OVER_VALUE_LIMIT\": 0, "
                "\"ROWS\": 1, \"CONVERSION_FAILURES\": 0, \"LAST_BLOCK_TIME\": \""),
            std::string::npos)
      << host.err();
  // The open block's start tag is held too: 28 received = 21 cut + 1 discarded + 6 held.
  EXPECT_NE(host.err().find("\"BUFFER_FILL_AT_RESET\": 0, \"BUFFER_FILL\": 6}]}\n"), std::string::npos)
      << host.err();
}

}  // namespace
}  // namespace quendra::host::testing

namespace quendra::host::testing {
namespace {

// A row may hold several values of one name: here the attribute "name" of <class> and of <call>, with node
// names not added. JSON lines kept both; CSV and the table kept the first and dropped "Ping" unseen.
TEST(HarnessOutput, RepeatedNamesKeepEveryValue) {
  const std::string settings =
      "[Common]\r\nExport nodes=False\r\nExport attrs=True\r\nAdd node name=False\r\n";
  const std::string input =
      "<Data><class name=\"org.example.Foo\"><call method=\"\" name=\"Ping\"/></class></Data>"
      "<Data><class name=\"Bar\"><call name=\"Pong\" method=\"get\"/></class></Data>";
  struct Case {
    const char* format;
    std::string out;
  };
  const Case cases[] = {
      {"jsonl",
       "{\"name\": \"org.example.Foo\", \"method\": \"\", \"name\": \"Ping\"}\n"
       "{\"name\": \"Bar\", \"name\": \"Pong\", \"method\": \"get\"}\n"},
      {"csv", "name,method,name#2\norg.example.Foo,,Ping\nBar,get,Pong\n"},
      {"table",
       "name             method  name#2\n"
       "org.example.Foo          Ping\n"
       "Bar              get     Pong\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    HarnessProcess host({{"--format", c.format, "--hide", kStandardNames, "-"}, settings, input});
    ASSERT_TRUE(host.exited_with(0)) << host.err();
    EXPECT_EQ(host.out(), c.out);
  }
}

}  // namespace
}  // namespace quendra::host::testing

namespace quendra::host::testing {
namespace {

// Arguments come from the terminal as UTF-8 and are put into the plug-in's code page (1252 here) before they
// reach it; taken as code-page bytes, "Zähl" came back as "ZÃ¤hl" in the rows and the counters. A character
// the code page lacks, or a text that is not UTF-8, is refused rather than passed on altered.
TEST(HarnessOutput, TextArgumentsReachThePluginInItsCodePage) {
  const std::string zahl = "Z\xC3\xA4hl";  // "Zähl" in UTF-8
  struct Case {
    std::vector<std::string> args;
    std::string settings;
    std::string input;
    int exit_code;
    std::string out;  // expected standard output
    std::string err;  // a text standard error must hold
  };
  const std::string hidden = "FULL_DATA_PACKET,DATA_PACKET,DATE_TIME_STAMP";
  const Case cases[] = {
      {{"--source-name", zahl, "--stats", "--format", "jsonl", "--hide", hidden, "-"},
       "[Common]\r\n",
       "<Data><t>1</t></Data>",
       0,
       "{\"DATA_SOURCE_ID\": 1, \"DATA_SOURCE_FULL_NAME\": \"" + zahl + "\", \"DATA_SOURCE_NAME\": \"" +
           zahl + "\", \"t\": \"1\"}\n",
       "\"DATA_SOURCE_NAME\": \"" + zahl + "\", \"CLIENTID\": 0,"},
      {{"--source-full-name", zahl, "--format", "csv", "--hide", hidden, "-"},
       "[Common]\r\n",
       "<Data><t>1</t></Data>",
       0,
       "DATA_SOURCE_ID,DATA_SOURCE_FULL_NAME,DATA_SOURCE_NAME,t\n1," + zahl + ",Data source 1,1\n",
       "blocks 1 rows 1 "},
      // The settings' sections are named in the code page: "[Zähl.Common]" holds this prefix's settings.
      {{"--section", zahl, "--format", "csv", "--hide", hidden + ",DATA_SOURCE_FULL_NAME,DATA_SOURCE_NAME",
        "-"},
       "[Z\xE4hl.Common]\r\nStart string=W\r\n",
       "<W><t>1</t></W>",
       0,
       "DATA_SOURCE_ID,t\n1,1\n",
       "blocks 1 rows 1 "},
      {{"--source-name", zahl + "\xE2\x98\x85", "-"},
       "[Common]\r\n",
       "",
       1,
       "",
       "quendra-host: --source-name \"" + zahl +
           "\xE2\x98\x85\" holds a character that the ANSI code page (1252) cannot hold\n"},
      {{"--registry-path", "Software\\\xE2\x98\x85", "-"},
       "[Common]\r\n",
       "",
       1,
       "",
       "quendra-host: --registry-path \"Software\\\xE2\x98\x85\" holds a character that the ANSI code page "
       "(1252) cannot hold\n"},
      {{"--source-name", "Z\xE4hl", "-"},
       "[Common]\r\n",
       "",
       1,
       "",
       "quendra-host: --source-name \"Z\xE4hl\" is not UTF-8 text\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    HarnessProcess host({c.args, c.settings, c.input});
    ASSERT_TRUE(host.exited_with(c.exit_code)) << host.err();
    EXPECT_EQ(host.out(), c.out);
    EXPECT_NE(host.err().find(c.err), std::string::npos) << host.err();
  }
}

// A settings file that is there but cannot be read loaded as the defaults, and the harness said all was well.
// It must say what it could not read and why, and exit 2; a FIFO is never waited on. A missing file is fine:
// the settings then come from the registry.
TEST(HarnessOutput, SettingsThatCannotBeReadExitTwo) {
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("quendra-settings-" + std::to_string(::getpid()));
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch / "folder.ini");
  const std::string fifo = (scratch / "fifo.ini").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string locked = (scratch / "locked.ini").string();
  std::ofstream(locked) << "[Common]\r\n";
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  struct Case {
    std::string path;
    int exit_code;
    std::string err;
  };
  std::vector<Case> cases = {
      {(scratch / "folder.ini").string(), 2,
       "quendra-host: the settings could not be loaded: " + (scratch / "folder.ini").string() +
           " is not a regular file\n"},
      {fifo, 2, "quendra-host: the settings could not be loaded: " + fifo + " is not a regular file\n"},
      {(scratch / "missing.ini").string(), 0, "blocks 0 rows 0 "},
  };
  // Root reads a file whatever its permissions.
  if (::geteuid() != 0)
    cases.push_back(
        {locked, 2,
         "quendra-host: the settings could not be loaded: Cannot open " + locked + ": Permission denied\n"});
  for (const Case& c : cases) {
    for (const char* mode : {"--check", "-"}) {
      SCOPED_TRACE(c.path + " " + mode);
      HarnessProcess host({{"--settings", c.path, mode}, "", ""});
      ASSERT_TRUE(host.exited_with(c.exit_code)) << host.err();
      if (c.exit_code != 0 || std::string(mode) == "-") {
        EXPECT_NE(host.err().find(c.err), std::string::npos) << host.err();
      }
    }
  }
  std::filesystem::remove_all(scratch);
}

}  // namespace
}  // namespace quendra::host::testing
