#pragma once
// A websocket session's outgoing queue: many producers (the read loop, the
// dispatcher, the pause poller), one consumer (the writer). A send fails once
// the queue is closed, or when it would hold more than its byte cap, which
// closes it for good: a client that reads nothing cannot make the server
// hold an unbounded amount of memory.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace cdp_ws {

inline constexpr size_t kMaxOutboxBytes = size_t{64} << 20;

class CdpOutbox {
 public:
  explicit CdpOutbox(size_t cap_bytes = kMaxOutboxBytes) : cap_(cap_bytes) {}

  // Queues one text message; false once closed or over the cap.
  bool send(std::string text);
  // The oldest message, or nothing when the queue is empty.
  std::optional<std::string> pop();
  // Later sends fail; what is queued can still be taken.
  void close();
  bool closed() const;
  // Whether the cap closed the queue.
  bool overflowed() const;
  // Runs after each accepted send, outside the lock (the writer's wake-up).
  void set_wake(std::function<void()> wake);

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> queue_;
  size_t bytes_ = 0;
  size_t cap_;
  bool closed_ = false;
  bool overflowed_ = false;
  std::function<void()> wake_;
};

}  // namespace cdp_ws
