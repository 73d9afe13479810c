#pragma once
#include <cstddef>
#include <new>
#include <utility>

#include "js/grow_buffer.h"

namespace js {

// The baseline tier's list of what an iteration's heap writes replaced:
// appends and clears are inline pointer steps (they run once per write of
// every iteration), only growth calls out.
template <class Entry>
class UndoLog {
 public:
  UndoLog() = default;
  UndoLog(const UndoLog&) = delete;
  UndoLog& operator=(const UndoLog&) = delete;
  ~UndoLog() {
    clear();
    ::operator delete(begin_);
  }

  size_t size() const { return static_cast<size_t>(end_ - begin_); }
  bool empty() const { return end_ == begin_; }
  Entry& operator[](size_t i) { return begin_[i]; }
  [[gnu::always_inline]] void push_back(Entry&& e) {
    if (end_ == cap_) [[unlikely]]
      grow();
    new (end_++) Entry(std::move(e));
  }
  [[gnu::always_inline]] void clear() {
    while (end_ != begin_) (--end_)->~Entry();
  }

 private:
  [[gnu::noinline]] void grow() { grow_buffer(begin_, end_, cap_, empty() ? 16 : 2 * size()); }
  Entry* begin_ = nullptr;
  Entry* end_ = nullptr;
  Entry* cap_ = nullptr;
};

}  // namespace js
