// The STATISTICS command: the counters of every client of every data source, as rows and as text.
#include <atomic>
#include <mutex>

#include "base/ascii_text.h"
#include "quendra/quendra_module.h"
#include "text/param_data_type.h"

namespace quendra {

namespace {

// One row of named counts, collected for the rows list and the text alike.
class CounterRow {
 public:
  void Add(std::string name, OleVariant value, std::string text) {
    values_.push_back({std::move(name), std::move(value)});
    text_ += (text_.empty() ? "" : "; ") + values_.back().first + "=" + text;
  }
  void Count(std::string name, uint64_t value) {
    Add(std::move(name), OleVariant::from_int64(static_cast<int64_t>(value)), std::to_string(value));
  }
  void AppendTo(TzelRowsParamsList& rows, std::string& text) const {
    for (const auto& [name, value] : values_) rows.Add(name, value);
    rows.AddNewRow();
    text.append(text_).append("\r\n");
  }

 private:
  std::vector<std::pair<std::string, OleVariant>> values_;
  std::string text_;
};

void AddClientCounters(CounterRow& row, const TCustomParserClient& client) {
  const ClientCounters& c = client.Counters;
  row.Count("BYTES_RECEIVED", c.BytesReceived);
  row.Count("BYTES_CUT", c.BytesCut);
  row.Count("BYTES_DISCARDED", c.BytesDiscarded);
  row.Count("BLOCKS_CUT", c.BlocksCut);
  row.Count("BLOCKS_DELIVERED", c.BlocksDelivered);
  row.Count("BLOCKS_FILTERED", c.BlocksFiltered);
  row.Count("BLOCKS_OVERFLOWED", c.BlocksOverflowed);
  row.Count("BLOCKS_TIMED_OUT", c.BlocksTimedOut);
  row.Count("BLOCKS_UNPARSED", c.BlocksUnparsed);
  row.Count("BLOCKS_OVER_VALUE_LIMIT", c.BlocksOverValueLimit);
  row.Count("ROWS", c.Rows);
  uint64_t failures = 0;
  for (uint64_t n : c.ConversionFailures) failures += n;
  row.Count("CONVERSION_FAILURES", failures);
  for (int type = 0; type < ClientCounters::kDataTypes; ++type) {
    if (c.ConversionFailures[type] == 0) continue;
    const std::string_view name = DataTypeName(static_cast<TParamDataType>(type));
    row.Count("CONVERSION_FAILURES_" + UpperAscii(name.empty() ? "none" : name), c.ConversionFailures[type]);
  }
  if (c.LastBlockTime != 0) {
    row.Add("LAST_BLOCK_TIME", OleVariant::from_date(c.LastBlockTime), std::to_string(c.LastBlockTime));
  } else {
    row.Add("LAST_BLOCK_TIME", OleVariant::null(), "");
  }
  row.Count("BUFFER_FILL_AT_RESET", c.BufferFillAtReset);
  row.Count("BUFFER_FILL", client.HeldBytes());
}

// Reads a count, and with `reset` clears it in the same step: a count made while the answer is being put
// together goes into this answer or the next one, never into none.
uint64_t Read(std::atomic<uint64_t>& count, bool reset) {
  return reset ? count.exchange(0, std::memory_order_relaxed) : count.load(std::memory_order_relaxed);
}

}  // namespace

std::string TaPlugin::Statistics(bool reset, TzelRowsParamsList& rows) {
  std::shared_lock lock(parser_lock_);
  rows.Clear();
  std::string text;
  CounterRow instance;
  // The instance's counts change outside every lock this answer takes.
  instance.Count("PACKETS", Read(packets_, reset));
  instance.Count("FAILED_PACKETS", Read(failed_packets_, reset));
  uint64_t searches_stopped = 0;
  if (packet_filters_)
    searches_stopped = reset ? packet_filters_->TakeSearchesStopped() : packet_filters_->SearchesStopped();
  instance.Count("REGEX_SEARCHES_STOPPED", searches_stopped);
  instance.AppendTo(rows, text);
  for (const auto& container : data_sources_) {
    // Counters change under the list's write lock; a reset writes them too.
    auto visit = [&](const TCustomParserClientList::List& clients) {
      for (const auto& client : clients) {
        CounterRow row;
        row.Add("DATA_SOURCE_ID", OleVariant::from_int32(container->DataSourceID),
                std::to_string(container->DataSourceID));
        row.Add("DATA_SOURCE_NAME", OleVariant::from_ansi_as_wide(container->DataSourceName),
                container->DataSourceName);
        row.Add("CLIENTID", OleVariant::from_int32(client->ClientID), std::to_string(client->ClientID));
        AddClientCounters(row, *client);
        row.AppendTo(rows, text);
        if (reset) {
          client->Counters = ClientCounters{};
          client->Counters.BufferFillAtReset = client->HeldBytes();
        }
      }
    };
    if (reset) {
      ListWriteLock clients(container->Clients);
      visit(clients.list());
    } else {
      ListReadLock clients(container->Clients);
      visit(clients.list());
    }
  }
  return text;
}

}  // namespace quendra
