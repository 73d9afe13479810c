// The wake-up handle of a thread that waits for input on a socket.
#include "net/waker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "net/sys.h"

namespace net {

Waker::~Waker() {
  if (fd_ >= 0) ::close(fd_);
}

base::Result<void> Waker::open() {
  fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd_ < 0) return base::fail(sys::error_text(errno));
  return {};
}

void Waker::signal() const {
  if (fd_ < 0) return;
  const uint64_t one = 1;
  // A full counter already wakes the reader; nothing else can fail here.
  (void)!::write(fd_, &one, sizeof one);
}

void Waker::drain() const {
  if (fd_ < 0) return;
  uint64_t count = 0;
  (void)!::read(fd_, &count, sizeof count);
}

}  // namespace net
