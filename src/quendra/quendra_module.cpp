/*
 * Handles the framework's events for one data-parser instance, where each handler is bound to its
 * event in the constructor. Load creates the filters and the configuration, then loads the
 * configuration. Its hooks rebuild the root signs, the node rules and the filters, and a
 * conversion snapshot is taken from the result. State changes rebuild the list of data-source
 * containers. Every change to the configuration, rules, signs, filters or containers runs under an
 * exclusive hold of parser_lock_, and readers take it shared. Settings checks are made under the
 * lock but logged only after it is released.
 */
#include "quendra/quendra_module.h"

#include <algorithm>
#include <mutex>

#include "base/ascii_text.h"
#include "platform/ansi_codepage.h"
#include "plugin/plugin_registry.h"
#include "settings/settings_map.h"
#include "text/format_text.h"
#include "xml/xml_node.h"

namespace quendra {

namespace {

// Maps the host's registry root to the settings store's; a value outside these five gives rrNone.
TRegistryRoot StoreRoot(platform::RegistryRoot root) {
  switch (root) {
    case platform::RegistryRoot::ClassesRoot:
      return TRegistryRoot::rrHKEY_CLASSES_ROOT;
    case platform::RegistryRoot::CurrentUser:
      return TRegistryRoot::rrHKEY_CURRENT_USER;
    case platform::RegistryRoot::LocalMachine:
      return TRegistryRoot::rrHKEY_LOCAL_MACHINE;
    case platform::RegistryRoot::Users:
      return TRegistryRoot::rrHKEY_USERS;
    case platform::RegistryRoot::CurrentConfig:
      return TRegistryRoot::rrHKEY_CURRENT_CONFIG;
  }
  return TRegistryRoot::rrNone;
}

// Null until RegisterOptionsDialog stores a function; it is atomic because registration and
// showing can happen on different threads.
std::atomic<OptionsDialogFn> g_options_dialog{nullptr};

// Built once on first use, as a function-local static, and shared by every instance.
const TStringList& settings_map() {
  static const TStringList map(DataSourceSettingsMap());
  return map;
}

}  // namespace

TaPlugin::TaPlugin(PPluginCallRec rec) : TzelPlugin(rec) {
  Description = "Quendra";
  LogTitle = "Quendra";
  MinVersion = 4.0f;
  ModuleType = {TModuleType::mttDataParser};
  IsMultiThreadSupported = true;
  CharacterList = BuildCharacterList();

  OnLoad = [this](TzelPlugin&, PPluginCallRec, int32_t&) { zelPluginLoad(); };
  OnUnload = [this](TzelPlugin&, PPluginCallRec, int32_t&) { zelPluginUnload(); };
  OnStateChanged = [this](TzelPlugin&, TModuleTypes types) { zelPluginStateChanged(types); };
  OnBeforeGetParserItems = [this](TzelPlugin&) { zelPluginBeforeGetParserItems(); };
  OnSaveSettingsNow = [this](TzelPlugin&) { zelPluginSaveSettingsNow(); };
  OnLoadSettingsNow = [this](TzelPlugin&) { zelPluginLoadSettingsNow(); };
  OnProcessData = [this](TzelPlugin&, PPluginCallRec rec, int32_t& result) {
    result = zelPluginProcessData(rec);
  };
  // GetData always reports 0 and leaves the call record alone.
  OnGetData = [](TzelPlugin&, PPluginCallRec, int32_t& result) { result = 0; };
  OnShowOptionsDialog = [this](TzelPlugin&, PPluginCallRec rec, bool& success) {
    success = zelPluginShowOptionsDialog(rec);
  };
  OnExecuteCustomCommand = [this](TzelPlugin&, const std::string& command, PPluginCallRec rec,
                                  int32_t& result) { result = zelPluginCustomCommand(command, rec); };
  OnChangeLanguage = [this](TzelPlugin&) { TranslateMessageTexts(); };
  // Called here so that log messages are in the host's language from creation; until it returns,
  // messages_ holds untranslated default tables.
  TranslateMessageTexts();
}

void TaPlugin::TranslateMessageTexts() {
  std::lock_guard serial(translate_messages_mutex_);
  const std::string language = LanguageOrNone();
  // Without a translator the current tables stay, so a language change keeps the previous
  // language.
  if (!Translator()) return;
  // Each language starts again from the English tables, so a translation never builds on an
  // earlier language's text.
  auto tables = std::make_shared<MessageTables>();  // in English
  const platform::AnsiCodePage& cp = platform::AnsiCodePage::System();
  Translator()->TranslateTexts(language, "EN",
                               [&tables, &cp](const PluginTranslator::TextTranslation& translate) {
                                 // The tables hold UTF-16 while the translator works on ANSI text,
                                 // so each text goes through the system code page both ways.
                                 const auto through = [&](std::u16string_view text) {
                                   return cp.ToUtf16(translate(cp.FromUtf16(text)));
                                 };
                                 tables->Texts.TranslateTexts(through);
                                 tables->OperatorTexts.TranslateTexts(through);
                               });
  messages_.Set(std::move(tables));
}

TaPlugin::~TaPlugin() {
  // The exclusive hold waits for any packet still holding the lock shared, so no container is
  // destroyed under a running packet.
  std::unique_lock lock(parser_lock_);
  data_sources_.clear();
}

SettingsLocation TaPlugin::Location() const {
  SettingsLocation location;
  // One copy of the host location, so all fields come from the same state.
  const HostLocation host = HostLocationCopy();
  location.RegistryRoot = StoreRoot(host.RegistryRoot);
  location.SecondRegistryRoot = StoreRoot(host.SecondRegistryRoot);
  location.RegistryPath = host.RegistryPath;
  location.IniFile = host.INIFile;
  location.IniSectionPrefix = host.INISectionPrefix;
  return location;
}

// Searches from the back, so if two containers shared an id the later would be found; returns null
// when none has it. The caller holds parser_lock_.
TSerialPortDM* TaPlugin::FindDataSource(int32_t id) const {
  for (auto it = data_sources_.rbegin(); it != data_sources_.rend(); ++it)
    if ((*it)->DataSourceID == id) return it->get();
  return nullptr;
}

std::unique_ptr<TDataSourceCfg> TaPlugin::NewConfiguration() {
  auto cfg = std::make_unique<TDataSourceCfg>();
  TDataSourceCfg* target = cfg.get();
  DataSourceCfgHooks hooks;
  hooks.LoadSettings = [this](TPersistent& object) {
    return LoadSettings(Location(), settings_map(), object);
  };
  hooks.SaveSettings = [this](TPersistent& object) {
    SettingsLocation location = Location();
    location.OnSaveFailed = [this](const std::string& failure) {
      AddLog(0, FormatText(Messages()->Texts.ErrConfigChange, {failure}));
    };
    return SaveSettings(location, settings_map(), object);
  };
  // Runs inside LoadConfig, under the exclusive hold in every caller here. Signs and rules are
  // cleared and the serial bumped before the role check, so with the role off clients see a new
  // serial and no old signs stay usable.
  hooks.LoadNodeRules = [this, target] {
    // Only a module with the parser role active has rules and signs; without them nothing is cut.
    signs_ = {};
    node_rules_ = {};
    ++signs_serial_;
    parser_ready_ = IsModuleActive(TModuleType::mttDataParser);
    if (!parser_ready_) return;
    signs_ = rules::RootSigns::FromRootName(target->BegSign_Text);
    node_rules_ = rules::ReadNodeRules(target->XMLs_Hint);
  };
  hooks.LoadPacketFilters = [this, target] {
    // packet_filters_ is null after an unload, and then the filters are not loaded.
    if (packet_filters_) packet_filters_->Load(target->Filters_Hint);
  };
  hooks.LogConfigError = [this](const std::string& error) {
    AddLog(0, FormatText(Messages()->Texts.ErrConfigChange, {error}));
  };
  cfg->SetHooks(std::move(hooks));
  return cfg;
}

void TaPlugin::ReplaceConfiguration(std::unique_ptr<TDataSourceCfg> cfg) {
  std::optional<SettingsCheck> check;
  {
    std::unique_lock lock(parser_lock_);
    // The new configuration is loaded completely before it replaces cfg_, so no packet sees it
    // half-built.
    cfg->LoadConfig(TDataSourceCfg::kAllModuleTypes);
    cfg_ = std::move(cfg);
    TakeConversionSnapshot();
    check = CheckSettingsLocked();
  }
  LogSettingsCheck(check);
}

std::string TaPlugin::LastReceivedBlock() {
  std::shared_lock lock(parser_lock_);
  std::string block;
  double newest = 0;
  for (const auto& container : data_sources_) {
    // Waits for a running packet of the data source, which holds the write lock.
    ListReadLock clients(container->Clients);
    for (const auto& client : clients.list()) {
      // A zero time means the client has not cut a block yet. A time equal to the newest still
      // wins, so times 5, 7, 7 pick the third client's block.
      if (client->Counters.LastBlockTime == 0 || client->Counters.LastBlockTime < newest) continue;
      newest = client->Counters.LastBlockTime;
      block = LastCutBlock(*client);
    }
  }
  return block;
}

SettingsCheck TaPlugin::CheckSettingsLocked() const {
  // Dereferences cfg_: callers must have checked that it exists.
  return CheckSettings(*cfg_, IsModuleActive(TModuleType::mttDataParser), Messages()->OperatorTexts);
}

std::optional<SettingsCheck> TaPlugin::CheckLoadedSettings() {
  std::shared_lock lock(parser_lock_);
  if (!cfg_) return std::nullopt;
  return CheckSettingsLocked();
}

void TaPlugin::LogSettingsCheck(const std::optional<SettingsCheck>& check) {
  if (!check) return;
  // The summary goes first, then each warning, all as type 1.
  AddLog(1, check->Summary);
  for (const std::string& warning : check->Warnings) AddLog(1, warning);
}

void TaPlugin::zelPluginLoad() {
  std::optional<SettingsCheck> check;
  {
    std::unique_lock lock(parser_lock_);
    node_rules_ = {};
    // The filters must exist before LoadConfig, or the LoadPacketFilters hook finds none to load.
    packet_filters_ = std::make_unique<TPacketFilters>();
    cfg_ = NewConfiguration();
    ParserUnloaded = false;
    cfg_->LoadConfig(TDataSourceCfg::kAllModuleTypes);
    TakeConversionSnapshot();
    check = CheckSettingsLocked();
  }
  LogSettingsCheck(check);
}

void TaPlugin::zelPluginUnload() {
  // Set before waiting for the lock, so the flag shows the unload while packets still hold the
  // lock shared. The serial bump makes clients drop the signs they cut under; containers are kept.
  ParserUnloaded = true;
  std::unique_lock lock(parser_lock_);
  node_rules_ = {};
  signs_ = {};
  ++signs_serial_;
  parser_ready_ = false;
  packet_filters_.reset();
  cfg_.reset();
  conversion_.reset();
}

void TaPlugin::TakeConversionSnapshot() {
  // With no configuration the snapshot is null and ConversionSettings returns defaults.
  conversion_ = cfg_ ? std::make_unique<const ConversionSnapshot>(*cfg_) : nullptr;
}

const ValueConversionSettings& TaPlugin::ConversionSettings() const {
  static const ValueConversionSettings defaults;
  return conversion_ ? conversion_->settings() : defaults;
}

void TaPlugin::zelPluginStateChanged(TModuleTypes types) {
  // The settings themselves were read and reported at LOAD; a state change only rebuilds from them.
  std::unique_lock lock(parser_lock_);
  std::vector<std::unique_ptr<TSerialPortDM>> old;
  // The list is rebuilt in the host's data-source order. A container whose id is still named is
  // moved over with its clients and buffered bytes; otherwise a new one is made.
  old.swap(data_sources_);
  // With no module state set, no containers remain.
  if (!ModuleStateSet().empty()) {
    for (const TConfigDataSource& source : ConfigDataSources()) {
      auto same = [&](const std::unique_ptr<TSerialPortDM>& c) { return c && c->DataSourceID == source.ID; };
      // An id the host lists twice gets a single container.
      if (std::any_of(data_sources_.begin(), data_sources_.end(), same)) continue;
      // Entries already moved out of old are null, and the lambda's null check skips them.
      auto kept = std::find_if(old.rbegin(), old.rend(), same);
      if (kept != old.rend()) {
        data_sources_.push_back(std::move(*kept));
      } else {
        data_sources_.push_back(
            std::make_unique<TSerialPortDM>(this, source.ID, source.Name, source.FullName));
      }
    }
  }
  old.clear();  // the containers no data source names any more, with their clients and buffered bytes
  // Reloads with the types from the event, and the hooks rebuild signs and rules for the role now
  // active.
  if (cfg_) cfg_->LoadConfig(types.bits());
  TakeConversionSnapshot();
}

void TaPlugin::zelPluginBeforeGetParserItems() {
  std::shared_lock lock(parser_lock_);
  if (!cfg_) return;
  ParserItems().Clear();
  ParserItems().AddStandardParserItems(true);
  // The rules are read again from the configuration instead of node_rules_, which stays empty
  // while the parser role is off, so the host still learns every item.
  for (const rules::TParserItem& rule : rules::ReadNodeRules(cfg_->XMLs_Hint))
    ParserItems().AddParserItem(rule.Name, "", "", rule.DataType);
  TranslateParserItems();
}

void TaPlugin::TranslateParserItems() {
  if (!Translator()) return;
  std::vector<TParserItem> items = ParserItems().items();
  const auto translate_all = [&items](const PluginTranslator::TextTranslation& translate) {
    for (TParserItem& item : items) {
      // "|" and line breaks would split the host's items text: such a translation is not taken.
      std::string text = translate(item.Description);
      if (text.find_first_of("|\r\n") == std::string::npos) item.Description = std::move(text);
    }
  };
  // When TranslateTexts reports failure, the host's list keeps the untranslated descriptions.
  if (!Translator()->TranslateTexts(Language(), "EN", translate_all)) return;
  ParserItems().Clear();
  for (TParserItem& item : items)
    ParserItems().AddParserItem(item.Name, item.Description, item.Extra, item.DataType);
}

void TaPlugin::zelPluginSaveSettingsNow() {
  // A shared hold is enough, because saving reads the configuration without rebuilding parser
  // state.
  std::shared_lock lock(parser_lock_);
  if (cfg_) cfg_->SaveConfig();
}

void TaPlugin::zelPluginLoadSettingsNow() {
  std::optional<SettingsCheck> check;
  {
    std::unique_lock lock(parser_lock_);
    // Before a load there is no configuration, and nothing is read.
    if (!cfg_) return;
    cfg_->LoadConfig(TDataSourceCfg::kAllModuleTypes);
    TakeConversionSnapshot();
    check = CheckSettingsLocked();
  }
  LogSettingsCheck(check);
}

int32_t TaPlugin::zelPluginCustomCommand(const std::string& command, PPluginCallRec rec) {
  TzelParamsList* params = TzelParamsList::from(rec->Params);  // the command channel checked it
  if (command == "STATISTICS") {
    const OleVariant reset = params->GetValue("RESET");
    // A RESET that converts to a nonzero number, or reads "true" in any ASCII case, clears the
    // counters after they are read.
    const bool clear = reset.to_int64().value_or(0) != 0 || SameTextAscii(reset.to_ansi(), "true");
    // The rows list is made once and reused. Its address goes back as the result value, so it must
    // outlive this call, which the member ensures until the next STATISTICS.
    if (!statistics_rows_) statistics_rows_.reset(TzelRowsParamsList::create());
    const std::string text = Statistics(clear, *statistics_rows_);
    params->SetValue("RESULT", OleVariant::from_ansi_as_wide(text), true);
    rec->ResultType = QUENDRA_DT_PARAMS_LIST;
    rec->ResultValue = reinterpret_cast<intptr_t>(statistics_rows_.get());
    return 0;
  }
  if (command == "CHECK-SETTINGS") {
    const std::optional<SettingsCheck> check = CheckLoadedSettings();
    if (!check) return QUENDRA_INVALID;  // not loaded
    params->SetValue("RESULT", OleVariant::from_ansi_as_wide(check->Text()), true);
    // Returns the number of warnings; 0 means the settings raised none.
    return static_cast<int32_t>(check->Warnings.size());
  }
  return QUENDRA_UNKNOWN_COMMAND;
}

bool TaPlugin::zelPluginShowOptionsDialog(PPluginCallRec rec) {
  OptionsDialogFn show = g_options_dialog.load();
  if (!show) {
    AddLog(0, "The options dialog is not available on this platform");
    return false;
  }
  // A cancelled dialog leaves the current configuration in use.
  if (!show(*this, rec)) return false;
  // The dialog wrote the store; the module takes the settings from there as a whole.
  ReplaceConfiguration(NewConfiguration());
  return true;
}

void RegisterOptionsDialog(OptionsDialogFn show) {
  g_options_dialog.store(show);
}

void RegisterModuleClass() {
  RegisterPluginClass(
      [](PPluginCallRec rec) -> std::unique_ptr<TzelPlugin> { return std::make_unique<TaPlugin>(rec); });
}

}  // namespace quendra
