#include "dialog/test_page.h"

#include <exception>
#include <utility>

#include "base/ascii_text.h"
#include "dialog/grid_rows.h"

namespace quendra {

namespace {

// A value on one line of a grid cell: each line break (CR LF, CR or LF) becomes one space.
std::string OneLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

template <class T>
T& PlaceOn(TfrmOption& form, TNotebookPage& page, std::string name) {
  T& control = form.Create<T>(std::move(name));
  control.SetParent(&page);
  return control;
}

// Copies one property of the controls into the configuration: its value, or a string list's lines.
void CopySetting(TPersistent& controls_root, std::string_view path, TDataSourceCfg& cfg) {
  const PropertyRef from = ResolvePropertyPath(controls_root, path);
  std::string flat(path);
  for (char& c : flat)
    if (c == '.') c = '_';
  const PropertyInfo* info = cfg.FindProperty(flat);
  if (!from || info == nullptr) return;
  const PropertyRef to{&cfg, info};
  if (from.Kind() == PropertyKind::Object) {
    auto* source = dynamic_cast<TStringList*>(from.Object());
    auto* target = dynamic_cast<TStringList*>(to.Object());
    if (source != nullptr && target != nullptr) target->SetLines(source->Lines());
    return;
  }
  if (!info->Writable()) return;
  try {
    to.Set(from.Get());
  } catch (const EPropertyError&) {
    // A value the configuration refuses keeps its default, as a value the store could not read would.
  }
}

}  // namespace

TestPage::TestPage(TfrmOption& form, TNotebookPage& page) : form_(form), page_(page) {
  lblSample = &PlaceOn<TLabel>(form, page, "lblSample");
  lblSample->Caption = "Sample";
  edtSample = &PlaceOn<TEdit>(form, page, "edtSample");
  edtSample->MultiLine = true;
  btnRun = &PlaceOn<TButton>(form, page, "btnRun");
  btnRun->Caption = "Run";
  btnRun->OnClick = [this] { Run(); };
  TestRows = &PlaceOn<TStringGrid>(form, page, "TestRows");
  TestRows->ReadOnly = true;
  TestRows->AddColumn("Row");
  // Names such as "DATA_SOURCE_FULL_NAME" are long: the column widens to them when rows come.
  TestRows->AddColumn("Name").MinWidth = 96;
  TestRows->AddColumn("Data type");
  TestRows->AddColumn("Value").Stretch = true;
  lblWarnings = &PlaceOn<TLabel>(form, page, "lblWarnings");
  lblWarnings->Caption = "Warnings of the settings check";
  lbWarnings = &PlaceOn<TListBox>(form, page, "lbWarnings");
}

void TestPage::PreparePage() {
  edtSample->Text = form_.Host().LastBlock;
  TestRows->ClearRows();
  lbWarnings->Items.SetLines({});
}

void TestPage::ShowLines(std::vector<std::string> lines) {
  lbWarnings->Items.SetLines(std::move(lines));
  lbWarnings->SetItemIndex(-1);
}

void TestPage::Run() {
  TestRows->ClearRows();
  ShowLines({});
  if (!form_.Host().RunSample) return;
  SampleRun run;
  try {
    std::unique_ptr<TDataSourceCfg> settings = SettingsFromControls(form_);
    run = form_.Host().RunSample(*settings, edtSample->Text);
  } catch (const std::exception& failure) {
    // The dialog stays open: what went wrong shows where the warnings do.
    ShowLines({failure.what()});
    return;
  }
  for (const SampleValue& value : run.Values) {
    const std::size_t row = TestRows->AppendRow();
    TestRows->SetCell(0, row, std::to_string(value.Row));
    TestRows->SetCell(1, row, value.Name);
    TestRows->SetCell(2, row, value.DataType);
    TestRows->SetCell(3, row, OneLine(value.Value));
  }
  std::vector<std::string> lines = std::move(run.Warnings);
  lines.insert(lines.end(), run.Log.begin(), run.Log.end());
  ShowLines(std::move(lines));
}

std::unique_ptr<TDataSourceCfg> SettingsFromControls(TfrmOption& form) {
  auto cfg = std::make_unique<TDataSourceCfg>();
  for (const std::string& line : form.Host().Map.Lines()) {
    const std::string_view entry = TrimBlanks(line);
    if (entry.empty() || entry.front() == ';') continue;
    const std::string_view path = TrimBlanks(entry.substr(0, entry.find(',')));
    if (!path.empty()) CopySetting(form, path, *cfg);
  }
  // The grids' rows reach the hints only when OK is pressed; here they are taken as they stand.
  cfg->XMLs_Hint = RowsToText(*form.XMLs);
  cfg->Filters_Hint = RowsToText(*form.Filters);
  return cfg;
}

}  // namespace quendra
