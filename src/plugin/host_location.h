// Where the host keeps a module instance's settings: the registry key, the INI file and its section prefix,
// as LOAD and the settings commands name them, with the registry roots the store tries.
#pragma once

#include <mutex>
#include <string>

#include "platform/registry.h"

namespace quendra {

struct HostLocation {
  std::string RegistryPath;
  std::string INISectionPrefix;
  std::string INIFile;  // empty: the registry
  std::string ApplicationName;
  // The root tried first, and the one tried when the first cannot be opened; never changed.
  platform::RegistryRoot RegistryRoot = platform::RegistryRoot::LocalMachine;
  platform::RegistryRoot SecondRegistryRoot = platform::RegistryRoot::CurrentUser;
};

// Lock rule: guarded by its own mutex, a leaf lock (nothing else is taken or called while it is held), and
// read only as a copy. Commands write it under the command lock; ShowOptionsDialog writes the INI file
// without it, and reads a sibling's registry path under the registry lock; settings loads read it on any of
// those threads. A reader therefore always sees a location that one writer left whole.
class SharedHostLocation {
 public:
  HostLocation Get() const {
    std::lock_guard lock(mutex_);
    return location_;
  }
  std::string RegistryPath() const {
    std::lock_guard lock(mutex_);
    return location_.RegistryPath;
  }
  std::string INIFile() const {
    std::lock_guard lock(mutex_);
    return location_.INIFile;
  }
  // What LOAD names, all at once.
  void SetLoaded(std::string registry_path, std::string section_prefix, std::string ini_file,
                 std::string application_name) {
    std::lock_guard lock(mutex_);
    location_.RegistryPath = std::move(registry_path);
    location_.INISectionPrefix = std::move(section_prefix);
    location_.INIFile = std::move(ini_file);
    location_.ApplicationName = std::move(application_name);
  }
  void Set(HostLocation location) {
    std::lock_guard lock(mutex_);
    location_ = std::move(location);
  }
  void SetINIFile(std::string ini_file) {
    std::lock_guard lock(mutex_);
    location_.INIFile = std::move(ini_file);
  }

 private:
  mutable std::mutex mutex_;
  HostLocation location_;
};

}  // namespace quendra
