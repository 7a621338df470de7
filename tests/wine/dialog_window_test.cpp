// Opens the options dialog through the ShowOptionsDialog export, as a host does, and drives it from a second
// thread with window messages: it visits every page, types a root name and a locale, adds a rule row and
// fills it through the grid's cell editors (taking a screenshot when a screenshot service is there), and
// presses OK. Then the store must hold the new settings and a second instance on the same settings must have
// reloaded them. A second test types a rule and tries it on the Test page with the sample's first block
// before anything is saved.
#include <windows.h>
//
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "dialog_driver.h"
#include "driven_dialog.h"
#include "host_session.h"
#include "plugin_library.h"

namespace quendra::host {
namespace {

using namespace dialog_driver;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Drive {
  bool found = false;
  std::string title_on_page_1;
  std::string editor_class;
};

// Everything a user does, from the second thread.
void DriveDialog(Drive& out) {
  HWND dialog = WaitForDialog();
  if (!dialog) return;
  out.found = true;
  for (int page = 0; page < 5; ++page) {
    ShowPage(dialog, page);
    if (page == 1) out.title_on_page_1 = Text(Control(dialog, "lblTitle"));
  }

  Send(Control(dialog, "SideBar.0"), BM_CLICK);
  HWND root = Control(dialog, "BegSign");
  Send(root, EM_SETSEL, 0, -1);
  for (char c : std::string("Wine")) Send(root, WM_CHAR, static_cast<WPARAM>(c), 1);

  // The locale field is shown in hexadecimal, and typed digits are read that way.
  Send(Control(dialog, "SideBar.4"), BM_CLICK);
  Send(Control(dialog, "spLocaleID"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("407"));

  Send(Control(dialog, "SideBar.1"), BM_CLICK);
  Send(Control(dialog, "btnAddXML"), BM_CLICK);
  // Type "Node", Action "Parse", Data type "Integer".
  out.editor_class = EnterGridRow(dialog, "XMLs", 0, "Temp", {1, 1, 8});
  EXPECT_TRUE(Screenshot("options-after-editing", dialog)) << "no screenshot";
  Send(Control(dialog, "btnOK"), BM_CLICK);
}

// The rows the Test page's grid shows, one line per value: row, name, data type, value.
struct TestRun {
  bool found = false;
  std::string sample;
  std::vector<std::vector<std::string>> lines;
  std::string ini_after_run;
};

// Types the rule "site, Attribute, Ignore, String" into the XML nodes grid, runs the sample on the Test
// page, reads the rows and the settings file, and presses OK.
void TryRuleOnTheSample(const std::string& ini, TestRun& out) {
  HWND dialog = WaitForDialog();
  if (!dialog) return;
  out.found = true;
  ShowPage(dialog, 1);
  Send(Control(dialog, "btnAddXML"), BM_CLICK);
  const int last = static_cast<int>(Send(Control(dialog, "XMLs"), LVM_GETITEMCOUNT)) - 1;
  EnterGridRow(dialog, "XMLs", last, "site", {2, 0, 0});

  ShowPage(dialog, 5);
  HWND sample = Control(dialog, "edtSample");
  std::string text(static_cast<std::size_t>(Send(sample, WM_GETTEXTLENGTH)) + 1, '\0');
  Send(sample, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(text.size() - 1);
  out.sample = text;
  Send(Control(dialog, "btnRun"), BM_CLICK);
  out.lines = GridLines(Control(dialog, "TestRows"));
  out.ini_after_run = ReadFile(ini);
  Send(Control(dialog, "btnOK"), BM_CLICK);
}

TEST(DialogWindowTest, TheTestPageRunsTheSampleWithARuleNotYetSaved) {
  const ScratchFolder dir("quendra-dialog-test-");
  const std::string ini = dir.File("settings.ini");
  const std::string settings = ReadFile(std::string(QUENDRA_SAMPLES) + "/weather.ini");
  std::ofstream(ini, std::ios::binary) << settings;
  const std::string stream = ReadFile(std::string(QUENDRA_SAMPLES) + "/weather.xml");
  const std::string first_block = stream.substr(0, stream.find("</Weather>") + 10);
  PluginLibrary library(QUENDRA_PLUGIN_PATH);
  SessionOptions options;
  options.settings = ini;
  options.registry_path = "Software\\QuendraDialogTest\\sample-" + std::to_string(GetCurrentProcessId());
  {
    HostSession session(library, options);
    // Received with the sample's second block begun: the Test page offers the last complete one.
    EXPECT_EQ(std::string(session.process(stream.substr(0, first_block.size() + 30), 0).text),
              first_block + "<{[::]}>");

    TestRun run;
    const auto result = ShowOptionsDriven(library, ini, [&] { TryRuleOnTheSample(ini, run); });

    ASSERT_TRUE(run.found) << "the dialog window was not found";
    // A multi-line field breaks lines at CR LF: a lone LF shows as one.
    std::string shown_block;
    for (std::size_t i = 0; i < first_block.size(); ++i) {
      if (first_block[i] == '\n' && (i == 0 || first_block[i - 1] != '\r')) shown_block += '\r';
      shown_block += first_block[i];
    }
    EXPECT_EQ(run.sample, shown_block);
    // Seven rows (one per leaf element), each with the six standard values and the station's id; the
    // wind's direction for two of them. The station's site is gone: the typed rule ignores it.
    EXPECT_EQ(run.lines.size(), 58u);
    const std::vector<std::vector<std::string>> expected = {
        {"1", "DATA_SOURCE_ID", "Integer", "1"},
        {"1", "Station.id", "String", "WS-01"},
        {"1", "Time", "DateTime", "2026-12-11 06:00:00"},
        {"2", "Temp", "Float", "-3.5"},
        {"3", "Humidity", "Integer", "87"},
        {"4", "Pressure", "Float", "1013.2"},
        {"5", "Wind.dir", "String", "N"},
        {"5", "Speed", "Float", "12.4"},
        {"6", "Gust", "Float", "18.6"},
        {"7", "Status", "String", "OK"},
    };
    for (const auto& line : expected)
      EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), line), run.lines.end())
          << line[0] << " | " << line[1] << " | " << line[2] << " | " << line[3];
    for (const auto& line : run.lines) EXPECT_NE(line[1], "Station.site") << "row " << line[0];
    // Running wrote nothing; OK then stored the rule.
    EXPECT_EQ(run.ini_after_run, settings);
    EXPECT_EQ(result, 1);
    EXPECT_NE(ReadFile(ini).find("unit||2||0||0%0d%0asite||2||0||0%0d%0a"), std::string::npos)
        << ReadFile(ini);
  }
}

TEST(DialogWindowTest, EditsReachTheStoreAndTheSiblingInstanceReloads) {
  const ScratchFolder dir("quendra-dialog-");
  const std::string ini = dir.File("settings.ini");
  // The file exists from the start, so no load falls back to the registry.
  std::ofstream(ini, std::ios::binary) << "[Common]\r\nStart string=Data\r\n";
  PluginLibrary library(QUENDRA_PLUGIN_PATH);
  SessionOptions first;
  first.settings = ini;
  first.registry_path = "Software\\QuendraDialogTest\\" + std::to_string(GetCurrentProcessId()) + "-" +
                        std::to_string(GetTickCount64());
  SessionOptions second = first;
  second.handle = 2;
  {
    HostSession one(library, first);
    HostSession two(library, second);
    const std::string block = "<Wine><Temp>42</Temp></Wine>";
    EXPECT_EQ(std::string(two.process(block, 0).text), "");

    Drive drive;
    // As a host does, the call names the settings file; without it the module would use the registry.
    const auto result = ShowOptionsDriven(library, ini, [&] { DriveDialog(drive); });

    ASSERT_TRUE(drive.found) << "the dialog window was not found";
    EXPECT_EQ(drive.title_on_page_1, "XML nodes");
    EXPECT_EQ(drive.editor_class, "Edit");
    EXPECT_EQ(result, 1);
    const std::string stored = ReadFile(ini);
    EXPECT_NE(stored.find("\r\nStart string=Wine\r\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("\r\nXMLs=Temp||1||1||8%0d%0a\r\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("\r\nLocale ID=1031\r\n"), std::string::npos) << stored;
    // The second instance shares the settings and was told to reload them: it now cuts "Wine" blocks.
    EXPECT_EQ(std::string(two.process(block, 0).text), block + "<{[::]}>");
  }
}

}  // namespace
}  // namespace quendra::host
