/*
 * Exercises the options dialog's sample test page, its place on the side bar, its grid layout and
 * its starting state. It also covers how SettingsFromControls captures values not yet saved, and
 * how Run fills the result rows and warnings. Each form gets a host whose RunSample forwards to
 * RunSample with fixed English texts, so a run uses whatever the controls hold at that moment.
 * Several tests also check through ModuleIni that nothing reached the settings store.
 */
#include "dialog/test_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog_fixture.h"

namespace quendra {
namespace {

class TestPageTest : public testing::DialogTest {
 protected:
  // A dialog whose host offers `last_block` and the module's sample run in English.
  std::unique_ptr<TfrmOption> OpenWithSampleRun(const std::string& last_block) {
    OptionsDialogHost host = MakeHost();
    host.LastBlock = last_block;
    // The lambda captures this, so texts_ and operator_texts_ must outlive the returned form;
    // every test keeps its form local to the test body, which holds this.
    host.RunSample = [this](TDataSourceCfg& settings, std::string_view sample) {
      return RunSample(settings, sample, texts_, operator_texts_);
    };
    auto form = std::make_unique<TfrmOption>(std::move(host));
    form->FormCreate();
    form->Show();
    return form;
  }

  static void AddRow(TStringGrid& grid, const std::vector<std::string>& cells) {
    // AppendRow returns the index of the new row; columns past the end of the given vector are
    // left as the grid created them.
    const std::size_t row = grid.AppendRow();
    for (std::size_t c = 0; c < cells.size(); ++c) grid.SetCell(c, row, cells[c]);
  }

  static std::vector<std::vector<std::string>> Cells(const TStringGrid& grid) {
    // Rows are counted with DataRowCount, so cells[0] is the first result row rather than the
    // header.
    std::vector<std::vector<std::string>> cells(grid.DataRowCount());
    for (std::size_t r = 0; r < cells.size(); ++r)
      for (std::size_t c = 0; c < grid.ColCount(); ++c) cells[r].push_back(grid.Cell(c, r));
    return cells;
  }

