// The options dialog's Test page runs samples while the host selects another language on another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "dialog/options_dialog_hook.h"
#include "quendra/module_translator.h"
#include "quendra/quendra_module.h"

namespace quendra {
namespace {

// The switcher keeps alternating FR and DE until the runs are done and at least two switches have
// happened. The main thread waits for the first switch, so the sample runs overlap the changes.
// Each run parses a malformed sample and must log exactly one line whose prefix is wholly in one
// of the two languages.
TEST(OptionsDialogThreads, SampleRunsLogWholeTextsWhileTheLanguageChanges) {
  TaPlugin module(nullptr);
  module.UseTranslator(MakeModuleTranslator(std::string(QUENDRA_FIXTURES) + "/message_texts.lng"));
  OptionsDialogHost host = HostOf(module);

  std::atomic<bool> runs_done{false};
  std::atomic<int> switches{0};
  std::thread switcher([&] {
    while (!runs_done.load() || switches.load() < 2) {
      module.ChangeLanguage(switches.load() % 2 == 0 ? "FR" : "DE");
      switches.fetch_add(1);
    }
  });
  while (switches.load() == 0) std::this_thread::yield();
  for (int n = 0; n < 100; ++n) {
    TDataSourceCfg settings;  // root element "Data"
    const SampleRun run = host.RunSample(settings, "<Data></a></b>x</Data>");
    ASSERT_EQ(run.Log.size(), 1u);
    const std::string& line = run.Log[0];
    EXPECT_TRUE(line.starts_with("Daten nicht lesbar: ") || line.starts_with("Donnees illisibles: ")) << line;
  }
  runs_done.store(true);
  switcher.join();
}

}  // namespace
}  // namespace quendra
