// A small TCP server on the loopback interface, for the host harness's network data source: a listener, its
// connections and a poller that waits on all of them at once, so idle connections cost no processor time and
// no thread each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quendra::platform {

// One accepted connection. Reads never wait: a TcpPoller says when data has arrived.
class TcpConnection {
 public:
  virtual ~TcpConnection() = default;
  // Reads what has arrived. Returns the byte count, 0 when nothing is waiting, -1 when the peer closed the
  // connection or it failed.
  virtual std::ptrdiff_t read(char* buffer, std::size_t size) = 0;
  // Bytes that have arrived and wait to be read.
  virtual std::size_t available() = 0;
};

enum class AcceptStatus {
  Accepted,     // `connection` holds it
  NoneWaiting,  // no connection is waiting now
  NoResources,  // the process or the system is out of descriptors or memory: accepting again at once fails
                // again
  Failed,       // this one connection failed before it was taken (reset by its peer); others may be waiting
};

struct AcceptResult {
  AcceptStatus status = AcceptStatus::NoneWaiting;
  std::unique_ptr<TcpConnection> connection;
  std::string error;  // the system's description, for NoResources and Failed
};

class TcpListener {
 public:
  virtual ~TcpListener() = default;
  // Takes the next waiting connection without waiting.
  virtual AcceptResult accept() = 0;
  virtual uint16_t port() const = 0;
};

// Listens on 127.0.0.1:`port` (0 picks a free port) with the longest queue of waiting connections the system
// allows. Throws std::runtime_error on failure.
std::unique_ptr<TcpListener> listen_loopback(uint16_t port);

// Waits on a listener and many connections at once. A watched socket is reported once when it becomes ready
// (data or a closed connection to read, connections to accept) and then not again until it is armed again, so
// the thread it was handed to reads it alone. wait() runs on one thread at a time; the other calls may come
// from any thread. The caller keeps each socket alive until remove() (connections) or the poller's end.
class TcpPoller {
 public:
  using Key = uint64_t;
  virtual ~TcpPoller() = default;
  // Starts watching, armed. False when the system refuses (out of memory or watches).
  virtual bool add(TcpListener& listener, Key key) = 0;
  virtual bool add(TcpConnection& connection, Key key) = 0;
  // Arms a watched socket again.
  virtual void arm(TcpListener& listener, Key key) = 0;
  virtual void arm(TcpConnection& connection, Key key) = 0;
  // Stops watching a connection; it may be destroyed afterwards.
  virtual void remove(TcpConnection& connection) = 0;
  // Waits until watched sockets are ready, wake() is called or `timeout_ms` passes (negative: no limit), and
  // appends the ready sockets' keys to `ready`.
  virtual void wait(std::vector<Key>& ready, int timeout_ms) = 0;
  // Makes the current wait() return, or the next one when none is running.
  virtual void wake() = 0;
};

// Throws std::runtime_error when the system has no room for one.
std::unique_ptr<TcpPoller> make_tcp_poller();

}  // namespace quendra::platform
