// The data path of one ProcessData call: the chunk goes into its client's stream buffer, complete blocks are
// cut out between the root element's start and end tags, filtered, returned to the host and parsed into rows.
#include "quendra/packet_pipeline.h"

#include <mutex>

#include "common/errors.h"
#include "platform/clock.h"
#include "quendra/block_cutter.h"
#include "quendra/quendra_module.h"
#include "quendra/value_conversion.h"
#include "text/date_template.h"
#include "text/format_text.h"
#include "xml/xml_parse_result.h"

namespace quendra {

namespace {

// Said once for each block the full stream buffer cut into: the block is dropped whole, never delivered torn.
constexpr std::string_view kBlockDropped =
    "A data block longer than the stream buffer (%s bytes) was dropped before its end tag arrived";

// Said for a block whose rows would exceed the bound below; the block keeps its text and gives no rows.
constexpr std::string_view kTooManyValues =
    "A data block was given no rows: it would produce more than %s values";

constexpr std::string_view kPacketFailed = "The received data could not be processed (%s)";

bool KeepsEveryByte(const TzelTranslationTable* table) {
  return !table || table->IsIdentity();
}

// Appends `text` through the map; without a map, or with one that keeps every byte, unchanged.
void AppendTranslated(const TzelTranslationTable* table, std::string_view text, std::string& out) {
  if (KeepsEveryByte(table)) {
    out.append(text);
  } else {
    out.append(table->Translate(text));
  }
}

}  // namespace

std::string& TaPlugin::ResultTextOfThisThread() {
  return result_texts_.local();
}

int32_t TaPlugin::zelPluginProcessData(PPluginCallRec rec) {
  // The packet's log lines wait here until the packet has released every lock it took (the parser lock, its
  // data source's client list, the client's stream): a log window that is slow to answer holds up this call
  // alone, never the other clients of the data source or a command.
  DeferredLog log(Log());
  return ProcessDataLocked(rec, log);
}

int32_t TaPlugin::ProcessDataLocked(PPluginCallRec rec, DeferredLog& log) {
  std::shared_lock lock(parser_lock_);
  if (!cfg_) return QUENDRA_INVALID;
  if (ParserUnloaded) return 0;
  if (!TzelParamsList::is_valid(rec->Params)) throw InvalidCallParameters();
  TSerialPortDM* container = FindDataSource(rec->DataSourceID);
  if (!TModuleTypes::from_bits(rec->ModuleTypes).contains(TModuleType::mttDataParser) ||
      !IsModuleActive(TModuleType::mttDataParser) || !parser_ready_)
    return 0;
  if (!container) return 0;  // a data source the host did not list: ignored
  packets_.fetch_add(1, std::memory_order_relaxed);
  try {
    return ProcessPacket(rec, *container, log);
  } catch (const std::exception& failure) {
    failed_packets_.fetch_add(1, std::memory_order_relaxed);
    // The packet ends with what it had; the host gets no rows and no text from it, and learns that it failed
    // (out of memory, say) instead of taking the empty answer for "no complete block yet".
    log.Add(0, FormatText(kPacketFailed, {failure.what()}));
    return QUENDRA_FAILED;
  }
}

int32_t TaPlugin::ProcessPacket(PPluginCallRec rec, TSerialPortDM& container, DeferredLog& log) {
  container.SetCheckClientsEnabled(false);
  const std::string_view chunk = rec->Data && rec->DataSize > 0
                                     ? std::string_view(static_cast<const char*>(rec->Data), rec->DataSize)
                                     : std::string_view();
  // The packet logs in the language it started in, whatever a language change does meanwhile.
  const std::shared_ptr<const MessageTables> messages = Messages();
  const std::function<void(int, const std::string&)> log_line = [&log](int type, const std::string& line) {
    log.Add(type, line);
  };
  int32_t result = 0;
  {
    // Packets of one data source take turns here for the whole packet.
    ListWriteLock clients(container.Clients);
    container.BlockValues->Clear();  // first: its items live in FData's arena
    container.FData->Clear();
    TCustomParserClient& client = *container.Clients.FindOrCreateClient(*rec, this);
    client.Stream.Lock();
    struct Unlock {
      TFIFOStream& stream;
      ~Unlock() { stream.Unlock(); }
    } unlock{client.Stream};
    const ParserState state{*cfg_,       ConversionSettings(),  signs_,          signs_serial_,
                            node_rules_, packet_filters_.get(), messages->Texts, log_line};
    RunPacket(state, container, client, chunk);
    // The thread's buffer takes the text by exchange; the client's buffer is emptied at its next packet.
    std::string& text = ResultTextOfThisThread();
    text.swap(client.ResultText);
    result = static_cast<int32_t>(text.size());
    if (result > 0) {
      rec->DataType = QUENDRA_DT_TEXT;
      rec->DataSize = result;
      rec->Data = text.data();
    }
    // The block values live in FData's arena, which is about to change hands.
    container.BlockValues->Clear();
    TzelRowsParamsList* rows = OutputRows().get();
    if (rows) {
      // The packet's rows change lists without being copied; the container's list is cleared at the next
      // packet.
      rows->Clear();
      rows->TakeItems(*container.FData);
    }
  }
  container.EnableCheckIfShared();
  return result;
}

namespace {

// The conversion of one block's values, counting each failure the conversion logs by the value's type.
class BlockFormatter final : public rules::ItemValueFormatter {
 public:
  BlockFormatter(const ParserState& state, ClientCounters& counters)
      : counters_(counters),
        log_([this, &state](int type, const std::string& line) {
          ++failures_;
          state.Log(type, line);
        }),
        context_{state.Conversion, state.Texts, log_} {}

