/*
 * Each call fills a fresh TWreg from the location, gives it the map as its entry lines and runs
 * one load or save on the target through RunStore.
 */
#include "settings/settings_operations.h"

#include "settings/settings_map.h"

namespace quendra {

namespace {

bool RunStore(const SettingsLocation& location, const TStringList& map, TPersistent& target,
              std::string_view ini_file, bool save) {
  TWreg store;
  store.RegistryRoot = location.RegistryRoot;
  store.SecondRegistryRoot = location.SecondRegistryRoot;
  store.RegistryPath = location.RegistryPath;
  store.INIFileSectionPrefix = location.IniSectionPrefix;
  // An empty override keeps the location's INI file, which may itself be empty and so select the
  // registry.
  store.INIFile = ini_file.empty() ? location.IniFile : std::string(ini_file);
  store.SetValue = location.OnSetPropertyValue;
  store.GetValue = location.OnGetPropertyValue;
  store.BeforeProcessItem = location.OnBeforeProcessSettingsItem;
  store.Components().Assign(map);
  // A failed load is told only by the result; OnSaveFailed hears of saves alone.
  if (!save) return store.LoadProperties(target);
  if (store.SaveProperties(target)) return true;
  if (location.OnSaveFailed) location.OnSaveFailed("the settings could not be saved to " + store.Failure());
  return false;
}

}  // namespace

bool LoadSettings(const SettingsLocation& location, const TStringList& map, TPersistent& target,
                  std::string_view ini_file) {
  return RunStore(location, map, target, ini_file, false);
}

bool SaveSettings(const SettingsLocation& location, const TStringList& map, TPersistent& target,
                  std::string_view ini_file) {
  return RunStore(location, map, target, ini_file, true);
}

bool SaveShortSettings(const SettingsLocation& location, const TStringList& map, TPersistent& target,
                       std::string_view ini_file) {
  // Only the rows up to the marker line are saved, with the same target.
  return RunStore(location, ShortenSettingsMap(map), target, ini_file, true);
}

}  // namespace quendra
