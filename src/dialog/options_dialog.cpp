/*
 * Builds and runs the options form. The constructor creates the control tree (title, side bar, a
 * six-page notebook and the bottom buttons), sets each setting's control to its default, and wires
 * up the preset menu, translation map editor and test page. FormCreate then runs the one-time
 * setup from the host (help file, side bar, caption, character lists, translation) and loads the
 * stored settings into the controls. The grids' rows travel as text in their Hint: after
 * LoadSettings, TextToRows expands it into rows, and OkClick packs the rows back before Close
 * saves with mrOk. Stored bounds are clamped by SanitiseBounds, and FitTexts later raises the
 * minimum size to what the measured texts need.
 */
#include "dialog/options_dialog.h"

#include <algorithm>
#include <filesystem>

#include "dialog/grid_rows.h"
#include "dialog/preset_menu.h"
#include "dialog/test_page.h"
#include "dialog/translation_map_editor.h"
#include "settings/proxy_code_object.h"
#include "text/param_data_type.h"

namespace quendra {

namespace {

constexpr int kFormHelpContext = 60;
constexpr int kBottomPanelHelpContext = 80;
constexpr int kRootNodeHelpContext = 182;
// Windows keeps window coordinates within 16 bits; anything beyond is a damaged store.
constexpr int kCoordinateLimit = 32000;
constexpr int kMaxExtent = 8000;

// The owner and the visual parent may differ: a page's controls are owned by the form but parented
// to the page.
template <class T>
T& Place(TComponent& owner, TWinControl& parent, std::string name, TBounds bounds) {
  T& control = owner.Create<T>(std::move(name));
  control.SetBounds(bounds);
  control.SetParent(&parent);
  return control;
}

// A control with a caption: labels, buttons, check boxes.
template <class T>
T& PlaceCaptioned(TComponent& owner, TWinControl& parent, std::string name, std::string caption,
                  TBounds bounds) {
  T& control = Place<T>(owner, parent, std::move(name), bounds);
  control.Caption = std::move(caption);
  return control;
}

TLabel& PlaceLabel(TComponent& owner, TWinControl& parent, std::string name, std::string caption,
                   TBounds bounds) {
  return PlaceCaptioned<TLabel>(owner, parent, std::move(name), std::move(caption), bounds);
}

TCheckBox& PlaceCheckBox(TComponent& owner, TWinControl& parent, std::string name, std::string caption,
                         TBounds bounds) {
  return PlaceCaptioned<TCheckBox>(owner, parent, std::move(name), std::move(caption), bounds);
}

TButton& PlaceButton(TComponent& owner, TWinControl& parent, std::string name, std::string caption,
                     TBounds bounds) {
  return PlaceCaptioned<TButton>(owner, parent, std::move(name), std::move(caption), bounds);
}

TComboBox& PlaceCombo(TComponent& owner, TWinControl& parent, std::string name,
                      std::vector<std::string> items, TBounds bounds) {
  TComboBox& combo = Place<TComboBox>(owner, parent, std::move(name), bounds);
  combo.Items.SetLines(std::move(items));
  return combo;
}

TSpinEdit& PlaceSpin(TComponent& owner, TWinControl& parent, std::string name, double min, double max,
                     TBounds bounds) {
  TSpinEdit& spin = Place<TSpinEdit>(owner, parent, std::move(name), bounds);
  spin.MinValue = min;
  spin.MaxValue = max;
  return spin;
}

// The controls that edit a setting start at its default, so a setting the store lacks shows as the
// configuration would read it. The form's own bounds keep their design position instead.
void ApplySettingDefaults(TComponent& form) {
  // A fresh TProxyCodeObject supplies each default through row.Property. Only rows whose path
  // resolves to a control property on the form are written.
  TProxyCodeObject defaults;
  for (const TSettingRow& row : TProxyCodeObject::Settings()) {
    if (!row.Property.Writable() || row.Path.find('.') == std::string::npos) continue;
    if (const PropertyRef control = ResolvePropertyPath(form, row.Path))
      control.Set(row.Property.Get(defaults));
  }
}

TGridColumn& PickColumn(TStringGrid& grid, std::string header, std::vector<std::string> items) {
  TGridColumn& column = grid.AddColumn(std::move(header), TColumnEditor::PickList);
  column.ComboItems.SetLines(std::move(items));
  return column;
}

}  // namespace

const TClassInfo& TfrmOption::StaticClass() {
  static const TClassInfo info{"TfrmOption", &TForm::StaticClass(), {}};
  return info;
}

// The order matters. BuildTree must create the controls before ApplySettingDefaults resolves paths
// into them, and TestPage receives page p_0_5, which BuildTree creates.
TfrmOption::TfrmOption(OptionsDialogHost host)
    : host_(std::move(host)), layout_(std::make_unique<OptionsLayout>(*this)) {
  SetName("frmOption");
  BuildTree();
  ApplySettingDefaults(*this);
  BuildPresetMenu(*this);
  map_editor_ = std::make_unique<TranslationMapEditor>(*this);
  test_page_ = std::make_unique<TestPage>(*this, *Notebook->FindPage("p_0_5"));
}

TfrmOption::~TfrmOption() = default;

void TfrmOption::BuildTree() {
  // These are the design bounds. MinWidth already counts the side bar, whose width
  // RunFirstTimePart adds to the form later.
  SetBounds({839, 242, kFormWidth, kFormHeight});
  HelpContext = kFormHelpContext;
  MinWidth = kFormWidth + kSideBarWidth;
  MinHeight = kFormHeight;

  lblTitle = &PlaceLabel(*this, *this, "lblTitle", "", {4, 4, 320, kTitleHeight});
  lblTitle->FontName = "Arial";
  lblTitle->FontHeight = 19;
  bvlTitle = &Place<TBevel>(*this, *this, "bvlTitle", {4, 34, 320, 2});
  Notebook = &Place<TNotebook>(*this, *this, "Notebook", {4, 38, 320, 290});
  SideBar = &Place<TzelSideBar>(*this, *this, "SideBar", {0, 0, kSideBarWidth, 300});
  SideBar->Notebook = Notebook;
  // Selecting a side-bar button shows that button's caption as the page title.
  SideBar->OnSelect = [this](TSideBarButton& button) { lblTitle->Caption = button.Caption; };

  struct PageLayout {
    const char* name;
    const char* caption;
    int help;
  };
  // The names follow the side bar's p_<group>_<index> pattern, so SelectPage reaches these six
  // pages only through buttons in group 0 with indices 0 to 5.
  static constexpr PageLayout kPages[] = {
      {"p_0_0", "XML data", 50}, {"p_0_1", "XML nodes", 51},   {"p_0_2", "Characters translation", 52},
      {"p_0_3", "Filter", 80},   {"p_0_4", "Data format", 53}, {"p_0_5", "Test", 0}};
  std::vector<TNotebookPage*> pages;
  for (const PageLayout& layout : kPages) {
    TNotebookPage& page = Place<TNotebookPage>(*this, *Notebook, layout.name, {0, 0, 320, 290});
    page.Caption = layout.caption;
    page.HelpContext = layout.help;
    pages.push_back(&page);
  }
  Notebook->ActivePage = pages[0];
  BuildXmlDataPage(*pages[0]);
  // BuildGridPage sets the member pointers it receives by reference, so one builder serves both
  // the XMLs page and the Filters page.
  BuildGridPage(*pages[1], lblXMLs, "XML nodes and attributes processing", XMLs, "XMLs", btnAddXML,
                "btnAddXML", btnDelXML, "btnDelXML");
  BuildTranslationPage(*pages[2]);
  BuildGridPage(*pages[3], lblFilters, "Filter rules (data packets level)", Filters, "Filters", btnAddFilter,
                "btnAddFilter", btnDelFilter, "btnDelFilter");
  BuildDataFormatPage(*pages[4]);

  // The XMLs columns are Name, Type, Action and Data type. Column 3 gets its items later, in
  // RunFirstTimePart, from the data type names.
  XMLs->AddColumn("Name");
  PickColumn(*XMLs, "Type", {"All", "Node", "Attribute"});
  PickColumn(*XMLs, "Action", {"Ignore", "Parse"}).Stretch = true;
  PickColumn(*XMLs, "Data type", {});
  // The Filters columns are Situation, Type, Expression and Action; only Expression is free text.
  PickColumn(*Filters, "Situation", {"Disabled", "Contains", "Not contains"});
  PickColumn(*Filters, "Type", {"Text", "Reg. expr."});
  Filters->AddColumn("Expression").Stretch = true;
  PickColumn(*Filters, "Action", {"Ignore", "Parse"});

  pnlBottom = &Place<TPanel>(*this, *this, "pnlBottom", {0, 373, 344, kBottomPanelHeight});
  pnlBottom->HelpContext = kBottomPanelHelpContext;
  // Re-centres the bottom buttons whenever the panel changes size.
  pnlBottom->OnResize = [this] { BottomPanelResize(); };
  btnLoadSave = &PlaceButton(*this, *pnlBottom, "btnLoadSave", "Load & Save", {8, 10, 90, 25});
  btnLoadSave->NoPrefix = true;
  btnOK = &PlaceButton(*this, *pnlBottom, "btnOK", "OK", {102, 10, 75, 25});
  btnOK->OnClick = [this] { OkClick(); };
  btnCancel = &PlaceButton(*this, *pnlBottom, "btnCancel", "Cancel", {181, 10, 75, 25});
  // Cancel is both the default and the cancel button and closes with mrCancel. The OK path sets
  // mrOk in OkClick instead.
  btnCancel->Default = true;
  btnCancel->Cancel = true;
  btnCancel->ModalResult = TModalResult::mrCancel;
  pmPresets = &Create<TPopupMenu>("pmPresets");
  // BuildPresetMenu fills this menu during construction.
  btnLoadSave->DropDownMenu = pmPresets;
  OpenDialog = &Create<TOpenDialog>("OpenDialog");
  SaveDialog = &Create<TSaveDialog>("SaveDialog");
}

void TfrmOption::BuildXmlDataPage(TNotebookPage& page) {
  lblBegSign = &PlaceLabel(*this, page, "lblBegSign", "Root node name", {8, 12, 120, 16});
  lblBegSign->HelpContext = kRootNodeHelpContext;
  BegSign = &Place<TEdit>(*this, page, "BegSign", {136, 8, 170, 22});
  BegSign->Hint =
      "Characters with code less than #20 Hex are entered in format #XX (where XX is hexadecimal value of "
      "character code)";
  BegSign->HelpContext = kRootNodeHelpContext;
  lblSignTimeout = &PlaceLabel(*this, page, "lblSignTimeout", "Timeout (ms)", {8, 42, 120, 16});
  lblSignTimeout->HelpContext = kRootNodeHelpContext;
  spSignTimeout = &PlaceSpin(*this, page, "spSignTimeout", 0, 65535, {136, 38, 90, 22});
  spSignTimeout->Hint = "You may specify 0 for an unlimited timeout";
  spSignTimeout->HelpContext = kRootNodeHelpContext;
  chkExpNode = &PlaceCheckBox(*this, page, "chkExpNode", "Export node values", {8, 76, 300, 20});
  chkExpAttr = &PlaceCheckBox(*this, page, "chkExpAttr", "Export attribute values", {8, 100, 300, 20});
  chkAddNodeName =
      &PlaceCheckBox(*this, page, "chkAddNodeName", "Add node name to attribute name", {8, 124, 300, 20});
  chkNameUpper = &PlaceCheckBox(*this, page, "chkNameUpper", "Export names in upper case", {8, 148, 300, 20});
}

void TfrmOption::BuildGridPage(TNotebookPage& page, TLabel*& label, const char* caption, TStringGrid*& grid,
                               const char* grid_name, TButton*& add, const char* add_name, TButton*& del,
                               const char* del_name) {
  // The label is named "lbl" plus the grid name, for example lblXMLs.
  label = &PlaceLabel(*this, page, std::string("lbl") + grid_name, caption, {4, 4, 312, 16});
  grid = &Place<TStringGrid>(*this, page, grid_name, {4, 24, 312, 230});
  add = &PlaceButton(*this, page, add_name, "Add item", {4, 260, 90, 25});
  del = &PlaceButton(*this, page, del_name, "Delete item", {98, 260, 90, 25});
  // The handlers capture a copy of the pointer, not the reference parameter.
  TStringGrid* g = grid;
  add->OnClick = [this, g] { AddItem(*g); };
  del->OnClick = [this, g] { DeleteItem(*g); };
  // The current row is updated first because HasCurrentDataRow reads it. Selecting the header row
  // (0) disables Delete.
  grid->OnSelectCell = [this, g](int, int row) {
    g->SetRow(row);
    DeleteButtonOf(*g).Enabled = g->HasCurrentDataRow();
  };
  grid->OnRowInserted = [this, g] { UpdateDeleteButton(*g); };
  grid->OnRowDeleted = [this, g] { UpdateDeleteButton(*g); };
}

void TfrmOption::BuildTranslationPage(TNotebookPage& page) {
  lblTransDirection = &PlaceLabel(*this, page, "lblTransDirection", "Type", {4, 8, 70, 16});
  comboTransDirection = &PlaceCombo(*this, page, "comboTransDirection",
                                    {"Data packet", "String variables", "RAW data"}, {78, 4, 160, 22});
  btnClearTransl = &PlaceButton(*this, page, "btnClearTransl", "Clear", {244, 4, 72, 23});
  gbTran = &Place<TGroupBox>(*this, page, "gbTran", {4, 32, 312, 150});
  gbTran->Caption = "Filter";
  lblChar = &PlaceLabel(*this, *gbTran, "lblChar", "Character", {8, 22, 70, 16});
  comboChar = &PlaceCombo(*this, *gbTran, "comboChar", {}, {82, 18, 220, 22});
  rgTransMode =
      &PlaceCombo(*this, *gbTran, "rgTransMode",
                  {"Keep character", "Remove character", "Replace with character", "Replace with string"},
                  {8, 46, 140, 22});
  // comboTransChar and edtTransStr have the same bounds, and both start hidden.
  comboTransChar = &PlaceCombo(*this, *gbTran, "comboTransChar", {}, {154, 46, 148, 22});
  edtTransStr = &Place<TEdit>(*this, *gbTran, "edtTransStr", {154, 46, 148, 22});
  comboTransChar->Visible = false;
  edtTransStr->Visible = false;
  chkRemoveBelow32 =
      &PlaceCheckBox(*this, *gbTran, "chkRemoveBelow32", "Remove all below ASCII 32", {8, 74, 145, 20});
  chkRemoveBelow32->SetTag(0);
  chkRemoveAbove127 =
      &PlaceCheckBox(*this, *gbTran, "chkRemoveAbove127", "Remove all above ASCII 127", {156, 74, 150, 20});
  chkRemoveAbove127->SetTag(1);
  rgCharReg = &Place<TRadioGroup>(*this, *gbTran, "rgCharReg", {8, 98, 296, 44});
  rgCharReg->Caption = "Convert all characters";
  rgCharReg->Columns = 3;
  rgCharReg->SetTag(2);
  rgCharReg->Items.SetLines({"None", "Uppercase", "Lowercase"});
  rgCharReg->SetItemIndex(0);
  lblTranslations = &PlaceLabel(*this, page, "lblTranslations", "Current translations", {4, 186, 312, 16});
  lbTranslations = &Place<TListBox>(*this, page, "lbTranslations", {4, 204, 312, 82});
  MapTransl0 = &Create<TStringsHolder>("MapTransl0");
  MapTransl1 = &Create<TStringsHolder>("MapTransl1");
  MapTransl2 = &Create<TStringsHolder>("MapTransl2");
}

void TfrmOption::BuildDataFormatPage(TNotebookPage& page) {
  gbTextFormat = &Place<TGroupBox>(*this, page, "gbTextFormat", {4, 4, 312, 64});
  TGroupBox& text = *gbTextFormat;
  text.Caption = "Text items format";
  LeftTrim = &PlaceCheckBox(*this, text, "LeftTrim", "Trim spaces from left", {8, 18, 290, 20});
  RightTrim = &PlaceCheckBox(*this, text, "RightTrim", "Trim spaces from right", {8, 40, 290, 20});
  gbDateFormat = &Place<TGroupBox>(*this, page, "gbDateFormat", {4, 72, 312, 214});
  TGroupBox& dates = *gbDateFormat;
  dates.Caption = "Date and time format";
  lblFmtDate = &PlaceLabel(*this, dates, "lblFmtDate", "Date items", {8, 22, 100, 16});
  FmtDate = &Place<TEdit>(*this, dates, "FmtDate", {112, 18, 190, 22});
  lblFmtTime = &PlaceLabel(*this, dates, "lblFmtTime", "Time items", {8, 48, 100, 16});
  FmtTime = &Place<TEdit>(*this, dates, "FmtTime", {112, 44, 190, 22});
  lblFmtDateTime = &PlaceLabel(*this, dates, "lblFmtDateTime", "DateTime items", {8, 74, 100, 16});
  FmtDateTime = &Place<TEdit>(*this, dates, "FmtDateTime", {112, 70, 190, 22});
  lblFmtNote = &PlaceLabel(
      *this, dates, "lblFmtNote",
      "Note: Any non alpha numerical characters must be quoted. Example: / or : characters you must "
      "enter as \"/\" or \":\".",
      {8, 96, 296, 30});
  chkUseNowDate = &PlaceCheckBox(*this, dates, "chkUseNowDate", "Use current date for missing parts of date",
                                 {8, 128, 296, 20});
  chkUseNowTime = &PlaceCheckBox(*this, dates, "chkUseNowTime", "Use current time for missing parts of time",
                                 {8, 150, 296, 20});
  lblLocaleID = &PlaceLabel(*this, dates, "lblLocaleID", "Locale/language ID", {8, 178, 110, 16});
  spLocaleID = &PlaceSpin(*this, dates, "spLocaleID", 1, 30000, {122, 174, 90, 22});
  // The value is shown in hexadecimal, so decimal 1033 appears as 0x409, the default the note
  // names.
  spLocaleID->Hexadecimal = true;
  lblLocaleNote = &PlaceLabel(*this, dates, "lblLocaleNote", "Default value: 0x409 - English language",
                              {8, 198, 296, 14});
}

// RunFirstTimePart must run first because it fills XMLs column 3's items, which TextToRows needs
// to show stored indices as data type names.
void TfrmOption::FormCreate() {
  RunFirstTimePart();
  LoadControls(host_.Location);
}

void TfrmOption::RunFirstTimePart() {
  // The help file takes the module's file name with a .chm extension, prefixed by ModuleDir; for
  // example "opts.dll" becomes ModuleDir + "opts.chm".
  std::filesystem::path help(host_.ModuleFileName);
  help.replace_extension(".chm");
  HelpFile = host_.ModuleDir + help.string();

  SideBar->Build(kSideBarPageList);
  // The width grows by the side bar each time this runs, so the part must run only once.
  SetWidth(Width() + kSideBarWidth);
  SideBar->SelectPage(0);

  Caption = host_.Description + " " + host_.VersionText;
  comboChar->Items.SetLines(host_.CharacterList);
  comboTransChar->Items.SetLines(host_.CharacterList);
  if (host_.Translate) host_.Translate(*this);

  std::vector<std::string> types;
  // Covers the codes from 0 up to, but not including, kDataNone, and lists them in code order so
  // each item's index equals its code.
  for (TParamDataType code = 0; code < kDataNone; ++code) types.emplace_back(DataTypeName(code));
  XMLs->Column(3).ComboItems.SetLines(std::move(types));
  test_page_->PreparePage();
}

void TfrmOption::LoadControls(const SettingsLocation& location) {
  // The design bounds are reported before LoadSettings overwrites them with stored ones. Centring
  // on the owner is tried only when there is no DialogBoundsChanged callback or it returns false.
  if (host_.SaveDialogBounds) host_.SaveDialogBounds(Bounds());
  LoadSettings(location, host_.Map, *this);
  SanitiseBounds();
  // centred_ records whether the form was centred, so that FitTexts can centre it again after it
  // grows.
  centred_ = false;
  if (!host_.DialogBoundsChanged || !host_.DialogBoundsChanged(Bounds())) {
    TBounds bounds = Bounds();
    if (host_.CenterOnOwner && host_.CenterOnOwner(bounds)) {
      SetBounds(bounds);
      centred_ = true;
    }
  }
  TextToRows(*Filters, Filters->Hint);
  TextToRows(*XMLs, XMLs->Hint);
  // The Delete buttons are updated to match each grid's current row after reload.
  UpdateDeleteButton(*Filters);
  UpdateDeleteButton(*XMLs);
  map_editor_->PreparePage();
}

// For example, width 9000 becomes 8000, and Left 32000 with width 800 becomes 31200, so the right
// edge stays within the limit. std::clamp requires MinWidth and MinHeight to be no larger than
// kMaxExtent.
void TfrmOption::SanitiseBounds() {
  TBounds b = Bounds();
  b.Width = std::clamp(b.Width, MinWidth, kMaxExtent);
  b.Height = std::clamp(b.Height, MinHeight, kMaxExtent);
  b.Left = std::clamp(b.Left, -kCoordinateLimit, kCoordinateLimit - b.Width);
  b.Top = std::clamp(b.Top, -kCoordinateLimit, kCoordinateLimit - b.Height);
  SetBounds(b);
}

void TfrmOption::Show() {
  // Tag holds the page number to open.
  SideBar->SelectPage(Tag());
}

void TfrmOption::Close(TModalResult result) {
  modal_result_ = result;
  // OK saves every setting; any other result saves only the short settings.
  if (result == TModalResult::mrOk)
    SaveSettings(host_.Location, host_.Map, *this);
  else
    SaveShortSettings(host_.Location, host_.Map, *this);
}

void TfrmOption::AddItem(TStringGrid& grid) {
  grid.AppendRow();
  UpdateDeleteButton(grid);
}

void TfrmOption::DeleteItem(TStringGrid& grid) {
  // Grid row 1 is data row 0, hence Row() - 1. With the header or no row current, nothing is
  // deleted.
  if (grid.HasCurrentDataRow()) grid.DeleteRow(static_cast<std::size_t>(grid.Row() - 1));
  UpdateDeleteButton(grid);
}

void TfrmOption::UpdateDeleteButton(TStringGrid& grid) {
  DeleteButtonOf(grid).Enabled = grid.HasCurrentDataRow();
}

void TfrmOption::OkClick() {
  // The rows are packed into Hint here so that a following Close(mrOk) saves them with the other
  // settings.
  Filters->Hint = RowsToText(*Filters);
  XMLs->Hint = RowsToText(*XMLs);
  modal_result_ = TModalResult::mrOk;
}

void TfrmOption::BottomPanelResize() {
  // With a 344-wide panel, OK (75) sits at 135, Cancel at 135 + 75 + 4 = 214, and Load & Save (90)
  // at 135 - 4 - 90 = 41.
  btnOK->SetLeft(pnlBottom->Width() / 2 - btnOK->Width() / 2);
  btnCancel->SetLeft(btnOK->Left() + btnOK->Width() + 4);
  btnLoadSave->SetLeft(btnOK->Left() - 4 - btnLoadSave->Width());
}

// The minimum size is raised to the measured client size plus the frame, but never below the
// design size. For example, a least width of 400 with a 16-pixel frame gives max(kFormWidth +
// kSideBarWidth, 416).
void TfrmOption::FitTexts(TextMeasure measure, TSize frame) {
  layout_->SetMeasure(std::move(measure));
  const TSize least = layout_->MinClientSize();
  MinWidth = std::max(kFormWidth + kSideBarWidth, least.Width + frame.Width);
  MinHeight = std::max(kFormHeight, least.Height + frame.Height);
  TBounds b = Bounds();
  // Bounds that already fit are left untouched. A too-small form grows, is centred again if it was
  // centred before, and is then clamped to the coordinate limits.
  if (b.Width >= MinWidth && b.Height >= MinHeight) return;
  b.Width = std::max(b.Width, MinWidth);
  b.Height = std::max(b.Height, MinHeight);
  if (centred_ && host_.CenterOnOwner) host_.CenterOnOwner(b);
  SetBounds(b);
  SanitiseBounds();
}

void TfrmOption::ArrangeControls(int client_width, int client_height) {
  // Control placement is left entirely to the layout object, which uses the measure set by
  // FitTexts.
  layout_->Arrange(client_width, client_height);
}

}  // namespace quendra
