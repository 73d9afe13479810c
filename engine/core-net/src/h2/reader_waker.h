#pragma once
// Wakes a connection's reader thread from its wait for input: an eventfd that
// requesting threads signal and the reader polls beside its socket.
#include "base/result.h"

namespace net::h2 {

class ReaderWaker {
 public:
  ReaderWaker() = default;
  ~ReaderWaker();
  ReaderWaker(const ReaderWaker&) = delete;
  ReaderWaker& operator=(const ReaderWaker&) = delete;
  base::Result<void> open();
  int fd() const { return fd_; }
  void signal() const;
  void drain() const;

 private:
  int fd_ = -1;
};

}  // namespace net::h2
