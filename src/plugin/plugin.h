// TzelPlugin: the base of every module instance the exports talk to. It holds what the host protocol needs
// per instance (identity, settings location, load state, role flags, output and event rows, the log channel,
// parser items, the host's data sources) and the events through which a concrete module does the work.
//
// Threads: commands run one at a time under the command lock; data calls may run on any thread at the same
// time; ShowOptionsDialog runs outside both. The run-time state is kept in small groups, each private and
// each saying which lock guards it. The published properties and events are set by the concrete module's
// constructor before the instance is shared, and only read afterwards; the translatable log texts, which a
// language change rewrites, are the exception and live in a snapshot replaced as a whole (MessageTexts).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/custom_commands.h"
#include "common/ole_variant.h"
#include "common/params_list.h"
#include "common/shared_snapshot.h"
#include "common/thread_containers.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "plugin/call_record.h"
#include "plugin/data_call_gate.h"
#include "plugin/host_entry_points.h"
#include "plugin/host_location.h"
#include "plugin/log_channel.h"
#include "plugin/parser_items.h"
#include "plugin/thread_rows.h"

namespace quendra {

class TzelPlugin;
using PluginPtr = std::shared_ptr<TzelPlugin>;
PluginPtr FindPlugin(PPluginCallRec rec);

struct TConfigDataSource {
  int32_t ID = 0;
  std::string Name;
  std::string FullName;
};

// Translates a module's interface texts; supplied by the localisation layer at start-up.
class PluginTranslator {
 public:
  virtual ~PluginTranslator() = default;
  // The default language of the language file, empty when the file has none or does not exist.
  virtual std::string ReadFileLanguage() = 0;
  virtual bool HasLanguageFile() const = 0;
  virtual void TranslateModule(TzelPlugin& module, const std::string& language, const std::string& base) = 0;
  // One pass over texts the module keeps outside its own properties (its message table): `pass` gets the
  // function that translates one text from `base` into `language` and calls it for each. False when no pass
  // ran (the language file holds no translations).
  using TextTranslation = std::function<std::string(std::string_view text)>;
  virtual bool TranslateTexts(const std::string& language, const std::string& base,
                              const std::function<void(const TextTranslation&)>& pass) = 0;
};
using TranslatorFactory = std::unique_ptr<PluginTranslator> (*)(const std::string& language_file);
void RegisterTranslatorFactory(TranslatorFactory factory);

// The module's translatable log texts (its published properties MsgNoData, MsgWriteComplete and
// MsgWriteCompleteError), in the module's language.
struct ModuleMessageTexts {
  std::string MsgNoData = "No data for processing";
  std::string MsgWriteComplete = "Data have been processed successfully";
  std::string MsgWriteCompleteError = "Data have been processed with errors";
};

class TzelPlugin {
 public:
  using CommandEvent = std::function<void(TzelPlugin& sender, PPluginCallRec rec, int32_t& result)>;
  using CustomCommandEvent = std::function<void(TzelPlugin& sender, const std::string& command,
                                                PPluginCallRec rec, int32_t& result)>;
  using NotifyEvent = std::function<void(TzelPlugin& sender)>;

  explicit TzelPlugin(PPluginCallRec rec);
  virtual ~TzelPlugin();
  TzelPlugin(const TzelPlugin&) = delete;
  TzelPlugin& operator=(const TzelPlugin&) = delete;

  // Runs after the concrete module's constructor: applies the language of the language file.
  void AfterConstruction();

  // Published properties (the concrete module sets them in its constructor).
  float MinVersion = 4.0f;
  std::string Description;
  std::string LogTitle;
  TModuleTypes ModuleType;
  TModuleOptions ModuleOptions = 0;
  std::string EventsSupported;
  bool IsMultiThreadSupported = true;

