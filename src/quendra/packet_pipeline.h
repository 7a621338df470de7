// The data path of one received chunk, as every loaded instance runs it: the chunk goes through the "RAW
// data" map into its client's stream buffer, complete blocks are cut out between the root element's start
// and end tags, and each block goes through the "Data packet" map and the packet filters, is returned to the
// host and parsed into rows by the nodes-and-attributes rules, its values converted to their data types.
// The module runs it for the host's packets; the options dialog's Test page runs it on a sample with a copy
// of settings not yet saved.
//
// Threads: one packet of a data source at a time (its client list's write lock), with the client's stream
// locked; the parser state is held still by the caller for the whole packet.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "quendra/data_source_container.h"
#include "quendra/node_rules.h"
#include "quendra/packet_filters.h"
#include "quendra/text_resources.h"
#include "quendra/value_conversion.h"
#include "settings/data_source_cfg.h"

namespace quendra {

// The separator written after each accepted block's text in what goes back to the host.
inline constexpr std::string_view kBlockSeparator = "<{[::]}>";

// The most values (row items, markers included) one block may give; past it the block gives no rows.
constexpr int32_t kMaxValuesPerBlock = 1'000'000;

// What a packet reads: one configuration as loaded (its translation tables built) and what was built from it.
// All borrowed for the packet.
struct ParserState {
  const TDataSourceCfg& Cfg;
  const ValueConversionSettings& Conversion;  // made from Cfg when it loaded
  const rules::RootSigns& Signs;
  uint64_t SignsSerial;  // the serial the signs were built under (TCustomParserClient::SignsSerial)
  const rules::NodeRuleTable& NodeRules;
  TPacketFilters* Filters;  // null: every block is accepted
  const TTextResources& Texts;
  // The instance's log: message type (0 failure, 1 no data or errors) and the line.
  const std::function<void(int message_type, const std::string& line)>& Log;
};

// Runs `chunk` of `client` (a client of `container`) through the pipeline. The accepted blocks' text,
// each followed by kBlockSeparator, replaces client.ResultText; their rows are appended to
// container.FData. A failure inside one block is logged and the next block goes on; a failure of the
// packet itself (out of memory) is thrown.
void RunPacket(const ParserState& state, TSerialPortDM& container, TCustomParserClient& client,
               std::string_view chunk);

// The client's last cut block as it came out of the stream buffer (after the "RAW data" map, before the
// "Data packet" map); empty before its first block. Read under the client list's lock.
const std::string& LastCutBlock(const TCustomParserClient& client);

}  // namespace quendra
