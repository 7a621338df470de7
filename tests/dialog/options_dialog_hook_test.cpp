/*
 * Tests RunOptionsDialog, which builds the options form for a module and a call record, hands it
 * to a view function, and then writes what it kept to the module's INI store. ViewScript stands in
 * for the platform view. It records the form's tag and first page, edits a field, and either
 * presses OK, returns Cancel or throws. Each test builds its module on the fixture's registry path
 * and INI file and reads back the result through ModuleIni(). ViewScript's fields are static and
 * shared, so a test sets answer before it runs the dialog.
 */
#include "dialog/options_dialog_hook.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dialog_fixture.h"

namespace quendra {
namespace {

class OptionsDialogHookTest : public testing::DialogTest {
 protected:
  // An empty section prefix makes sections appear unprefixed, as "[Common]"; the logging test
  // swaps in a prefix to make the section name invalid.
  std::unique_ptr<TaPlugin> MakeModule() {
    auto module = std::make_unique<TaPlugin>(nullptr);
    module->SetHostLocation(HostLocationAt(""));
    return module;
  }
  HostLocation HostLocationAt(const std::string& section_prefix) const {
    HostLocation location;
    location.RegistryPath = registry_path_;
    location.INIFile = location_.IniFile;
    location.INISectionPrefix = section_prefix;
    return location;
  }
  // Only the module-type bits are set; every other field is value-initialised to zero.
  static TPluginCallRec Record(TModuleTypes types) {
    TPluginCallRec rec{};
    rec.ModuleTypes = types.bits();
    return rec;
  }
};

// What the fake view saw and what it does.
struct ViewScript {
  static inline int seen_tag = -1;
  static inline std::string seen_page;
  static inline TModalResult answer = TModalResult::mrCancel;
  // The tag is read before Show and the page after it. The text put into BegSign reaches the store
  // only when the script clicks OK itself.
  static TModalResult Show(TfrmOption& form, platform::WindowHandle) {
    seen_tag = form.Tag();
    form.Show();
    seen_page = form.Notebook->ActivePage ? form.Notebook->ActivePage->Name() : "";
    form.BegSign->Text = "FromView";
    if (answer == TModalResult::mrOk) form.btnOK->OnClick();
    return answer;
  }
  // The field edit and the new left bound come before the throw, so the test can tell that the
  // bound is saved ("Left=5") and the field is not.
  static TModalResult Fail(TfrmOption& form, platform::WindowHandle) {
    form.BegSign->Text = "Lost";
    form.SetLeft(5);
    throw std::runtime_error("view failed");
  }
};

TEST_F(OptionsDialogHookTest, FirstPageFollowsTheCallsRoles) {
  auto module = MakeModule();
  struct Case {
    TModuleTypes types;
    int tag;
  };
  // Parser alone, and an empty role set, open with tag 10; adding the query role gives tag 0.
  // Every case starts on page "p_0_0".
  const Case cases[] = {{{TModuleType::mttDataParser}, 10},
                        {{TModuleType::mttDataQuery, TModuleType::mttDataParser}, 0},
                        {{}, 10}};
  for (const Case& c : cases) {
    TPluginCallRec rec = Record(c.types);
    ViewScript::answer = TModalResult::mrCancel;
    EXPECT_FALSE(RunOptionsDialog(*module, &rec, &ViewScript::Show));
    EXPECT_EQ(ViewScript::seen_tag, c.tag);
    EXPECT_EQ(ViewScript::seen_page, "p_0_0");
  }
}

TEST_F(OptionsDialogHookTest, OkWritesTheStoreAndCancelOnlyTheBounds) {
  auto module = MakeModule();
  TPluginCallRec rec = Record({TModuleType::mttDataParser});
  ViewScript::answer = TModalResult::mrCancel;
  EXPECT_FALSE(RunOptionsDialog(*module, &rec, &ViewScript::Show));
  EXPECT_EQ(ModuleIni().find("Start string"), std::string::npos);
  // Cancel still writes a Common section that begins with the window bounds.
  EXPECT_EQ(ModuleIni().rfind("[Common]\r\nLeft=", 0), 0u);
  ViewScript::answer = TModalResult::mrOk;
  EXPECT_TRUE(RunOptionsDialog(*module, &rec, &ViewScript::Show));
  EXPECT_NE(ModuleIni().find("\r\nStart string=FromView\r\n"), std::string::npos);
}

TEST_F(OptionsDialogHookTest, AFailingViewSavesOnlyTheBoundsAndPassesTheFailureOn) {
  auto module = MakeModule();
  TPluginCallRec rec = Record({TModuleType::mttDataParser});
  EXPECT_THROW(RunOptionsDialog(*module, &rec, &ViewScript::Fail), std::runtime_error);
  // The whole file holds the bounds and nothing else; Top, Height and Width are the form's
  // defaults, and only Left carries the view's change.
  EXPECT_EQ(ModuleIni(), "[Common]\r\nLeft=5\r\nTop=242\r\nHeight=419\r\nWidth=464\r\n\r\n");
}

// The dialog's save failing (here: a section prefix the INI file cannot hold) is logged with the file and
// the reason, closing with OK and with Cancel alike.
TEST_F(OptionsDialogHookTest, ASaveThatFailsIsLogged) {
  // A fresh module for each answer, so the log buffer holds only that run's lines.
  for (TModalResult answer : {TModalResult::mrOk, TModalResult::mrCancel}) {
    auto module = MakeModule();
    module->SetHostLocation(HostLocationAt("a]b"));
    module->Log().SetWindow(0x7fff0001);  // no such window: every line stays in the buffer the host drains
    TPluginCallRec rec = Record({TModuleType::mttDataParser});
    ViewScript::answer = answer;
    RunOptionsDialog(*module, &rec, &ViewScript::Show);
    const std::vector<std::string> lines = module->Log().Buffer().with_lock(
        [](TThreadStringList::List& l) { return std::vector<std::string>(l.begin(), l.end()); });
    ASSERT_EQ(lines.size(), 1u);
    const std::string start = "\x01Quendra. The options dialog: the settings could not be saved to " +
                              location_.IniFile + ": Invalid INI section name: a]b.Common (";
    EXPECT_EQ(lines[0].substr(0, start.size()), start);
    EXPECT_TRUE(lines[0].ends_with(" settings not saved)")) << lines[0];
    // The invalid section name keeps anything at all from reaching the file.
    EXPECT_EQ(ModuleIni(), "");
  }
}

TEST_F(OptionsDialogHookTest, OnlyWindowsHasAView) {
#ifdef _WIN32
  EXPECT_NE(PlatformDialogView(), nullptr);
#else
  // Nothing is registered, and the module reports no success and says the dialog is not available.
  EXPECT_EQ(PlatformDialogView(), nullptr);
#endif
}

}  // namespace
}  // namespace quendra
