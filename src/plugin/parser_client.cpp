/*
 * Keeps the per-client state of a data source: a bounded stream of received bytes, the block being
 * assembled in it, and counts that keep every received byte accounted for as held, cut or
 * discarded. Clients are found or created by ClientID in a shared list.
 */
#include "plugin/parser_client.h"

#include "platform/clock.h"

namespace quendra {

std::string ShortNameOf(std::string_view full_name) {
  const std::size_t cut = full_name.find_last_of(".:");
  // With "plant.line3:7" the cut is at the last ":", giving "plant.line3".
  return cut == std::string_view::npos ? std::string() : std::string(full_name.substr(0, cut));
}

TCustomParserClient::TCustomParserClient(TzelPlugin* plugin, const TPluginCallRec& rec)
    : TzelPluginMulti(0),
      Plugin(plugin),
      ClientID(rec.ClientID),
      DataSourceID(rec.DataSourceID),
      FullName(DataSourceNameOf(rec)),
      ShortName(ShortNameOf(FullName)) {}

std::size_t TCustomParserClient::AppendText(std::string_view text) {
  std::size_t dropped = text.empty() ? 0 : Stream.Write(text.data(), text.size());
  if (dropped > 0) EndSearched = 0;  // the held bytes moved
  // While closing, new data leaves ActivityStamp where SetClosing put it.
  if (!Closing) ActivityStamp = platform::tick_count();
  return dropped;
}

void TCustomParserClient::RestartBlock(uint32_t now) {
  WaitingForStart = true;
  EndSearched = 0;
  StartSign.clear();
  EndSign.clear();
  ActivityStamp = now;
}

void TCustomParserClient::AbandonBlock(uint32_t now) {
  // The start tag counts as discarded only when a block was open, since it had already left the
  // stream; this keeps the counters' balance.
  if (!WaitingForStart) Counters.BytesDiscarded += StartSign.size();
  RestartBlock(now);
}

void TCustomParserClient::RestartUnderSigns(uint64_t signs_serial) {
  const std::size_t held = Stream.Size();
  Stream.Discard(held);
  Counters.BytesDiscarded += held;
  SignsSerial = signs_serial;
  AbandonBlock(platform::tick_count());
}

void TCustomParserClient::SetClosing(bool value) {
  if (value == Closing) return;
  Closing = value;
  if (value) ActivityStamp = platform::tick_count();
}

TCustomParserClient* TCustomParserClientList::FindOrCreateClient(const TPluginCallRec& rec,
                                                                 TzelPlugin* plugin) {
  auto find = [&](const List& clients) -> TCustomParserClient* {
    for (const auto& client : clients)
      if (client->ClientID == rec.ClientID) return client.get();
    return nullptr;
  };
  ListReadLock read(*this);
  // The common case, a known client, takes only the read lock.
  if (TCustomParserClient* client = find(read.list())) return client;
  ListWriteLock write(*this);
  // Another thread may have added it while the lock was promoted.
  if (TCustomParserClient* client = find(write.list())) return client;
  write.list().push_back(std::make_unique<TCustomParserClient>(plugin, rec));
  return write.list().back().get();
}

}  // namespace quendra
