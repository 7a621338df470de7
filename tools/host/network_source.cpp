#include "network_source.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace quendra::host {

namespace {

constexpr platform::TcpPoller::Key kListenerKey = 0;
// A connection hands on chunks in a row for at most this long (or this many chunks) before the others that
// are ready get their turn: a client whose every block is logged takes long per chunk and gets one.
constexpr auto kTurn = std::chrono::milliseconds(2);
constexpr int kChunksPerTurn = 16;
// A chunk that takes longer than this to hand on (its blocks are logged, say) holds the data source for
// long, and other clients' packets wait for it: such a client is read in smaller chunks, down to the
// smallest, and in larger ones again once its chunks go quickly.
constexpr auto kSlowChunk = std::chrono::microseconds(500);
constexpr std::size_t kSmallestChunk = 256;
// Connections accepted in one go before the ready ones get their turn.
constexpr int kAcceptsPerTurn = 256;
// Connections taken from the system's queue when stopping: more than any queue holds, so only a client that
// connects again and again meets the bound.
constexpr int kMostTakenAtStop = 1 << 16;
// Out of descriptors, accepting pauses until a connection ends, or for this long (doubling, up to the last).
constexpr std::chrono::milliseconds kFirstPause{50};
constexpr std::chrono::milliseconds kLongestPause{1000};

}  // namespace

NetworkSource::NetworkSource(const Options& options, Handler handler, Logger logger)
    : options_(options),
      handler_(std::move(handler)),
      logger_(std::move(logger)),
      listener_(platform::listen_loopback(options.port)),
      poller_(platform::make_tcp_poller()),
      port_(listener_->port()) {
  options_.chunk = std::max<std::size_t>(options_.chunk, 1);
  options_.workers = std::max(options_.workers, 1u);
  if (!poller_->add(*listener_, kListenerKey)) throw std::runtime_error("cannot wait for connections");
}

NetworkSource::~NetworkSource() {
  // Nobody waits for more here (the server is torn down after a failure): no drain.
  hurry_ = true;
  request_stop();
  // The accepting thread ends at once and hands every connection to the workers, which read what has
  // arrived and close them.
  if (acceptor_.joinable()) acceptor_.join();
  if (!workers_.empty()) {
    std::unique_lock lock(mutex_);
    idle_cv_.wait(lock, [&] { return draining_ && connections_.empty() && serving_ == 0; });
  }
  join();
}

void NetworkSource::start() {
  acceptor_ = std::thread(&NetworkSource::accept_loop, this);
  for (unsigned i = 0; i < options_.workers; ++i) workers_.emplace_back(&NetworkSource::work, this);
}

void NetworkSource::request_stop() {
  stopping_ = true;
  poller_->wake();
  if (!acceptor_.joinable()) {
    std::lock_guard lock(mutex_);
    draining_ = true;
  }
}

bool NetworkSource::finished() {
  std::lock_guard lock(mutex_);
  return draining_ && connections_.empty() && serving_ == 0;
}

void NetworkSource::join() {
  {
    std::lock_guard lock(mutex_);
    workers_end_ = true;
  }
  work_cv_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  if (acceptor_.joinable()) acceptor_.join();
}

void NetworkSource::accept_loop() {
  std::vector<platform::TcpPoller::Key> ready;
  while (!stopping_) {
    // A pause ends by trying to accept at once rather than by waiting for the listener: the process may be
    // out of descriptors with nobody queued (accept fails before it looks at the queue), and trying is how
    // the server learns, and says, that it can accept again.
    if (paused_ && (descriptor_freed_.exchange(false) || std::chrono::steady_clock::now() >= resume_at_)) {
      paused_ = false;
      accept_waiting();
    }
    int timeout_ms = -1;
    if (paused_) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(resume_at_ - std::chrono::steady_clock::now());
      timeout_ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }
    ready.clear();
    poller_->wait(ready, timeout_ms);
    // Reported connections are handed on even when stopping: a report comes once, and the drain waits for it.
    if (queue_ready(ready)) work_cv_.notify_all();
    if (stopping_) break;
    if (std::find(ready.begin(), ready.end(), kListenerKey) != ready.end()) accept_waiting();
  }
  // Stop accepting. Connections the system has already completed are taken first: their clients have sent
  // what the system acknowledged, so it is read like the rest; later ones are refused.
  bool more = true;
  for (int taken = 0; more && taken < kMostTakenAtStop; ++taken) {
    platform::AcceptResult result = listener_->accept();
    if (result.status == platform::AcceptStatus::Accepted) take(std::move(result.connection));
    more =
        result.status == platform::AcceptStatus::Accepted || result.status == platform::AcceptStatus::Failed;
  }
  listener_.reset();
  drain();
}

