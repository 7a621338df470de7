/*
 * Publishes the class tables for notebook pages, the notebook and side-bar buttons, and builds and
 * drives the side bar. Build turns a text list into groups and buttons, and each button keeps its
 * group number and its index within that group. SelectPage finds the button with a given page
 * number, activates the notebook page named "p_<group>_<index>" and calls OnSelect. Pages are
 * found among the notebook's child controls by name, so a page must follow that naming pattern for
 * a button to switch to it.
 */
#include "component/side_bar.h"

#include "base/ascii_text.h"
#include "component/property_binding.h"
#include "component/string_list.h"
#include "component/text_numbers.h"

namespace quendra {

using binding::Field;

const TClassInfo& TNotebookPage::StaticClass() {
  static const TClassInfo info{
      "TNotebookPage", &TWinControl::StaticClass(), {Field("Caption", &TNotebookPage::Caption)}};
  return info;
}

const TClassInfo& TNotebook::StaticClass() {
  static const TClassInfo info{"TNotebook", &TWinControl::StaticClass(), {}};
  return info;
}

// Keeps the child controls that are notebook pages, in Controls() order, using dynamic_cast.
std::vector<TNotebookPage*> TNotebook::Pages() const {
  std::vector<TNotebookPage*> pages;
  for (TControl* c : Controls())
    if (auto* page = dynamic_cast<TNotebookPage*>(c)) pages.push_back(page);
  return pages;
}

// Names are compared without regard to ASCII case. The first match wins, and the result is null
// when no page has the name.
TNotebookPage* TNotebook::FindPage(std::string_view name) const {
  for (TNotebookPage* page : Pages())
    if (SameTextAscii(page->Name(), name)) return page;
  return nullptr;
}

const TClassInfo& TSideBarButton::StaticClass() {
  static const TClassInfo info{"TSideBarButton",
                               &TComponent::StaticClass(),
                               {
                                   Field("Caption", &TSideBarButton::Caption),
                                   Field("ImageIndex", &TSideBarButton::ImageIndex),
                               }};
  return info;
}

const TClassInfo& TzelSideBar::StaticClass() {
  static const TClassInfo info{"TzelSideBar", &TWinControl::StaticClass(), {}};
  return info;
}

// A line that does not start with a space is a group header; a line that starts with a space is a
// button written as "caption;image". For example "Main" followed by " Data;3" gives group 0 "Main"
// and one button with Caption "Data", ImageIndex 3, Group 0 and Index 0.
void TzelSideBar::Build(std::string_view page_list) {
  // Old buttons are released and the selection is reset, since page numbers from the previous list
  // no longer apply.
  for (TSideBarButton* b : buttons_) RemoveComponent(*b);
  buttons_.clear();
  groups_.clear();
  selected_page_ = -1;
  TStringList lines;
  lines.SetText(page_list);
  int index_in_group = 0;
  for (const std::string& line : lines.Lines()) {
    if (TrimBlanks(line).empty()) continue;
    // Only a leading space marks a button, so a tab-indented line counts as a header. Each header
    // restarts the index count at 0.
    if (line.front() != ' ') {
      groups_.emplace_back(TrimBlanks(line));
      index_in_group = 0;
      continue;
    }
    // Buttons before any group header form a group of their own.
    if (groups_.empty()) groups_.emplace_back();
    const std::string_view text = TrimBlanks(line);
    const std::size_t semi = text.find(';');
    TSideBarButton& button = Create<TSideBarButton>({});
    button.Caption = std::string(TrimBlanks(text.substr(0, semi)));
    if (semi != std::string_view::npos) {
      // At most three characters of the image part are parsed: "; 1234" gives 123, while "12a"
      // fails to parse. A negative or unparsable value leaves ImageIndex unchanged.
      const std::string_view image = TrimBlanks(text.substr(semi + 1)).substr(0, 3);
      if (auto n = ParseInteger(image); n && *n >= 0) button.ImageIndex = static_cast<int>(*n);
    }
    // The group number is the position of the last header seen, or of the unnamed leading group.
    button.Group = static_cast<int>(groups_.size()) - 1;
    button.Index = index_in_group++;
    buttons_.push_back(&button);
  }
}

// The first button whose PageNumber() equals page wins. If no button has that number, the method
// returns false and the previous selection stays.
bool TzelSideBar::SelectPage(int page) {
  for (TSideBarButton* button : buttons_) {
    if (button->PageNumber() != page) continue;
    selected_page_ = page;
    if (Notebook != nullptr) {
      const std::string name = "p_" + std::to_string(button->Group) + "_" + std::to_string(button->Index);
      // If the named page does not exist, the notebook is left unchanged, but the selection is
      // still recorded and OnSelect still fires.
      if (TNotebookPage* target = Notebook->FindPage(name)) Notebook->ActivePage = target;
    }
    if (OnSelect) OnSelect(*button);
    return true;
  }
  return false;
}

}  // namespace quendra
