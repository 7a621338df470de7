/*
 * Tests the options form's layout against a fake text measurer. SixPixelFont sizes text at 6
 * pixels a character and 13 a line, breaking at word gaps, plus a margin per kind of control taken
 * from Chrome. Lengthen doubles every caption, header and short item list to stand in for longer
 * translations. FitTexts takes the measurer and the frame size, then sets the form's minimum size
 * and bounds; ArrangeControls places the controls for a given client size. Misfits arranges the
 * form and lists every text that lacks room and every control outside its parent, outside the
 * client area or overlapping a sibling.
 */
#include "dialog/options_layout.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dialog/options_dialog.h"
#include "dialog_fixture.h"

namespace quendra {
namespace {

// What a view adds around a text, as a view of this dialog might: enough to tell the kinds apart.
TSize Chrome(TextChrome chrome) {
  switch (chrome) {
    case TextChrome::Label:
      return {0, 0};
    case TextChrome::Button:
    case TextChrome::SideBarButton:
    case TextChrome::ColumnHeader:
      return {16, 8};
    case TextChrome::CheckBox:
    case TextChrome::RadioButton:
      return {20, 4};
    case TextChrome::GroupCaption:
      return {18, 0};
    case TextChrome::DropDown:
      return {27, 6};
    case TextChrome::GridCell:
      return {12, 0};
  }
  // Reached only by a value outside the listed kinds, which gets no margin.
  return {};
}

// A font of 6 pixels a character and 13 a line, whose lines break between words.
TSize SixPixelFont(const TControl&, const std::string& text, TextChrome chrome, int wrap_width) {
  const TSize extra = Chrome(chrome);
  // A wrap width of zero or less means no wrapping; otherwise the margin comes out of the room
  // first.
  const int room = wrap_width > 0 ? wrap_width - extra.Width : 0;
  std::istringstream words(text);
  std::string word;
  int lines = 1, line = 0, widest = 0;
  while (words >> word) {
    const int w = 6 * static_cast<int>(word.size());
    if (line == 0) {
      line = w;
    } else if (room > 0 && line + 6 + w > room) {
      ++lines;
      line = w;
    } else {
      line += 6 + w;
    }
    widest = std::max(widest, line);
  }
  // For example, "ab cd" as a Button measures 12+6+12+16 = 46 by 13+8 = 21.
  return {widest + extra.Width, 13 * lines + extra.Height};
}

// Texts about twice as long as the English ones, as some languages have them.
void Lengthen(TComponent& owner) {
  auto longer = [](std::string& text) {
    // "OK" becomes "OK OK"; empty texts stay empty, so absent captions do not start needing room.
    if (!text.empty()) text += " " + text;
  };
  for (std::size_t i = 0; i < owner.ComponentCount(); ++i) {
    TComponent& c = owner.Components(i);
    if (auto* label = dynamic_cast<TLabel*>(&c)) longer(label->Caption);
    if (auto* box = dynamic_cast<TCheckBox*>(&c)) longer(box->Caption);
    if (auto* button = dynamic_cast<TButton*>(&c)) longer(button->Caption);
    if (auto* group = dynamic_cast<TGroupBox*>(&c)) longer(group->Caption);
    if (auto* radio = dynamic_cast<TRadioGroup*>(&c)) longer(radio->Caption);
    if (auto* button = dynamic_cast<TSideBarButton*>(&c)) longer(button->Caption);
    if (auto* grid = dynamic_cast<TGridColumn*>(&c)) longer(grid->Header);
    // Lists of ten or more items are left as they are.
    if (auto* items = dynamic_cast<TItemsControl*>(&c); items && items->Items.Count() < 10) {
      std::vector<std::string> lines = items->Items.Lines();
      for (std::string& line : lines) longer(line);
      items->Items.SetLines(lines);
    }
    // Recurses into each component's own components, so nested controls are lengthened too.
    Lengthen(c);
  }
}

// Where `control` lies in the form's client area.
TBounds OnForm(const TControl& control) {
  TBounds b = control.Bounds();
  // Parent offsets are summed up to, but not including, the topmost parent, which yields
  // coordinates within the form's client area.
  for (const TControl* p = control.Parent(); p != nullptr && p->Parent() != nullptr; p = p->Parent()) {
    b.Left += p->Left();
    b.Top += p->Top();
  }
  return b;
}

class OptionsLayoutTest : public testing::DialogTest {
 protected:
  // The frame handed to FitTexts; the form's minimum width and height are never below the least
  // client size plus this frame.
  static constexpr TSize kFrame{8, 27};

