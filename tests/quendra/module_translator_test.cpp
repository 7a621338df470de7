/*
 * Checks how a ModuleTranslator built on a language file path reports that file's language,
 * rewrites a module's message texts on each language change, and translates free texts and form
 * captions. It also checks a module made through the registered translator factory, which uses the
 * language file placed beside the test program. Each translation pass is expected to start from
 * the module's English originals rather than from the previous result. A text the module set
 * itself between passes becomes the new original. The fixture tests register a translator factory
 * and a dialog translator as global hooks and clear them again, in TearDown or with a scope guard,
 * so later tests start without them.
 */
#include "quendra/module_translator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "component/form.h"
#include "dialog/options_dialog_hook.h"
#include "platform/module.h"
#include "quendra/quendra_module.h"

namespace quendra {
namespace {

const std::string kNoDataDe = "Keine Daten zur Verarbeitung";
// The French text is split into two literals because a hex escape takes every hex digit that
// follows it, and the next letter "e" is a hex digit.
const std::string kNoDataFr =
    "Aucune donn\xE9"
    "e \xE0 traiter";

// Every test reads the same interface.lng, found through the QUENDRA_FIXTURES path macro.
std::string fixture_path() {
  return std::string(QUENDRA_FIXTURES) + "/interface.lng";
}

// A file that marks a default gives that language (DE for the fixture), a file without such a mark
// gives EN, and a missing file gives an empty string with HasLanguageFile false.
TEST(ModuleTranslatorTest, ReadsTheDefaultLanguageOnlyFromAnExistingFile) {
  ModuleTranslator with_file(fixture_path());
  EXPECT_TRUE(with_file.HasLanguageFile());
  EXPECT_EQ(with_file.ReadFileLanguage(), "DE");
  // The inner block below closes the stream before the translator opens the file, so the rows are
  // on disk when it reads them.
  const std::string no_default = (std::filesystem::temp_directory_path() / "quendra_no_default.lng").string();
  { std::ofstream(no_default) << "EN:>Add item\nDE:>Hinzu\n\n"; }
  ModuleTranslator without_default(no_default);
  EXPECT_EQ(without_default.ReadFileLanguage(), "EN");
  std::filesystem::remove(no_default);
  ModuleTranslator without(fixture_path() + ".missing");
  EXPECT_FALSE(without.HasLanguageFile());
  EXPECT_EQ(without.ReadFileLanguage(), "");
}

// One translator and one module go through DE, FR, IT and back to DE. MsgWriteComplete stays
// English at every step, so a text the file does not translate is left as it is.
TEST(ModuleTranslatorTest, ModuleTextsFollowEveryLanguageChange) {
  ModuleTranslator translator(fixture_path());
  TzelPlugin module(nullptr);
  struct Step {
    const char* language;
    std::string no_data;
  };
  const std::vector<Step> steps = {
      {"DE", kNoDataDe},
      {"FR", kNoDataFr},                 // from the English original, not from the German text
      {"IT", "No data for processing"},  // a language the file does not hold gives English again
      {"DE", kNoDataDe},
  };
  for (const Step& step : steps) {
    translator.TranslateModule(module, step.language, "EN");
    EXPECT_EQ(module.MessageTexts()->MsgNoData, step.no_data) << step.language;
    EXPECT_EQ(module.MessageTexts()->MsgWriteComplete, "Data have been processed successfully") << step.language;
  }
  // A text the module set itself since the last pass is its new original.
  ModuleMessageTexts own = *module.MessageTexts();
  // The new value is a text the file holds, so the FR pass must translate it instead of bringing
  // back the former message.
  own.MsgNoData = "Add item";
  module.SetMessageTexts(own);
  translator.TranslateModule(module, "FR", "EN");
  EXPECT_EQ(module.MessageTexts()->MsgNoData, "Ajouter un \xE9l\xE9ment");
}

// TranslateTexts hands the callback a translate function and reports whether a file was there.
// With a missing file the callback must never run, which FAIL enforces.
TEST(ModuleTranslatorTest, TextPassesAndTheDialog) {
  ModuleTranslator translator(fixture_path());
  std::string text = "Unable to parse data";
  EXPECT_TRUE(translator.TranslateTexts(
      "DE", "EN", [&](const PluginTranslator::TextTranslation& translate) { text = translate(text); }));
  EXPECT_EQ(text, "Daten nicht lesbar");

  ModuleTranslator missing(fixture_path() + ".missing");
  EXPECT_FALSE(missing.TranslateTexts("DE", "EN", [](const PluginTranslator::TextTranslation&) { FAIL(); }));

  TzelPlugin module(nullptr);
  module.UseTranslator(std::make_unique<ModuleTranslator>(fixture_path()));
  // With an empty language, TranslateComponentTexts returns false and leaves the form alone, and
  // it sets the module's language to NONE as a side effect.
  module.SetLanguage("");
  TForm form;
  form.Caption = "Options";
  EXPECT_FALSE(TranslateComponentTexts(module, form));  // an empty language becomes "NONE"
  EXPECT_EQ(module.Language(), "NONE");
  module.SetLanguage("DE");
  EXPECT_TRUE(TranslateComponentTexts(module, form));
  EXPECT_EQ(form.Caption, "Optionen");
}

// The language file beside the library (here: beside the test program), and modules made with the factory the
// library registers at start-up.
class LanguageFileBesideLibrary : public ::testing::Test {
 protected:
  // The fixture is copied to the running module's path with the .lng extension. The factory is
  // registered before any module is made, because MakeModule builds modules through it.
  void SetUp() override {
    std::filesystem::copy_file(fixture_path(), language_file_,
                               std::filesystem::copy_options::overwrite_existing);
    RegisterTranslatorFactory(&MakeModuleTranslator);
  }
  // The factory is unregistered so no later test makes modules with it. Both files are removed so
  // the next test starts without a language file or settings.
  void TearDown() override {
    RegisterTranslatorFactory(nullptr);
    std::filesystem::remove(language_file_);
    std::filesystem::remove(settings_file_);
  }
  // A module created as the library creates it, with its settings in a file of its own.
  std::unique_ptr<TaPlugin> MakeModule() {
    auto module = std::make_unique<TaPlugin>(nullptr);
    // AfterConstruction runs before the host location is set. The settings file lies beside the
    // test program, so TearDown can remove it.
    module->AfterConstruction();
    HostLocation location;
    location.INIFile = settings_file_;
    module->SetHostLocation(location);
    return module;
  }

