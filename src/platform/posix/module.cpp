#include "platform/module.h"

#include <dlfcn.h>
#include <link.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace quendra::platform {

std::string own_module_path() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&own_module_path), &info) && info.dli_fname) return info.dli_fname;
  return {};
}

namespace {

// Parses "major.minor.release.build" at `p`.
bool ParseVersion(const char* p, const char* end, std::array<uint16_t, 4>& parts) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto [next, error] = std::from_chars(p, end, parts[i]);
    if (error != std::errc() || (i < 3 && (next == end || *next != '.'))) return false;
    p = next + 1;
  }
  return true;
}

}  // namespace

std::array<uint16_t, 4> file_version(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The marker also occurs in this very code (without a version after it), so try every occurrence.
  constexpr std::string_view marker = "@(#)QUENDRA-FILE-VERSION ";
  std::array<uint16_t, 4> parts{};
  for (std::size_t at = bytes.find(marker); at != std::string::npos; at = bytes.find(marker, at + 1)) {
    if (ParseVersion(bytes.data() + at + marker.size(), bytes.data() + bytes.size(), parts)) return parts;
  }
  throw std::runtime_error("no file version in " + path);
}

ModuleHandle load_library(const std::string& path) {
  return reinterpret_cast<ModuleHandle>(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
}

void free_library(ModuleHandle module) {
  if (module) dlclose(reinterpret_cast<void*>(module));
}

std::string last_load_error() {
  const char* error = dlerror();
  return error ? error : "";
}

ModuleHandle find_loaded_module(const std::string& name) {
  if (name.empty()) return 0;
  void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) return 0;
  dlclose(handle);  // RTLD_NOLOAD took a reference; the module stays loaded by its owner
  return reinterpret_cast<ModuleHandle>(handle);
}

namespace {

// The names the loader knows the loaded objects by; "" for the program itself.
std::vector<std::string> LoadedObjectNames() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name ? info->dlpi_name : "");
        return 0;
      },
      &names);
  return names;
}

// A reference to the loaded object whose handle `module` is, or null when no loaded object has that
// handle. dlsym would take any number for the loader's own record of an object and read through it, so
// a made-up or stale number is compared with the handles the loader gives out today (each object
// re-opened by name without loading anything) and never dereferenced. The reference keeps the object
// loaded while it is in use.
void* OpenLoadedObject(ModuleHandle module) {
  for (const std::string& name : LoadedObjectNames()) {
    void* handle = dlopen(name.empty() ? nullptr : name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) continue;
    if (reinterpret_cast<ModuleHandle>(handle) == module) return handle;
    dlclose(handle);
  }
  return nullptr;
}

}  // namespace

void* find_entry_point(ModuleHandle module, const char* name) {
  if (!module) return nullptr;
  void* handle = OpenLoadedObject(module);
  if (!handle) return nullptr;
  void* entry = dlsym(handle, name);
  dlclose(handle);  // the module's owner keeps it loaded; the entry point lives as long as it does
  return entry;
}

}  // namespace quendra::platform
