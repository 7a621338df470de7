// The command channel: ExecuteCommand and the built-in commands.
#include <atomic>
#include <charconv>

#include "base/ascii_text.h"
#include "common/errors.h"
#include "plugin/plugin.h"

namespace quendra {

namespace {

TzelParamsList* ParamsOf(PPluginCallRec rec) {
  return TzelParamsList::from(rec->Params);
}

// A null list and a missing item both give an empty string, so an absent text cannot be told from
// an empty one.
std::string TextOrEmpty(const TzelParamsList* params, std::string_view name) {
  return params ? params->text(name).value_or(std::string()) : std::string();
}

// A decimal integer as the data-source list gives it; -1 when the field is not one.
int32_t DecimalOrMinusOne(std::string_view field) {
  int32_t value = -1;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // The whole field must parse: "12" gives 12, while "12a", "" and out-of-range numbers give -1,
  // as does a field that really reads -1.
  return error == std::errc() && end == field.data() + field.size() ? value : -1;
}

}  // namespace

// With `store` and a list, the INI-FILE text becomes the location's INI file even when the item is
// absent and the text is empty.
std::string TzelPlugin::ReadIniFileParam(const TzelParamsList* params, bool store) {
  std::string file = TextOrEmpty(params, "INI-FILE");
  if (store && params) location_.SetINIFile(file);
  return file;
}

void TzelPlugin::ReadLanguageParam(const TzelParamsList* params) {
  if (!params) return;
  if (auto code = params->text("LANGUAGE")) ChangeLanguage(*code);
}

int32_t TzelPlugin::ExecuteCommand(const std::string& command, PPluginCallRec rec) {
  std::lock_guard lock(command_lock_);
  // Any value other than 1 is a re-entry, and the increment is undone here because the guard below
  // does not exist yet.
  if (command_depth_.fetch_add(1) + 1 != 1) {
    // A command of this instance is already running on this thread: its handler called back into us.
    command_depth_.fetch_sub(1);
    throw AssertionFailure(kPluginModuleUnit);
  }
  struct DepthGuard {
    std::atomic<int32_t>& depth;
    ~DepthGuard() { depth.fetch_sub(1); }
  } depth_guard{command_depth_};

  TzelParamsList* params = ParamsOf(rec);
  // The language, log window and owner form are taken from every command before dispatch, so
  // anything the command logs already uses them.
  ReadLanguageParam(params);
  if (auto window = params->integer("MessagesProcessorHandle"))
    log_.SetWindow(static_cast<platform::WindowHandle>(*window));
  if (auto owner = params->integer("OWNERFORM")) SetOwnerForm(static_cast<platform::WindowHandle>(*owner));

  return DispatchCommand(command, rec, *params);
}

// Names match exactly. Any other name goes to OnExecuteCustomCommand, whose result starts as
// QUENDRA_UNKNOWN_COMMAND and, with no handler, is that value.
int32_t TzelPlugin::DispatchCommand(const std::string& command, PPluginCallRec rec, TzelParamsList& params) {
  if (command == "LOAD") return LoadModule(rec);
  if (command == "UNLOAD") return UnloadModule(rec);
  if (command == "SET-ITEMS") return SetItems(params);
  if (command == "SET-STATE") return SetState(rec);
  if (command == "ITEMS") return ReturnItems(params);
  if (command == "EVENTS-SUPPORT") {
    params.SetValue("RESULT", OleVariant::from_ansi_as_wide(EventsSupported), false);
    return 0;
  }
  if (command == "EVENT") {
    auto type = params.text("EVENT-TYPE");
    if (!type) return QUENDRA_INVALID;
    return RunHandler(OnEvent, *type, rec, QUENDRA_INVALID, 0);
  }
  if (command == "SAVE-SETTINGS-NOW") return SettingsNow(rec, false);
  if (command == "LOAD-SETTINGS-NOW") return SettingsNow(rec, true);
  return RunHandler(OnExecuteCustomCommand, command, rec, QUENDRA_UNKNOWN_COMMAND, QUENDRA_UNKNOWN_COMMAND);
}

int32_t TzelPlugin::SetItems(TzelParamsList& params) {
  OleVariant items = params.GetValue("ITEMS");
  if (!items.is_text()) return QUENDRA_INVALID;
  parser_items_.SetParserItemsText(items.to_ansi(), true);
  if (OnSetParserItems) OnSetParserItems(*this);
  return 0;
}

int32_t TzelPlugin::ReturnItems(TzelParamsList& params) {
  TzelParamsListItem* result = params.FindItem("RESULT");
  if (!result) return QUENDRA_INVALID;
  if (OnBeforeGetParserItems) OnBeforeGetParserItems(*this);
  parser_items_text_ = parser_items_.GetParserItemsText();
  result->SetItemValue(OleVariant::from_ansi_as_wide(parser_items_text_));
  return 0;
}

// A handler's failure is the command's failure (-3), never an exception through the export. `preset` is
// what the handler starts from; `absent` is the answer when there is no handler.
int32_t TzelPlugin::RunHandler(const CustomCommandEvent& handler, const std::string& text, PPluginCallRec rec,
                               int32_t preset, int32_t absent) {
  if (!handler) return absent;
  int32_t result = preset;
  try {
    handler(*this, text, rec, result);
  } catch (...) {
    return QUENDRA_FAILED;
  }
  return result;
}

int32_t TzelPlugin::LoadModule(PPluginCallRec rec) {
  try {
    // Only the first LOAD sets the instance up. Later ones just raise the count and answer 0, and
    // only the UNLOAD that brings the count back to 0 tears down.
    if (gate_.AddLoad() > 1) return 0;
    TzelParamsList* params = ParamsOf(rec);
    log_.SetSenderID(rec->SenderID);
    std::string registry_path = TextOrEmpty(params, "RegistryPath");
    std::string section_prefix = TextOrEmpty(params, "INISectionPrefix");
    platform::ModuleHandle host_module = host_.Module();
    // HANDLE overrides the known host module; when neither gives one, ApplicationName is looked up
    // among the loaded modules.
    if (auto host = params->integer("HANDLE")) host_module = static_cast<platform::ModuleHandle>(*host);
    std::string application_name = TextOrEmpty(params, "ApplicationName");
    if (!host_module && !application_name.empty())
      host_module = platform::find_loaded_module(application_name);
    location_.SetLoaded(std::move(registry_path), std::move(section_prefix), TextOrEmpty(params, "INI-FILE"),
                        std::move(application_name));
    output_rows_.create();
    if (!event_rows_) event_rows_.reset(TzelRowsParamsList::create());
    host_.Take(host_module);
    // Unloaded is cleared only after the row lists exist, so a data call admitted by the gate
    // finds them.
    gate_.SetUnloaded(false);
    int32_t result = 0;
    if (OnLoad) OnLoad(*this, rec, result);
    return result;
  } catch (...) {
    return QUENDRA_FAILED;
  }
}

int32_t TzelPlugin::UnloadModule(PPluginCallRec rec) {
  try {
    int32_t count = gate_.RemoveLoad();
    // A negative count is an UNLOAD with no LOAD: the count is reset to 0 and nothing is torn
    // down. After two LOADs, the first UNLOAD gives 1 and answers 0 below without tearing down.
    if (count < 0) {
      gate_.ResetLoadCount();
      return 0;
    }
    if (count > 0) return 0;
    host_.ReleaseIcon();
    // This is set before any handler runs, so new data calls are refused, and every module type is
    // switched off.
    gate_.SetUnloaded(true);
    for (auto& state : module_state_) state.store(false);

    auto swallow = [](auto&& step) {
      try {
        step();
      } catch (...) {
      }
    };
    std::string ini_file = ReadIniFileParam(ParamsOf(rec), false);
    // Settings are saved only when UNLOAD names another INI file. An absent INI-FILE reads as
    // empty, which differs from any non-empty current one.
    if (ini_file != location_.INIFile()) {
      location_.SetINIFile(ini_file);
      swallow([&] {
        if (OnSaveSettingsNow) OnSaveSettingsNow(*this);
      });
    }
    int32_t result = 0;
    swallow([&] {
      if (OnUnload) OnUnload(*this, rec, result);
    });
    // Data calls already inside may still be filling or handing out the row lists: let them finish first.
    // New ones are refused since Unloaded is set. If one never ends, the lists stay (freed with the
    // instance) rather than vanish under it.
    constexpr uint32_t kDataCallsWaitMs = 30000;
    if (gate_.WaitForDataCalls(kDataCallsWaitMs)) {
      swallow([&] { output_rows_.reset(); });
      swallow([&] { event_rows_.reset(); });
    }
    host_.ForgetModule();
    log_.SetWindow(0);
    return result;
  } catch (...) {
    return QUENDRA_FAILED;
  }
}

int32_t TzelPlugin::SetState(PPluginCallRec rec) {
  TzelParamsList* params = ParamsOf(rec);
  // A given DATA-SOURCES-IN-CFG replaces the list. Each line splits on semicolons into id, name
  // and full name, each trimmed; missing fields are empty and text past a third semicolon is
  // dropped, so " 7 ; Src ; Full;x" gives {7, "Src", "Full"}. Lines with no numeric id are
  // skipped.
  if (auto sources = params->text("DATA-SOURCES-IN-CFG")) {
    config_data_sources_.clear();
    for (const std::string& line : TThreadStringList::SplitLines(*sources)) {
      std::string_view fields[3];
      std::string_view rest = line;
      for (auto& field : fields) {
        std::size_t semicolon = rest.find(';');
        field = TrimBlanks(rest.substr(0, semicolon));
        rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
      }
      int32_t id = DecimalOrMinusOne(fields[0]);
      if (id == -1) continue;
      config_data_sources_.push_back({id, std::string(fields[1]), std::string(fields[2])});
    }
  }
  OleVariant result_value = params->GetValue("RESULT");
  if (result_value.is_missing()) return QUENDRA_INVALID;
  auto state = result_value.to_int64();
  // ExecutePluginCommand logs this throw and answers QUENDRA_FAILED, while the data sources above
  // stay replaced.
  if (!state) throw std::invalid_argument("RESULT is not an integer");
  const TModuleTypes types = TModuleTypes::from_bits(rec->ModuleTypes);
  // Named types are switched on for state 1 and off for any other integer, 2 included; types not
  // named keep their state.
  for (int t = 0; t < kModuleTypeCount; ++t)
    if (types.contains(static_cast<TModuleType>(t))) module_state_[t].store(*state == 1);
  if (OnStateChanged) OnStateChanged(*this, types);
  return 0;
}

int32_t TzelPlugin::SettingsNow(PPluginCallRec rec, bool load) {
  // The call's INI-FILE, empty when absent, stands in only for this call. Restore puts the
  // remembered one back on every exit, throws included.
  const std::string remembered = location_.INIFile();
  struct Restore {
    SharedHostLocation& location;
    const std::string& value;
    ~Restore() { location.SetINIFile(value); }
  } restore{location_, remembered};
  location_.SetINIFile(ReadIniFileParam(ParamsOf(rec), false));
  if (load) {
    if (OnLoadSettingsNow) OnLoadSettingsNow(*this);
    // This way the loaded settings are saved to the instance's own file, while a save-only call
    // saves to the given one.
    location_.SetINIFile(remembered);
  }
  if (OnSaveSettingsNow) OnSaveSettingsNow(*this);
  return 0;
}

}  // namespace quendra
