/*
 * Keeps the process-wide list of plugin instances, one per call-record handle. FindPlugin makes an
 * instance on the first call naming a handle and drops it on a release call. Instances come from
 * the factory set by RegisterPluginClass, TzelPlugin by default. Lookups run under a read lock,
 * and creating or removing takes the write lock. Before StartPluginRegistry and after
 * ShutdownPluginRegistry every lookup gives null.
 */
#include "plugin/plugin_registry.h"

#include <algorithm>
#include <atomic>

namespace quendra {

namespace {

std::unique_ptr<TzelPlugin> CreateBasePlugin(PPluginCallRec rec) {
  return std::make_unique<TzelPlugin>(rec);
}

std::atomic<PluginClass> g_plugin_class{CreateBasePlugin};
std::atomic<TPluginRegistry*> g_registry{nullptr};

PluginPtr FindIn(const TPluginRegistry::List& list, uint32_t handle) {
  auto it = std::find_if(list.begin(), list.end(), [&](const PluginPtr& p) { return p->Handle() == handle; });
  return it == list.end() ? nullptr : *it;
}

}  // namespace

namespace detail {
TPluginRegistry* registry() noexcept {
  return g_registry.load(std::memory_order_acquire);
}
}  // namespace detail

void RegisterPluginClass(PluginClass plugin_class) {
  g_plugin_class.store(plugin_class);
}

void StartPluginRegistry() {
  if (!g_registry.load()) g_registry.store(std::make_unique<TPluginRegistry>().release());
}

void ShutdownPluginRegistry() noexcept {
  std::unique_ptr<TPluginRegistry> registry(g_registry.exchange(nullptr));
  if (!registry) return;
  TPluginRegistry::List doomed;
  {
    ListWriteLock write(*registry);
    doomed.swap(write.list());
  }
  for (PluginPtr& plugin : doomed) {
    try {
      // Instances are destroyed outside the lock. One still held by a running call lives on until
      // that call lets it go.
      plugin.reset();
    } catch (...) {
    }
  }
}

PluginPtr FindPlugin(PPluginCallRec rec) {
  if (!rec || rec->Handle == 0) return nullptr;
  TPluginRegistry* registry = detail::registry();
  if (!registry) return nullptr;
  const bool release = rec->ReleaseFlag == QUENDRA_RELEASE_FLAG;

  ListReadLock read(*registry);
  PluginPtr found = FindIn(read.list(), rec->Handle);
  if (found && !release) return found;
  if (!found && release) return nullptr;  // releasing what does not exist must not create it

  ListWriteLock write(*registry);
  TPluginRegistry::List& list = write.list();
  // Another thread may have created or released this handle while the lock was promoted: look again.
  found = FindIn(list, rec->Handle);
  if (release) {
    if (found) std::erase(list, found);
    return nullptr;  // destroyed when the last running call lets go of it
  }
  if (found) return found;
  try {
    PluginPtr created(g_plugin_class.load()(rec));
    created->AfterConstruction();
    // The handle is set after AfterConstruction, and only then is the instance listed and
    // findable.
    created->handle_ = rec->Handle;
    list.push_back(created);
    return created;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace quendra
