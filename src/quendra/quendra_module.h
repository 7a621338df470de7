// TaPlugin: this plug-in's module class, a data-parser module. Its handlers give the framework's events their
// meaning: loading the parser's configuration, rules and filters, keeping one container per data source of
// the host, announcing the values it can produce, and cutting, filtering and parsing the received data.
//
// Threads: packets run on any host thread at the same time; they read the parser's state (configuration,
// rules, signs, filters, containers) under a shared hold of the parser lock. Commands that rebuild or destroy
// that state take the lock exclusively, so a running packet finishes with the objects it started with.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/per_thread.h"
#include "common/shared_snapshot.h"
#include "plugin/deferred_log.h"
#include "plugin/plugin.h"
#include "quendra/data_source_container.h"
#include "quendra/node_rules.h"
#include "quendra/operator_texts.h"
#include "quendra/packet_filters.h"
#include "quendra/packet_pipeline.h"
#include "quendra/settings_check.h"
#include "quendra/text_resources.h"
#include "quendra/value_conversion.h"
#include "settings/data_source_cfg.h"
#include "settings/settings_operations.h"

namespace quendra {

// Display names of the 256 character codes, for the options dialog's character choosers.
std::vector<std::string> BuildCharacterList();

// The module's message tables in one language: the log messages and the texts operators read about the
// settings. Built whole, then shared and never changed.
struct MessageTables {
  TTextResources Texts;
  TOperatorTexts OperatorTexts;
};

class TaPlugin : public TzelPlugin {
 public:
  explicit TaPlugin(PPluginCallRec rec);
  ~TaPlugin() override;

  // The message tables in the module's language. A language change builds new ones and swaps them in as a
  // whole, so packets, commands and the options dialog each keep the tables they took, on any thread,
  // without a lock.
  std::shared_ptr<const MessageTables> Messages() const { return messages_.Get(); }
  std::vector<std::string> CharacterList;
  // Set from creation until the parser is loaded, and again from the start of an unload.
  std::atomic<bool> ParserUnloaded{true};

  // Where this instance's settings live, for the settings store.
  SettingsLocation Location() const;

  // The parser's state; read under parser_lock(), written under an exclusive hold.
  std::shared_mutex& parser_lock() { return parser_lock_; }
  const TDataSourceCfg* Cfg() const { return cfg_.get(); }
  // The conversion settings made when the configuration last loaded (defaults before the first load).
  const ValueConversionSettings& ConversionSettings() const;
  const std::vector<rules::TParserItem>& NodeRules() const { return node_rules_.items(); }
  TSerialPortDM* FindDataSource(int32_t id) const;

  // The counters of every client (one row each, after one row of the instance's own) into `rows`, and the
  // same as text; `reset` clears them once read.
  std::string Statistics(bool reset, TzelRowsParamsList& rows);
  // The last block any client of this instance received, as cut (see LastCutBlock); empty before the
  // first. The clients keep it anyway, so the data path pays nothing for it; this copies it.
  std::string LastReceivedBlock();
  // How the loaded settings are understood; empty while not loaded.
  std::optional<SettingsCheck> CheckLoadedSettings();

  // A fresh configuration object whose rebuild hooks act on this module.
  std::unique_ptr<TDataSourceCfg> NewConfiguration();
  // Replaces the configuration by `cfg`, loaded completely from the store (after a confirmed dialog).
  void ReplaceConfiguration(std::unique_ptr<TDataSourceCfg> cfg);

 private:
  // Handlers.
  void zelPluginLoad();
  void zelPluginUnload();
  void zelPluginStateChanged(TModuleTypes types);
  void zelPluginBeforeGetParserItems();
  void zelPluginSaveSettingsNow();
  void zelPluginLoadSettingsNow();
  int32_t zelPluginProcessData(PPluginCallRec rec);
  bool zelPluginShowOptionsDialog(PPluginCallRec rec);
  int32_t zelPluginCustomCommand(const std::string& command, PPluginCallRec rec);
  // Checks the settings just loaded (under the parser lock); log the result with LogSettingsCheck once the
  // lock is released, since a log window may take its time.
  SettingsCheck CheckSettingsLocked() const;
  void LogSettingsCheck(const std::optional<SettingsCheck>& check);
  // Makes new message tables in Language, translated from their English texts, and swaps them in.
  void TranslateMessageTexts();
  // The descriptions of the parser items, which the host shows, into Language.
  void TranslateParserItems();

  // The pipeline. Its log lines go to `log`, which sends them once the packet holds no lock any more.
  int32_t ProcessDataLocked(PPluginCallRec rec, DeferredLog& log);
  int32_t ProcessPacket(PPluginCallRec rec, TSerialPortDM& container, DeferredLog& log);
  std::string& ResultTextOfThisThread();

  SharedSnapshot<MessageTables> messages_{std::make_shared<const MessageTables>()};
  // Language changes build their tables one at a time, so the last one to finish is in the latest language.
  std::mutex translate_messages_mutex_;

  std::shared_mutex parser_lock_;
  std::unique_ptr<TDataSourceCfg> cfg_;
  // Made from cfg_ after each load of its settings (under the exclusive hold), read by packets.
  std::unique_ptr<const ConversionSnapshot> conversion_;
  void TakeConversionSnapshot();
  rules::NodeRuleTable node_rules_;
  rules::RootSigns signs_;
  // Bumped whenever the signs are rebuilt (or cleared); clients compare it with the serial they cut under.
  uint64_t signs_serial_ = 0;
  // The rules and signs were last loaded with the parser role active. The role itself is switched before
  // the reload runs, so a packet in between must not be cut with the signs of the role-less state.
  bool parser_ready_ = false;
  // Packets that reached the pipeline, and those of them that failed (-3).
  std::atomic<uint64_t> packets_{0};
  std::atomic<uint64_t> failed_packets_{0};
  std::unique_ptr<TPacketFilters> packet_filters_;
  std::vector<std::unique_ptr<TSerialPortDM>> data_sources_;
  // The rows of the last STATISTICS command; commands of an instance run one at a time.
  std::unique_ptr<TzelRowsParamsList, ListDeleter<TzelRowsParamsList>> statistics_rows_;

  // The accepted blocks' text handed to the host, one buffer per host thread (as the output rows).
  PerThread<std::string> result_texts_;
};

// Makes FindPlugin create TaPlugin instances; called once at library start-up.
void RegisterModuleClass();

// The options dialog lives in a higher layer, which registers how to show it at start-up. It shows the dialog
// modally for `module` and returns true when the user confirmed it (the store then holds the new settings).
// Without a registered dialog, ShowOptionsDialog reports no success and logs why.
using OptionsDialogFn = bool (*)(TaPlugin& module, PPluginCallRec rec);
void RegisterOptionsDialog(OptionsDialogFn show);

}  // namespace quendra
