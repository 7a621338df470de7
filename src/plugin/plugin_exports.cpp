#include "plugin/plugin_exports.h"

#include <cstring>
#include <exception>

#include "common/errors.h"
#include "plugin/plugin_registry.h"

namespace quendra::exports {

namespace {

constexpr uint32_t kBusyWaitMs = 30000;

PluginPtr Find(PPluginCallRec rec) noexcept {
  try {
    return FindPlugin(rec);
  } catch (...) {
    return nullptr;
  }
}

// The guard every data export passes: a loaded instance is entered at once; an unloaded one with a call still
// running is waited for, then refused.
template <typename Step>
int32_t GuardedDataCall(PPluginCallRec rec, bool clear_result, Step step) noexcept {
  if (!IsValidCallRec(rec)) return QUENDRA_INVALID;
  PluginPtr plugin = Find(rec);
  if (!plugin) return QUENDRA_INVALID;
  try {
    if (!plugin->Gate().WaitUntilEnterable(kBusyWaitMs)) return QUENDRA_INVALID;
  } catch (...) {
    return QUENDRA_INVALID;
  }
  // Counted before the Unloaded check, so an UNLOAD that sets the flag either refuses this call or waits for
  // it.
  DataCallGate::Scope running(plugin->Gate());
  if (plugin->Gate().Unloaded()) return QUENDRA_INVALID;
  plugin->Gate().SetBusy(true);
  if (clear_result) rec->ResultValue = 0;
  int32_t result;
  try {
    result = step(*plugin);
  } catch (...) {
    result = QUENDRA_FAILED;
  }
  plugin->Gate().SetBusy(false);
  return result;
}

// Shared negotiation of GetLogEx and GetCustomCommands: the text goes into the host's buffer only when it
// fits; otherwise ResultValue tells the host the size it needs.
int32_t CopyTextOut(PPluginCallRec rec, const std::string& text) {
  rec->ResultValue = static_cast<intptr_t>(text.size());
  if (text.empty() || text.size() > static_cast<std::size_t>(rec->DataSize < 0 ? 0 : rec->DataSize) ||
      !rec->Data)
    return 0;
  std::memcpy(rec->Data, text.data(), text.size());
  return static_cast<int32_t>(text.size());
}

// The frame of the two text exports: result 0 and an integer ResultValue unless the instance builds a text.
template <typename Build>
int32_t TextExport(PPluginCallRec rec, Build build) noexcept {
  if (!rec) return 0;
  try {
    rec->ResultValue = 0;
    rec->ResultType = QUENDRA_DT_INTEGER;
    PluginPtr plugin = Find(rec);
    return plugin ? build(*plugin) : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace

int32_t GetLogEx(PPluginCallRec rec) noexcept {
  return TextExport(rec, [&](TzelPlugin& plugin) {
    // The buffer stays locked from reading to clearing, so no line is lost or sent twice.
    return plugin.Log().Buffer().with_lock([&](TThreadStringList::List& lines) {
      std::string text = TThreadStringList::JoinLines(lines);
      if (!text.empty() && rec->DataSize == 0) {
        rec->ResultValue = static_cast<intptr_t>(text.size());
        lines.clear();  // a zero-size buffer asks to discard the waiting lines
        return 0;
      }
      int32_t copied = CopyTextOut(rec, text);
      if (copied) lines.clear();
      return copied;
    });
  });
}

int32_t GetCustomCommands(PPluginCallRec rec) noexcept {
  return TextExport(rec, [&](TzelPlugin& plugin) {
    if (!plugin.ModuleType.contains(TModuleType::mttMenuExt)) return 0;
    return CopyTextOut(rec, plugin.CustomCommands().GetCustomCommandsText());
  });
}

int32_t GetEvents(PPluginCallRec rec) noexcept {
  return GuardedDataCall(rec, false, [&](TzelPlugin& p) { return p.GetEventsCall(rec); });
}

int32_t GetData(PPluginCallRec rec) noexcept {
  return GuardedDataCall(rec, true, [&](TzelPlugin& p) { return p.GetDataCall(rec); });
}

int32_t ProcessData(PPluginCallRec rec) noexcept {
  return GuardedDataCall(rec, true, [&](TzelPlugin& p) { return p.ProcessDataCall(rec); });
}

void ShowOptionsDialog(PPluginCallRec rec) noexcept {
  if (!rec) return;
  try {
    rec->ResultType = QUENDRA_DT_INTEGER;
    rec->ResultSize = 4;
    rec->ResultValue = QUENDRA_DIALOG_NO_INSTANCE;
    PluginPtr plugin = Find(rec);
    if (!plugin) return;
    if (!plugin->OnShowOptionsDialog) {
      rec->ResultValue = QUENDRA_DIALOG_NO_HANDLER;
      return;
    }
    rec->ResultValue = QUENDRA_DIALOG_NOT_SHOWN;
    if (rec->Params) {
      // A list that lost its validity mark is not "absent": reading it fails, and the dialog must not open.
      if (!TzelParamsList::is_valid(rec->Params)) return;
      TzelParamsList* params = TzelParamsList::from(rec->Params);
      plugin->ReadIniFileParam(params, true);
      plugin->ReadLanguageParam(params);
      if (auto owner = params->integer("OWNERFORM"))
        plugin->SetOwnerForm(static_cast<platform::WindowHandle>(*owner));
    }
    bool success = false;
    try {
      plugin->OnShowOptionsDialog(*plugin, rec, success);
    } catch (...) {
    }
    rec->ResultValue = success ? 1 : 0;
    if (!success) return;
    const std::string registry_path = plugin->RegistryPath();
    ForEachPlugin([&](TzelPlugin& sibling) {
      if (&sibling == plugin.get() || sibling.RegistryPath() != registry_path || !sibling.OnLoadSettingsNow)
        return;
      try {
        sibling.OnLoadSettingsNow(sibling);
      } catch (...) {
      }
    });
  } catch (...) {
  }
}

uint8_t MultiThreadSupport(PPluginCallRec rec) noexcept {
  PluginPtr plugin = Find(rec);
  return plugin && plugin->IsMultiThreadSupported ? 1 : 0;
}

int32_t GetPluginIntfVersion() noexcept {
  return QUENDRA_INTF_VERSION;
}

float GetAppMinVersion(PPluginCallRec rec) noexcept {
  PluginPtr plugin = Find(rec);
  return plugin ? plugin->MinVersion : -1.0f;
}

int32_t GetModuleType(PPluginCallRec rec) noexcept {
  PluginPtr plugin = Find(rec);
  if (!plugin) return 0;
  return ModuleTypesToInt(plugin->ModuleType) | (static_cast<int32_t>(plugin->ModuleOptions & 0x03) << 16);
}

const char* GetModuleDescription(PPluginCallRec rec) noexcept {
  PluginPtr plugin = Find(rec);
  return plugin ? plugin->Description.c_str() : nullptr;
}

int32_t ExecutePluginCommand(PPluginCallRec rec) noexcept {
  if (!IsValidCallRec(rec)) return QUENDRA_INVALID;
  PluginPtr plugin = Find(rec);
  if (!plugin) return QUENDRA_INVALID;
  try {
    if (!TzelParamsList::is_valid(rec->Params)) throw InvalidCallParameters();
    auto command = TzelParamsList::from(rec->Params)->text("COMMAND");
    if (!command) return QUENDRA_INVALID;
    try {
      return plugin->ExecuteCommand(*command, rec);
    } catch (const std::exception& failure) {
      plugin->AddLogBuffered(0, failure.what());
      return QUENDRA_FAILED;
    } catch (...) {
      plugin->AddLogBuffered(0, "Unknown failure while executing the command");
      return QUENDRA_FAILED;
    }
  } catch (...) {
    return QUENDRA_FAILED;
  }
}

}  // namespace quendra::exports