  // Members are initialized in declaration order, so base_ is ready before the two paths built
  // from it.
  const std::filesystem::path base_ = std::filesystem::path(platform::own_module_path());
  const std::string language_file_ = std::filesystem::path(base_).replace_extension(".lng").string();
  const std::string settings_file_ = std::filesystem::path(base_).replace_extension(".ini").string();
};

// A module made through the factory takes the file's default language, DE. It translates both its
// own message texts and its messages table.
TEST_F(LanguageFileBesideLibrary, TheModuleAndItsMessageTableSpeakTheFileLanguage) {
  std::unique_ptr<TaPlugin> module = MakeModule();
  EXPECT_EQ(module->Language(), "DE");
  EXPECT_EQ(module->MessageTexts()->MsgNoData, kNoDataDe);
  EXPECT_EQ(module->Messages()->Texts.ErrParseData, "Daten nicht lesbar");

  // The parser items the host shows: translated, except where a translation would split the items text.
  int32_t result = 0;
  // Items are only filled after OnLoad and then OnBeforeGetParserItems. The size check guards the
  // read of index 6, and items 1 and 6 are expected to stay English while item 0 is translated.
  module->OnLoad(*module, nullptr, result);
  module->OnBeforeGetParserItems(*module);
  const std::vector<TParserItem>& items = module->ParserItems().items();
  ASSERT_GE(items.size(), 7u);
  EXPECT_EQ(items[0].Description, "Vollst\xE4ndiges Datenpaket");
  EXPECT_EQ(items[1].Description, "Data packet");
  EXPECT_EQ(items[6].Name, "CLIENTID");
  EXPECT_EQ(items[6].Description, "Client ID");

  module->ChangeLanguage("FR");
  EXPECT_EQ(module->MessageTexts()->MsgNoData, kNoDataFr);
  EXPECT_EQ(module->Messages()->Texts.ErrParseData,
            "Donn\xE9"
            "es illisibles");
  // Going back to EN restores every English original, including ErrConfigChange with its %s
  // placeholder intact.
  module->ChangeLanguage("EN");
  EXPECT_EQ(module->MessageTexts()->MsgNoData, "No data for processing");
  EXPECT_EQ(module->Messages()->Texts.ErrParseData, "Unable to parse data");
  EXPECT_EQ(module->Messages()->Texts.ErrConfigChange, "Error occurred while changing the configuration (%s)");
}

TEST_F(LanguageFileBesideLibrary, TheOptionsDialogSpeaksTheModuleLanguage) {
  // The dialog translator is a global hook. The local Unregister object clears it when the test
  // scope ends, even when an ASSERT returns early.
  RegisterDialogTranslator([](TaPlugin& module, TComponent& form) { TranslateComponentTexts(module, form); });
  struct Unregister {
    ~Unregister() { RegisterDialogTranslator(nullptr); }
  } unregister;
  std::unique_ptr<TaPlugin> module = MakeModule();
  struct Case {
    const char* language;
    std::string cancel, page, label, header;
  };
  const std::vector<Case> cases = {
      {"DE", "Abbrechen", "XML-Daten", "Name des Wurzelknotens", "Bezeichnung"},
      {"FR", "Annuler",
       "Donn\xE9"
       "es XML",
       "Nom du n\x9C"
       "ud racine",
       "Nom"},  // 1252 holds the "oe" ligature
      {"EN", "Cancel", "XML data", "Root node name", "Name"},
  };
  // A new form is made for each language, and FormCreate translates it into the module's current
  // language.
  for (const Case& c : cases) {
    module->ChangeLanguage(c.language);
    TfrmOption form(HostOf(*module));
    form.FormCreate();
    EXPECT_EQ(form.btnCancel->Caption, c.cancel) << c.language;
    EXPECT_EQ(form.FindComponent("p_0_0")->GetStrProp("Caption"), c.page) << c.language;
    EXPECT_EQ(form.FindComponent("lblBegSign")->GetStrProp("Caption"), c.label) << c.language;
    EXPECT_EQ(form.XMLs->Column(0).Header, c.header) << c.language;
    EXPECT_EQ(form.BegSign->Text, "Data") << c.language;  // what the user typed stays
  }
}

}  // namespace
}  // namespace quendra