void NetworkSource::drain() {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto bound = start + options_.drain * kDrainBound;
  {
    std::lock_guard lock(mutex_);
    draining_ = true;
    drain_start_ = start;
    next_check_ = start + options_.drain;
  }
  idle_cv_.notify_all();
  std::vector<platform::TcpPoller::Key> ready;
  for (;;) {
    const auto now = Clock::now();
    if (hurry_ || now >= bound) break;
    bool queued = false;
    Clock::time_point wake_at;
    {
      std::lock_guard lock(mutex_);
      if (connections_.empty()) return;
      // A connection whose quiet time has passed gets one more read by a worker, which closes it if nothing
      // came: bytes that arrived while this thread was not looking (the process was paused) are not lost.
      if (now >= next_check_) {
        next_check_ = bound;
        for (auto& [key, connection] : connections_) {
          if (connection->busy) continue;
          const auto quiet_end = quiet_end_locked(*connection);
          if (now < quiet_end) {
            next_check_ = std::min(next_check_, quiet_end);
            continue;
          }
          queue_locked(*connection);
          queued = true;
        }
      }
      wake_at = std::min(next_check_, bound);
    }
    if (queued) work_cv_.notify_all();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake_at - now).count();
    ready.clear();
    poller_->wait(ready, static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX)));
    if (queue_ready(ready)) work_cv_.notify_all();
  }
  // The drain's bound has passed: every connection is read as far as what has arrived, then closed.
  std::size_t still_open = 0;
  {
    std::lock_guard lock(mutex_);
    last_reads_ = true;
    still_open = connections_.size();
    queue_all_locked();
  }
  work_cv_.notify_all();
  // What such a client sends later is lost: the operator hears of it.
  if (still_open > 0 && !hurry_ && options_.drain.count() > 0)
    logger_("quendra-host: " + std::to_string(still_open) + (still_open == 1 ? " client" : " clients") +
            " still sending " +
            std::to_string(std::chrono::ceil<std::chrono::seconds>(bound - start).count()) +
            " s after the stop; what had arrived is read, the rest is not");
}

bool NetworkSource::queue_ready(const std::vector<platform::TcpPoller::Key>& ready) {
  bool queued = false;
  std::lock_guard lock(mutex_);
  for (platform::TcpPoller::Key key : ready) {
    auto found = connections_.find(key);
    if (found == connections_.end() || found->second->busy) continue;
    queue_locked(*found->second);
    queued = true;
  }
  return queued;
}

void NetworkSource::queue_all_locked() {
  for (auto& [key, connection] : connections_)
    if (!connection->busy) queue_locked(*connection);
}

void NetworkSource::queue_locked(Connection& connection) {
  connection.busy = true;
  ready_.push_back(&connection);
}

std::chrono::steady_clock::time_point NetworkSource::quiet_end_locked(const Connection& connection) const {
  return std::max(connection.heard, drain_start_) + options_.drain;
}

void NetworkSource::accept_waiting() {
  for (int taken = 0; taken < kAcceptsPerTurn; ++taken) {
    platform::AcceptResult result = listener_->accept();
    switch (result.status) {
      case platform::AcceptStatus::Accepted:
        take(std::move(result.connection));
        break;
      case platform::AcceptStatus::Failed:
        break;  // that connection is gone already
      case platform::AcceptStatus::NoneWaiting:
        if (pause_.count() > 0) logger_("quendra-host: accepting connections again");
        pause_ = {};
        poller_->arm(*listener_, kListenerKey);
        return;
      case platform::AcceptStatus::NoResources:
        // Accepting again at once would fail again and spin: wait for a connection to end or a pause to pass.
        if (pause_.count() == 0)
          logger_("quendra-host: cannot accept connections (" + result.error + "); waiting until one ends");
        pause_ = pause_.count() == 0 ? kFirstPause : std::min(pause_ * 2, kLongestPause);
        resume_at_ = std::chrono::steady_clock::now() + pause_;
        paused_ = true;
        return;
    }
  }
  poller_->arm(*listener_, kListenerKey);  // more are waiting: reported again at once, after the ready ones
}

