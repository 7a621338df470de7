/*
 * Keeps a process-wide list of translator handlers, guarded by a mutex, each registered under a
 * class name. It finds the first handler that applies to an object.
 */
#include "localisation/custom_translators.h"

#include <mutex>
#include <vector>

#include "base/ascii_text.h"

namespace quendra {

namespace {

struct Entry {
  std::string class_name;
  std::optional<std::string> property_name;  // lower case
  CustomTranslator handler;
};

struct Registry {
  std::mutex mutex;
  std::vector<Entry> entries;
};

Registry& TheRegistry() {
  static Registry instance;
  return instance;
}

}  // namespace

void RegisterCustomTranslator(std::string class_name, std::optional<std::string> property_name,
                              CustomTranslator handler) {
  if (property_name) property_name = LowerAscii(*property_name);
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.entries.push_back(Entry{std::move(class_name), std::move(property_name), std::move(handler)});
}

CustomTranslator FindCustomTranslator(const TPersistent& object, bool whole_component) {
  const TClassInfo& info = object.ClassInfo();
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  for (const Entry& entry : r.entries) {
    // The first registered entry wins. It matches when the object's class inherits from its class
    // name, and when a property name was given exactly if whole_component is true. The property
    // name's text is not compared.
    if (entry.property_name.has_value() == whole_component && info.InheritsFrom(entry.class_name))
      return entry.handler;
  }
  // An empty handler means that no entry matched; callers test it as a bool.
  return {};
}

}  // namespace quendra
