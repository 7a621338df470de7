// The language file the Windows build puts beside the library: its own language is English, and every text
// the options dialog shows has a German and a French translation.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../dialog/dialog_fixture.h"
#include "dialog/options_dialog.h"
#include "dialog/test_page.h"
#include "quendra/module_translator.h"

namespace quendra {
namespace {

// Every text of the dialog a user can see, with where it is, in the order of the component tree.
std::vector<std::pair<std::string, std::string>> ShownTexts(TfrmOption& form) {
  // Each entry pairs the component name and property, such as "btnCancel.Caption", with its text.
  std::vector<std::pair<std::string, std::string>> texts;
  auto add = [&](const TComponent& c, const std::string& what, const std::string& text) {
    texts.emplace_back(c.Name() + "." + what, text);
  };
  // A std::function is used here so that the lambda can call itself recursively.
  std::function<void(TComponent&)> walk = [&](TComponent& owner) {
    for (std::size_t i = 0; i < owner.ComponentCount(); ++i) {
      TComponent& c = owner.Components(i);
      // The casts are independent, so a component matching several types adds one entry for each
      // match, for example a Caption and then a Hint.
      if (auto* x = dynamic_cast<TLabel*>(&c)) add(c, "Caption", x->Caption);
      if (auto* x = dynamic_cast<TCheckBox*>(&c)) add(c, "Caption", x->Caption);
      if (auto* x = dynamic_cast<TButton*>(&c)) add(c, "Caption", x->Caption);
      if (auto* x = dynamic_cast<TGroupBox*>(&c)) add(c, "Caption", x->Caption);
      if (auto* x = dynamic_cast<TRadioGroup*>(&c)) add(c, "Caption", x->Caption);
      if (auto* x = dynamic_cast<TNotebookPage*>(&c)) add(c, "Caption", x->Caption);
      if (auto* x = dynamic_cast<TSideBarButton*>(&c)) add(c, "Caption", x->Caption);
      // Separators and items tagged kPresetItemTag are left out.
      if (auto* x = dynamic_cast<TMenuItem*>(&c); x && !x->IsSeparator() && x->Tag() != kPresetItemTag)
        add(c, "Caption", x->Caption);
      // Every TControl adds its Hint, even an empty one; the translation check skips empty texts.
      if (auto* x = dynamic_cast<TControl*>(&c)) add(c, "Hint", x->Hint);
      // The character lists name characters; they are the same in every language.
      if (auto* x = dynamic_cast<TItemsControl*>(&c); x && x != form.comboChar && x != form.comboTransChar)
        for (std::size_t item = 0; item < x->Items.Count(); ++item)
          add(c, "Items[" + std::to_string(item) + "]", x->Items[item]);
      // The walk is depth-first in a fixed order, so the English list and a translated list line
      // up index by index.
      walk(c);
    }
  };
  walk(form);
  // Grid columns are not components, so their headers and combo items are collected here in column
  // order.
  for (TStringGrid* grid : {form.XMLs, form.Filters}) {
    for (std::size_t col = 0; col < grid->ColCount(); ++col) {
      const TGridColumn& column = grid->Column(col);
      add(*grid, "Column(" + std::to_string(col) + ").Header", column.Header);
      // Data type names are the names of the stored types, not interface texts.
      if (grid == form.XMLs && col == 3) continue;
      for (std::size_t item = 0; item < column.ComboItems.Count(); ++item)
        add(*grid, "Column(" + std::to_string(col) + ").Items[" + std::to_string(item) + "]",
            column.ComboItems[item]);
    }
  }
  return texts;
}

class BundledLanguageFileTest : public testing::DialogTest {
 protected:
  // The dialog through its creation sequence, in `language` ("" for the texts of the code).
  std::unique_ptr<TfrmOption> OpenIn(const std::string& language) {
    // Only a non-empty language installs a Translate hook; it passes "EN" as the source language
    // along with the chosen one.
    OptionsDialogHost host = MakeHost();
    if (!language.empty())
      host.Translate = [this, language](TComponent& form) {
        translator_.Translator().TranslateComponent(language, form, "EN");
      };
    auto form = std::make_unique<TfrmOption>(std::move(host));
    // Texts are read only after FormCreate, once the creation sequence has finished.
    form->FormCreate();
    return form;
  }

