// Where the options dialog's controls go. Every control keeps its default size where its text fits and grows
// where it does not, so that no caption, label, check box, radio button, drop-down item or column header is
// cut in any language; what the pages then need together becomes the form's least size.
//
// Texts are measured by the view (only it knows the fonts), through a TextMeasure it hands over once the
// language has been applied. Without one every text counts as fitting, and the layout is the default one.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "component/control.h"
#include "component/string_list.h"

namespace quendra {

class TfrmOption;
class TNotebookPage;
class TRadioGroup;
class TStringGrid;

struct TSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const TSize&) const = default;
};

// The kind of control that shows a text, which decides what the control draws around it.
enum class TextChrome {
  Label,          // the text alone
  Button,         // a push button's border and margins
  CheckBox,       // the check mark and its gap
  RadioButton,    // the radio mark and its gap
  GroupCaption,   // a group frame's caption, inset from the frame's corner
  DropDown,       // an item of a drop-down list, beside the drop-down arrow
  ColumnHeader,   // a grid column's header, with the header's margins
  GridCell,       // a grid cell's text, with the cell's margins
  SideBarButton,  // a side bar button: a push button whose caption may wrap
};

// The outer size a control needs to show `text` in full, in the font of `shown_by`, with its chrome. With
// `wrap_width` > 0 the control is that wide and its text may break between words to fit inside it (the
// result is wider only when a single word does not fit); with 0 the text stays on one line.
using TextMeasure = std::function<TSize(const TControl& shown_by, const std::string& text, TextChrome chrome,
                                        int wrap_width)>;

// The height of the title above the pages, where the form starts them.
inline constexpr int kTitleHeight = 28;

// Where item `index` of `group` sits, relative to the group: the items fill the group's columns row by row,
// below the caption.
TBounds RadioItemBounds(const TRadioGroup& group, std::size_t index);

class OptionsLayout {
 public:
  explicit OptionsLayout(TfrmOption& form);

  // Measures from now on with `measure` (none: every text fits); forgets what was measured before.
  void SetMeasure(TextMeasure measure);

  // The least client area at which every text is shown in full; never less than the default one.
  TSize MinClientSize();

  // Places every control for a client area of the given size; a smaller area is laid out as the least one.
  void Arrange(int client_width, int client_height);

  // The side bar's buttons: as wide as the side bar less its margins, as tall as the tallest caption needs.
  int SideBarButtonHeight();

 private:
  TSize Need(const TControl& control, const std::string& text, TextChrome chrome, int wrap_width = 0);
  TSize WidestItem(const TControl& control, const TStringList& items, TextChrome chrome);
  int SideBarWidth();
  int TitleHeight();
  int TitleMinWidth();

  // Each places the controls of its page for a page of the given size (at least the page's least size) and
  // returns that least size; a page whose controls keep their places whatever its size takes none.
  TSize LayoutXmlDataPage();
  TSize LayoutGridPage(TStringGrid& grid, int width, int height);
  TSize LayoutTranslationPage(int width, int height);
  TSize LayoutDataFormatPage(int width);
  TSize LayoutTestPage(int width, int height);
  TSize LayoutPage(std::size_t page, int width, int height);
  // Sets the grid's column widths; returns the least width of the grid.
  int FitGridColumns(TStringGrid& grid);
  // Places the bottom panel's buttons; returns the least width of the panel.
  int LayoutBottomPanel();

  TfrmOption& form_;
  TextMeasure measure_;
  std::map<std::tuple<const TControl*, std::string, TextChrome, int>, TSize> measured_;
};

}  // namespace quendra
