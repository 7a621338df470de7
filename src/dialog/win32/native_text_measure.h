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

 private:
  // The extent of `text` in `font`; with `wrap_width` > 0 broken between words at that width.
  SIZE TextExtent(HFONT font, const std::string& text, bool prefix, int wrap_width) const;

  HFONT font_;
  HFONT title_font_;
  const TControl* title_;
  UniqueMemoryDc dc_;
};

}  // namespace quendra
