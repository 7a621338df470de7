// The configuration object's settings as flat published properties, each named after the dialog control
// and property that edits it with the dot turned into an underscore (the dialog's "BegSign.Text" is
// BegSign_Text here), so one settings map serves the dialog and the configuration alike.
#pragma once

#include <string>
#include <vector>

#include "component/component.h"
#include "component/string_list.h"

namespace quendra {

// The settings store addresses objects of this class by flattened names. No settings of its own.
class TProxyCodeCustomObject : public TComponent {
 public:
  static const TClassInfo& StaticClass();
  const TClassInfo& ClassInfo() const override { return StaticClass(); }
};

// One persisted setting: the dialog property that edits it ("BegSign.Text"), the key path it is stored
// under ("Start string"), whether it is in the short list the dialog saves even when cancelled, and the
// binding of the configuration member that holds it (named after the path with the dot as an underscore).
struct TSettingRow {
  std::string Path;
  std::string Key;
  bool ShortList = false;
  PropertyInfo Property;
};

// The value of every persisted setting but the translation maps, each member's initialiser its default: a
// plain copyable whole, so a snapshot of the settings is one assignment.
struct TSettingValues {
  // Bounds of the options dialog in screen pixels.
  int Left = 465;
  int Top = 277;
  int Height = 415;
  int Width = 337;
  // What the dialog's open-file and save-file boxes remember.
  std::string OpenDialog_FileName;
  int OpenDialog_FilterIndex = 1;
  std::string SaveDialog_FileName;
  int SaveDialog_FilterIndex = 1;
  // Name of the root element whose blocks are cut from the stream; codes below hexadecimal 20 as "#XX".
  std::string BegSign_Text = "Data";
  bool LeftTrim_Checked = false;
  bool RightTrim_Checked = false;
  std::string FmtDate_Text = "DD.MM.YYYY";
  std::string FmtTime_Text = "HH\":\"NN\":\"SS";
  std::string FmtDateTime_Text = "DD.MM.YYYY HH\":\"NN\":\"SS";
  bool chkUseNowTime_Checked = false;
  bool chkUseNowDate_Checked = false;
  // Windows locale identifier of the date and time templates; used truncated to an integer.
  double spLocaleID_Value = 1033;
  // Rows of the packet filter table and of the nodes-and-attributes table, one per line.
  std::string Filters_Hint;
  std::string XMLs_Hint;
  // Milliseconds an unfinished root element may wait; 0 waits for ever. Used truncated to an integer.
  double spSignTimeout_Value = 5000;
  bool chkExpNode_Checked = true;
  bool chkExpAttr_Checked = true;
  bool chkAddNodeName_Checked = false;
  bool chkNameUpper_Checked = false;
  // Translation map (0 data packet, 1 string variables, 2 RAW data) and character last shown in the dialog.
  int comboTransDirection_Tag = 0;
  int comboChar_Tag = 0;
};

// Every persisted setting of the parser: the values and the three translation maps, with a row each in
// Settings(). A new setting is a member with its default (in TSettingValues) and a row. The translation map
// lists are read-only properties: loading replaces their lines, never the lists.
class TProxyCodeObject : public TProxyCodeCustomObject, public TSettingValues {
 public:
  static const TClassInfo& StaticClass();
  const TClassInfo& ClassInfo() const override { return StaticClass(); }

  // The settings in stored order: the settings map, the property table and the dialog's defaults all
  // come from here.
  static const std::vector<TSettingRow>& Settings();

  // Lines of the data-packet, string-variables and RAW-data translation maps.
  TStringList MapTransl0_Strings;
  TStringList MapTransl1_Strings;
  TStringList MapTransl2_Strings;
};

}  // namespace quendra
