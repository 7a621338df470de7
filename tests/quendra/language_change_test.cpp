// The host selects another language while data calls log: every line carries a whole text of one language.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "module_host.h"
#include "quendra/module_translator.h"

namespace quendra::testing {
namespace {

// Two languages beside English, the module starting in German.
std::unique_ptr<PluginTranslator> TwoLanguages(const std::string&) {
  return MakeModuleTranslator(std::string(QUENDRA_FIXTURES) + "/message_texts.lng");
}

class LanguageChange : public ModuleHost {
 protected:
  void SetUp() override {
    ModuleHost::SetUp();
    RegisterTranslatorFactory(&TwoLanguages);
  }
  void TearDown() override {
    ModuleHost::TearDown();
    RegisterTranslatorFactory(nullptr);
  }
};

// The lines a call may log, in either language: whole texts only, never parts of two.
bool IsWholeLine(const std::string& line) {
  struct Language {
    const char *no_data, *complete, *parse;
  };
  for (const Language& l :
       {Language{"Keine Daten zur Verarbeitung", "Daten wurden verarbeitet", "Daten nicht lesbar"},
        Language{"Aucune donnee a traiter", "Donnees traitees", "Donnees illisibles"}}) {
    if (line == std::string("\x02Quendra. ") + l.no_data) return true;
    if (line == std::string("\x03Quendra. ") + l.complete) return true;
    if (line.starts_with(std::string("\x01Quendra. ") + l.parse + ": ")) return true;
  }
  return false;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

TEST_F(LanguageChange, TextsStayWholeWhileDataCallsLogOnFourThreads) {
  constexpr int kThreads = 4;
  constexpr int kCallsPerThread = 150;
  constexpr uint8_t kParserAndExport = kParser | (1u << QUENDRA_MTT_DATA_EXPORT);
  HostLogWindow window;
  Settings("Start string=Data\r\n");
  LoadWithSources(window.handle(), "1;COM1;Port 1\r\n");
  const std::size_t load_messages = window.messages().size();  // the settings summary

  std::atomic<bool> calls_done{false};
  std::atomic<int> switches{0};
  std::thread host([&] {
    // German and French in turn, carried by a command as a host does, until the data calls are over.
    while (!calls_done.load() || switches.load() < 2) {
      const char* language = switches.load() % 2 == 0 ? "FR" : "DE";
      EXPECT_EQ(Command("EVENTS-SUPPORT", {{"LANGUAGE", OleVariant::from_ansi_as_wide(language)}}), 0);
      switches.fetch_add(1);
    }
  });
  while (switches.load() == 0) std::this_thread::yield();

  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([&, t] {
      for (int n = 0; n < kCallsPerThread; ++n) {
        // A block that does not parse (the module's message table) and the framework's own texts.
        if (n % 3 == 0)
          Process("", 1, t, kParserAndExport);
        else
          Process("<Data></a></b>x</Data>", 1, t, kParserAndExport);
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  calls_done.store(true);
  host.join();

  std::vector<std::string> lines;
  const std::vector<WindowMessage> messages = window.messages();
  for (std::size_t i = load_messages; i < messages.size(); ++i) {
    const WindowMessage& m = messages[i];
    if (m.message != QUENDRA_WM_COPYDATA) continue;
    for (std::string& line : Lines(m.text)) lines.push_back(std::move(line));
  }
  for (std::string& line : Lines(WaitingLog())) lines.push_back(std::move(line));
  // Each call logs at least its "processed" or "no data" line.
  EXPECT_GE(lines.size(), static_cast<std::size_t>(kThreads * kCallsPerThread));
  for (const std::string& line : lines) EXPECT_TRUE(IsWholeLine(line)) << line;
}

}  // namespace
}  // namespace quendra::testing
