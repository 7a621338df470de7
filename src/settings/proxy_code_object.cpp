/*
 * Builds the one table of persisted settings and, from it, the class information of the settings
 * classes. Each row pairs a dialog path and a store key with a binding of a configuration member.
 * The TProxyCodeObject property list is those bindings in row order, so the property table and the
 * settings map come from the same rows.
 */
#include "settings/proxy_code_object.h"

#include <algorithm>

#include "component/property_binding.h"

namespace quendra {

namespace {

using T = TProxyCodeObject;

// `member` may be one of TSettingValues: the binding reaches it through the configuration object.
template <class Member, class Owner>
TSettingRow Row(std::string path, std::string key, Member Owner::*member, bool short_list = false) {
  // The binding's name is the path with every dot replaced: "OpenDialog.FileName" becomes
  // "OpenDialog_FileName", the name the store looks up for a TProxyCodeCustomObject target.
  std::string name = path;
  std::replace(name.begin(), name.end(), '.', '_');
  // A member of the base TSettingValues is converted to a member pointer of the derived
  // TProxyCodeObject, so one binding type serves both kinds of member.
  return {std::move(path), std::move(key), short_list,
          binding::Field<T, Member>(std::move(name), static_cast<Member T::*>(member))};
}

std::vector<PropertyInfo> PropertiesOf(const std::vector<TSettingRow>& rows) {
  std::vector<PropertyInfo> properties;
  properties.reserve(rows.size());
  for (const TSettingRow& row : rows) properties.push_back(row.Property);
  return properties;
}

}  // namespace

const TClassInfo& TProxyCodeCustomObject::StaticClass() {
  static const TClassInfo info{"TProxyCodeCustomObject", &TComponent::StaticClass(), {}};
  return info;
}

const std::vector<TSettingRow>& TProxyCodeObject::Settings() {
  constexpr bool kShort = true;
  // A key with a backslash names a sub-path: "Translation\Map0" is value Map0 under the registry
  // sub-key Translation, or key Map0 in the INI section Translation (after the prefix), while a
  // plain key such as "Left" goes to the INI section Common. The four kShort rows are the ones the
  // settings map lists before its short-list marker.
  static const std::vector<TSettingRow> rows{
      Row("Left", "Left", &T::Left, kShort),
      Row("Top", "Top", &T::Top, kShort),
      Row("Height", "Height", &T::Height, kShort),
      Row("Width", "Width", &T::Width, kShort),
      Row("OpenDialog.FileName", "Open files dir", &T::OpenDialog_FileName),
      Row("OpenDialog.FilterIndex", "Open files dir filter index", &T::OpenDialog_FilterIndex),
      Row("SaveDialog.FileName", "Save files dir", &T::SaveDialog_FileName),
      Row("SaveDialog.FilterIndex", "Save files dir filter index", &T::SaveDialog_FilterIndex),
      Row("BegSign.Text", "Start string", &T::BegSign_Text),
      Row("LeftTrim.Checked", "Left trim", &T::LeftTrim_Checked),
      Row("RightTrim.Checked", "Right trim", &T::RightTrim_Checked),
      Row("FmtDate.Text", "Date format", &T::FmtDate_Text),
      Row("FmtTime.Text", "Time format", &T::FmtTime_Text),
      Row("FmtDateTime.Text", "Date and time format", &T::FmtDateTime_Text),
      Row("chkUseNowTime.Checked", "Use current time", &T::chkUseNowTime_Checked),
      Row("chkUseNowDate.Checked", "Use current date", &T::chkUseNowDate_Checked),
      Row("spLocaleID.Value", "Locale ID", &T::spLocaleID_Value),
      Row("Filters.Hint", "Filter", &T::Filters_Hint),
      Row("XMLs.Hint", "XMLs", &T::XMLs_Hint),
      Row("spSignTimeout.Value", "Sign timeout", &T::spSignTimeout_Value),
      Row("chkExpNode.Checked", "Export nodes", &T::chkExpNode_Checked),
      Row("chkExpAttr.Checked", "Export attrs", &T::chkExpAttr_Checked),
      Row("chkAddNodeName.Checked", "Add node name", &T::chkAddNodeName_Checked),
      Row("chkNameUpper.Checked", "Export upper case name", &T::chkNameUpper_Checked),
      Row("MapTransl0.Strings", "Translation\\Map0", &T::MapTransl0_Strings),
      Row("MapTransl1.Strings", "Translation\\Map1", &T::MapTransl1_Strings),
      Row("MapTransl2.Strings", "Translation\\Map2", &T::MapTransl2_Strings),
      Row("comboTransDirection.Tag", "Translation\\Type", &T::comboTransDirection_Tag),
      Row("comboChar.Tag", "Translation\\Character", &T::comboChar_Tag),
  };
  return rows;
}

const TClassInfo& TProxyCodeObject::StaticClass() {
  // Properties are taken once from Settings(), in row order.
  static const TClassInfo info{"TProxyCodeObject", &TProxyCodeCustomObject::StaticClass(),
                               PropertiesOf(Settings())};
  return info;
}

}  // namespace quendra
