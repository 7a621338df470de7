#include "quendra/block_cutter.h"

#include "platform/clock.h"

namespace quendra {

BlockCutter::BlockCutter(const rules::RootSigns& signs, uint32_t timeout_ms)
    : signs_(signs), timeout_ms_(timeout_ms), now_(platform::tick_count()) {}

bool BlockCutter::Append(TCustomParserClient& client, std::string_view chunk) const {
  client.Counters.BytesReceived += chunk.size();
  const std::size_t dropped = client.AppendText(chunk);
  client.Counters.BytesDiscarded += dropped;
  if (dropped == 0 || client.WaitingForStart || signs_.StartSignLen() == 0) return false;
  // The open block lost its beginning: dropped whole, never delivered torn.
  ++client.Counters.BlocksOverflowed;
  client.AbandonBlock(now_);
  return true;
}

std::ptrdiff_t BlockCutter::FindStart(const TFIFOStream& stream) const {
  // Every start sign is "<Name" and one byte that ends the name: one pass over the buffer finds the first.
  const std::string_view prefix = signs_.StartTagOpen;
  const std::string_view held = stream.View();
  for (std::ptrdiff_t at = stream.Search(prefix); at >= 0;
       at = stream.Search(prefix, static_cast<std::size_t>(at) + 1)) {
    const std::size_t next = static_cast<std::size_t>(at) + prefix.size();
    if (next >= held.size()) break;
    if (rules::RootSigns::EndsStartSign(held[next])) return at;
  }
  return -1;
}

void BlockCutter::Cut(TCustomParserClient& client,
                      const std::function<void(std::string_view body)>& on_block) const {
  TFIFOStream& stream = client.Stream;
  const std::size_t start_len = signs_.StartSignLen();
  double cut_at = 0;  // the local time, read for the packet's first block
  for (;;) {
    // With no signs nothing is cut: the chunks pile up in the bounded buffer.
    if (start_len == 0) client.WaitingForStart = false;
    if (client.WaitingForStart) {
      const std::ptrdiff_t p = FindStart(stream);
      if (p >= 0) {
        client.StartSign = stream.View().substr(static_cast<std::size_t>(p), start_len);
        client.Counters.BytesDiscarded += static_cast<std::size_t>(p);
        stream.Discard(static_cast<std::size_t>(p) + start_len);
        client.WaitingForStart = false;
        client.EndSearched = 0;
        client.BlockStartStamp = now_;
      } else if (stream.Size() > start_len) {
        // Keep only what could be the beginning of a start tag split across chunks.
        client.Counters.BytesDiscarded += stream.Size() - start_len + 1;
        stream.Discard(stream.Size() - start_len + 1);
      }
    } else if (start_len == 0) {
      client.ActivityStamp = now_;
    }
    if (client.WaitingForStart) return;

    const std::ptrdiff_t end = stream.Search(signs_.EndSign, client.EndSearched);
    if (end < 0) {
      // An end tag split across packets begins in the last bytes: those are searched again.
      const std::size_t held = stream.Size();
      const std::size_t tail = signs_.EndSign.empty() ? 0 : signs_.EndSign.size() - 1;
      client.EndSearched = held > tail ? held - tail : 0;
      // Measured from the start tag: every chunk refreshes the activity stamp, so measuring from it would
      // never let a block that keeps receiving garbage time out.
      if (timeout_ms_ > 0 && now_ - client.BlockStartStamp > timeout_ms_) {
        ++client.Counters.BlocksTimedOut;
        client.AbandonBlock(now_);
      }
      return;
    }
    client.EndSign = signs_.EndSign;
    ++client.Counters.BlocksCut;
    client.Counters.BytesCut +=
        client.StartSign.size() + static_cast<std::size_t>(end) + client.EndSign.size();
    if (cut_at == 0) cut_at = platform::local_now_ole_date();
    client.Counters.LastBlockTime = cut_at;
    const std::size_t block_size = static_cast<std::size_t>(end) + signs_.EndSign.size();
    try {
      on_block(stream.View().substr(0, static_cast<std::size_t>(end)));
    } catch (...) {
      // Waiting for the next start tag again: without it the next block's start tag would be read as body.
      stream.Discard(block_size);
      client.RestartBlock(now_);
      throw;
    }
    stream.Discard(block_size);
    client.RestartBlock(now_);
    if (stream.Size() == 0) return;
  }
}

}  // namespace quendra
