// The page "Test": tries the dialog's current settings, saved or not, on a sample. It holds the sample (at
// first the last block the instance received), a "Run" button, the rows the sample gives (one line per
// value: row number, name, data type, value) and below them the warnings of the settings check and what the
// run logged. Running makes a configuration from the controls and hands it to the module's sample run,
// which follows the instance's own data path; the instance, its clients and its settings store are never
// touched, and nothing of this page is stored.
#pragma once

#include <memory>
#include <string>

#include "dialog/options_dialog.h"
#include "settings/data_source_cfg.h"

namespace quendra {

class TestPage {
 public:
  // Places the page's controls on `page`; `form` owns them.
  TestPage(TfrmOption& form, TNotebookPage& page);

  // Puts the host's last received block into the sample; the rows and warnings start empty.
  void PreparePage();
  // Runs the sample with the settings the controls hold now and shows what it gave.
  void Run();

  TNotebookPage& Page() { return page_; }

  TLabel* lblSample = nullptr;
  TEdit* edtSample = nullptr;
  TButton* btnRun = nullptr;
  TStringGrid* TestRows = nullptr;
  TLabel* lblWarnings = nullptr;
  TListBox* lbWarnings = nullptr;

 private:
  void ShowLines(std::vector<std::string> lines);

  TfrmOption& form_;
  TNotebookPage& page_;
};

// A configuration holding what the dialog's controls hold now, for every setting of the form's settings
// map, the grids' rows as OK would store them. Nothing is read from or written to a store.
std::unique_ptr<TDataSourceCfg> SettingsFromControls(TfrmOption& form);

}  // namespace quendra
