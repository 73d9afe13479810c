#pragma once
// Per-thread engine records with a borrow check: a record may be read by any
// number of borrowers or written by one, never both; a conflicting borrow is a
// broken invariant and stops the program. Use inside a `thread_local`:
//
//   thread_local base::ThreadCell<SheetCache> sheet_cache;
//   auto cache = sheet_cache.borrow_mut();
//   cache->entries.clear();
#include <utility>

#include "base/invariant.h"

namespace base {

template <class T>
class ThreadCell {
 public:
  ThreadCell() = default;
  template <class... Args>
  explicit ThreadCell(std::in_place_t, Args&&... args) : value_(std::forward<Args>(args)...) {}
  ThreadCell(const ThreadCell&) = delete;
  ThreadCell& operator=(const ThreadCell&) = delete;

  class Ref {
   public:
    explicit Ref(ThreadCell& cell) : cell_(&cell) {
      check(cell.state_ >= 0, "thread record already mutably borrowed");
      ++cell.state_;
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { --cell_->state_; }
    const T& operator*() const { return cell_->value_; }
    const T* operator->() const { return &cell_->value_; }

   private:
    ThreadCell* cell_;
  };

  class RefMut {
   public:
    explicit RefMut(ThreadCell& cell) : cell_(&cell) {
      check(cell.state_ == 0, "thread record already borrowed");
      cell.state_ = -1;
    }
    RefMut(const RefMut&) = delete;
    RefMut& operator=(const RefMut&) = delete;
    ~RefMut() { cell_->state_ = 0; }
    T& operator*() const { return cell_->value_; }
    T* operator->() const { return &cell_->value_; }

   private:
    ThreadCell* cell_;
  };

  Ref borrow() { return Ref(*this); }
  RefMut borrow_mut() { return RefMut(*this); }
  bool is_borrowed() const { return state_ != 0; }
  bool is_mutably_borrowed() const { return state_ < 0; }

 private:
  T value_{};
  int state_ = 0;  // >0 shared borrows, -1 one mutable borrow
};

}  // namespace base
