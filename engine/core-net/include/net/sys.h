#pragma once
// The operating system's sockets and name resolver, as the network stack uses
// them: blocking sockets with time-outs. A time-out is the error text
// kTimedOut; every other error is the system's text. No write raises SIGPIPE.
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace net::sys {

using Millis = std::chrono::milliseconds;

inline constexpr std::string_view kTimedOut = "timed out";

// One socket address (IPv4 or IPv6) with its port.
struct Address {
  sockaddr_storage storage{};
  socklen_t length = 0;
  int family() const { return storage.ss_family; }
  uint16_t port() const;
  std::string text() const;  // "1.2.3.4:80", "[::1]:80"
};

// An IP literal ("127.0.0.1", "::1", "[::1]") with a port; nothing for any other text.
std::optional<Address> parse_address(std::string_view ip, uint16_t port);

// The system resolver (getaddrinfo) for TCP; an IP literal resolves to itself.
base::Result<std::vector<Address>> resolve(std::string_view host, uint16_t port);

// An owned socket handle, closed on destruction.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(other.release()) {}
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() { close(); }

  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();
  void close();

 private:
  int fd_ = -1;
};

// TCP: a non-blocking connect bounded by `timeout`, then a blocking socket.
base::Result<Socket> connect_tcp(const Address& address, Millis timeout);
// SO_RCVTIMEO and SO_SNDTIMEO; zero means no time-out.
base::Result<void> set_read_timeout(const Socket& socket, Millis timeout);
base::Result<void> set_write_timeout(const Socket& socket, Millis timeout);
base::Result<void> set_no_delay(const Socket& socket);
base::Result<Socket> duplicate(const Socket& socket);
// Reads up to `buffer.size()` bytes; 0 means the peer ended the stream.
base::Result<size_t> read(const Socket& socket, std::span<uint8_t> buffer);
base::Result<void> write_all(const Socket& socket, std::span<const uint8_t> bytes);

// UDP: a socket bound to `local`, connected to one peer, one datagram at a time.
base::Result<Socket> udp_bind(const Address& local);
base::Result<void> udp_connect(const Socket& socket, const Address& peer);
base::Result<void> udp_send(const Socket& socket, std::span<const uint8_t> datagram);
// One datagram (truncated to the buffer), waiting at most `timeout`.
base::Result<size_t> udp_receive(const Socket& socket, std::span<uint8_t> buffer, Millis timeout);

// The error text of an errno value.
std::string error_text(int error);

}  // namespace net::sys
