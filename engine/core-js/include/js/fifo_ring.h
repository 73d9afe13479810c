#pragma once
// A first-in first-out queue in one ring of slots that doubles when full:
// queuing and taking an element touch one slot and allocate nothing once the
// ring has grown to the queue's usual length (the realm's job queue, where a
// promise reaction is queued and taken on every step).
#include <cstddef>
#include <new>
#include <utility>

namespace js {

template <class T>
class FifoRing {
 public:
  FifoRing() = default;
  FifoRing(FifoRing&& o) noexcept
      : slots_(std::exchange(o.slots_, nullptr)),
        mask_(std::exchange(o.mask_, 0)),
        head_(std::exchange(o.head_, 0)),
        count_(std::exchange(o.count_, 0)) {}
  FifoRing& operator=(FifoRing&& o) noexcept {
    if (this != &o) {
      FifoRing gone(std::move(*this));
      slots_ = std::exchange(o.slots_, nullptr);
      mask_ = std::exchange(o.mask_, 0);
      head_ = std::exchange(o.head_, 0);
      count_ = std::exchange(o.count_, 0);
    }
    return *this;
  }
  FifoRing(const FifoRing&) = delete;
  FifoRing& operator=(const FifoRing&) = delete;
  ~FifoRing() {
    clear();
    ::operator delete(static_cast<void*>(slots_));
  }

  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  T& front() { return slots_[head_]; }
  void pop_front() {
    slots_[head_].~T();
    head_ = (head_ + 1) & mask_;
    --count_;
  }
  // Made in place from the arguments (an aggregate's members in order).
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (count_ == capacity()) [[unlikely]]
      grow();
    T* slot = new (slots_ + ((head_ + count_) & mask_)) T{std::forward<Args>(args)...};
    ++count_;
    return *slot;
  }
  void push_back(T&& v) { emplace_back(std::move(v)); }
  void clear() {
    while (count_ != 0) pop_front();
    head_ = 0;
  }

 private:
  size_t capacity() const { return slots_ ? mask_ + 1 : 0; }
  void grow() {
    const size_t room = slots_ ? 2 * (mask_ + 1) : 16;
    T* bigger = static_cast<T*>(::operator new(room * sizeof(T)));
    for (size_t i = 0; i < count_; ++i) {
      T& old = slots_[(head_ + i) & mask_];
      new (bigger + i) T(std::move(old));
      old.~T();
    }
    ::operator delete(static_cast<void*>(slots_));
    slots_ = bigger;
    mask_ = room - 1;
    head_ = 0;
  }

  T* slots_ = nullptr;
  size_t mask_ = 0;
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace js
