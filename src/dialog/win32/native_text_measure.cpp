#include "dialog/win32/native_text_measure.h"

#include <algorithm>

#include "component/buttons.h"

namespace quendra {

namespace {

// What the native controls draw around their texts, in pixels. A push button: its border, the default
// button's extra frame and the focus rectangle inside, with room to spare; a check box or radio button: the
// mark, the gap of half a digit's width that the system leaves after it and the focus rectangle around the
// text; a group frame: the caption's inset from each corner; a drop-down list: the arrow button, the field's
// edges and the item's margins; a column header and a grid cell: their margins.
constexpr int kButtonMarginX = 8;
constexpr int kButtonMarginY = 4;
constexpr int kFocusMargin = 2;
constexpr int kGroupCaptionInset = 9;
constexpr int kDropDownItemMargin = 3;
constexpr int kColumnHeaderMargin = 8;
constexpr int kGridCellMargin = 6;

// Texts that show "&" as an accelerator mark in their control.
bool ShowsPrefix(TextChrome chrome) {
  switch (chrome) {
    case TextChrome::DropDown:
    case TextChrome::ColumnHeader:
    case TextChrome::GridCell:
      return false;
    default:
      return true;
  }
}

}  // namespace

std::string NativeTextMeasure::SideBarText(const TControl& side_bar, const std::string& caption,
                                           int button_width) const {
  const int inner = button_width > 0 ? std::max(button_width - 2 * kButtonMarginX, 1) : 0;
  return LiteralCaption(BreakLines(side_bar, caption, inner));
}

std::string LiteralCaption(const std::string& caption) {
  std::string out;
  for (char c : caption) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

NativeTextMeasure::NativeTextMeasure(HFONT font, HFONT title_font, const TControl* title)
    : font_(font), title_font_(title_font), title_(title), dc_(CreateCompatibleDC(nullptr)) {}

SIZE NativeTextMeasure::TextExtent(HFONT font, const std::string& text, bool prefix, int wrap_width) const {
  if (!dc_) return {0, 0};
  SelectedObject selected(dc_.get(), font);
  RECT r{0, 0, std::max(wrap_width, 0), 0};
  // Without a width to wrap to, the text keeps to one line unless it holds line breaks of its own.
  UINT flags = DT_CALCRECT | DT_EXPANDTABS;
  if (wrap_width > 0)
    flags |= DT_WORDBREAK;
  else if (text.find('\n') == std::string::npos)
    flags |= DT_SINGLELINE;
  if (!prefix) flags |= DT_NOPREFIX;
  DrawTextA(dc_.get(), text.c_str(), static_cast<int>(text.size()), &r, flags);
  return {r.right - r.left, r.bottom - r.top};
}

std::string NativeTextMeasure::BreakLines(const TControl& shown_by, const std::string& text,
                                          int width) const {
  if (!dc_ || width <= 0) return text;
  SelectedObject selected(dc_.get(), &shown_by == title_ ? title_font_ : font_);
  std::string out, line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t space = text.find(' ', at);
    const std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
    at = space == std::string::npos ? text.size() : space + 1;
    if (word.empty()) continue;
    const std::string longer = line.empty() ? word : line + " " + word;
    SIZE extent{0, 0};
    GetTextExtentPoint32A(dc_.get(), longer.c_str(), static_cast<int>(longer.size()), &extent);
    if (line.empty() || extent.cx <= width) {
      line = longer;
    } else {
      out += line + "\r\n";
      line = word;
    }
  }
  return out + line;
}

TSize NativeTextMeasure::operator()(const TControl& shown_by, const std::string& text, TextChrome chrome,
                                    int wrap_width) const {
  const HFONT font = &shown_by == title_ ? title_font_ : font_;
  const auto* button = dynamic_cast<const TButton*>(&shown_by);
  const bool literal = button != nullptr && button->NoPrefix;
  const std::string shown = literal ? LiteralCaption(text) : text;
  const bool prefix = ShowsPrefix(chrome);
  switch (chrome) {
    case TextChrome::Label: {
      const SIZE s = TextExtent(font, shown, prefix, wrap_width);
      return {s.cx, s.cy};
    }
    case TextChrome::Button: {
      const SIZE s = TextExtent(font, shown, prefix, 0);
      return {s.cx + 2 * kButtonMarginX, s.cy + 2 * kButtonMarginY};
    }
    case TextChrome::SideBarButton: {
      const SIZE s = TextExtent(font, SideBarText(shown_by, text, wrap_width), prefix, 0);
      return {s.cx + 2 * kButtonMarginX, s.cy + 2 * kButtonMarginY};
    }
    case TextChrome::CheckBox:
    case TextChrome::RadioButton: {
      const SIZE s = TextExtent(font, shown, prefix, 0);
      const SIZE digit = TextExtent(font, "0", false, 0);
      const int mark = GetSystemMetrics(SM_CXMENUCHECK);
      return {mark + digit.cx / 2 + s.cx + 2 * kFocusMargin,
              std::max<int>(s.cy, GetSystemMetrics(SM_CYMENUCHECK)) + 2 * kFocusMargin};
    }
    case TextChrome::GroupCaption: {
      const SIZE s = TextExtent(font, shown, prefix, 0);
      return {s.cx + 2 * kGroupCaptionInset, s.cy};
    }
    case TextChrome::DropDown: {
      const SIZE s = TextExtent(font, shown, prefix, 0);
      return {
          s.cx + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXEDGE) + 2 * kDropDownItemMargin,
          s.cy + 2 * kDropDownItemMargin};
    }
    case TextChrome::ColumnHeader: {
      const SIZE s = TextExtent(font, shown, prefix, 0);
      return {s.cx + 2 * kColumnHeaderMargin, s.cy + 2 * kButtonMarginY};
    }
    case TextChrome::GridCell: {
      const SIZE s = TextExtent(font, shown, prefix, 0);
      return {s.cx + 2 * kGridCellMargin, s.cy};
    }
  }
  return {};
}

}  // namespace quendra
