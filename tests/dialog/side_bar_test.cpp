/*
 * Checks how TzelSideBar turns a carriage-return separated page list into groups and numbered
 * buttons. It also checks how the options dialog picks its first page from the form's tag and
 * which help contexts its pages and controls carry. The list cases call Build directly, while the
 * dialog cases open a form through the DialogTest fixture.
 */
#include "component/side_bar.h"

#include <gtest/gtest.h>

#include "dialog_fixture.h"

namespace quendra {
namespace {

TEST(SideBarTest, PageListGivesGroupsButtonsAndPageNumbers) {
  struct Case {
    const char* list;
    std::vector<std::string> groups;
    std::vector<std::tuple<std::string, int, int>> buttons;  // caption, image, page number
  };
  // A line at the start of the list names a group, and an indented "caption;image" line is a
  // button in that group. In the second case group B's buttons number from 10, following A's 0 and
  // 1. An image of 12345 is read as 123, a non-numeric image gives -1, and the empty list yields
  // no groups or buttons.
  const Case cases[] = {
      {"Parser\r XML data;0\r XML nodes;1\r Characters translation;2\r Filter;3\r Data format;4\r",
       {"Parser"},
       {{"XML data", 0, 0},
        {"XML nodes", 1, 1},
        {"Characters translation", 2, 2},
        {"Filter", 3, 3},
        {"Data format", 4, 4}}},
      {"A\r one\r two;7\rB\r three;12345\r four;x\r",
       {"A", "B"},
       {{"one", -1, 0}, {"two", 7, 1}, {"three", 123, 10}, {"four", -1, 11}}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    TzelSideBar bar;
    bar.Build(c.list);
    EXPECT_EQ(bar.Groups(), c.groups);
    ASSERT_EQ(bar.ButtonCount(), c.buttons.size());
    for (std::size_t i = 0; i < c.buttons.size(); ++i) {
      EXPECT_EQ(bar.Button(i).Caption, std::get<0>(c.buttons[i]));
      EXPECT_EQ(bar.Button(i).ImageIndex, std::get<1>(c.buttons[i]));
      EXPECT_EQ(bar.Button(i).PageNumber(), std::get<2>(c.buttons[i]));
    }
    // Headers are expected only with two or more groups, so the single-group Parser list shows
    // none.
    EXPECT_EQ(bar.ShowsGroupHeaders(), c.groups.size() > 1);
  }
}

class DialogSideBarTest : public testing::DialogTest {};

TEST_F(DialogSideBarTest, FirstPageByTheFormsTag) {
  struct Case {
    int tag;
    const char* page;
    const char* title;
  };
  // Tags 0 to 5 open page p_0_<tag>, while 6, 10 and -1 fall back to p_0_0. The title always
  // follows the page actually shown.
  const Case cases[] = {
      {0, "p_0_0", "XML data"},  {3, "p_0_3", "Filter"}, {2, "p_0_2", "Characters translation"},
      {10, "p_0_0", "XML data"}, {5, "p_0_5", "Test"},   {6, "p_0_0", "XML data"},
      {-1, "p_0_0", "XML data"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    auto form = Open(c.tag);
    ASSERT_NE(form->Notebook->ActivePage, nullptr);
    EXPECT_EQ(form->Notebook->ActivePage->Name(), c.page);
    EXPECT_EQ(form->lblTitle->Caption, c.title);
  }
}

TEST_F(DialogSideBarTest, PagesHaveTheirHelpContexts) {
  auto form = Open();
  // The filter page p_0_3 carries 80, the same context as pnlBottom, not the next number after its
  // neighbours.
  const std::pair<const char*, int> pages[] = {
      {"p_0_0", 50}, {"p_0_1", 51}, {"p_0_2", 52}, {"p_0_3", 80}, {"p_0_4", 53}};
  for (const auto& [name, help] : pages) {
    TNotebookPage* page = form->Notebook->FindPage(name);
    ASSERT_NE(page, nullptr) << name;
    EXPECT_EQ(page->HelpContext, help) << name;
  }
  EXPECT_EQ(form->HelpContext, 60);
  EXPECT_EQ(form->pnlBottom->HelpContext, 80);
  EXPECT_EQ(form->BegSign->HelpContext, 182);
  EXPECT_EQ(form->spSignTimeout->HelpContext, 182);
}

}  // namespace
}  // namespace quendra