  ModuleTranslator translator_{QUENDRA_LANGUAGE_FILE};
};

TEST_F(BundledLanguageFileTest, TheFileIsEnglishSoModulesStartInEnglish) {
  EXPECT_EQ(translator_.ReadFileLanguage(), "EN");
}

TEST_F(BundledLanguageFileTest, EveryTextOfTheDialogIsTranslatedIntoGermanAndFrench) {
  struct Case {
    const char* language;
    std::set<std::string> same;  // words that read the same in that language
  };
  // Words listed here may read the same as the English text without counting as untranslated.
  const Case cases[] = {
      {"DE", {"OK", "Parser", "Filter", "Name", "Text", "Test"}},
      {"FR", {"OK", "Type", "Action", "Expression"}},
  };
  auto english_form = OpenIn("");
  const auto english = ShownTexts(*english_form);
  // More than 60 texts guards against a walk that finds next to nothing, which would pass
  // vacuously.
  ASSERT_GT(english.size(), 60u);
  for (const Case& c : cases) {
    auto form = OpenIn(c.language);
    const auto translated = ShownTexts(*form);
    // Equal sizes are required because the comparison below matches entries by index.
    ASSERT_EQ(translated.size(), english.size()) << c.language;
    for (std::size_t i = 0; i < english.size(); ++i) {
      const std::string& text = english[i].second;
      // Empty texts, words listed as the same, and the form's own caption are not required to
      // change.
      if (text.empty() || c.same.count(text) > 0 || text == english_form->Caption) continue;
      EXPECT_NE(translated[i].second, text)
          << c.language << ": " << english[i].first << " has no translation";
    }
  }
}

// Where an escape is followed by a hex-digit letter, the literal is split so that the letter is
// not swallowed into the escape.
TEST_F(BundledLanguageFileTest, TranslationsAsWritten) {
  auto german = OpenIn("DE");
  auto french = OpenIn("FR");
  struct Case {
    std::function<std::string(TfrmOption&)> text;
    std::string de, fr;
  };
  const Case cases[] = {
      {[](TfrmOption& f) { return f.SideBar->Button(2).Caption; },
       "Zeichen\xFC"
       "bersetzung",
       "Traduction des caract\xE8res"},
      {[](TfrmOption& f) { return f.btnLoadSave->Caption; }, "Laden & Speichern", "Charger & enregistrer"},
      {[](TfrmOption& f) { return f.btnCancel->Caption; }, "Abbrechen", "Annuler"},
      {[](TfrmOption& f) { return f.lblBegSign->Caption; }, "Wurzelknoten", "Nom du n\x9Cud racine"},
      {[](TfrmOption& f) { return f.chkRemoveBelow32->Caption; }, "Alle unter ASCII 32 entfernen",
       "Supprimer tout sous ASCII 32"},
      {[](TfrmOption& f) { return f.rgCharReg->Items[1]; },
       "Gro\xDF"
       "buchstaben",
       "Majuscules"},
      {[](TfrmOption& f) { return f.rgTransMode->Items[2]; }, "Durch Zeichen ersetzen",
       "Remplacer par un caract\xE8re"},
      {[](TfrmOption& f) { return f.Filters->Column(0).ComboItems[2]; }, "Enth\xE4lt nicht",
       "Ne contient pas"},
      {[](TfrmOption& f) { return f.XMLs->Column(3).Header; }, "Datentyp",
       "Type de donn\xE9"
       "es"},
      {[](TfrmOption& f) { return f.spSignTimeout->Hint; }, "Mit 0 gibt es kein Zeitlimit",
       "Avec 0, le d\xE9lai est illimit\xE9"},
      {[](TfrmOption& f) { return f.SideBar->Button(5).Caption; }, "Test", "Essai"},
      {[](TfrmOption& f) { return f.SampleTest().btnRun->Caption; }, "Ausf\xFChren",
       "Ex\xE9"
       "cuter"},
      {[](TfrmOption& f) { return f.SampleTest().TestRows->Column(3).Header; }, "Wert", "Valeur"},
      {[](TfrmOption& f) { return f.SampleTest().lblWarnings->Caption; },
       "Warnungen der Einstellungspr\xFC"
       "fung",
       "Avertissements de la v\xE9rification des r\xE9glages"},
      {[](TfrmOption& f) { return f.lblFmtNote->Caption; },
       "Hinweis: Alle Zeichen au\xDF"
       "er Buchstaben und Ziffern m\xFCssen in Anf\xFChrungszeichen stehen. "
       "Beispiel: / oder : geben Sie als \"/\" oder \":\" ein.",
       "Remarque : tout caract\xE8re autre qu'une lettre ou un chiffre doit \xEAtre mis entre guillemets. "
       "Exemple : / ou : se saisissent \"/\" ou \":\"."},
  };
  // The same getter reads each form, so both languages are checked at the same place in the
  // dialog.
  for (const Case& c : cases) {
    EXPECT_EQ(c.text(*german), c.de);
    EXPECT_EQ(c.text(*french), c.fr);
  }
}

}  // namespace
}  // namespace quendra
