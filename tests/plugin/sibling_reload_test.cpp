// A confirmed options dialog tells the sibling instances on the same registry path to reload, while the host
// loads and unloads one of those siblings with another settings location on a second thread. Built with the
// thread sanitizer this shows any unguarded sharing of the location; in every build a reloading sibling must
// see a location that one LOAD set as a whole, never the registry path of one LOAD with the file of another.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "test_host.h"

namespace quendra::testing {
namespace {

using SiblingReload = ModuleTest;

constexpr uint32_t kDialogHandle = 21, kSiblingHandle = 22;
constexpr int kCycles = 300;

TEST_F(SiblingReload, ReloadsSeeWholeLocationsWhileTheSiblingLoads) {
  std::mutex seen_mutex;
  std::vector<std::string> seen;  // "registry path|INI file" as each reload of the sibling saw it
  TestModule::configure = [&](TestModule& m) {
    m.OnShowOptionsDialog = [](TzelPlugin&, PPluginCallRec, bool& success) { success = true; };
    m.OnLoadSettingsNow = [&](TzelPlugin& p) {
      const HostLocation location = p.HostLocationCopy();
      std::string where = location.RegistryPath + "|" + location.INIFile;
      std::lock_guard lock(seen_mutex);
      seen.push_back(std::move(where));
    };
  };
  Call(kDialogHandle).with("RegistryPath", "Software\\P").with("INI-FILE", "dialog.ini").command("LOAD");

  std::atomic<int> dialogs{0};
  std::atomic<bool> done{false};
  std::thread user([&] {
    while (!done.load()) {
      Call dialog(kDialogHandle);
      dialog.with("INI-FILE", "dialog.ini");
      exports::ShowOptionsDialog(dialog.get());
      ++dialogs;
    }
  });
  while (dialogs.load() == 0) std::this_thread::yield();

  struct Location {
    const char* registry_path;
    const char* ini_file;
  };
  const Location locations[] = {{"Software\\P", "p.ini"}, {"Software\\Q", "q.ini"}};
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    const Location& at = locations[cycle % 2];
    EXPECT_EQ(Call(kSiblingHandle)
                  .with("RegistryPath", at.registry_path)
                  .with("INI-FILE", at.ini_file)
                  .command("LOAD"),
              0);
    EXPECT_EQ(Call(kSiblingHandle).with("INI-FILE", at.ini_file).command("UNLOAD"), 0);
  }
  done = true;
  user.join();

  // At rest the sibling on the dialog's path is reloaded, once per confirmed dialog.
  EXPECT_EQ(
      Call(kSiblingHandle).with("RegistryPath", "Software\\P").with("INI-FILE", "p.ini").command("LOAD"), 0);
  const std::size_t before = seen.size();
  Call dialog(kDialogHandle);
  dialog.with("INI-FILE", "dialog.ini");
  exports::ShowOptionsDialog(dialog.get());
  EXPECT_EQ(+dialog.rec.ResultValue, 1);
  ASSERT_EQ(seen.size(), before + 1);
  EXPECT_EQ(seen.back(), "Software\\P|p.ini");

  for (const std::string& where : seen)
    EXPECT_TRUE(where == "Software\\P|p.ini" || where == "Software\\Q|q.ini") << where;
}

}  // namespace
}  // namespace quendra::testing
