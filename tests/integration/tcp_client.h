// A TCP client of the harness's network data source, for tests: connects to the loopback, sends, and knows
// when the server's system has taken every byte.
#pragma once

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "harness_process.h"

namespace quendra::host::testing {

class TcpClient {
 public:
  // Connects to 127.0.0.1:`port`; from the loopback address 127.0.0.`source` when it is not 0, so many short
  // connections do not run out of one address's ports.
  explicit TcpClient(uint16_t port, uint8_t source = 0)
      : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (fd_ < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (source != 0) {
      address.sin_addr.s_addr = htonl(0x7F000000u | source);
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) fail("bind");
    }
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) fail("connect");
  }
  ~TcpClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) fail("send");
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Waits until the server's system has acknowledged every byte sent: it is in the server's receive queue
  // (or already read), whether or not the server has accepted the connection yet.
  bool delivered(std::chrono::milliseconds limit = std::chrono::seconds(60)) const {
    return wait_until([&] { return unacknowledged() == 0; }, limit);
  }

  // Bytes sent that the server's system has not acknowledged: they still wait in this side's send queue.
  // -1 when the system does not say.
  int unacknowledged() const {
    int bytes = 0;
    return ::ioctl(fd_, SIOCOUTQ, &bytes) == 0 ? bytes : -1;
  }

  // Ends the connection in order: what still waits in the send queue goes out first, then the end.
  void close() {
    ::close(fd_);
    fd_ = -1;
  }

  // Ends the connection at once with a reset instead of the orderly close: nothing lingers on either side.
  void reset() {
    linger option{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &option, sizeof option);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  [[noreturn]] void fail(const char* what) {
    const std::string text = std::string(what) + " failed: " + std::strerror(errno);
    ::close(fd_);
    fd_ = -1;
    throw std::runtime_error(text);
  }

  int fd_;
};

}  // namespace quendra::host::testing
