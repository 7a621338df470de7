/*
 * Drives one plugin instance through the library's exported calls. The constructor sends LOAD and
 * then SET-STATE naming the data source, and throws if either returns a negative result. The
 * destructor sends UNLOAD, then a release call, and drains the instance's log. command, ask, items
 * and process each build a parameter list and pass it through record, which stamps the handle and
 * the source's id and name, before calling ExecutePluginCommand or ProcessData.
 */
#include "host_session.h"

#include "utf8_text.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quendra::host {

HostSession::HostSession(const PluginLibrary& library, SessionOptions options)
    : library_(library), options_(std::move(options)) {
  // Defaults the full name to the short name, so the source string always has three
  // non-empty-by-default fields.
  if (options_.source_full_name.empty()) options_.source_full_name = options_.source_name;
  int32_t r = command("LOAD", {{"RegistryPath", OleVariant::from_ansi_as_wide(options_.registry_path)},
                               {"INISectionPrefix", OleVariant::from_ansi_as_wide(options_.section)},
                               {"ApplicationName", OleVariant::from_ansi_as_wide("quendra-host")}});
  if (r < 0) throw std::runtime_error("LOAD failed with " + std::to_string(r));
  // For example, id 3 and name "Line" with no full name give "3;Line;Line".
  const std::string source =
      std::to_string(options_.source_id) + ";" + options_.source_name + ";" + options_.source_full_name;
  r = command("SET-STATE", {{"DATA-SOURCES-IN-CFG", OleVariant::from_ansi_as_wide(source)},
                            {"RESULT", OleVariant::from_int32(1)}});
  if (r < 0) throw std::runtime_error("SET-STATE failed with " + std::to_string(r));
}

HostSession::~HostSession() {
  // The result of UNLOAD is not checked, and the release call carries no parameter list.
  command("UNLOAD", {});
  QuendraCallRec release = record(nullptr);
  release.ReleaseFlag = QUENDRA_RELEASE_FLAG;
  library_.api().ExecutePluginCommand(&release);
  library_.drain_log(options_.handle);
}

QuendraCallRec HostSession::record(TzelParamsList* params) const {
  QuendraCallRec rec = library_.record(options_.handle, params);
  rec.DataSourceID = options_.source_id;
  // The field is cleared first, so bytes after a shorter name are zero. A longer name is cut to
  // the field's size.
  std::memset(rec.DataSourceName, 0, sizeof rec.DataSourceName);
  std::memcpy(rec.DataSourceName, options_.source_name.data(),
              std::min(options_.source_name.size(), sizeof rec.DataSourceName));
  return rec;
}

int32_t HostSession::command(const std::string& name,
                             std::initializer_list<std::pair<const char*, OleVariant>> values) {
  ParamsPtr params(TzelParamsList::create());
  for (const auto& [key, value] : values) params->Add(key, value);
  // Every command carries the settings file, so UNLOAD sees the same one as LOAD.
  if (!options_.settings.empty()) params->Add("INI-FILE", OleVariant::from_ansi_as_wide(options_.settings));
  if (!options_.language.empty()) params->Add("LANGUAGE", OleVariant::from_ansi_as_wide(options_.language));
  params->Add("COMMAND", OleVariant::from_ansi_as_wide(name));
  // The log window handle is passed as a 64-bit integer.
  params->Add("MessagesProcessorHandle", OleVariant::from_int64(static_cast<int64_t>(library_.log_window())));
  QuendraCallRec rec = record(params.get());
  return library_.api().ExecutePluginCommand(&rec);
}

HostSession::Report HostSession::ask(const std::string& name, bool reset, bool json) {
  ParamsPtr params(TzelParamsList::create());
  if (!options_.settings.empty()) params->Add("INI-FILE", OleVariant::from_ansi_as_wide(options_.settings));
  if (reset) params->Add("RESET", OleVariant::from_int32(1));
  // RESULT is added as null so that the plugin can fill it; it is read back after the call.
  params->Add("RESULT", OleVariant::null());
  params->Add("COMMAND", OleVariant::from_ansi_as_wide(name));
  QuendraCallRec rec = record(params.get());
  Report report;
  report.result = library_.api().ExecutePluginCommand(&rec);
  report.text = ansi_to_utf8(params->GetValue("RESULT").to_ansi());
  // Rows are read only if the call returned a non-negative result, the result type is a params
  // list, the pointer is set and is_valid accepts it. split_rows groups the items into rows, and
  // each value is formatted as JSON or as plain text.
  if (report.result >= 0 && rec.ResultType == QUENDRA_DT_PARAMS_LIST && rec.ResultValue) {
    auto* rows = reinterpret_cast<QuendraParamsList*>(rec.ResultValue);
    if (TzelParamsList::is_valid(rows)) {
      for (const auto& row : split_rows(*TzelParamsList::from(rows))) {
        auto& values = report.rows.emplace_back();
        for (const TzelParamsListItem* item : row)
          values.emplace_back(ansi_to_utf8(item->name()), format_value(item->Value.raw(), json));
      }
    }
  }
  return report;
}

std::string HostSession::items() {
  ParamsPtr params(TzelParamsList::create());
  params->Add("COMMAND", OleVariant::from_ansi_as_wide("ITEMS"));
  params->Add("RESULT", OleVariant::null());
  QuendraCallRec rec = record(params.get());
  // Any non-zero result gives an empty string, the same as an empty RESULT.
  if (library_.api().ExecutePluginCommand(&rec) != 0) return {};
  return params->GetValue("RESULT").to_ansi();
}

HostSession::Answer HostSession::process(std::string_view chunk, int32_t client_id) {
  // Uses the session's data_params_ list for every chunk instead of building a new one.
  QuendraCallRec rec = record(data_params_.get());
  rec.ClientID = client_id;
  rec.DataType = QUENDRA_DT_TEXT;
  rec.Data = const_cast<char*>(chunk.data());
  rec.DataSize = static_cast<int32_t>(chunk.size());
  Answer answer;
  answer.result = library_.api().ProcessData(&rec);
  if (rec.ResultType == QUENDRA_DT_PARAMS_LIST && rec.ResultValue) {
    auto* rows = reinterpret_cast<QuendraParamsList*>(rec.ResultValue);
    if (TzelParamsList::is_valid(rows)) answer.rows = TzelParamsList::from(rows);
  }
  // The answer text comes from the Data and DataSize the record holds after the call, and only
  // when the type is still text and the size is positive.
  if (rec.Data && rec.DataType == QUENDRA_DT_TEXT && rec.DataSize > 0)
    answer.text =
        std::string_view(static_cast<const char*>(rec.Data), static_cast<std::size_t>(rec.DataSize));
  return answer;
}

}  // namespace quendra::host