  // Published events, in declaration order. An empty function is "no handler".
  std::function<void(TzelPlugin& sender, PPluginCallRec rec, bool& success)> OnShowOptionsDialog;
  CustomCommandEvent OnExecuteCustomCommand;
  CustomCommandEvent OnEvent;
  CommandEvent OnLoad;
  CommandEvent OnUnload;
  NotifyEvent OnSaveSettingsNow;
  NotifyEvent OnLoadSettingsNow;
  NotifyEvent OnSetParserItems;
  std::function<void(TzelPlugin& sender, TModuleTypes types)> OnStateChanged;
  CommandEvent OnProcessData;
  CommandEvent OnGetData;
  NotifyEvent OnBeforeGetParserItems;
  NotifyEvent OnChangeLanguage;

  // Identity: the key the registry finds the instance by, set once before the instance is shared.
  uint32_t Handle() const { return handle_; }

  // Load state and the gate of the data calls (lock rule in data_call_gate.h).
  DataCallGate& Gate() { return gate_; }
  const DataCallGate& Gate() const { return gate_; }

  // The settings location the host named (lock rule in host_location.h), read as a copy.
  HostLocation HostLocationCopy() const { return location_.Get(); }
  std::string RegistryPath() const { return location_.RegistryPath(); }
  std::string INIFile() const { return location_.INIFile(); }
  // Records a whole location at once, as LOAD does (a host in miniature uses it without LOAD).
  void SetHostLocation(HostLocation location) { location_.Set(std::move(location)); }

  // The host's module and entry points (lock rule in host_entry_points.h).
  const HostEntryPoints& Host() const { return host_; }

  // The log channel (lock rule in log_channel.h). AddLog is the one way any part of a module reports.
  LogChannel& Log() { return log_; }
  void AddLog(int msg_type, std::string_view text) noexcept { log_.Add(msg_type, text); }
  void AddLogBuffered(int msg_type, std::string_view text) noexcept { log_.AddBuffered(msg_type, text); }

  // The translatable log texts as they are now. Data calls read them on any thread while a language change
  // translates them: a change builds a whole new set and swaps it in, so a reader keeps the set it took.
  std::shared_ptr<const ModuleMessageTexts> MessageTexts() const { return message_texts_.Get(); }
  void SetMessageTexts(ModuleMessageTexts texts) {
    message_texts_.Set(std::make_shared<const ModuleMessageTexts>(std::move(texts)));
  }

  // Roles switched on by SET-STATE; atomics, written by commands, read on any thread.
  bool IsModuleActive(TModuleType type) const { return module_state_[static_cast<int>(type)].load(); }
  TModuleTypes ModuleStateSet() const;

  // Output rows (one list per host thread) and event rows. Created by LOAD and freed by UNLOAD under the
  // command lock, UNLOAD only once the running data calls have left the gate; data calls use them inside it.
  ThreadRows& OutputRows() { return output_rows_; }
  TzelRowsParamsList* EventRows() const { return event_rows_.get(); }

  // Command state: written only by commands, under the command lock; the concrete module's command handlers
  // use it there.
  ParserItemList& ParserItems() { return parser_items_; }
  const std::string& ParserItemsText() const { return parser_items_text_; }
  const std::vector<TConfigDataSource>& ConfigDataSources() const { return config_data_sources_; }
  TzelPluginCustomCmdList& CustomCommands() { return custom_commands_; }
  // Commands of this instance running on the calling thread's stack right now (0 or 1).
  int32_t CommandDepth() const { return command_depth_.load(); }

  // The library file, fixed at construction.
  const std::string& ModuleDir() const { return module_dir_; }  // with a trailing backslash
  const std::string& ModuleFileName() const { return module_file_name_; }
  const std::string& VersionText() const { return version_text_; }