  // Everything the view would show with its texts measured, for a client area of `client`; one line per
  // text that would not fit and per control outside its parent.
  std::vector<std::string> Misfits(TfrmOption& form, TSize client) {
    // Arranges first, so every bound checked below belongs to this client size.
    form.ArrangeControls(client.Width, client.Height);
    std::vector<std::string> misfits;
    auto check = [&](const TControl& control, const std::string& text, TSize need, TSize room) {
      if (need.Width > room.Width || need.Height > room.Height)
        misfits.push_back(control.Name() + " \"" + text + "\" needs " + std::to_string(need.Width) + "x" +
                          std::to_string(need.Height) + ", has " + std::to_string(room.Width) + "x" +
                          std::to_string(room.Height));
    };
    auto room = [](const TControl& c) { return TSize{c.Width(), c.Height()}; };
    Walk(form, [&](TComponent& c) {
      // Labels wrap at their own width, at least 1 so that wrapping stays on. The title label is
      // checked against the side-bar captions further down instead.
      if (auto* label = dynamic_cast<TLabel*>(&c); label && label != form.lblTitle)
        check(*label, label->Caption,
              SixPixelFont(*label, label->Caption, TextChrome::Label, std::max(label->Width(), 1)),
              room(*label));
      if (auto* box = dynamic_cast<TCheckBox*>(&c))
        check(*box, box->Caption, SixPixelFont(*box, box->Caption, TextChrome::CheckBox, 0), room(*box));
      if (auto* button = dynamic_cast<TButton*>(&c))
        check(*button, button->Caption, SixPixelFont(*button, button->Caption, TextChrome::Button, 0),
              room(*button));
      if (auto* group = dynamic_cast<TGroupBox*>(&c))
        check(*group, group->Caption, SixPixelFont(*group, group->Caption, TextChrome::GroupCaption, 0),
              {group->Width(), group->Height()});
      if (auto* combo = dynamic_cast<TComboBox*>(&c))
        for (const std::string& item : combo->Items.Lines())
          check(*combo, item, SixPixelFont(*combo, item, TextChrome::DropDown, 0), {combo->Width(), 22 + 6});
      if (auto* radio = dynamic_cast<TRadioGroup*>(&c))
        for (std::size_t i = 0; i < radio->Items.Count(); ++i) {
          // Each radio item must fit in its own cell, and that cell must lie inside the group.
          const TBounds item = RadioItemBounds(*radio, i);
          check(*radio, radio->Items[i], SixPixelFont(*radio, radio->Items[i], TextChrome::RadioButton, 0),
                {item.Width, item.Height});
          if (item.Right() > radio->Width() || item.Bottom() > radio->Height())
            misfits.push_back(radio->Name() + " item " + std::to_string(i) + " lies outside the group");
        }
      if (auto* grid = dynamic_cast<TStringGrid*>(&c)) {
        int columns = 0;
        for (std::size_t col = 0; col < grid->ColCount(); ++col) {
          const TGridColumn& column = grid->Column(col);
          check(*grid, column.Header, SixPixelFont(*grid, column.Header, TextChrome::ColumnHeader, 0),
                {column.Width, 100});
          for (const std::string& item : column.ComboItems.Lines())
            check(*grid, item, SixPixelFont(*grid, item, TextChrome::GridCell, 0), {column.Width, 100});
          columns += column.Width;
        }
        // The columns at their least widths fit beside the scroll bar.
        if (columns + 24 > grid->Width()) misfits.push_back(grid->Name() + " is narrower than its columns");
      }
      // Every control inside what holds it, and the pages' controls inside the form's client area.
      if (auto* control = dynamic_cast<TControl*>(&c); control && control->Parent() != nullptr) {
        const TBounds b = control->Bounds();
        const TWinControl& parent = *control->Parent();
        // Controls placed straight on the form skip this check; the client-area check below covers
        // them.
        if (&parent != &form &&
            (b.Left < 0 || b.Top < 0 || b.Right() > parent.Width() || b.Bottom() > parent.Height()))
          misfits.push_back(control->Name() + " lies outside " + parent.Name());
        const TBounds on_form = OnForm(*control);
        if (on_form.Right() > client.Width || on_form.Bottom() > client.Height)
          misfits.push_back(control->Name() + " lies outside the form's client area");
        // Nothing covers another control, apart from the two replacement fields that take turns.
        for (const TControl* other : parent.Controls()) {
          // Only siblings further right, or in the same column and lower, are compared, so each
          // pair is tested from one side only.
          if (other == control || other->Left() < b.Left ||
              (other->Left() == b.Left && other->Top() <= b.Top))
            continue;
          const bool turns = (control == form.comboTransChar && other == form.edtTransStr) ||
                             (control == form.edtTransStr && other == form.comboTransChar);
          const TBounds o = other->Bounds();
          if (!turns && o.Left < b.Right() && b.Left < o.Right() && o.Top < b.Bottom() && b.Top < o.Bottom())
            misfits.push_back(control->Name() + " and " + other->Name() + " overlap");
        }
      }
    });
    // Buttons are 8 pixels narrower than the bar. A caption wraps at that width and must fit the
    // common button height; the same caption must also fit unwrapped in the title label.
    const int side_bar_button = form.SideBar->Width() - 8;
    for (std::size_t i = 0; i < form.SideBar->ButtonCount(); ++i) {
      const std::string& caption = form.SideBar->Button(i).Caption;
      check(*form.SideBar, caption,
            SixPixelFont(*form.SideBar, caption, TextChrome::SideBarButton, side_bar_button),
            {side_bar_button, form.Layout().SideBarButtonHeight()});
      check(*form.lblTitle, caption, SixPixelFont(*form.lblTitle, caption, TextChrome::Label, 0),
            room(*form.lblTitle));
    }
    return misfits;
  }

