// UDP sockets: bind, connect, send and receive one datagram with a time-out.
#include <poll.h>

#include <cerrno>

#include "net/sys.h"

namespace net::sys {

// Creates UDP sockets and exchanges single datagrams over them. udp_bind sets the local address
// and udp_connect the peer, which must come before udp_send because that passes no destination.
// udp_receive waits in poll against its own deadline, so each call chooses its time-out.
base::Result<Socket> udp_bind(const Address& local) {
  Socket socket(::socket(local.family(), SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return base::fail(error_text(errno));
  if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&local.storage), local.length) != 0) {
    return base::fail(error_text(errno));
  }
  return socket;
}

base::Result<void> udp_connect(const Socket& socket, const Address& peer) {
  if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&peer.storage), peer.length) != 0) {
    return base::fail(error_text(errno));
  }
  return {};
}

base::Result<void> udp_send(const Socket& socket, std::span<const uint8_t> datagram) {
  for (;;) {
    const ssize_t n = ::send(socket.fd(), datagram.data(), datagram.size(), MSG_NOSIGNAL);
    // A datagram is sent whole or not at all, so there is no remainder to send.
    if (n >= 0) return {};
    if (errno != EINTR) return base::fail(error_text(errno));
  }
}

base::Result<size_t> udp_receive(const Socket& socket, std::span<uint8_t> buffer, Millis timeout) {
  pollfd waiter{socket.fd(), POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Recomputed each round, so interrupted or empty wake-ups do not extend the deadline.
    const auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
    const int ready = poll(&waiter, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
    if (ready == 0) return base::fail(kTimedOut);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return base::fail(error_text(errno));
    }
    // poll may report a datagram that the kernel then drops, for instance for a bad checksum;
    // without MSG_DONTWAIT recv could then block past the deadline.
    const ssize_t n = ::recv(socket.fd(), buffer.data(), buffer.size(), MSG_DONTWAIT);
    // Zero is a valid empty datagram, not a closed connection.
    if (n >= 0) return static_cast<size_t>(n);
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    return base::fail(error_text(errno));
  }
}

}  // namespace net::sys
