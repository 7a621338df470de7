// Cutting blocks out of one client's stream: from a start tag of the root element ("<Name" and white space
// or ">") to the first end tag ("</Name>") after it. A block may span any number of chunks and a chunk may
// finish any number of blocks. The cutter keeps the client's state (waiting for a start tag or for the end
// tag, the open block's start time) and its counters; what a block becomes is the caller's business.
//
// Threads: one client at a time, under the lock that serialises its packets, with its stream locked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "plugin/parser_client.h"
#include "quendra/node_rules.h"

namespace quendra {

class BlockCutter {
 public:
  // Made for one packet: it reads the clock once, now. `signs` must outlive the cutter; `timeout_ms` 0 lets
  // an open block wait for its end tag for ever.
  BlockCutter(const rules::RootSigns& signs, uint32_t timeout_ms);

  // Appends a received chunk (already translated) to the client's stream. Returns true when the full buffer
  // dropped the beginning of the open block: the block is abandoned and the client waits for the next start.
  bool Append(TCustomParserClient& client, std::string_view chunk) const;

  // Cuts every complete block the stream holds, calling `on_block` with each body (the bytes between the
  // tags, read in place: valid during the call). A block is removed from the stream also when `on_block`
  // throws, so a failing block is never met again. The blocks of one call arrived together and share one
  // reading of the local time (the client's LastBlockTime, which stamps their rows).
  void Cut(TCustomParserClient& client, const std::function<void(std::string_view body)>& on_block) const;

  // The position of the first start sign in the stream; -1 when none.
  std::ptrdiff_t FindStart(const TFIFOStream& stream) const;

 private:
  const rules::RootSigns& signs_;
  uint32_t timeout_ms_;
  // The clock is read once for the cutter's packet: every block in it arrived with it.
  uint32_t now_;
};

}  // namespace quendra
