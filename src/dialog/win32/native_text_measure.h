// Measures the dialog's texts as the view's native controls draw them: the text in the control's font, plus
// what the control draws around it (check mark, button border, drop-down arrow, margins). The dialog's layout
// asks through a TextMeasure (dialog/options_layout.h).
#pragma once

#include <windows.h>

#include <string>

#include "dialog/options_layout.h"
#include "dialog/win32/gdi_handles.h"

namespace quendra {

// "&" marks an accelerator in native captions; a caption shown as it stands has it doubled.
std::string LiteralCaption(const std::string& caption);

class NativeTextMeasure {
 public:
  // Texts of `title` are measured in `title_font`, all others in `font`; neither is owned.
  NativeTextMeasure(HFONT font, HFONT title_font, const TControl* title);

  TSize operator()(const TControl& shown_by, const std::string& text, TextChrome chrome,
                   int wrap_width) const;

  // What a side bar button `button_width` wide shows for `caption`: its words on as many lines as they need,
  // the lines broken here rather than by the button. (A button that wraps its label itself draws it into a
  // box as wide as its widest line, where wine breaks a line of several words once more and cuts off the
  // last line.)
  std::string SideBarText(const TControl& side_bar, const std::string& caption, int button_width) const;

 private:
  // The extent of `text` in `font`; with `wrap_width` > 0 broken between words at that width, without it
  // on one line unless the text holds line breaks.
  SIZE TextExtent(HFONT font, const std::string& text, bool prefix, int wrap_width) const;
  // `text` with line breaks between words wherever the next word would pass `width` pixels; a word wider
  // than that keeps a line of its own.
  std::string BreakLines(const TControl& shown_by, const std::string& text, int width) const;

  HFONT font_;
  HFONT title_font_;
  const TControl* title_;
  UniqueMemoryDc dc_;
};

}  // namespace quendra