  ItemValue Format(std::optional<TParamDataType> type, std::string_view text) override {
    const uint64_t before = failures_;
    const ItemValue value = ConvertParamValue(context_, type, text, scratch_);
    if (failures_ != before) {
      const int code = type ? std::min<int>(*type, ClientCounters::kDataTypes - 1) : kDataNone;
      ++counters_.ConversionFailures[code];
    }
    return value;
  }

 private:
  ClientCounters& counters_;
  uint64_t failures_ = 0;
  const ConversionLog log_;
  const ValueConversionContext context_;
  std::string scratch_;
};

void ParseBlock(const ParserState& state, TSerialPortDM& container, TCustomParserClient& client,
                std::string_view text) {
  TzelParamsList* current = container.BlockValues.get();
  current->Clear();
  // Stamped when it was cut: one reading of the clock per block.
  AddStandardValues(current, text, text, container.DataSourceID, client.ClientID, container.DataSourceName,
                    container.DataSourceFullName, client.ShortName, client.Counters.LastBlockTime);
  try {
    TtolXMLTree& tree = container.Tree;
    tree.LoadFromText(text);
    const TtolXMLNode* root = tree.FindElement(state.Signs.RootName);
    if (!root) return;

    const TDataSourceCfg& cfg = state.Cfg;
    // The conversion reads the settings as they were made when they loaded; each failure it logs is one
    // failure of the value's type.
    BlockFormatter format(state, client.Counters);
    const rules::WalkOptions options{cfg.chkExpNode_Checked, cfg.chkExpAttr_Checked,
                                     cfg.chkAddNodeName_Checked, cfg.chkNameUpper_Checked};
    TzelRowsParamsList& rows = *container.FData;
    const int32_t rows_before = rows.Count();
    try {
      client.Counters.Rows += rules::WalkElement(*root, *current, rows, state.NodeRules, options, format,
                                                 &container.WalkNames, kMaxValuesPerBlock);
    } catch (const rules::TooManyValues&) {
      // All of the block's rows or none: part of them would read as a complete block.
      rows.Truncate(rows_before);
      ++client.Counters.BlocksOverValueLimit;
      state.Log(1, FormatText(kTooManyValues, {std::to_string(kMaxValuesPerBlock)}));
    }
  } catch (const std::exception& failure) {
    ++client.Counters.BlocksUnparsed;
    state.Log(0, state.Texts.ErrParseData + ": " + failure.what());
  }
}

void ProcessBlock(const ParserState& state, TSerialPortDM& container, TCustomParserClient& client,
                  const TzelTranslationTable* map, std::string_view body) {
  std::string& text = client.BlockText;
  text.clear();
  if (KeepsEveryByte(map)) {
    // The block as cut: kept as it is, so the options dialog can offer the last one as a sample.
    client.CutBlock.clear();
  } else {
    // Translating copies the block anyway; the copy as cut costs no more.
    client.CutBlock.assign(client.StartSign).append(body).append(client.EndSign);
  }
  AppendTranslated(map, client.StartSign, text);
  AppendTranslated(map, body, text);
  AppendTranslated(map, client.EndSign, text);
  if (state.Filters && !state.Filters->AcceptBlock(text, state.Texts, state.Log)) {
    ++client.Counters.BlocksFiltered;
    return;
  }
  ++client.Counters.BlocksDelivered;
  client.ResultText += text;
  client.ResultText += kBlockSeparator;
  ParseBlock(state, container, client, text);
}

}  // namespace

void RunPacket(const ParserState& state, TSerialPortDM& container, TCustomParserClient& client,
               std::string_view chunk) {
  // What the client held was sought under signs that are gone (or under none while the role was off):
  // cutting on with the new ones would deliver a block without its beginning.
  if (client.SignsSerial != state.SignsSerial) client.RestartUnderSigns(state.SignsSerial);
  // Taken once per packet: each taking locks the settings that every data source's packets share.
  const auto raw_map = state.Cfg.TranslationTable(TDataSourceCfg::kRawDataTable);
  const auto packet_map = state.Cfg.TranslationTable(TDataSourceCfg::kDataPacketTable);
  const BlockCutter cutter(state.Signs, static_cast<uint32_t>(std::max(0.0, state.Cfg.spSignTimeout_Value)));
  if (cutter.Append(client,
                    KeepsEveryByte(raw_map.get()) ? chunk : std::string_view(raw_map->Translate(chunk))))
    state.Log(1, FormatText(kBlockDropped, {std::to_string(client.Stream.Capacity())}));
  client.ResultText.clear();
  cutter.Cut(client,
             [&](std::string_view body) { ProcessBlock(state, container, client, packet_map.get(), body); });
}

const std::string& LastCutBlock(const TCustomParserClient& client) {
  return client.CutBlock.empty() ? client.BlockText : client.CutBlock;
}

}  // namespace quendra