  const TTextResources texts_;
  const TOperatorTexts operator_texts_;
};

TEST_F(TestPageTest, ThePageIsTheLastButtonOfTheSideBar) {
  auto form = OpenWithSampleRun("");
  const TzelSideBar& bar = *form->SideBar;
  // The five settings pages plus Test make six buttons, and Test's page number 5 matches page
  // p_0_5.
  ASSERT_EQ(bar.ButtonCount(), 6u);
  EXPECT_EQ(bar.Button(5).Caption, "Test");
  EXPECT_EQ(bar.Button(5).PageNumber(), 5);
  EXPECT_EQ(&form->SampleTest().Page(), form->Notebook->FindPage("p_0_5"));
  const TStringGrid& rows = *form->SampleTest().TestRows;
  ASSERT_EQ(rows.ColCount(), 4u);
  const char* headers[] = {"Row", "Name", "Data type", "Value"};
  for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(rows.Column(c).Header, headers[c]);
  // Only the Value column stretches, and the whole grid is read-only.
  EXPECT_TRUE(rows.Column(3).Stretch);
  EXPECT_TRUE(rows.ReadOnly);
}

TEST_F(TestPageTest, TheSampleStartsAsTheLastReceivedBlock) {
  const struct { const char* last_block; } cases[] = {{"<Data><t>5</t></Data>"}, {""}};
  for (const auto& c : cases) {
    auto form = OpenWithSampleRun(c.last_block);
    EXPECT_EQ(form->SampleTest().edtSample->Text, c.last_block);
    // A fresh page shows no result rows and no warnings, whether or not a last block was offered.
    EXPECT_EQ(form->SampleTest().TestRows->DataRowCount(), 0u);
    EXPECT_EQ(form->SampleTest().lbWarnings->Items.Count(), 0u);
  }
}

TEST_F(TestPageTest, TheConfigurationHoldsWhatTheControlsHoldNow) {
  auto form = OpenWithSampleRun("");
  form->BegSign->Text = "Weather";
  form->spSignTimeout->Value = 250;
  form->chkAddNodeName->Checked = true;
  form->chkExpAttr->Checked = false;
  form->FmtDate->Text = "YYYY-MM-DD";
  form->spLocaleID->Value = 1031;
  form->LeftTrim->Checked = true;
  form->MapTransl0->Strings.SetLines({"Y", "N", "1"});
  AddRow(*form->XMLs, {"Temp", "Node", "Parse", "Float"});
  AddRow(*form->Filters, {"Contains", "Text", "MAINT", "Ignore"});
  // Grid rows come out encoded, for example Node, Parse, Float as 1||1||5, and Contains, Text,
  // MAINT, Ignore as 1||0||MAINT||0, each followed by CRLF.
  const std::unique_ptr<TDataSourceCfg> cfg = SettingsFromControls(*form);
  EXPECT_EQ(cfg->BegSign_Text, "Weather");
  EXPECT_EQ(cfg->spSignTimeout_Value, 250);
  EXPECT_TRUE(cfg->chkAddNodeName_Checked);
  EXPECT_FALSE(cfg->chkExpAttr_Checked);
  // chkExpNode is never set in this test, so this expects its default checked state.
  EXPECT_TRUE(cfg->chkExpNode_Checked);
  EXPECT_EQ(cfg->FmtDate_Text, "YYYY-MM-DD");
  EXPECT_EQ(cfg->spLocaleID_Value, 1031);
  EXPECT_TRUE(cfg->LeftTrim_Checked);
  EXPECT_EQ(cfg->MapTransl0_Strings.Lines(), (std::vector<std::string>{"Y", "N", "1"}));
  EXPECT_EQ(cfg->XMLs_Hint, "Temp||1||1||5\r\n");
  EXPECT_EQ(cfg->Filters_Hint, "1||0||MAINT||0\r\n");
  // Nothing went to the store, and the grids' hints wait for OK.
  EXPECT_EQ(ModuleIni(), "");
  EXPECT_EQ(form->XMLs->Hint, "");
}

TEST_F(TestPageTest, RunShowsTheRowsOfTheSampleUnderTheSettingsNotYetSaved) {
  auto form = OpenWithSampleRun("<Weather seq=\"1\">\r\n<Temp unit=\"C\">-3.5</Temp>\r\n</Weather>");
  form->BegSign->Text = "Weather";
  AddRow(*form->XMLs, {"Temp", "Node", "Parse", "Float"});
  form->SampleTest().Run();
  std::vector<std::vector<std::string>> cells = Cells(*form->SampleTest().TestRows);
  // One block gives eight rows under row number 1: six fixed fields about the packet and the
  // source, then Temp and its attribute unit.
  ASSERT_EQ(cells.size(), 8u);
  // The time stamp is now; the rest is literal: an element's value, then its attributes. Line breaks of a
  // value show as spaces.
  EXPECT_EQ(cells[2][1], "DATE_TIME_STAMP");
  // The stamp is overwritten with a fixed word so the whole table can be compared in one
  // expectation.
  cells[2][3] = "now";
  const std::string block = "<Weather seq=\"1\"> <Temp unit=\"C\">-3.5</Temp> </Weather>";
  EXPECT_EQ(cells, (std::vector<std::vector<std::string>>{{"1", "FULL_DATA_PACKET", "String", block},
                                                          {"1", "DATA_PACKET", "String", block},
                                                          {"1", "DATE_TIME_STAMP", "DateTime", "now"},
                                                          {"1", "DATA_SOURCE_ID", "Integer", "1"},
                                                          {"1", "DATA_SOURCE_FULL_NAME", "String", "Sample"},
                                                          {"1", "DATA_SOURCE_NAME", "String", "Sample"},
                                                          {"1", "Temp", "Float", "-3.5"},
                                                          {"1", "unit", "String", "C"}}));
  EXPECT_EQ(form->SampleTest().lbWarnings->Items.Count(), 0u);
  EXPECT_EQ(ModuleIni(), "");
}

TEST_F(TestPageTest, RunListsTheWarningsOfTheSettingsCheckAndWhatTheRunLogged) {
  auto form = OpenWithSampleRun("");
  AddRow(*form->XMLs, {"n", "Node", "Parse", "Integer"});
  AddRow(*form->XMLs, {"t", "Node", "Parse", "no such type"});
  form->SampleTest().edtSample->Text = "<Data><n>abc</n><t>7</t></Data>";
  form->SampleTest().Run();
  const std::vector<std::string>& lines = form->SampleTest().lbWarnings->Items.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(
      lines[0],
      "Warning: XML nodes table, line 2 \"t||1||1||-1\": the data type \"-1\" is unknown, values stay text");
  // The second line comes from what the run logged; only that it names the unparsable value abc is
  // checked.
  EXPECT_NE(lines[1].find("abc"), std::string::npos) << lines[1];
  const std::vector<std::vector<std::string>> cells = Cells(*form->SampleTest().TestRows);
  // Fourteen rows means two result rows of seven fields each: n lands in row 1 and t in row 2,
  // both kept as String.
  ASSERT_EQ(cells.size(), 14u);
  EXPECT_EQ(cells[6], (std::vector<std::string>{"1", "n", "String", "abc"}));
  EXPECT_EQ(cells[13], (std::vector<std::string>{"2", "t", "String", "7"}));
}

}  // namespace
}  // namespace quendra