void NetworkSource::take(std::unique_ptr<platform::TcpConnection> socket) {
  Connection* connection = nullptr;
  uint64_t key = 0;
  try {
    auto made = std::make_unique<Connection>();
    made->socket = std::move(socket);
    made->client = next_client_;
    made->chunk = options_.chunk;
    made->heard = std::chrono::steady_clock::now();
    made->key = key = next_key_++;
    std::lock_guard lock(mutex_);
    connection = connections_.emplace(key, std::move(made)).first->second.get();
  } catch (const std::exception& failure) {
    ++refused_;
    logger_(std::string("quendra-host: connection refused: ") + failure.what());
    return;
  }
  next_client_ = next_client_ == INT32_MAX ? 1 : next_client_ + 1;
  if (!poller_->add(*connection->socket, key)) {
    {
      std::lock_guard lock(mutex_);
      connections_.erase(key);
    }
    ++refused_;
    logger_("quendra-host: connection refused: the system cannot watch one more socket");
    return;
  }
  ++accepted_;
}

void NetworkSource::work() {
  std::vector<char> buffer(options_.chunk);
  std::unique_lock lock(mutex_);
  for (;;) {
    work_cv_.wait(lock, [&] { return !ready_.empty() || workers_end_; });
    if (ready_.empty()) return;
    Connection* connection = ready_.front();
    ready_.pop_front();
    ++serving_;
    lock.unlock();
    serve(*connection, buffer);
    lock.lock();
    --serving_;
    if (draining_ && serving_ == 0 && ready_.empty()) idle_cv_.notify_all();
  }
}

void NetworkSource::serve(Connection& connection, std::vector<char>& buffer) {
  auto turn_end = std::chrono::steady_clock::now() + kTurn;
  int chunks = 0;
  // Past the drain's bound, only what has arrived is read: a client that never stops sending cannot keep the
  // server from ending.
  std::optional<std::size_t> left;
  if (last_reads_) left = connection.socket->available();
  for (;;) {
    std::size_t size = connection.chunk;
    if (left) {
      if (*left == 0) return close(connection);
      size = std::min(size, *left);
    }
    const std::ptrdiff_t got = connection.socket->read(buffer.data(), size);
    if (got < 0) return close(connection);
    if (got > 0) {
      const auto started = std::chrono::steady_clock::now();
      connection.heard = started;
      try {
        handler_(connection.client, std::string_view(buffer.data(), static_cast<std::size_t>(got)));
      } catch (const std::exception& failure) {
        logger_("quendra-host: client " + std::to_string(connection.client) + ": " + failure.what());
        return close(connection);
      }
      if (left) *left -= std::min(*left, static_cast<std::size_t>(got));
      const auto now = std::chrono::steady_clock::now();
      if (now - started > kSlowChunk)
        connection.chunk = std::max(connection.chunk / 2, std::min(kSmallestChunk, buffer.size()));
      else if (now - started < kSlowChunk / 4 && static_cast<std::size_t>(got) == connection.chunk)
        connection.chunk = std::min(connection.chunk * 2, buffer.size());
      if (++chunks < kChunksPerTurn && now < turn_end) continue;
    }
    // Nothing more has arrived, or the connection's turn is over.
    std::lock_guard lock(mutex_);
    if (last_reads_) {
      if (!left) left = connection.socket->available();
      if (got > 0) {
        chunks = 0;
        turn_end = std::chrono::steady_clock::now() + kTurn;
        continue;
      }
      return close_locked(connection);
    }
    if (draining_ && got == 0) {
      // Quiet since it last sent (or since the stop): its client has said what it had to say.
      const auto quiet_end = quiet_end_locked(connection);
      if (std::chrono::steady_clock::now() >= quiet_end) return close_locked(connection);
      if (quiet_end < next_check_) {
        next_check_ = quiet_end;
        poller_->wake();
      }
    }
    // Armed under the lock: once `busy` is clear, a stopping server may hand it to another worker to close.
    connection.busy = false;
    poller_->arm(*connection.socket, connection.key);
    return;
  }
}

void NetworkSource::close(Connection& connection) {
  std::lock_guard lock(mutex_);
  close_locked(connection);
}

void NetworkSource::close_locked(Connection& connection) {
  poller_->remove(*connection.socket);
  connections_.erase(connection.key);  // closes the socket; `connection` is gone
  if (paused_) {
    descriptor_freed_ = true;
    poller_->wake();
  }
  if (draining_ && connections_.empty()) {
    idle_cv_.notify_all();
    poller_->wake();  // the draining thread is done
  }
}

}  // namespace quendra::host
