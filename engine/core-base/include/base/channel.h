#pragma once
// Thread channels: an unbounded first-in-first-out channel with many senders
// and one receiver, and a single-use reply channel. The only meeting point
// of the engine's threads (engine thread, fetch pool, workers, sockets). A send fails (and hands
// the value back) once the receiving end is gone; a receive reports the end
// once every sender is gone and nothing is left.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace base {

namespace channel_detail {

template <class T>
struct Shared {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<T> queue;
  size_t senders = 1;
  bool receiver_alive = true;
};

}  // namespace channel_detail

template <class T>
class Sender {
 public:
  Sender() = default;
  explicit Sender(std::shared_ptr<channel_detail::Shared<T>> s) : s_(std::move(s)) {}
  Sender(const Sender& other) : s_(other.s_) { add_sender(); }
  Sender& operator=(const Sender& other) {
    if (this != &other) {
      release();
      s_ = other.s_;
      add_sender();
    }
    return *this;
  }
  Sender(Sender&& other) noexcept : s_(std::move(other.s_)) {}
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      release();
      s_ = std::move(other.s_);
    }
    return *this;
  }
  ~Sender() { release(); }

  // Enqueues the value; never waits. Nothing on success, the value itself
  // when the receiver is gone (or this sender is empty).
  std::optional<T> send(T value) {
    if (!s_) return std::optional<T>(std::move(value));
    {
      std::lock_guard lock(s_->mutex);
      if (!s_->receiver_alive) return std::optional<T>(std::move(value));
      s_->queue.push_back(std::move(value));
    }
    s_->ready.notify_one();
    return std::nullopt;
  }

  bool valid() const { return s_ != nullptr; }
  // Values sent and not yet received.
  size_t queued() const {
    if (!s_) return 0;
    std::lock_guard lock(s_->mutex);
    return s_->queue.size();
  }

 private:
  void add_sender() {
    if (!s_) return;
    std::lock_guard lock(s_->mutex);
    ++s_->senders;
  }
  void release() {
    if (!s_) return;
    bool last = false;
    {
      std::lock_guard lock(s_->mutex);
      last = --s_->senders == 0;
    }
    if (last) s_->ready.notify_all();
    s_.reset();
  }
  std::shared_ptr<channel_detail::Shared<T>> s_;
};

template <class T>
class Receiver {
 public:
  Receiver() = default;
  explicit Receiver(std::shared_ptr<channel_detail::Shared<T>> s) : s_(std::move(s)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      s_ = std::move(other.s_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { close(); }

  // The next value, waiting for it; nothing once every sender is gone and
  // the queue is empty.
  std::optional<T> recv() {
    std::unique_lock lock(s_->mutex);
    s_->ready.wait(lock, [&] { return !s_->queue.empty() || s_->senders == 0; });
    return pop_locked();
  }

  // As recv, but nothing as well when `limit` passes first.
  std::optional<T> recv_for(std::chrono::milliseconds limit) {
    std::unique_lock lock(s_->mutex);
    s_->ready.wait_for(lock, limit, [&] { return !s_->queue.empty() || s_->senders == 0; });
    return pop_locked();
  }

  // The next value if one is queued; never waits.
  std::optional<T> try_recv() {
    if (!s_) return std::nullopt;
    std::lock_guard lock(s_->mutex);
    return pop_locked();
  }

  size_t queued() const {
    if (!s_) return 0;
    std::lock_guard lock(s_->mutex);
    return s_->queue.size();
  }

  // True once every sender is gone and nothing is left to receive.
  bool disconnected() const {
    if (!s_) return true;
    std::lock_guard lock(s_->mutex);
    return s_->queue.empty() && s_->senders == 0;
  }

  // Drops the receiving end: later sends fail, queued values are dropped.
  void close() {
    if (!s_) return;
    std::deque<T> dropped;
    {
      std::lock_guard lock(s_->mutex);
      s_->receiver_alive = false;
      dropped.swap(s_->queue);
    }
    s_.reset();
  }

 private:
  std::optional<T> pop_locked() {
    if (s_->queue.empty()) return std::nullopt;
    std::optional<T> v(std::move(s_->queue.front()));
    s_->queue.pop_front();
    return v;
  }
  std::shared_ptr<channel_detail::Shared<T>> s_;
};

template <class T>
struct ChannelPair {
  Sender<T> sender;
  Receiver<T> receiver;
};

template <class T>
ChannelPair<T> make_channel() {
  auto s = std::make_shared<channel_detail::Shared<T>>();
  return {Sender<T>(s), Receiver<T>(s)};
}

// The single-use reply channel: one sender that sends at most once (it is
// moved, never copied) and one receiver that waits for that message.
template <class T>
class OneshotSender {
 public:
  OneshotSender() = default;
  explicit OneshotSender(Sender<T> s) : s_(std::move(s)) {}
  OneshotSender(OneshotSender&&) noexcept = default;
  OneshotSender& operator=(OneshotSender&&) noexcept = default;
  OneshotSender(const OneshotSender&) = delete;
  OneshotSender& operator=(const OneshotSender&) = delete;

  // True when the receiver took it in; a receiver that has gone drops it.
  bool send(T value) && {
    Sender<T> s = std::move(s_);
    const std::optional<T> refused = s.send(std::move(value));
    return !refused;
  }

 private:
  Sender<T> s_;
};

template <class T>
class OneshotReceiver {
 public:
  explicit OneshotReceiver(Receiver<T> r) : r_(std::move(r)) {}
  // The message, or nothing when the sender was dropped without sending.
  std::optional<T> recv() && { return r_.recv(); }

 private:
  Receiver<T> r_;
};

template <class T>
struct OneshotPair {
  OneshotSender<T> sender;
  OneshotReceiver<T> receiver;
};

template <class T>
OneshotPair<T> make_oneshot() {
  auto [s, r] = make_channel<T>();
  return {OneshotSender<T>(std::move(s)), OneshotReceiver<T>(std::move(r))};
}

}  // namespace base