  // Language, guarded by the language lock: the code is read as a copy.
  std::string Language() const;
  bool LanguageApplied() const;
  // The code the texts are translated into; an empty code becomes "NONE" first.
  std::string LanguageOrNone();
  // Sets the code without translating anything (the translation follows with ApplyLanguage).
  void SetLanguage(std::string code);
  // The translator made at construction (null without a translator factory); it lives as long as the
  // instance.
  PluginTranslator* Translator() const { return translator_.get(); }
  void UseTranslator(std::unique_ptr<PluginTranslator> translator);
  void TranslateComponentTexts();
  void ApplyLanguage();
  void ChangeLanguage(const std::string& code);

  // Dialog placement: the owner window is an atomic set by commands and ShowOptionsDialog; the remembered
  // bounds are guarded by the placement lock.
  platform::WindowHandle OwnerForm() const { return owner_form_.load(); }
  void SetOwnerForm(platform::WindowHandle owner) { owner_form_.store(owner); }
  bool CenterOnOwner(platform::WindowRect& form) const;
  void SaveDialogBounds(const platform::WindowRect& form);
  bool DialogBoundsChanged(const platform::WindowRect& form) const;

  // Commands (ExecutePluginCommand after the record and list checks).
  int32_t ExecuteCommand(const std::string& command, PPluginCallRec rec);
  // INI-FILE of a list, empty when missing; with `store` it also becomes the location's INI file.
  std::string ReadIniFileParam(const TzelParamsList* params, bool store);
  void ReadLanguageParam(const TzelParamsList* params);

  // Data calls, inside the busy guard.
  int32_t ProcessDataCall(PPluginCallRec rec);
  int32_t GetDataCall(PPluginCallRec rec);
  int32_t GetEventsCall(PPluginCallRec rec);

 private:
  friend PluginPtr FindPlugin(PPluginCallRec rec);

  int32_t DispatchCommand(const std::string& command, PPluginCallRec rec, TzelParamsList& params);
  int32_t SetItems(TzelParamsList& params);
  int32_t ReturnItems(TzelParamsList& params);
  int32_t RunHandler(const CustomCommandEvent& handler, const std::string& text, PPluginCallRec rec,
                     int32_t preset, int32_t absent);
  int32_t LoadModule(PPluginCallRec rec);
  int32_t UnloadModule(PPluginCallRec rec);
  int32_t SetState(PPluginCallRec rec);
  int32_t SettingsNow(PPluginCallRec rec, bool load);

  uint32_t handle_ = 0;
  DataCallGate gate_;
  SharedHostLocation location_;
  HostEntryPoints host_;
  LogChannel log_{LogTitle};
  SharedSnapshot<ModuleMessageTexts> message_texts_{std::make_shared<const ModuleMessageTexts>()};
  std::atomic<bool> module_state_[kModuleTypeCount] = {};
  ThreadRows output_rows_;
  std::unique_ptr<TzelRowsParamsList, ListDeleter<TzelRowsParamsList>> event_rows_;

  // Commands run one at a time: the lock is held for the whole command.
  std::recursive_mutex command_lock_;
  std::atomic<int32_t> command_depth_{0};
  ParserItemList parser_items_;
  std::string parser_items_text_;
  std::vector<TConfigDataSource> config_data_sources_;
  TzelPluginCustomCmdList custom_commands_;

  std::string module_dir_, module_file_name_, version_text_;

  mutable std::recursive_mutex language_mutex_;
  std::string language_ = "EN";
  bool language_applied_ = false;
  std::unique_ptr<PluginTranslator> translator_;

  std::atomic<platform::WindowHandle> owner_form_{0};
  mutable std::mutex placement_mutex_;
  platform::WindowRect dialog_bounds_;
};

// The standard named values put in front of a packet's parsed values, stamped `time_stamp` (an OLE date, the
// local time the block was cut); returns how many were appended.
int AddStandardValues(TzelParamsList* list, std::string_view full_packet, std::string_view packet,
                      int32_t data_source_id, int32_t client_id, std::string_view source_name,
                      std::string_view full_name, std::string_view client_name, double time_stamp);

}  // namespace quendra
