#pragma once
#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "js/grow_buffer.h"
#include "js/value.h"

namespace js {

// The operand stack of a run: pushes and pops are inline pointer steps, only
// growth calls out. It holds the words of a std::vector it is made from and
// hands them back as one (a generator's saved stack).
class OperandStack {
 public:
  // Takes the words of `from`, leaving it empty with its room, so a run can
  // hand the same vector back when it saves its stack again.
  explicit OperandStack(std::vector<Value>& from) {
    take_spare();
    if (cap_ - begin_ < static_cast<ptrdiff_t>(from.size())) grow_to(std::max<size_t>(kFirstCapacity, from.size()));
    for (Value& v : from) push_back(std::move(v));
    from.clear();
  }
  OperandStack(const OperandStack&) = delete;
  OperandStack& operator=(const OperandStack&) = delete;
  ~OperandStack() {
    clear();
    give_spare();
  }
  operator std::vector<Value>() && {  // NOLINT: saved as a vector
    std::vector<Value> out;
    out.reserve(size());
    for (Value* p = begin_; p != end_; ++p) out.push_back(std::move(*p));
    clear();
    return out;
  }

  size_t size() const { return static_cast<size_t>(end_ - begin_); }
  bool empty() const { return end_ == begin_; }
  Value* begin() { return begin_; }
  Value* end() { return end_; }
  Value* data() { return begin_; }
  Value& back() { return end_[-1]; }
  Value& operator[](size_t i) { return begin_[i]; }
  // `v` may be a word of this stack: growth takes it out first. With room
  // the word goes straight to its slot, with no temporary to release.
  [[gnu::always_inline]] void push_back(Value&& v) {
    if (end_ == cap_) [[unlikely]] {
      push_growing(Value(std::move(v)));
      return;
    }
    new (end_++) Value(std::move(v));
  }
  [[gnu::always_inline]] void push_back(const Value& v) {
    if (end_ == cap_) [[unlikely]] {
      push_growing(Value(v));
      return;
    }
    new (end_++) Value(v);
  }
  [[gnu::always_inline]] void pop_back() { (--end_)->~Value(); }
  // Moves the top word out (the stack must not be empty).
  [[gnu::always_inline]] Value take_back() {
    Value v(std::move(end_[-1]));
    pop_back();
    return v;
  }
  // Shrinks to `n` words, or grows with undefined ones.
  void resize(size_t n) {
    while (size() > n) pop_back();
    while (size() < n) push_back(Value());
  }
  void clear() {
    while (end_ != begin_) pop_back();
  }
  // `n` copies of `v` at `at`, the words from there on moved up.
  void insert(Value* at, size_t n, const Value& v) {
    size_t pos = static_cast<size_t>(at - begin_);
    for (size_t i = 0; i < n; ++i) push_back(Value());
    std::move_backward(begin_ + pos, end_ - n, end_);
    for (size_t i = 0; i < n; ++i) begin_[pos + i] = v;
  }

 private:
  static constexpr size_t kFirstCapacity = 64;
  // One buffer per thread is kept between runs, so the short nested runs of
  // callbacks allocate no stack of their own; the keeper frees it when the
  // thread ends.
  struct SpareBuffer {
    Value* words = nullptr;
    size_t capacity = 0;
    bool gone = false;
    ~SpareBuffer() {
      ::operator delete(words);
      words = nullptr;
      gone = true;
    }
  };
  static SpareBuffer& spare() {
    thread_local SpareBuffer buffer;
    return buffer;
  }
  void take_spare() {
    SpareBuffer& s = spare();
    if (!s.words) {
      grow_to(kFirstCapacity);
      return;
    }
    begin_ = end_ = std::exchange(s.words, nullptr);
    cap_ = begin_ + s.capacity;
  }
  void give_spare() {
    SpareBuffer& s = spare();
    if (!s.words && !s.gone && begin_) {
      s.words = std::exchange(begin_, nullptr);
      s.capacity = static_cast<size_t>(cap_ - s.words);
      return;
    }
    ::operator delete(begin_);
  }
  [[gnu::noinline]] void push_growing(Value v) {
    grow_to(2 * size());
    new (end_++) Value(std::move(v));
  }
  [[gnu::noinline]] void grow_to(size_t capacity) { grow_buffer(begin_, end_, cap_, capacity); }
  Value* begin_ = nullptr;
  Value* end_ = nullptr;
  Value* cap_ = nullptr;
};

}  // namespace js
