// Per-connection state of a data source: each client (a ClientID within a DataSourceID) has its own bounded
// stream buffer and the state of the block being assembled in it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/byte_queue.h"
#include "common/thread_containers.h"
#include "plugin/call_record.h"

namespace quendra {

class TzelPlugin;

// Base of objects that work for one data source or client of a module instance.
class TzelPluginMulti {
 public:
  explicit TzelPluginMulti(int32_t value) : value_(value) {}
  virtual ~TzelPluginMulti() = default;
  int32_t value() const { return value_; }

 private:
  int32_t value_;
};

// What happened to one client's data, for operators. Plain counts: they change only on the thread that holds
// the client list's write lock for a packet, and are read under its read lock.
struct ClientCounters {
  static constexpr int kDataTypes = 18;  // the data type codes 0 to 16, and 17 for none
  // Bytes as they enter the stream buffer (after the "RAW data" map). Every byte received, and every byte
  // held when the counts were reset, is in a cut block, discarded, or still held (HeldBytes), at every moment
  // between packets: BufferFillAtReset + BytesReceived == BytesCut + BytesDiscarded + HeldBytes().
  uint64_t BytesReceived = 0;
  uint64_t BytesCut = 0;  // the cut blocks as cut, start and end tags included, whatever became of them
  // Received bytes that reached no block: given up while waiting for a start tag, dropped by a full buffer,
  // left by an abandoned block (its start tag included), or held when the signs were rebuilt.
  uint64_t BytesDiscarded = 0;
  uint64_t BlocksCut = 0;
  uint64_t BlocksDelivered = 0;
  uint64_t BlocksFiltered = 0;
  uint64_t BlocksOverflowed = 0;  // dropped because the buffer overflowed before their end tag
  uint64_t BlocksTimedOut = 0;
  uint64_t BlocksUnparsed = 0;
  uint64_t BlocksOverValueLimit = 0;  // gave no rows: more values than one block may give
  uint64_t Rows = 0;
  uint64_t ConversionFailures[kDataTypes] = {};
  double LastBlockTime = 0;  // OLE date of the last block cut; 0 before the first
  // HeldBytes() when the counts were last reset: those bytes were received before, and are cut or
  // discarded after.
  uint64_t BufferFillAtReset = 0;
};

constexpr std::size_t kClientBufferSize = 16384;
constexpr std::size_t kClientDropQuantum = 64;

class TCustomParserClient : public TzelPluginMulti {
 public:
  TCustomParserClient(TzelPlugin* plugin, const TPluginCallRec& rec);

  TzelPlugin* Plugin;
  TFIFOStream Stream{kClientBufferSize, kClientDropQuantum};
  int32_t ClientID;
  int32_t DataSourceID;
  std::string FullName;   // the record's data source name, at most 50 characters
  std::string ShortName;  // FullName before its last "." or ":"; empty without either
  uint32_t ActivityStamp = 0;
  uint32_t BlockStartStamp = 0;  // when the start tag of the open block was found
  bool Closing = false;
  bool WaitingForStart = true;
  std::string StartSign, EndSign;
  // How many positions at the front of the open block's bytes are known not to start its end tag: the next
  // packet searches on from there instead of reading the block again from its beginning.
  std::size_t EndSearched = 0;
  // The serial of the root signs the open block was sought under; when the signs are rebuilt the client
  // starts again from the next start tag, so no block is ever cut under signs other than its own.
  uint64_t SignsSerial = 0;
  ClientCounters Counters;
  std::string ResultText;  // the accepted blocks of the current packet
  std::string BlockText;   // the block being filtered and parsed, kept to reuse its room
  // The last block as cut, only while the "Data packet" map changes bytes (BlockText holds it otherwise).
  std::string CutBlock;

  // Appends to the stream; returns how many bytes the full buffer dropped to make room.
  std::size_t AppendText(std::string_view text);
  // The bytes kept for blocks not yet cut: the stream's, and the open block's start tag, which left the
  // stream when it was found.
  std::size_t HeldBytes() const { return Stream.Size() + (WaitingForStart ? 0 : StartSign.size()); }
  // Waits for the next start tag; `now` (a tick count) is the client's latest activity.
  void RestartBlock(uint32_t now);
  // Gives up the open block (its start tag left the stream when it was found) and waits for the next one.
  void AbandonBlock(uint32_t now);
  // Gives up every held byte and waits for a start tag found under the signs of `signs_serial`.
  void RestartUnderSigns(uint64_t signs_serial);
  void SetClosing(bool value);
};

// The name before the last "." or ":" ("10.0.0.5:502" gives "10.0.0.5"); empty when there is neither.
std::string ShortNameOf(std::string_view full_name);

// An owning list of clients under a readers/writer lock.
class TCustomParserClientList : public TThreadObjectList<std::unique_ptr<TCustomParserClient>> {
 public:
  // The client of the record's ClientID, created on its first packet.
  TCustomParserClient* FindOrCreateClient(const TPluginCallRec& rec, TzelPlugin* plugin);
};

}  // namespace quendra
