// A user opens the options of one configuration while the host reloads it: ShowOptionsDialog, which takes the
// INI-FILE it is given, runs on one thread while LOAD, UNLOAD and the settings commands rewrite the same
// instances' settings location on another. Built with the thread sanitizer this shows any unguarded sharing
// of that location; in every build each instance must end up reading its settings from the file the host
// named.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "test_instance.h"

namespace quendra::host {
namespace {

constexpr int kCycles = 60;
constexpr const char* kRegistryPath = "Software\\Quendra\\LocationRace";

// Opens the options of `instance` as a host does; answers the dialog's ResultValue.
intptr_t show_options(const TestInstance& instance) {
  ParamsPtr params(TzelParamsList::create());
  params->Add("INI-FILE", OleVariant::from_ansi_as_wide(instance.ini()));
  QuendraCallRec rec = test_library().record(instance.handle(), params.get());
  test_library().api().ShowOptionsDialog(&rec);
  return rec.ResultValue;
}

TEST(LocationRace, OptionsOpenedWhileTheHostReloads) {
  TestInstance first(141, "Start string=First\r\n");
  TestInstance second(142, "Start string=Second\r\n");
  ASSERT_TRUE(first.ready());
  ASSERT_TRUE(second.ready());

  std::atomic<int> dialogs{0};
  std::atomic<bool> done{false};
  std::string dialog_fault;
  std::thread user([&] {
    while (!done.load()) {
      for (const TestInstance* instance : {&first, &second}) {
        // No options dialog on this platform: the handler runs and reports no success.
        const intptr_t answer = show_options(*instance);
        if (answer != 0 && dialog_fault.empty()) dialog_fault = "ResultValue " + std::to_string(answer);
      }
      ++dialogs;
    }
  });
  // The host starts reloading once the user is at work, and stays at it for a while.
  while (dialogs.load() == 0) std::this_thread::yield();

  std::string command_fault;
  const auto expect_zero = [&](int32_t result, const char* what, int cycle) {
    if (result != 0 && command_fault.empty())
      command_fault =
          std::string(what) + " answered " + std::to_string(result) + " in cycle " + std::to_string(cycle);
  };
  const OleVariant registry_path = OleVariant::from_ansi_as_wide(kRegistryPath);
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    for (TestInstance* instance : {&first, &second}) {
      expect_zero(instance->command("UNLOAD", {}), "UNLOAD", cycle);
      expect_zero(instance->command("LOAD", {{"RegistryPath", registry_path},
                                             {"INISectionPrefix", OleVariant::from_ansi_as_wide("")}}),
                  "LOAD", cycle);
      expect_zero(instance->command("LOAD-SETTINGS-NOW", {}), "LOAD-SETTINGS-NOW", cycle);
      expect_zero(instance->command("SAVE-SETTINGS-NOW", {}), "SAVE-SETTINGS-NOW", cycle);
    }
  }
  done = true;
  user.join();
  EXPECT_EQ(command_fault, "");
  EXPECT_EQ(dialog_fault, "");

  struct Case {
    TestInstance* instance;
    std::string block;
  };
  const Case cases[] = {{&first, "<First><a>1</a></First>"}, {&second, "<Second><a>2</a></Second>"}};
  for (const Case& c : cases) {
    ASSERT_EQ(c.instance->command("SET-STATE",
                                  {{"DATA-SOURCES-IN-CFG", OleVariant::from_ansi_as_wide("1;COM1;Port 1")},
                                   {"RESULT", OleVariant::from_int32(1)}}),
              0);
    const TestInstance::Answer answer = c.instance->process(c.block);
    EXPECT_EQ(answer.text, c.block + "<{[::]}>") << c.block;
  }
}

}  // namespace
}  // namespace quendra::host
