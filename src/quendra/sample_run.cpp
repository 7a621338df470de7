/*
 * Runs a sample through RunPacket as a loaded instance would, using a container, client, signs,
 * rules and filters made locally for the call. The configuration's hooks are pointed at these
 * locals, so its LoadConfig fills them. Log lines are collected instead of sent. Afterwards the
 * rows the container received become numbered SampleValue lines, and the client's counters give
 * the numbers of cut and accepted blocks.
 */
#include "quendra/sample_run.h"

#include <functional>
#include <memory>

#include "quendra/node_rules.h"
#include "quendra/packet_filters.h"
#include "quendra/packet_pipeline.h"
#include "quendra/settings_check.h"
#include "text/format_text.h"
#include "text/ole_date.h"
#include "text/param_data_type.h"

namespace quendra {

namespace {

// The container and the call record use the same id, so the client belongs to that container.
constexpr int32_t kSampleSourceId = 1;
constexpr const char* kSampleSourceName = "Sample";
// Any serial works: the client is new and takes the signs it is given.
constexpr uint64_t kSignsSerial = 1;

std::string ValueText(const OleVariant& value) {
  // Dates are formatted from their raw day number; every other type uses the variant's own text.
  if (value.type() == VarType::Date) return OleDateText(value.raw().Value.Double);
  return value.to_ansi();
}

// The rows list as one line per value, rows counted from 1; a row marker ends a row.
std::vector<SampleValue> ValuesOf(const TzelRowsParamsList& rows) {
  std::vector<SampleValue> values;
  int row = 1;
  bool row_has_values = false;
  // A marker advances the row only when values came before it. So a, marker, marker, b gives a in
  // row 1 and b in row 2, with no empty row.
  for (int32_t i = 0; i < rows.Count(); ++i) {
    const TzelParamsListItem* item = rows.GetItem(i);
    if (item->is_row_marker()) {
      if (row_has_values) ++row;
      row_has_values = false;
      continue;
    }
    values.push_back(
        {row, std::string(item->name()), DeliveredTypeName(item->Value), ValueText(item->Value)});
    row_has_values = true;
  }
  return values;
}

}  // namespace

// Several variant types share one name: Single and Double both give the Float name, and Int64 and
// UInt64 both give Int64. Any type not listed gives "".
std::string DeliveredTypeName(const OleVariant& value) {
  switch (value.type()) {
    case VarType::OleStr:
    case VarType::AnsiString:
      return std::string(DataTypeName(kDataString));
    case VarType::Bool:
      return std::string(DataTypeName(kDataBoolean));
    case VarType::Single:
    case VarType::Double:
      return std::string(DataTypeName(kDataFloat));
    case VarType::Int16:
      return std::string(DataTypeName(kDataSmallint));
    case VarType::UInt16:
      return std::string(DataTypeName(kDataWord));
    case VarType::Int32:
    case VarType::Int:
      return std::string(DataTypeName(kDataInteger));
    case VarType::Date:
      return std::string(DataTypeName(kDataDateTime));
    case VarType::UInt32:
    case VarType::UInt:
      return std::string(DataTypeName(kDataDWord));
    case VarType::UInt8:
      return std::string(DataTypeName(kDataByte));
    case VarType::Int8:
      return std::string(DataTypeName(kDataShortint));
    case VarType::Int64:
    case VarType::UInt64:
      return std::string(DataTypeName(kDataInt64));
    case VarType::Currency:
      return std::string(DataTypeName(kDataCurrency));
    case VarType::Empty:
    case VarType::Null:
      return {};
  }
  return {};
}

SampleRun RunSample(TDataSourceCfg& settings, std::string_view sample, const TTextResources& texts,
                    const TOperatorTexts& operator_texts) {
  SampleRun run;
  const std::function<void(int, const std::string&)> log = [&run](int, const std::string& line) {
    run.Log.push_back(line);
  };
  // What a loaded instance builds from its configuration, built here from the settings tried.
  rules::RootSigns signs;
  rules::NodeRuleTable node_rules;
  TPacketFilters filters;
  DataSourceCfgHooks hooks;
  // The hooks capture the locals by reference, so LoadConfig fills them before RunPacket borrows
  // them.
  hooks.LoadNodeRules = [&] {
    signs = rules::RootSigns::FromRootName(settings.BegSign_Text);
    node_rules = rules::ReadNodeRules(settings.XMLs_Hint);
  };
  hooks.LoadPacketFilters = [&] { filters.Load(settings.Filters_Hint); };
  hooks.LogConfigError = [&](const std::string& error) {
    run.Log.push_back(FormatText(texts.ErrConfigChange, {error}));
  };
  settings.SetHooks(std::move(hooks));
  settings.LoadConfig(TDataSourceCfg::kAllModuleTypes);
  // The parser role counts as active, because a sample run has no module state to ask.
  run.Warnings = CheckSettings(settings, true, operator_texts).Warnings;

  TSerialPortDM container(nullptr, kSampleSourceId, kSampleSourceName, kSampleSourceName);
  TPluginCallRec rec{};
  rec.DataSourceID = kSampleSourceId;
  TCustomParserClient client(nullptr, rec);
  // Equal to the serial in the state, so RunPacket treats the signs as current for this client.
  client.SignsSerial = kSignsSerial;
  const ConversionSnapshot conversion(settings);
  const ParserState state{settings, conversion.settings(), signs, kSignsSerial, node_rules, &filters, texts,
                          log};
  // RunPacket expects the client's stream locked. The guard below unlocks it even when RunPacket
  // throws.
  client.Stream.Lock();
  struct Unlock {
    TFIFOStream& stream;
    ~Unlock() { stream.Unlock(); }
  } unlock{client.Stream};
  RunPacket(state, container, client, sample);
  run.Values = ValuesOf(*container.FData);
  run.BlocksCut = client.Counters.BlocksCut;
  // Accepted blocks are those the client delivered, after the filters.
  run.BlocksAccepted = client.Counters.BlocksDelivered;
  return run;
}

}  // namespace quendra
