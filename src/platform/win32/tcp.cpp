// Non-blocking sockets and a WSAPoll set rebuilt from the armed sockets at every wait; a datagram socket that
// sends to itself wakes the wait.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "platform/tcp.h"

namespace quendra::platform {

namespace {

struct WinsockStartup {
  WinsockStartup() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("Winsock is not available");
  }
  ~WinsockStartup() { WSACleanup(); }
};

// The first call starts Winsock once, even across threads, and cleanup runs at static destruction;
// a start that throws is tried again by the next call.
void StartWinsock() {
  static WinsockStartup startup;
}

std::string ErrorText(int code) {
  return "Winsock error " + std::to_string(code);
}

// Closes its socket when it goes unless release() has handed it out first; it cannot be copied, so
// one owner closes each socket.
class Socket {
 public:
  explicit Socket(SOCKET s) : s_(s) {}
  ~Socket() {
    if (s_ != INVALID_SOCKET) closesocket(s_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  SOCKET get() const { return s_; }
  SOCKET release() {
    SOCKET s = s_;
    s_ = INVALID_SOCKET;
    return s;
  }
  bool set_non_blocking() const {
    u_long yes = 1;
    return ioctlsocket(s_, FIONBIO, &yes) == 0;
  }

 private:
  SOCKET s_;
};

class WinConnection : public TcpConnection {
 public:
  explicit WinConnection(SOCKET s) : socket_(s) {}
  // Maps recv onto the connection's contract: a positive count is the bytes read, 0 means nothing
  // waits now (would block), and -1 means the peer closed (recv gives 0) or another error.
  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    const int n = recv(socket_.get(), buffer, static_cast<int>(size), 0);
    if (n > 0) return n;
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return 0;
    return -1;
  }
  // Reports the bytes queued for reading, or 0 when the query fails.
  std::size_t available() override {
    u_long waiting = 0;
    return ioctlsocket(socket_.get(), FIONREAD, &waiting) == 0 ? waiting : 0;
  }
  SOCKET get() const { return socket_.get(); }

 private:
  Socket socket_;
};

class WinListener : public TcpListener {
 public:
  WinListener(SOCKET s, uint16_t port) : socket_(s), port_(port) {}
  AcceptResult accept() override {
    AcceptResult result;
    // If the accepted socket cannot be made non-blocking, s closes it on return and the error code
    // then comes from that failed call.
    Socket s(::accept(socket_.get(), nullptr, nullptr));
    if (s.get() != INVALID_SOCKET && s.set_non_blocking()) {
      result.status = AcceptStatus::Accepted;
      result.connection = std::make_unique<WinConnection>(s.release());
      return result;
    }
    const int code = WSAGetLastError();
    switch (code) {
      // No pending connection is the normal non-blocking outcome, so it carries no error text;
      // running out of handles or buffers is told apart from other failures.
      case WSAEWOULDBLOCK:
        result.status = AcceptStatus::NoneWaiting;
        return result;
      case WSAEMFILE:
      case WSAENOBUFS:
        result.status = AcceptStatus::NoResources;
        break;
      default:
        result.status = AcceptStatus::Failed;
    }
    result.error = ErrorText(code);
    return result;
  }
  uint16_t port() const override { return port_; }
  SOCKET get() const { return socket_.get(); }

 private:
  Socket socket_;
  uint16_t port_;
};

class WsaPoller : public TcpPoller {
 public:
  WsaPoller() : wake_(INVALID_SOCKET) {
    StartWinsock();
    // The wake socket binds to loopback with port 0 so the system picks one, reads that port back,
    // and connects to its own address so send() with no address lands in its own receive queue.
    Socket s(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (s.get() == INVALID_SOCKET ||
        bind(s.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        connect(s.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !s.set_non_blocking())
      throw std::runtime_error("cannot wait on sockets: " + ErrorText(WSAGetLastError()));
    wake_ = s.release();
  }
  ~WsaPoller() override { closesocket(wake_); }

  bool add(TcpListener& listener, Key key) override {
    return watch(static_cast<WinListener&>(listener).get(), key);
  }
  bool add(TcpConnection& connection, Key key) override {
    return watch(static_cast<WinConnection&>(connection).get(), key);
  }
  // arm does what add does: a socket reported ready is erased by wait, so it must be armed again
  // to be reported again.
  void arm(TcpListener& listener, Key key) override { watch(static_cast<WinListener&>(listener).get(), key); }
  void arm(TcpConnection& connection, Key key) override {
    watch(static_cast<WinConnection&>(connection).get(), key);
  }
  void remove(TcpConnection& connection) override {
    std::lock_guard lock(mutex_);
    // Only forgets the socket; a wait already polling it drops the result because it looks the
    // socket up in armed_ again.
    armed_.erase(static_cast<WinConnection&>(connection).get());
  }

  void wait(std::vector<Key>& ready, int timeout_ms) override {
    polled_.clear();
    // The wake socket always sits at index 0; the armed sockets are copied under the lock so add,
    // arm and remove never wait for WSAPoll.
    polled_.push_back({wake_, POLLRDNORM, 0});
    {
      std::lock_guard lock(mutex_);
      for (const auto& [s, key] : armed_) polled_.push_back({s, POLLRDNORM, 0});
    }
    const int n =
        WSAPoll(polled_.data(), static_cast<ULONG>(polled_.size()), timeout_ms < 0 ? -1 : timeout_ms);
    // Zero means the timeout ran out and a negative count an error; neither reports any key.
    if (n <= 0) return;
    if (polled_[0].revents) {
      char drain[64];
      // Several wakes may have queued several one-byte datagrams; the non-blocking recv drains
      // them all until it fails, so the next wait blocks again.
      while (recv(wake_, drain, sizeof drain, 0) > 0) {
      }
    }
    std::lock_guard lock(mutex_);
    for (std::size_t i = 1; i < polled_.size(); ++i) {
      if (!polled_[i].revents) continue;
      // A socket removed (and perhaps its handle reused) while the wait ran is reported only if armed now.
      auto it = armed_.find(polled_[i].fd);
      if (it == armed_.end()) continue;
      ready.push_back(it->second);
      armed_.erase(it);
    }
  }

  void wake() override { send(wake_, "w", 1, 0); }

 private:
  bool watch(SOCKET s, Key key) {
    {
      std::lock_guard lock(mutex_);
      armed_[s] = key;
    }
    wake();  // the running wait does not poll it yet
    return true;
  }

  std::mutex mutex_;
  std::unordered_map<SOCKET, Key> armed_;
  std::vector<WSAPOLLFD> polled_;  // used by wait() only
  SOCKET wake_;
};

}  // namespace

// Port 0 lets the system choose; getsockname then reads the port actually bound, so port() gives
// the real number rather than 0.
std::unique_ptr<TcpListener> listen_loopback(uint16_t port) {
  StartWinsock();
  Socket s(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (s.get() == INVALID_SOCKET) throw std::runtime_error("cannot create a socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // SOMAXCONN asks Winsock for the longest backlog it allows.
  if (bind(s.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(s.get(), SOMAXCONN) != 0 || !s.set_non_blocking())
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
  int length = sizeof address;
  getsockname(s.get(), reinterpret_cast<sockaddr*>(&address), &length);
  return std::make_unique<WinListener>(s.release(), ntohs(address.sin_port));
}

std::unique_ptr<TcpPoller> make_tcp_poller() {
  return std::make_unique<WsaPoller>();
}

}  // namespace quendra::platform
