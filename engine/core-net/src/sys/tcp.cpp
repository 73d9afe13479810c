// TCP sockets: connect with a time-out, I/O time-outs, no-delay, reads and writes.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "net/sys.h"

namespace net::sys {
namespace {

// Opens TCP connections under a deadline and moves bytes over blocking sockets. connect_tcp makes
// the socket non-blocking only while it waits, then restores blocking mode, on which the limits of
// set_read_timeout and set_write_timeout depend. When such a limit runs out, read and write_all
// see EAGAIN and report kTimedOut. A Socket gives up its descriptor through release, which leaves
// -1 behind so that only one object closes it.
timeval tcp_timeval(Millis timeout) {
  const auto ms = timeout.count() < 0 ? 0 : timeout.count();
  return timeval{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
}

base::Result<void> tcp_set_timeout(const Socket& socket, int option, Millis timeout) {
  // 1500 ms becomes 1 s and 500000 µs. A negative time-out becomes zero, which these socket
  // options take as no limit.
  const timeval value = tcp_timeval(timeout);
  if (setsockopt(socket.fd(), SOL_SOCKET, option, &value, sizeof value) != 0) return base::fail(error_text(errno));
  return {};
}

bool tcp_set_blocking(int fd, bool blocking) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  // Only O_NONBLOCK changes; the flags read above are written back with it.
  return fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

}  // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
  // Without this test a self-move would close the descriptor and lose it.
  if (this != &other) {
    close();
    fd_ = other.release();
  }
  return *this;
}

int Socket::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void Socket::close() {
  if (fd_ >= 0) ::close(fd_);
  // Resetting to -1 makes a second close do nothing, rather than close a number the system may
  // have reused.
  fd_ = -1;
}

base::Result<Socket> connect_tcp(const Address& address, Millis timeout) {
  Socket socket(::socket(address.family(), SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return base::fail(error_text(errno));
  if (!tcp_set_blocking(socket.fd(), false)) return base::fail(error_text(errno));
  if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
    // EINPROGRESS means the connection is still being set up; any other error is final.
    if (errno != EINPROGRESS) return base::fail(error_text(errno));
    pollfd waiter{socket.fd(), POLLOUT, 0};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      // Worked out anew each round, so signals that interrupt poll do not lengthen the wait.
      const auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
      const int ready = poll(&waiter, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
      if (ready > 0) break;
      if (ready == 0) return base::fail(kTimedOut);
      if (errno != EINTR) return base::fail(error_text(errno));
    }
    int error = 0;
    socklen_t length = sizeof error;
    // A failed connection also makes the socket writable, so poll alone does not prove success;
    // SO_ERROR holds the outcome.
    if (getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) return base::fail(error_text(error));
  }
  if (!tcp_set_blocking(socket.fd(), true)) return base::fail(error_text(errno));
  return socket;
}

base::Result<void> set_read_timeout(const Socket& socket, Millis timeout) {
  return tcp_set_timeout(socket, SO_RCVTIMEO, timeout);
}

base::Result<void> set_write_timeout(const Socket& socket, Millis timeout) {
  return tcp_set_timeout(socket, SO_SNDTIMEO, timeout);
}

base::Result<void> set_no_delay(const Socket& socket) {
  const int on = 1;
  if (setsockopt(socket.fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) return base::fail(error_text(errno));
  return {};
}

// Both descriptors refer to one open socket, so time-outs and blocking mode are shared, but each
// must be closed on its own.
base::Result<Socket> duplicate(const Socket& socket) {
  const int fd = fcntl(socket.fd(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return base::fail(error_text(errno));
  return Socket(fd);
}

base::Result<size_t> read(const Socket& socket, std::span<uint8_t> buffer) {
  for (;;) {
    const ssize_t n = ::recv(socket.fd(), buffer.data(), buffer.size(), 0);
    // Zero is returned as a success and, for a non-empty buffer, means the peer has finished
    // sending.
    if (n >= 0) return static_cast<size_t>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return base::fail(kTimedOut);
    return base::fail(error_text(errno));
  }
}

base::Result<void> write_all(const Socket& socket, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL: a closed peer is an EPIPE error, not a signal.
    const ssize_t n = ::send(socket.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return base::fail(kTimedOut);
      return base::fail(error_text(errno));
    }
    // send may take only part: if 4 of 10 bytes go out, the next round sends the other 6. After a
    // failure the caller does not learn how much was sent.
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return {};
}

}  // namespace net::sys
