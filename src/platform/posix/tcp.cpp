// Non-blocking sockets and an epoll set in one-shot mode.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/tcp.h"

namespace quendra::platform {

namespace {

// Owns one file descriptor and closes it on destruction; release() hands ownership back so the
// destructor closes nothing.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

class PosixConnection : public TcpConnection {
 public:
  explicit PosixConnection(int fd) : socket_(fd) {}
  // Returns the bytes read, 0 when nothing is waiting on the non-blocking socket, and -1 on an
  // error or when the peer has closed (recv giving 0). Interrupted calls are retried.
  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    ssize_t n;
    do {
      n = recv(socket_.fd(), buffer, size, 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0) return n;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    return -1;
  }
  // Bytes queued for reading as FIONREAD reports them; 0 when the query fails.
  std::size_t available() override {
    int waiting = 0;
    return ioctl(socket_.fd(), FIONREAD, &waiting) == 0 && waiting > 0 ? static_cast<std::size_t>(waiting)
                                                                       : 0;
  }
  int fd() const { return socket_.fd(); }

 private:
  Descriptor socket_;
};

class PosixListener : public TcpListener {
 public:
  PosixListener(int fd, uint16_t port) : socket_(fd), port_(port) {}
  AcceptResult accept() override {
    AcceptResult result;
    int fd;
    do {
      // Accepted sockets are non-blocking and close-on-exec, like the listener.
      fd = accept4(socket_.fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      result.status = AcceptStatus::Accepted;
      result.connection = std::make_unique<PosixConnection>(fd);
      return result;
    }
    // errno still holds accept4's error here, as nothing has run since the failed call.
    switch (errno) {
      case EAGAIN:
#if EWOULDBLOCK != EAGAIN
      case EWOULDBLOCK:
#endif
        // An empty queue returns without error text; the other outcomes below carry strerror's
        // message.
        result.status = AcceptStatus::NoneWaiting;
        return result;
      case EMFILE:
      case ENFILE:
      case ENOBUFS:
      case ENOMEM:
        result.status = AcceptStatus::NoResources;
        break;
      default:  // ECONNABORTED, EPROTO, EPERM (a firewall) and the network errors Linux passes on: that one
                // only
        result.status = AcceptStatus::Failed;
    }
    result.error = std::strerror(errno);
    return result;
  }
  uint16_t port() const override {
    return port_;
  }
  int fd() const {
    return socket_.fd();
  }

 private:
  Descriptor socket_;
  uint16_t port_;
};

class EpollPoller : public TcpPoller {
 public:
  // The eventfd lets wake() interrupt a wait from another thread. It is registered without
  // one-shot, unlike the sockets, so it stays armed after each report.
  EpollPoller() : epoll_(epoll_create1(EPOLL_CLOEXEC)), wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (epoll_.fd() < 0 || wake_.fd() < 0)
      throw std::runtime_error(std::string("cannot wait on sockets: ") + std::strerror(errno));
    epoll_event event{};
    event.events = EPOLLIN;
    // All bits set marks the wake event, so a socket registered with this key would be taken for a
    // wake and never reported.
    event.data.u64 = kWakeKey;
    if (epoll_ctl(epoll_.fd(), EPOLL_CTL_ADD, wake_.fd(), &event) < 0)
      throw std::runtime_error(std::string("cannot wait on sockets: ") + std::strerror(errno));
  }

  bool add(TcpListener& listener, Key key) override {
    // The static_cast requires that the listener or connection came from this file's classes.
    return control(EPOLL_CTL_ADD, static_cast<PosixListener&>(listener).fd(), key);
  }
  bool add(TcpConnection& connection, Key key) override {
    return control(EPOLL_CTL_ADD, static_cast<PosixConnection&>(connection).fd(), key);
  }
  // Re-arms a socket after it has reported once; until then it stays silent.
  void arm(TcpListener& listener, Key key) override {
    control(EPOLL_CTL_MOD, static_cast<PosixListener&>(listener).fd(), key);
  }
  void arm(TcpConnection& connection, Key key) override {
    control(EPOLL_CTL_MOD, static_cast<PosixConnection&>(connection).fd(), key);
  }
  void remove(TcpConnection& connection) override {
    epoll_ctl(epoll_.fd(), EPOLL_CTL_DEL, static_cast<PosixConnection&>(connection).fd(), nullptr);
  }

  void wait(std::vector<Key>& ready, int timeout_ms) override {
    epoll_event events[256];
    // Appends to ready without clearing it; at most 256 events come back per call and the rest
    // wait for the next one. A negative timeout waits without limit, and a failed wait (n < 0)
    // adds nothing.
    const int n = epoll_wait(epoll_.fd(), events, 256, timeout_ms < 0 ? -1 : timeout_ms);
    for (int i = 0; i < n; ++i) {
      if (events[i].data.u64 != kWakeKey) {
        ready.push_back(events[i].data.u64);
        continue;
      }
      // Reading resets the eventfd's counter so later waits do not report the same wake; several
      // wake() calls before a wait collapse into one.
      uint64_t count;
      [[maybe_unused]] ssize_t drained = ::read(wake_.fd(), &count, sizeof count);
    }
  }

  void wake() override {
    const uint64_t one = 1;
    // A failed write is ignored: a wake still pending in the counter already makes the next wait
    // return.
    [[maybe_unused]] ssize_t written = ::write(wake_.fd(), &one, sizeof one);
  }

 private:
  static constexpr Key kWakeKey = ~Key{0};

  // One-shot: after one report the socket stays in the set, silent until EPOLL_CTL_MOD arms it again.
  bool control(int operation, int fd, Key key) {
    epoll_event event{};
    // EPOLLRDHUP also reports the peer closing its side, after which read returns -1.
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.u64 = key;
    return epoll_ctl(epoll_.fd(), operation, fd, &event) == 0;
  }

  Descriptor epoll_;
  Descriptor wake_;
};

}  // namespace

std::unique_ptr<TcpListener> listen_loopback(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  // guard closes fd if any step below throws; release() hands it to the listener on success.
  Descriptor guard(fd);
  int yes = 1;
  // SO_REUSEADDR lets a restarted program bind the port while old connections linger in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The system caps the backlog at its own maximum (net.core.somaxconn on Linux), so asking for the most
  // possible gets that maximum.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 || ::listen(fd, INT_MAX) < 0)
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                             std::strerror(errno));
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return std::make_unique<PosixListener>(guard.release(), ntohs(address.sin_port));
}

std::unique_ptr<TcpPoller> make_tcp_poller() {
  return std::make_unique<EpollPoller>();
}

}  // namespace quendra::platform
