/*
 * Computes the options dialog's geometry from measured text. Each page's layout routine sizes its
 * controls to the larger of a fixed default and what the measure callback reports, places them,
 * and returns the least size that page needs. Text sizes come through Need, which caches them per
 * control, text, chrome and wrap width until SetMeasure installs a new measure. MinClientSize lays
 * out every page at 0 by 0 to collect those least sizes and adds the side bar, title and bottom
 * panel. Arrange then clamps the client area to that minimum and lays every page out again at the
 * notebook's real size.
 */
#include "dialog/options_layout.h"

#include <algorithm>

#include "dialog/options_dialog.h"
#include "dialog/test_page.h"

namespace quendra {

namespace {

// The default sizes: what the dialog looks like when every text fits.
constexpr int kPageWidth = 320;
constexpr int kPageHeight = 290;
constexpr int kSideBarButtonHeight = 44;
constexpr int kLabelHeight = 16;
constexpr int kFieldHeight = 22;
constexpr int kCheckHeight = 20;
constexpr int kButtonHeight = 25;
constexpr int kColumnWidth = 64;
// A grid's borders and its vertical scroll bar, which the columns never get.
constexpr int kGridFrame = 24;
constexpr int kGridMinHeight = 80;
constexpr int kListMinHeight = 40;
// The Test page's sample field and warnings list.
constexpr int kSampleHeight = 64;
constexpr int kWarningsHeight = 52;
// Radio items: inset from the group's sides, below its caption, one row each.
constexpr int kRadioInset = 8;
constexpr int kRadioTop = 18;
constexpr int kRadioRow = 20;
constexpr int kRadioGap = 4;

// Keeps the default extent unless the measured need is larger; a need of zero, as Need gives with
// no measure or an empty text, keeps the default.
int Grow(int default_extent, int need) {
  return std::max(default_extent, need);
}

// Sets the control's bounds and hands them back, so a caller can read Right() or Bottom() of what
// it just placed.
TBounds Place(TControl& control, TBounds bounds) {
  control.SetBounds(bounds);
  return bounds;
}

}  // namespace

// Fills the items row by row across the group's columns, and a Columns value below 1 counts as 1.
// With a width of 296 and two columns each cell is (296 - 16) / 2 = 140, so item 3 lands in column
// 1, row 1 at {148, 38, 136, 18}.
TBounds RadioItemBounds(const TRadioGroup& group, std::size_t index) {
  const int columns = std::max(1, group.Columns);
  const int cell = (group.Width() - 2 * kRadioInset) / columns;
  const int column = static_cast<int>(index % static_cast<std::size_t>(columns));
  const int row = static_cast<int>(index / static_cast<std::size_t>(columns));
  return {kRadioInset + cell * column, kRadioTop + kRadioRow * row, cell - kRadioGap, kRadioRow - 2};
}

OptionsLayout::OptionsLayout(TfrmOption& form) : form_(form) {}

// Replacing the measure drops every cached size, since those came from the old measure.
void OptionsLayout::SetMeasure(TextMeasure measure) {
  measure_ = std::move(measure);
  measured_.clear();
}

TSize OptionsLayout::Need(const TControl& control, const std::string& text, TextChrome chrome,
                          int wrap_width) {
  // With no measure or an empty text the need is an empty size, which lets Grow keep every
  // default.
  if (!measure_ || text.empty()) return {};
  // Sizes are cached per control address, text, chrome and wrap width, so the repeated layouts
  // that MinClientSize and Arrange run measure each text once per measure.
  const auto key = std::make_tuple(&control, text, chrome, wrap_width);
  if (auto it = measured_.find(key); it != measured_.end()) return it->second;
  const TSize size = measure_(control, text, chrome, wrap_width);
  measured_.emplace(key, size);
  return size;
}

// Width and height are maxed separately, so the result can pair the width of one item with the
// height of another; an empty list gives an empty size.
TSize OptionsLayout::WidestItem(const TControl& control, const TStringList& items, TextChrome chrome) {
  TSize widest;
  for (const std::string& item : items.Lines()) {
    const TSize need = Need(control, item, chrome);
    widest.Width = std::max(widest.Width, need.Width);
    widest.Height = std::max(widest.Height, need.Height);
  }
  return widest;
}

int OptionsLayout::SideBarWidth() {
  // Every button is as wide as the widest caption needs; a caption may wrap between its words.
  int width = kSideBarWidth;
  const TzelSideBar& bar = *form_.SideBar;
  // Captions are measured wrapped at the default width less 8, so the bar grows past 120 only when
  // a caption cannot break to fit that width, such as a single word wider than 112 pixels.
  for (std::size_t i = 0; i < bar.ButtonCount(); ++i)
    width = std::max(
        width, Need(bar, bar.Button(i).Caption, TextChrome::SideBarButton, kSideBarWidth - 8).Width + 8);
  return width;
}

int OptionsLayout::SideBarButtonHeight() {
  // Heights are measured at the bar's actual button width, which SideBarWidth may have grown, so
  // wider buttons can need fewer wrapped lines; the least is kSideBarButtonHeight.
  const int width = SideBarWidth() - 8;
  int height = kSideBarButtonHeight;
  const TzelSideBar& bar = *form_.SideBar;
  for (std::size_t i = 0; i < bar.ButtonCount(); ++i)
    height = std::max(height, Need(bar, bar.Button(i).Caption, TextChrome::SideBarButton, width).Height);
  return height;
}

int OptionsLayout::TitleMinWidth() {
  // The title shows the caption of whichever page is selected.
  int width = 0;
  const TzelSideBar& bar = *form_.SideBar;
  for (std::size_t i = 0; i < bar.ButtonCount(); ++i)
    width = std::max(width, Need(*form_.lblTitle, bar.Button(i).Caption, TextChrome::Label).Width);
  return width;
}

// The title never goes below kTitleHeight and rises to the tallest caption any page could show in
// it.
int OptionsLayout::TitleHeight() {
  int height = kTitleHeight;
  const TzelSideBar& bar = *form_.SideBar;
  for (std::size_t i = 0; i < bar.ButtonCount(); ++i)
    height = std::max(height, Need(*form_.lblTitle, bar.Button(i).Caption, TextChrome::Label).Height);
  return height;
}

TSize OptionsLayout::LayoutXmlDataPage() {
  TfrmOption& f = form_;
  const TSize begsign_label = Need(*f.lblBegSign, f.lblBegSign->Caption, TextChrome::Label);
  const TSize timeout_label = Need(*f.lblSignTimeout, f.lblSignTimeout->Caption, TextChrome::Label);
  // Both labels share one column at least 120 wide, and the fields start 8 pixels past it; with
  // the default 120 the fields sit at 136 and end at 306.
  const int label_width = std::max({120, begsign_label.Width, timeout_label.Width});
  const int field_left = 8 + label_width + 8;
  Place(*f.lblBegSign, {8, 12, label_width, Grow(kLabelHeight, begsign_label.Height)});
  Place(*f.BegSign, {field_left, 8, 170, kFieldHeight});
  Place(*f.lblSignTimeout, {8, 42, label_width, Grow(kLabelHeight, timeout_label.Height)});
  Place(*f.spSignTimeout, {field_left, 38, 90, kFieldHeight});
  int right = field_left + 170;
  int top = 76;
  // The four check boxes stack from 76 down with 4 pixels between them, each at least 300 wide;
  // right tracks the widest row so the least width covers it.
  for (TCheckBox* box : {f.chkExpNode, f.chkExpAttr, f.chkAddNodeName, f.chkNameUpper}) {
    const TSize need = Need(*box, box->Caption, TextChrome::CheckBox);
    const TBounds b = Place(*box, {8, top, Grow(300, need.Width), Grow(kCheckHeight, need.Height)});
    right = std::max(right, b.Right());
    top = b.Bottom() + 4;
  }
  // This page takes no size argument and only reports its need, never below 320 by 290; with
  // default heights the last box ends at 168, so the height stays 290.
  return {std::max(kPageWidth, right + 8), std::max(kPageHeight, top + 4)};
}

int OptionsLayout::FitGridColumns(TStringGrid& grid) {
  int width = kGridFrame;
  // A grid nobody edits needs no room for typing: its columns start at what their headers need.
  const int least = grid.ReadOnly ? 0 : kColumnWidth;
  for (std::size_t c = 0; c < grid.ColCount(); ++c) {
    TGridColumn& column = grid.Column(c);
    // A drop-down column shows its item texts in full; the drop-down list that edits a cell may be wider.
    const int items = column.Editor == TColumnEditor::PickList
                          ? WidestItem(grid, column.ComboItems, TextChrome::GridCell).Width
                          : 0;
    // Each column's width is written back into the grid here, as the largest of the least width,
    // its own MinWidth, its header text and, for a drop-down column, its widest item.
    column.Width =
        std::max({least, column.MinWidth, Need(grid, column.Header, TextChrome::ColumnHeader).Width, items});
    width += column.Width;
  }
  // The total includes kGridFrame, so two editable columns of 64 each give 24 + 128 = 152 pixels.
  return width;
}

TSize OptionsLayout::LayoutGridPage(TStringGrid& grid, int width, int height) {
  TfrmOption& f = form_;
  // Any grid other than XMLs is paired with the Filter label and buttons.
  TLabel& label = &grid == f.XMLs ? *f.lblXMLs : *f.lblFilters;
  TButton& add = &grid == f.XMLs ? *f.btnAddXML : *f.btnAddFilter;
  TButton& del = f.DeleteButtonOf(grid);
  const TSize label_need = Need(label, label.Caption, TextChrome::Label);
  const TSize add_need = Need(add, add.Caption, TextChrome::Button);
  const TSize del_need = Need(del, del.Caption, TextChrome::Button);
  const int button_height = std::max({kButtonHeight, add_need.Height, del_need.Height});
  const int add_width = Grow(90, add_need.Width);
  const int del_width = Grow(90, del_need.Width);
  const int label_height = Grow(kLabelHeight, label_need.Height);
  const int grid_top = 4 + label_height + 4;
  // The least width covers the label, both buttons with their 4-pixel gaps, and the fitted grid
  // columns; the least height keeps kGridMinHeight for the grid between label and buttons.
  const TSize least{std::max({kPageWidth, label_need.Width + 8, 4 + add_width + 4 + del_width + 4,
                              FitGridColumns(grid) + 8}),
                    std::max(kPageHeight, grid_top + kGridMinHeight + 6 + button_height + 5)};
  width = std::max(width, least.Width);
  height = std::max(height, least.Height);
  // Buttons are anchored 5 pixels above the bottom and the grid takes everything between its top
  // and 6 pixels above them; at a height of 290 with a 16-pixel label and 25-pixel buttons, the
  // buttons sit at 260 and the grid runs from 24 with a height of 230.
  const int button_top = height - 5 - button_height;
  Place(label, {4, 4, width - 8, label_height});
  Place(grid, {4, grid_top, width - 8, button_top - 6 - grid_top});
  Place(add, {4, button_top, add_width, button_height});
  Place(del, {4 + add_width + 4, button_top, del_width, button_height});
  return least;
}

TSize OptionsLayout::LayoutTranslationPage(int width, int height) {
  TfrmOption& f = form_;
  TGroupBox& group = *f.gbTran;
  // First row: the direction with its label, and "Clear" at the right edge.
  const TSize direction_label = Need(*f.lblTransDirection, f.lblTransDirection->Caption, TextChrome::Label);
  const int direction_label_width = Grow(70, direction_label.Width);
  // The direction combo and Clear grow with their longest texts, and the first row's least width
  // adds them with their gaps; Clear is then pinned to the right edge at whatever width the page
  // gets.
  const int direction_width =
      Grow(160, WidestItem(*f.comboTransDirection, f.comboTransDirection->Items, TextChrome::DropDown).Width);
  const TSize clear = Need(*f.btnClearTransl, f.btnClearTransl->Caption, TextChrome::Button);
  const int clear_width = Grow(72, clear.Width);
  const int clear_height = Grow(23, clear.Height);
  int least_width = 4 + direction_label_width + 4 + direction_width + 6 + clear_width + 4;

  // Inside the group: the character, the mode with its replacement, the two range boxes, the case group.
  const TSize char_label = Need(*f.lblChar, f.lblChar->Caption, TextChrome::Label);
  const int char_label_width = Grow(70, char_label.Width);
  const int char_left = 8 + char_label_width + 4;
  const int char_width = Grow(120, WidestItem(*f.comboChar, f.comboChar->Items, TextChrome::DropDown).Width);
  const int mode_width =
      Grow(140, WidestItem(*f.rgTransMode, f.rgTransMode->Items, TextChrome::DropDown).Width);
  const int replacement_width =
      Grow(100, WidestItem(*f.comboTransChar, f.comboTransChar->Items, TextChrome::DropDown).Width);
  const TSize below = Need(*f.chkRemoveBelow32, f.chkRemoveBelow32->Caption, TextChrome::CheckBox);
  const TSize above = Need(*f.chkRemoveAbove127, f.chkRemoveAbove127->Caption, TextChrome::CheckBox);
  const int below_width = Grow(145, below.Width);
  const int above_width = Grow(150, above.Width);
  const int range_height = std::max({kCheckHeight, below.Height, above.Height});
  TRadioGroup& cases = *f.rgCharReg;
  const TSize radio = WidestItem(cases, cases.Items, TextChrome::RadioButton);
  const int columns = std::max(1, cases.Columns);
  // Rows are the item count divided by the columns, rounded up: three items in two columns take
  // two rows.
  const int rows = (static_cast<int>(cases.Items.Count()) + columns - 1) / columns;
  // The case group needs room for every column at the widest item plus its gap, or for its
  // caption, and never less than 296.
  const int cases_width = std::max({296, 2 * kRadioInset + columns * (radio.Width + kRadioGap),
                                    Need(cases, cases.Caption, TextChrome::GroupCaption).Width});
  // The group's least width is its widest row: character combo, mode plus replacement, the longer
  // range box, the case group, or the group caption.
  const int group_width_least =
      std::max({char_left + char_width + 10, 8 + mode_width + 6 + replacement_width + 10,
                8 + std::max(below_width, above_width) + 6, 8 + cases_width + 8,
                Need(group, group.Caption, TextChrome::GroupCaption).Width});
  const TSize list_label = Need(*f.lblTranslations, f.lblTranslations->Caption, TextChrome::Label);
  least_width = std::max({least_width, kPageWidth, 4 + group_width_least + 4, list_label.Width + 8});
  width = std::max(width, least_width);

  Place(*f.lblTransDirection, {4, 8, direction_label_width, Grow(kLabelHeight, direction_label.Height)});
  Place(*f.comboTransDirection, {4 + direction_label_width + 4, 4, direction_width, kFieldHeight});
  Place(*f.btnClearTransl, {width - 4 - clear_width, 4, clear_width, clear_height});

  const int group_width = width - 8;
  Place(*f.lblChar, {8, 22, char_label_width, Grow(kLabelHeight, char_label.Height)});
  // The character combo and the replacement field stretch to 10 pixels short of the group's right
  // side, so they take up any extra width.
  Place(*f.comboChar, {char_left, 18, group_width - 10 - char_left, kFieldHeight});
  Place(*f.rgTransMode, {8, 46, mode_width, kFieldHeight});
  const int replacement_left = 8 + mode_width + 6;
  // The replacement combo and the replacement edit occupy the same rectangle.
  const TBounds replacement{replacement_left, 46, group_width - 10 - replacement_left, kFieldHeight};
  Place(*f.comboTransChar, replacement);
  Place(*f.edtTransStr, replacement);
  // The range boxes stand side by side where the group is wide enough, one below the other where not; the
  // least height of the page is the one with the boxes stacked.
  const bool side_by_side = 8 + below_width + 3 + above_width + 6 <= group_width;
  // With the default widths of 145 and 150 the boxes need 8 + 145 + 3 + 150 + 6 = 312 pixels, so
  // they stand side by side from a group width of 312, that is a page width of 320.
  const int stacked_extra = range_height + 4;
  int top = 74;
  Place(*f.chkRemoveBelow32, {8, top, below_width, range_height});
  // Stacked, the second box moves down one row and everything below it follows.
  if (!side_by_side) top += stacked_extra;
  Place(*f.chkRemoveAbove127, {side_by_side ? 8 + below_width + 3 : 8, top, above_width, range_height});
  top += range_height + 4;
  // The case group's height is its caption room plus its rows: two rows give 18 + 40 + 6 = 64.
  const int cases_height = kRadioTop + kRadioRow * rows + 6;
  Place(cases, {8, top, group_width - 16, cases_height});
  const int group_height = top + cases_height + 8;
  Place(group, {4, 32, group_width, group_height});

  const int list_label_top = 32 + group_height + 4;
  const int list_label_height = Grow(kLabelHeight, list_label.Height);
  const int list_top = list_label_top + list_label_height + 2;
  // list_top already holds the extra row when the boxes stacked, so stacked_extra is added only in
  // the side-by-side case to reach the stacked height.
  const TSize least{
      least_width, std::max(kPageHeight, list_top + (side_by_side ? stacked_extra : 0) + kListMinHeight + 4)};
  // The actual height only has to keep kListMinHeight for the list at the current arrangement; the
  // list takes whatever height remains.
  height = std::max(height, list_top + kListMinHeight + 4);
  Place(*f.lblTranslations, {4, list_label_top, width - 8, list_label_height});
  Place(*f.lbTranslations, {4, list_top, width - 8, height - list_top - 4});
  return least;
}

TSize OptionsLayout::LayoutDataFormatPage(int width) {
  TfrmOption& f = form_;
  TGroupBox& text = *f.gbTextFormat;
  TGroupBox& dates = *f.gbDateFormat;
  // least_inner gathers the widest content of either group.
  int least_inner = std::max(Need(text, text.Caption, TextChrome::GroupCaption).Width,
                             Need(dates, dates.Caption, TextChrome::GroupCaption).Width);
  const TSize left_trim = Need(*f.LeftTrim, f.LeftTrim->Caption, TextChrome::CheckBox);
  const TSize right_trim = Need(*f.RightTrim, f.RightTrim->Caption, TextChrome::CheckBox);
  least_inner = std::max({least_inner, 8 + left_trim.Width, 8 + right_trim.Width});

  TLabel* const format_labels[] = {f.lblFmtDate, f.lblFmtTime, f.lblFmtDateTime};
  int format_label_width = 100;
  int format_label_height = kLabelHeight;
  for (TLabel* label : format_labels) {
    const TSize need = Need(*label, label->Caption, TextChrome::Label);
    format_label_width = std::max(format_label_width, need.Width);
    format_label_height = std::max(format_label_height, need.Height);
  }
  const int field_left = 8 + format_label_width + 4;
  least_inner = std::max(least_inner, field_left + 120);
  const TSize use_date = Need(*f.chkUseNowDate, f.chkUseNowDate->Caption, TextChrome::CheckBox);
  const TSize use_time = Need(*f.chkUseNowTime, f.chkUseNowTime->Caption, TextChrome::CheckBox);
  const TSize locale_label = Need(*f.lblLocaleID, f.lblLocaleID->Caption, TextChrome::Label);
  const int locale_label_width = Grow(110, locale_label.Width);
  const TSize locale_note = Need(*f.lblLocaleNote, f.lblLocaleNote->Caption, TextChrome::Label);
  // The final 8 added here is the inner right margin of the groups.
  least_inner = std::max({least_inner, 8 + use_date.Width, 8 + use_time.Width,
                          8 + locale_label_width + 4 + 90, 8 + locale_note.Width}) +
                8;
  // The page's least width is the inner width plus 4 on each side, never below kPageWidth.
  const int least_width = std::max(kPageWidth, 4 + least_inner + 4);
  width = std::max(width, least_width);
  const int group_width = width - 8;

  Place(*f.LeftTrim, {8, 18, Grow(290, left_trim.Width), Grow(kCheckHeight, left_trim.Height)});
  // Each element from here on is placed from the bottom of the one above, so any measured height
  // pushes the rest down.
  const int right_trim_top = f.LeftTrim->Bounds().Bottom() + 2;
  Place(*f.RightTrim,
        {8, right_trim_top, Grow(290, right_trim.Width), Grow(kCheckHeight, right_trim.Height)});
  const int text_height = f.RightTrim->Bounds().Bottom() + 4;
  Place(text, {4, 4, group_width, text_height});

  int top = 18;
  TEdit* const format_fields[] = {f.FmtDate, f.FmtTime, f.FmtDateTime};
  for (std::size_t i = 0; i < 3; ++i) {
    // Labels sit 4 pixels lower than their fields; each row advances by the taller of field and
    // label-plus-4, then 4 more, which is 26 with default heights.
    Place(*format_labels[i], {8, top + 4, format_label_width, format_label_height});
    Place(*format_fields[i], {field_left, top, group_width - 10 - field_left, kFieldHeight});
    top += std::max(kFieldHeight, format_label_height + 4) + 4;
  }
  // The note wraps to the group's width and takes the lines it needs.
  const int note_width = group_width - 16;
  // The note's height depends on its wrap width, so the least height is reported for the width
  // given; MinClientSize passes 0, which lays the page at its least width and so at the narrowest
  // wrap.
  const int note_height =
      Grow(30, Need(*f.lblFmtNote, f.lblFmtNote->Caption, TextChrome::Label, note_width).Height);
  Place(*f.lblFmtNote, {8, top, note_width, note_height});
  top += note_height + 2;
  for (TCheckBox* box : {f.chkUseNowDate, f.chkUseNowTime}) {
    const TSize need = box == f.chkUseNowDate ? use_date : use_time;
    Place(*box, {8, top, Grow(296, need.Width), Grow(kCheckHeight, need.Height)});
    top = box->Bounds().Bottom() + 2;
  }
  top += 2;
  Place(*f.lblLocaleID, {8, top + 4, locale_label_width, Grow(kLabelHeight, locale_label.Height)});
  Place(*f.spLocaleID, {8 + locale_label_width + 4, top, 90, kFieldHeight});
  top += std::max(kFieldHeight, f.lblLocaleID->Height() + 4) + 2;
  Place(*f.lblLocaleNote, {8, top, Grow(note_width, locale_note.Width), Grow(14, locale_note.Height)});
  // Both groups' heights come from the bottoms of their last children, and the date group starts 4
  // pixels under the text group.
  const int dates_height = f.lblLocaleNote->Bounds().Bottom() + 2;
  const int dates_top = text.Bounds().Bottom() + 4;
  Place(dates, {4, dates_top, group_width, dates_height});
  // The page does not stretch to the notebook's height; only its width follows the notebook.
  return {least_width, std::max(kPageHeight, dates.Bounds().Bottom() + 4)};
}

TSize OptionsLayout::LayoutTestPage(int width, int height) {
  TestPage& t = form_.SampleTest();
  const TSize sample_label = Need(*t.lblSample, t.lblSample->Caption, TextChrome::Label);
  const TSize run = Need(*t.btnRun, t.btnRun->Caption, TextChrome::Button);
  const TSize warnings_label = Need(*t.lblWarnings, t.lblWarnings->Caption, TextChrome::Label);
  const int sample_label_height = Grow(kLabelHeight, sample_label.Height);
  const int run_width = Grow(75, run.Width);
  const int run_height = Grow(kButtonHeight, run.Height);
  const int warnings_label_height = Grow(kLabelHeight, warnings_label.Height);
  // Top down: the sample, "Run", the rows (taking what height is left), the warnings.
  const int sample_top = 4 + sample_label_height + 2;
  const int run_top = sample_top + kSampleHeight + 4;
  const int grid_top = run_top + run_height + 4;
  // Everything below the rows grid has a fixed height, so that grid alone takes any extra height
  // the page is given.
  const int below_grid = 4 + warnings_label_height + 2 + kWarningsHeight + 4;
  const TSize least{std::max({kPageWidth, sample_label.Width + 8, warnings_label.Width + 8, run_width + 8,
                              FitGridColumns(*t.TestRows) + 8}),
                    std::max(kPageHeight, grid_top + kGridMinHeight + below_grid)};
  width = std::max(width, least.Width);
  height = std::max(height, least.Height);
  const int grid_bottom = height - below_grid;
  Place(*t.lblSample, {4, 4, width - 8, sample_label_height});
  Place(*t.edtSample, {4, sample_top, width - 8, kSampleHeight});
  Place(*t.btnRun, {4, run_top, run_width, run_height});
  Place(*t.TestRows, {4, grid_top, width - 8, grid_bottom - grid_top});
  Place(*t.lblWarnings, {4, grid_bottom + 4, width - 8, warnings_label_height});
  Place(*t.lbWarnings, {4, grid_bottom + 4 + warnings_label_height + 2, width - 8, kWarningsHeight});
  return least;
}

// Page numbers match the side bar's tags 0 to 5; any other number places nothing and reports the
// default page size.
TSize OptionsLayout::LayoutPage(std::size_t page, int width, int height) {
  switch (page) {
    case 0:
      return LayoutXmlDataPage();
    case 1:
      return LayoutGridPage(*form_.XMLs, width, height);
    case 2:
      return LayoutTranslationPage(width, height);
    case 3:
      return LayoutGridPage(*form_.Filters, width, height);
    case 4:
      return LayoutDataFormatPage(width);
    case 5:
      return LayoutTestPage(width, height);
    default:
      return {kPageWidth, kPageHeight};
  }
}

int OptionsLayout::LayoutBottomPanel() {
  TfrmOption& f = form_;
  int widest_side = 0;
  // Each button keeps its Left and only gets its width and a height centred in the 46-pixel panel,
  // so a 25-pixel button sits at 10.
  for (TButton* button : {f.btnLoadSave, f.btnOK, f.btnCancel}) {
    const TSize need = Need(*button, button->Caption, TextChrome::Button);
    const int default_width = button == f.btnLoadSave ? 90 : 75;
    const int height = Grow(kButtonHeight, need.Height);
    button->SetBounds(
        {button->Left(), (kBottomPanelHeight - height) / 2, Grow(default_width, need.Width), height});
    // The side term uses the wider of Load/Save and Cancel so the symmetric total fits both: with
    // OK at 75, Load/Save at 90 and Cancel at 75 the least width is 2 * (37 + 1 + 4 + 90 + 8) =
    // 280.
    if (button != f.btnOK) widest_side = std::max(widest_side, button->Width());
  }
  // OK sits in the middle, the other two 4 pixels either side of it.
  return 2 * (f.btnOK->Width() / 2 + 1 + 4 + widest_side + 8);
}

TSize OptionsLayout::MinClientSize() {
  // The content area must hold the title's widest caption and every page's least size.
  TSize content{std::max(kPageWidth, TitleMinWidth()), kPageHeight};
  for (std::size_t page = 0; page < form_.Notebook->Pages().size(); ++page) {
    // Laying a page out at 0 by 0 places its controls at their least sizes as well as reporting
    // them; Arrange places them again afterwards.
    const TSize least = LayoutPage(page, 0, 0);
    content.Width = std::max(content.Width, least.Width);
    content.Height = std::max(content.Height, least.Height);
  }
  const int notebook_top = 4 + TitleHeight() + 6;
  // Room for one more side bar button than the dialog has.
  const int side_bar_height =
      4 + static_cast<int>(form_.SideBar->ButtonCount() + 1) * (SideBarButtonHeight() + 2) + 2;
  // The least width is side bar, content and margins side by side, or the bottom panel if wider;
  // the least height is the taller of content and side bar, plus the panel. With six 44-pixel
  // buttons the side bar alone needs 4 + 7 * 46 + 2 = 328.
  return {std::max(SideBarWidth() + 4 + content.Width + 4, LayoutBottomPanel()),
          std::max(notebook_top + content.Height + 4, side_bar_height) + kBottomPanelHeight};
}

void OptionsLayout::Arrange(int client_width, int client_height) {
  TfrmOption& f = form_;
  const TSize least = MinClientSize();
  // A client area smaller than the least is treated as the least, so controls keep their needed
  // sizes rather than shrinking below them.
  const int right = std::max(client_width, least.Width);
  // bottom is where the bottom panel starts; the side bar and notebook fill everything above it.
  const int bottom = std::max(client_height, least.Height) - kBottomPanelHeight;
  const int side_bar_width = SideBarWidth();
  const int content_left = side_bar_width + 4;
  const int content_width = right - content_left - 4;
  const int title_height = TitleHeight();
  f.SideBar->SetBounds({0, 0, side_bar_width, bottom});
  f.lblTitle->SetBounds({content_left, 4, content_width, title_height});
  f.bvlTitle->SetBounds({content_left, 4 + title_height + 2, content_width, 2});
  const int notebook_top = 4 + title_height + 6;
  // The notebook takes the rest below the title and its 2-pixel bevel, leaving 4 pixels above the
  // panel.
  f.Notebook->SetBounds({content_left, notebook_top, content_width, bottom - notebook_top - 4});
  const std::vector<TNotebookPage*> pages = f.Notebook->Pages();
  for (std::size_t page = 0; page < pages.size(); ++page) {
    // Every page, shown or not, is sized to the notebook and laid out, so each is ready at the
    // current size whichever the side bar selects.
    pages[page]->SetBounds({0, 0, f.Notebook->Width(), f.Notebook->Height()});
    LayoutPage(page, f.Notebook->Width(), f.Notebook->Height());
  }
  f.pnlBottom->SetBounds({0, bottom, right, kBottomPanelHeight});
  // Button sizes are set before BottomPanelResize runs, so that handler works with the measured
  // widths.
  LayoutBottomPanel();
  f.BottomPanelResize();
}

}  // namespace quendra
