/*
 * Tests small helpers of the plugin base: converting module-type sets to and from integers, and
 * reading the call record's data source name. Also covers WaitForFlags under a fake clock and the
 * terminating flag, centering a form on its owner window with remembered dialog bounds, and
 * switching the language.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "platform/application.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "plugin/call_record.h"
#include "plugin/plugin.h"
#include "plugin/wait_for_flags.h"

namespace quendra {
namespace {

TEST(ModuleTypes, ConversionsKeepOnlyTheEightMembers) {
  // 0x102 has bits 1 and 8 set. Bit 8 lies beyond the eight members and is dropped. The next check
  // shows mttDataParser is 0x02 and mttMenuExt is 0x80.
  EXPECT_EQ(ModuleTypesFromInt(0x102), (TModuleTypes{TModuleType::mttDataParser}));
  EXPECT_EQ(ModuleTypesToInt({TModuleType::mttDataParser, TModuleType::mttMenuExt}), 0x82);
  EXPECT_EQ(ModuleTypesToInt({}), 0);
}

TEST(CallRecord, DataSourceNameEndsAtZeroOrFieldEnd) {
  TPluginCallRec rec{};
  std::memcpy(rec.DataSourceName, "COM1", 5);
  EXPECT_EQ(DataSourceNameOf(rec), "COM1");
  // The 50-byte field holds no zero byte, so the name takes the whole field and reading stops at
  // its end.
  std::memset(rec.DataSourceName, 'N', sizeof rec.DataSourceName);
  EXPECT_EQ(DataSourceNameOf(rec), std::string(50, 'N'));
}

// A tick source the test moves by hand.
std::atomic<uint32_t> g_ticks{0};
uint32_t fake_ticks() {
  // Each reading moves the clock on by 10, so a wait that keeps reading the clock passes any
  // timeout after a bounded number of readings.
  return g_ticks.fetch_add(10);
}

class WaitForFlagsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::set_tick_source(fake_ticks); }
  // Both settings are process-wide, so they are reset to keep later tests on the real clock and a
  // running application.
  void TearDown() override {
    platform::set_tick_source(nullptr);
    platform::set_app_terminating(false);
  }
};

TEST_F(WaitForFlagsTest, Outcomes) {
  std::atomic<bool> set{true}, clear{false};
  EXPECT_TRUE(WaitForFlags(30000, {&set, &clear}, false));    // a clear flag ends the wait at once
  EXPECT_FALSE(WaitForFlags(30000, {&set, nullptr}, false));  // a missing flag ends it as a failure
  EXPECT_FALSE(WaitForFlags(100, {&set, &set}, false));       // all set until the timeout
  platform::set_app_terminating(true);
  EXPECT_FALSE(WaitForFlags(0, {&set}, false));  // no timeout, but the application is closing
  // A clear flag still ends the wait with success while the application is closing.
  EXPECT_TRUE(WaitForFlags(0, {&clear}, false));
}

TEST(CenterOnOwner, PlacesFormInTheMiddleOfTheOwner) {
  TzelPlugin plugin(nullptr);
  platform::WindowRect form{0, 0, 301, 200};
  // With no owner form set there is nothing to center on.
  EXPECT_FALSE(plugin.CenterOnOwner(form));
  platform::WindowHandle owner =
      platform::create_window([](void*, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; }, nullptr);
  platform::set_window_rect(owner, {100, 100, 900, 700});
  plugin.SetOwnerForm(owner);
  ASSERT_TRUE(plugin.CenterOnOwner(form));
  // The owner is 800 by 600 at (100,100). Left is 100 + (800 - 301) / 2 = 349 with the half
  // dropped, top is 100 + (600 - 200) / 2 = 300, and the size is kept.
  EXPECT_EQ(form.left, 349);
  EXPECT_EQ(form.top, 300);
  EXPECT_EQ(form.right - form.left, 301);
  EXPECT_EQ(form.bottom - form.top, 200);

  EXPECT_FALSE(plugin.DialogBoundsChanged(form));  // nothing remembered yet
  plugin.SaveDialogBounds(form);
  EXPECT_FALSE(plugin.DialogBoundsChanged(form));
  form.left += 1;
  EXPECT_TRUE(plugin.DialogBoundsChanged(form));
  platform::destroy_window(owner);
}

TEST(ModuleBase, LanguageChangeNeedsANewNonEmptyCode) {
  TzelPlugin plugin(nullptr);
  int changes = 0;
  plugin.OnChangeLanguage = [&](TzelPlugin&) { ++changes; };
  // A new plugin starts with "EN". An empty code or the current one changes nothing and fires no
  // OnChangeLanguage; "DE" fires it once.
  EXPECT_EQ(plugin.Language(), "EN");
  plugin.ChangeLanguage("");
  plugin.ChangeLanguage("EN");
  EXPECT_EQ(changes, 0);
  plugin.ChangeLanguage("DE");
  EXPECT_EQ(plugin.Language(), "DE");
  EXPECT_TRUE(plugin.LanguageApplied());
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace quendra
