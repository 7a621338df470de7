// The options dialog after the host selected German: the win64 build under wine64 on a display of its own,
// opened through the ShowOptionsDialog export with LANGUAGE "DE", as a host does. Its captions must be the
// German texts of the language file the build puts beside the library, whose own language is English, so
// only the host's selection makes the dialog German.
#include <windows.h>
//
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "dialog_driver.h"
#include "driven_dialog.h"
#include "host_session.h"
#include "plugin_library.h"

namespace quendra::host {
namespace {

using namespace quendra::dialog_driver;

struct Seen {
  bool found = false;
  std::string cancel, load_save, label, title_on_page_1;
};

void LookAtDialog(Seen& seen) {
  HWND dialog = WaitForDialog();
  if (!dialog) return;
  seen.found = true;
  seen.cancel = Text(Control(dialog, "btnCancel"));
  seen.load_save = Text(Control(dialog, "btnLoadSave"));
  seen.label = Text(Control(dialog, "lblBegSign"));
  ShowPage(dialog, 1);
  seen.title_on_page_1 = Text(Control(dialog, "lblTitle"));
  Send(Control(dialog, "btnCancel"), BM_CLICK);
}

TEST(GermanDialogTest, TheDialogShowsTheSelectedLanguage) {
  const ScratchFolder dir("quendra-german-");
  const std::string ini = dir.File("settings.ini");
  std::ofstream(ini, std::ios::binary) << "[Common]\r\nStart string=Data\r\n";
  PluginLibrary library(QUENDRA_PLUGIN_PATH);

  SessionOptions options;
  options.settings = ini;
  options.language = "DE";
  options.registry_path = "Software\\QuendraGermanTest\\" + std::to_string(GetCurrentProcessId());
  HostSession session(library, options);
  Seen seen;
  std::thread looker([&] { LookAtDialog(seen); });
  ParamsPtr params(TzelParamsList::create());
  params->Add("INI-FILE", OleVariant::from_ansi_as_wide(ini));
  params->Add("LANGUAGE", OleVariant::from_ansi_as_wide("DE"));
  QuendraCallRec rec = library.record(1, params.get());
  library.api().ShowOptionsDialog(&rec);
  looker.join();
  library.drain_log(1);

  ASSERT_TRUE(seen.found) << "the dialog window was not found";
  EXPECT_EQ(seen.cancel, "Abbrechen");
  EXPECT_EQ(seen.load_save, "Laden && Speichern");  // the view shows "&" as itself, written "&&" for Win32
  EXPECT_EQ(seen.label, "Wurzelknoten");
  EXPECT_EQ(seen.title_on_page_1, "XML-Knoten");
}

}  // namespace
}  // namespace quendra::host
