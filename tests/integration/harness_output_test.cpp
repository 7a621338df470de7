// What quendra-host prints, run as a user runs it: names, values and log lines reach the terminal as UTF-8 in
// every format, whatever the plug-in's code page.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace quendra::host::testing
