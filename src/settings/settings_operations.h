// Running one settings-store operation at a module's settings location: what the module's LoadSettings,
// SaveSettings and SaveShortSettings do. The module keeps the location; the configuration object, the
// options dialog and the presets pass it here with the map and the target.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "settings/wreg.h"

namespace quendra {

struct SettingsLocation {
  TRegistryRoot RegistryRoot = TRegistryRoot::rrHKEY_LOCAL_MACHINE;
  TRegistryRoot SecondRegistryRoot = TRegistryRoot::rrHKEY_CURRENT_USER;
  std::string RegistryPath;      // host parameter "RegistryPath"
  std::string IniFile;           // host parameter "INI-FILE"; empty selects the registry
  std::string IniSectionPrefix;  // host parameter "INISectionPrefix"
  TWreg::TSetValueEvent OnSetPropertyValue;
  TWreg::TGetValueEvent OnGetPropertyValue;
  TWreg::TBeforeProcessItemEvent OnBeforeProcessSettingsItem;
  // Told of every save that failed: "the settings could not be saved to ", the INI file or registry key,
  // ": " and the reason (TWreg::Failure). The module logs it; unset, only the result tells.
  std::function<void(const std::string& failure)> OnSaveFailed;
};

// `ini_file`, when not empty, replaces the location's INI file (a preset file, for instance). The result
// is the store's: false when no back end could be opened or an INI file or a setting could not be
// written; a failed save is also told to OnSaveFailed.
bool LoadSettings(const SettingsLocation& location, const TStringList& map, TPersistent& target,
                  std::string_view ini_file = {});
bool SaveSettings(const SettingsLocation& location, const TStringList& map, TPersistent& target,
                  std::string_view ini_file = {});
// SaveSettings with the map cut after its ";---short---" marker line.
bool SaveShortSettings(const SettingsLocation& location, const TStringList& map, TPersistent& target,
                       std::string_view ini_file = {});

}  // namespace quendra
