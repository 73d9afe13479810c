#pragma once
// Wakes a thread from its wait for input on a socket: an eventfd that other
// threads signal and the waiting thread polls beside its socket.
#include "base/result.h"

namespace net {

class Waker {
 public:
  Waker() = default;
  ~Waker();
  Waker(const Waker&) = delete;
  Waker& operator=(const Waker&) = delete;
  base::Result<void> open();
  int fd() const { return fd_; }
  void signal() const;
  void drain() const;

 private:
  int fd_ = -1;
};

}  // namespace net