  // Depth first: a component is visited before the components it owns.
  template <class Visit>
  static void Walk(TComponent& owner, const Visit& visit) {
    for (std::size_t i = 0; i < owner.ComponentCount(); ++i) {
      visit(owner.Components(i));
      Walk(owner.Components(i), visit);
    }
  }

  // Each misfit goes on its own indented line of the failure message.
  static std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
  }
};

// A 1x1 measurer makes every text fit, so the form keeps its default 464x419 window and 448x378
// client area, and every control keeps its designed place.
TEST_F(OptionsLayoutTest, TextsThatFitKeepTheDefaultSizesAndPlaces) {
  auto form = Open();
  // A font so small that every text fits where it stands.
  form->FitTexts([](const TControl&, const std::string&, TextChrome, int) { return TSize{1, 1}; }, kFrame);
  EXPECT_EQ(form->MinWidth, 464);
  EXPECT_EQ(form->MinHeight, 419);
  EXPECT_EQ(form->Bounds(), (TBounds{839, 242, 464, 419}));
  EXPECT_EQ(form->Layout().MinClientSize(), (TSize{448, 378}));
  // The client area of the default form: a notebook of 320 x 290.
  form->ArrangeControls(448, 378);
  struct Case {
    const TControl* control;
    TBounds bounds;
  };
  const Case cases[] = {
      {form->SideBar, {0, 0, 120, 332}},
      {form->lblTitle, {124, 4, 320, 28}},
      {form->Notebook, {124, 38, 320, 290}},
      {form->lblBegSign, {8, 12, 120, 16}},
      {form->BegSign, {136, 8, 170, 22}},
      {form->spSignTimeout, {136, 38, 90, 22}},
      {form->chkNameUpper, {8, 148, 300, 20}},
      {form->lblXMLs, {4, 4, 312, 16}},
      {form->XMLs, {4, 24, 312, 230}},
      {form->btnAddXML, {4, 260, 90, 25}},
      {form->btnDelXML, {98, 260, 90, 25}},
      {form->comboTransDirection, {78, 4, 160, 22}},
      {form->btnClearTransl, {244, 4, 72, 23}},
      {form->gbTran, {4, 32, 312, 150}},
      {form->comboChar, {82, 18, 220, 22}},
      {form->rgTransMode, {8, 46, 140, 22}},
      {form->comboTransChar, {154, 46, 148, 22}},
      {form->chkRemoveBelow32, {8, 74, 145, 20}},
      {form->chkRemoveAbove127, {156, 74, 150, 20}},
      {form->rgCharReg, {8, 98, 296, 44}},
      {form->lbTranslations, {4, 204, 312, 82}},
      {form->gbDateFormat, {4, 72, 312, 214}},
      {form->FmtDateTime, {112, 70, 190, 22}},
      {form->lblFmtNote, {8, 96, 296, 30}},
      {form->chkUseNowTime, {8, 150, 296, 20}},
      {form->spLocaleID, {122, 174, 90, 22}},
      {form->lblLocaleNote, {8, 198, 296, 14}},
      {form->pnlBottom, {0, 332, 448, 46}},
      {form->btnOK, {187, 10, 75, 25}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.control->Bounds(), c.bounds) << c.control->Name();
  // Radio items start 8 pixels in and sit 93 apart, so the third begins at 8 + 2*93.
  EXPECT_EQ(RadioItemBounds(*form->rgCharReg, 2), (TBounds{8 + 2 * 93, 18, 89, 18}));
  EXPECT_EQ(form->Layout().SideBarButtonHeight(), 44);
}

// English and doubled texts, each at the least client size and at a larger one. Nothing may misfit
// in any of them, and the form's minimum never drops below the default 464x419.
TEST_F(OptionsLayoutTest, EveryTextGetsTheRoomItNeeds) {
  struct Case {
    const char* what;
    bool longer;
    TSize more;  // beyond the least client area
  };
  const Case cases[] = {
      {"English texts, least size", false, {0, 0}},
      {"English texts, larger", false, {230, 120}},
      {"long texts, least size", true, {0, 0}},
      {"long texts, larger", true, {230, 120}},
  };
  for (const Case& c : cases) {
    auto form = Open();
    if (c.longer) Lengthen(*form);
    form->FitTexts(&SixPixelFont, kFrame);
    const TSize least = form->Layout().MinClientSize();
    EXPECT_EQ(form->MinWidth, std::max(464, least.Width + kFrame.Width)) << c.what;
    EXPECT_EQ(form->MinHeight, std::max(419, least.Height + kFrame.Height)) << c.what;
    const std::vector<std::string> misfits =
        Misfits(*form, {least.Width + c.more.Width, least.Height + c.more.Height});
    EXPECT_TRUE(misfits.empty()) << c.what << Lines(misfits);
  }
}

// The owner window sits at 100,50 and is 1000 wide and 700 tall. On first opening, the grown form
// is centred on it: Left = 100 + (1000 - W)/2. When bounds come from the store, their Left and Top
// of 10 and 20 are kept. Width becomes exactly the least client width plus the frame; height keeps
// the earlier value when that is larger.
TEST_F(OptionsLayoutTest, LongTextsGrowTheFormKeepingItOverTheHost) {
  struct Case {
    const char* what;
    std::string stored;  // the store's bounds, if any
    bool centred;
  };
  const Case cases[] = {
      {"first opening", "", true},
      {"bounds from the store", "[Common]\r\nLeft=10\r\nTop=20\r\nHeight=430\r\nWidth=470\r\n", false},
  };
  for (const Case& c : cases) {
    if (!c.stored.empty()) WriteFile(location_.IniFile, c.stored);
    owner_ = TBounds{100, 50, 1000, 700};
    auto form = Open();
    const TBounds before = form->Bounds();
    Lengthen(*form);
    form->FitTexts(&SixPixelFont, kFrame);
    const TSize least = form->Layout().MinClientSize();
    const TBounds after = form->Bounds();
    EXPECT_GT(form->MinWidth, 464) << c.what;
    EXPECT_EQ(after.Width, least.Width + kFrame.Width) << c.what;
    EXPECT_EQ(after.Height, std::max(before.Height, least.Height + kFrame.Height)) << c.what;
    if (c.centred) {
      EXPECT_EQ(after.Left, 100 + (1000 - after.Width) / 2) << c.what;
      EXPECT_EQ(after.Top, 50 + (700 - after.Height) / 2) << c.what;
    } else {
      EXPECT_EQ(after.Left, 10) << c.what;
      EXPECT_EQ(after.Top, 20) << c.what;
    }
  }
}

TEST_F(OptionsLayoutTest, SideBarTakesTheWidestCaptionAndLeavesRoomForOneMoreButton) {
  auto form = Open();
  form->SideBar->Button(2).Caption = "Zeichenuebersetzungstabelle";  // one word, wider than the button
  form->FitTexts(&SixPixelFont, kFrame);
  // 27 characters at 6 pixels, plus the SideBarButton margin of 16, gives 178.
  const int word = 6 * 27 + 16;
  EXPECT_EQ(form->Layout().SideBarButtonHeight(), 44);
  const TSize least = form->Layout().MinClientSize();
  form->ArrangeControls(least.Width, least.Height);
  // The bar is the widest button plus 8, and the title starts 4 pixels past the bar.
  EXPECT_EQ(form->SideBar->Width(), word + 8);
  EXPECT_EQ(form->lblTitle->Left(), word + 8 + 4);

  // A caption that wraps to more lines than a button holds makes every button taller; six still fit.
  auto tall = Open();
  tall->SideBar->Button(0).Caption =
      "Aaaaaaaaaaaaa Bbbbbbbbbbbbb Ccccccccccccc";  // a word a line in 96 pixels
  tall->FitTexts(&SixPixelFont, kFrame);
  const int height = tall->Layout().SideBarButtonHeight();
  // Three lines of 13, plus the 8-pixel margin, gives 47.
  EXPECT_EQ(height, 13 * 3 + 8);
  const TSize tall_least = tall->Layout().MinClientSize();
  // Six buttons of that height, each with a 2-pixel gap, plus a 4-pixel top margin, fit above the
  // bottom panel.
  EXPECT_GE(tall_least.Height - kBottomPanelHeight, 4 + 6 * (height + 2));
}

TEST_F(OptionsLayoutTest, TheNoteWrapsToTheWidthOfItsGroup) {
  auto form = Open();
  form->FitTexts(&SixPixelFont, kFrame);
  const TSize least = form->Layout().MinClientSize();
  struct Case {
    int more_width;
    int lines;
  };
  // 112 characters: at 6 pixels each, 3 lines in 296 pixels, 2 in 526.
  for (const Case c : {Case{0, 3}, Case{230, 2}}) {
    form->ArrangeControls(least.Width + c.more_width, least.Height);
    // The note never drops below its default height of 30, so two lines (26) still give 30.
    EXPECT_EQ(form->lblFmtNote->Height(), std::max(30, 13 * c.lines)) << c.more_width;
    // The next checkbox follows the note with a 2-pixel gap, whatever the note's height.
    EXPECT_EQ(form->chkUseNowDate->Top(), form->lblFmtNote->Top() + form->lblFmtNote->Height() + 2);
  }
}

TEST_F(OptionsLayoutTest, GridColumnsFitTheirHeadersAndItemsAndTheThirdStretches) {
  auto form = Open();
  form->FitTexts(&SixPixelFont, kFrame);
  struct Case {
    TStringGrid* grid;
    std::vector<int> widths;
  };
  // Headers at 6 pixels a character plus 16, drop-down items plus 12, never under 64.
  const Case cases[] = {
      {form->XMLs, {64, 6 * 9 + 12, 64, 6 * 9 + 16}},  // "Attribute", "Data type"
      {form->Filters,
       {6 * 12 + 12, 6 * 10 + 12, 6 * 10 + 16, 64}},  // "Not contains", "Reg. expr.", "Expression"
  };
  for (const Case& c : cases) {
    for (std::size_t col = 0; col < c.grid->ColCount(); ++col) {
      EXPECT_EQ(c.grid->Column(col).Width, c.widths[col]) << c.grid->Name() << " " << col;
      // Only the third column (index 2) stretches to take up spare width.
      EXPECT_EQ(c.grid->Column(col).Stretch, col == 2) << c.grid->Name() << " " << col;
    }
  }
}

}  // namespace
}  // namespace quendra
