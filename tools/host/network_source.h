// The harness's TCP data source: every connection to 127.0.0.1:PORT is a client of the data source.
//
// One thread waits on the listener and all connections at once and accepts; a few worker threads read the
// connections that have data and hand each chunk to the handler. A connection is read by one worker at a
// time, so its chunks arrive in order; a worker gives a busy connection up after a few chunks so the others
// get their turn. Idle connections cost no processor time, and ended ones are closed at once.
//
// Stopping drains: no more connections are taken, and every open one is read until its client closes it or
// sends nothing for the drain time, so what a client had sent is processed even when the server had fallen
// far behind (its bytes still wait in the client's own send queue). The drain as a whole is bounded: once
// kDrainBound drain times have passed since the stop, each connection is read as far as what has arrived
// then, and closed, so a client that never stops sending cannot keep the server from ending.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/tcp.h"

namespace quendra::host {

class NetworkSource {
 public:
  // Called on a worker thread with a chunk received from `client`; calls for one client never overlap.
  using Handler = std::function<void(int32_t client, std::string_view chunk)>;
  // Receives one line (no newline) about the server itself: refused connections, accepting paused.
  using Logger = std::function<void(const std::string& line)>;

  struct Options {
    uint16_t port = 0;         // 0: any free port
    std::size_t chunk = 4096;  // bytes read at once
    unsigned workers = 2;
    // Stopping: a connection whose client sends nothing for this long is closed; 0 reads only what has
    // arrived.
    std::chrono::milliseconds drain{3000};
  };
  // The whole drain ends at most this many drain times after the stop.
  static constexpr int kDrainBound = 10;

  // Listens at once; throws std::runtime_error when it cannot.
  NetworkSource(const Options& options, Handler handler, Logger logger);
  // Stops without draining (each connection is read as far as what has arrived) and waits for the threads.
  ~NetworkSource();
  NetworkSource(const NetworkSource&) = delete;
  NetworkSource& operator=(const NetworkSource&) = delete;

  uint16_t port() const { return port_; }

  // Starts accepting connections and serving them.
  void start();

  // Stops accepting (connections the system has already completed are still taken) and drains: each open
  // connection is read until its client closes it or goes quiet for the drain time, within the drain's bound.
  // Returns at once; finished() tells when the last handler call is over.
  void request_stop();
  bool finished();
  // After finished(): ends the threads.
  void join();

  struct Counts {
    uint64_t accepted = 0, refused = 0;
  };
  Counts counts() const { return {accepted_.load(), refused_.load()}; }

 private:
  struct Connection {
    std::unique_ptr<platform::TcpConnection> socket;
    int32_t client = 0;
    uint64_t key = 0;
    std::size_t chunk = 0;  // bytes read at once (used by the worker holding it)
    // When data last came (or the connection was taken): written by the worker holding it, read under mutex_
    // while no worker does.
    std::chrono::steady_clock::time_point heard;
    bool busy = false;  // queued for or held by a worker (guarded by mutex_)
  };

  void accept_loop();
  void accept_waiting();
  // The accepting thread's part of stopping: watches the connections until they end, go quiet or the drain's
  // bound passes.
  void drain();
  // Hands the connections the poller reported to the workers; true when it handed on one.
  bool queue_ready(const std::vector<platform::TcpPoller::Key>& ready);
  // Hands every connection no worker holds to the workers; with last_reads_ set they read it once and close
  // it.
  void queue_all_locked();
  // Hands `connection` (not busy) to the workers.
  void queue_locked(Connection& connection);
  // When a draining connection that has sent nothing since counts as quiet.
  std::chrono::steady_clock::time_point quiet_end_locked(const Connection& connection) const;
  void take(std::unique_ptr<platform::TcpConnection> socket);
  void work();
  void serve(Connection& connection, std::vector<char>& buffer);
  // Stops watching the connection and closes it; `connection` is gone afterwards.
  void close(Connection& connection);
  void close_locked(Connection& connection);

  Options options_;
  Handler handler_;
  Logger logger_;
  std::unique_ptr<platform::TcpListener> listener_;
  std::unique_ptr<platform::TcpPoller> poller_;
  uint16_t port_ = 0;

  std::mutex mutex_;  // guards what follows up to the threads
  std::condition_variable work_cv_;
  std::condition_variable idle_cv_;
  std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections_;
  std::deque<Connection*> ready_;
  bool draining_ = false;  // stopping: no more connections come; each is read until it ends or goes quiet
  std::chrono::steady_clock::time_point drain_start_;
  std::chrono::steady_clock::time_point next_check_;  // the earliest a waiting connection may have gone quiet
  bool workers_end_ = false;
  unsigned serving_ = 0;  // workers inside serve()

  // Accepting paused because the process ran out of descriptors or memory: resumed when a connection ends or
  // the pause is over. Used by the accepting thread, except the two flags.
  std::atomic<bool> paused_{false};
  std::chrono::steady_clock::time_point resume_at_;
  std::chrono::milliseconds pause_{0};
  std::atomic<bool> descriptor_freed_{false};

  std::atomic<bool> stopping_{false};
  std::atomic<bool> hurry_{false};       // stop without draining
  std::atomic<bool> last_reads_{false};  // read as far as what has arrived, then close (set under mutex_)
  std::atomic<uint64_t> accepted_{0}, refused_{0};
  uint64_t next_key_ = 1;  // 0 is the listener
  int32_t next_client_ = 1;
  std::thread acceptor_;
  std::vector<std::thread> workers_;
};

}  // namespace quendra::host
