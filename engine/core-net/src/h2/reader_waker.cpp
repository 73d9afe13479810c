// The reader thread's wake-up handle.
#include "h2/reader_waker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "net/sys.h"

namespace net::h2 {

ReaderWaker::~ReaderWaker() {
  if (fd_ >= 0) ::close(fd_);
}

base::Result<void> ReaderWaker::open() {
  fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd_ < 0) return base::fail(sys::error_text(errno));
  return {};
}

void ReaderWaker::signal() const {
  if (fd_ < 0) return;
  const uint64_t one = 1;
  // A full counter already wakes the reader; nothing else can fail here.
  (void)!::write(fd_, &one, sizeof one);
}

void ReaderWaker::drain() const {
  if (fd_ < 0) return;
  uint64_t count = 0;
  (void)!::read(fd_, &count, sizeof count);
}

}  // namespace net::h2
