// Data exchange: what the framework does around the module's data handlers.
#include "common/errors.h"
#include "common/item_names.h"
#include "plugin/plugin.h"

namespace quendra {

namespace {

// The texts are read when the line is logged, in the language of that moment.
using MessageText = std::string ModuleMessageTexts::*;

// Nothing is logged while no window is set (before one arrives or after UNLOAD) or when the chosen
// text is empty. The shared_ptr keeps the texts alive while one is read.
void LogIfText(TzelPlugin& plugin, int type, MessageText which) {
  if (!plugin.Log().Window()) return;  // nobody to tell
  const std::shared_ptr<const ModuleMessageTexts> texts = plugin.MessageTexts();
  const std::string& text = (*texts).*which;
  if (!text.empty()) plugin.AddLog(type, text);
}

}  // namespace

int32_t TzelPlugin::ProcessDataCall(PPluginCallRec rec) {
  int32_t result = 0;
  // This is cleared first so a call that fails or runs no handler hands out no list. Invalid
  // params throw, and GuardedDataCall turns that into QUENDRA_FAILED.
  rec->ResultValue = 0;
  if (!TzelParamsList::is_valid(rec->Params)) throw InvalidCallParameters();
  // The host's input is remembered here to tell it apart from a block the handler sets in Data.
  void* const input = rec->Data;
  const TModuleTypes types = TModuleTypes::from_bits(rec->ModuleTypes);
  if (!types.empty()) {
    try {
      auto* list =
          rec->DataType == QUENDRA_DT_PARAMS_LIST ? static_cast<QuendraParamsList*>(rec->Data) : nullptr;
      // An empty params list counts as no data, except for a data query.
      if (list && !types.contains(TModuleType::mttDataQuery) && TzelParamsList::is_valid(list) &&
          TzelParamsList::from(list)->empty())
        rec->Data = nullptr;
      bool run = true;
      if (types.contains(TModuleType::mttDataExport)) {
        // An export with no data logs MsgNoData and skips the handler, answering 0.
        if (!rec->Data) {
          LogIfText(*this, 1, &ModuleMessageTexts::MsgNoData);
          run = false;
        } else if (list && TzelParamsList::is_valid(list)) {
          TzelParamsList* rows = TzelParamsList::from(list);
          // A rows list that does not end in a row marker gets a row added first.
          if (rows->is_rows_list() && !rows->empty() && !rows->GetItem(rows->Count() - 1)->is_row_marker())
            rows->AddNewRow();
        }
      }
      if (run) {
        if (OnProcessData) OnProcessData(*this, rec, result);
        // This thread's output rows go back to the host only when the handler filled some.
        if (TzelRowsParamsList* rows = output_rows_.get(); rows && !rows->empty()) {
          rec->ResultType = QUENDRA_DT_PARAMS_LIST;
          rec->ResultValue = reinterpret_cast<intptr_t>(rows);
        }
        // A positive result announces an output block; the host's own input is not one.
        if (result > 0 && (!rec->Data || rec->Data == input)) result = 0;
        // Only exports and event handling report completion: type 1 for a negative result, 2
        // otherwise.
        if (types.contains(TModuleType::mttDataExport) || types.contains(TModuleType::mttEventsHandling))
          LogIfText(*this, result < 0 ? 1 : 2,
                    result < 0 ? &ModuleMessageTexts::MsgWriteCompleteError
                               : &ModuleMessageTexts::MsgWriteComplete);
      }
    } catch (...) {
      result = QUENDRA_FAILED;
      LogIfText(*this, 1, &ModuleMessageTexts::MsgWriteCompleteError);
    }
  }
  // The host never gets its own input back as output.
  if (rec->Data == input) rec->Data = nullptr;
  return result;
}

int32_t TzelPlugin::GetDataCall(PPluginCallRec rec) {
  int32_t result = 0;
  rec->ResultValue = 0;
  if (TModuleTypes::from_bits(rec->ModuleTypes).empty()) return 0;
  // Data is cleared before the handler, so a positive result stands only when the handler set an
  // output block.
  rec->Data = nullptr;
  try {
    if (OnGetData) OnGetData(*this, rec, result);
    TzelRowsParamsList* rows = output_rows_.get();
    // Rows are null before LOAD or after UNLOAD; the throw becomes QUENDRA_FAILED and a logged
    // error.
    if (!rows) throw std::logic_error("no output rows before LOAD");
    if (!rows->empty()) {
      rec->ResultType = QUENDRA_DT_PARAMS_LIST;
      rec->ResultValue = reinterpret_cast<intptr_t>(rows);
    }
    if (result > 0 && !rec->Data) result = 0;
  } catch (...) {
    result = QUENDRA_FAILED;
    LogIfText(*this, 1, &ModuleMessageTexts::MsgWriteCompleteError);
  }
  return result;
}

int32_t TzelPlugin::GetEventsCall(PPluginCallRec rec) {
  if (!event_rows_) throw std::logic_error("no event rows before LOAD");
  // GetEvents leaves ResultValue as the host sent it. A host passing back the list it got
  // acknowledges it and the list is emptied; any other value gets the list handed out.
  if (rec->ResultValue == reinterpret_cast<intptr_t>(event_rows_.get())) {
    event_rows_->Clear();
  } else {
    rec->ResultType = QUENDRA_DT_PARAMS_LIST;
    rec->ResultValue = reinterpret_cast<intptr_t>(event_rows_.get());
  }
  return 0;
}

namespace {

// The standard values' names, made once for the process (null when the name table was full).
struct StandardNames {
  const ItemName* FullDataPacket = InternItemName("FULL_DATA_PACKET");
  const ItemName* DataPacket = InternItemName("DATA_PACKET");
  const ItemName* DateTimeStamp = InternItemName("DATE_TIME_STAMP");
  const ItemName* DataSourceId = InternItemName("DATA_SOURCE_ID");
  const ItemName* DataSourceFullName = InternItemName("DATA_SOURCE_FULL_NAME");
  const ItemName* ClientId = InternItemName("CLIENTID");
  const ItemName* DataSourceName = InternItemName("DATA_SOURCE_NAME");
};

TzelParamsListItem* AddNamed(TzelParamsList& list, const ItemName* name, std::string_view text,
                             const ItemValue& value) {
  // With no interned name (the table was full), the item is added under its text with a plain
  // variant.
  return name ? list.Add(*name, value) : list.Add(text, value.ToVariant());
}

}  // namespace

int AddStandardValues(TzelParamsList* list, std::string_view full_packet, std::string_view packet,
                      int32_t data_source_id, int32_t client_id, std::string_view source_name,
                      std::string_view full_name, std::string_view client_name, double time_stamp) {
  if (!list) return 0;
  // This is built once, on first use, by thread-safe static initialisation.
  static const StandardNames names;
  int count = 0;
  // Texts go in as 8-bit text: a list with an arena widens them straight into it.
  auto add = [&](const ItemName* name, std::string_view text, const ItemValue& value) {
    TzelParamsListItem* item = AddNamed(*list, name, text, value);
    ++count;
    return item;
  };
  TzelParamsListItem* full = nullptr;
  if (!full_packet.empty())
    full = add(names.FullDataPacket, "FULL_DATA_PACKET", ItemValue::Text(full_packet));
  if (!packet.empty()) {
    // Usually the same text as the full packet: then both items share one wide copy of it.
    if (full && names.DataPacket && packet == full_packet) {
      list->AddSameValue(*names.DataPacket, *full);
      ++count;
    } else {
      add(names.DataPacket, "DATA_PACKET", ItemValue::Text(packet));
    }
  }
  add(names.DateTimeStamp, "DATE_TIME_STAMP", ItemValue::Plain(OleVariant::from_date(time_stamp)));
  add(names.DataSourceId, "DATA_SOURCE_ID", ItemValue::Plain(OleVariant::from_int32(data_source_id)));
  add(names.DataSourceFullName, "DATA_SOURCE_FULL_NAME", ItemValue::Text(full_name));
  // A non-zero client id adds CLIENTID and names the source by the client; otherwise the source
  // name is used. The count runs from 4 (both packets empty, no client) to 7 (both packets and a
  // client).
  if (client_id != 0) {
    add(names.ClientId, "CLIENTID", ItemValue::Plain(OleVariant::from_int32(client_id)));
    add(names.DataSourceName, "DATA_SOURCE_NAME", ItemValue::Text(client_name));
  } else {
    add(names.DataSourceName, "DATA_SOURCE_NAME", ItemValue::Text(source_name));
  }
  return count;
}

}  // namespace quendra
