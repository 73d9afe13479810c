#pragma once
// A list grown in fixed blocks. The token count of a source varies too much
// (one token in 2 bytes of minified script, one in 13 of commented code) for
// an estimate, and a doubling vector would hold up to twice the tokens'
// memory, and both copies while it grows; blocks hold the exact count.
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace js {

// Items are trivially copyable records, stored in raw blocks.
template <class T>
class BlockList {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  BlockList() = default;
  BlockList(BlockList&&) = default;
  BlockList& operator=(BlockList&&) = default;
  BlockList(const BlockList&) = delete;
  BlockList& operator=(const BlockList&) = delete;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
  T& at(size_t i) { return blocks_[i / kBlock][i % kBlock]; }
  const T& back() const { return (*this)[size_ - 1]; }
  [[gnu::always_inline]] void push_back(const T& value) {
    if (next_ == end_) add_block();
    new (next_++) T(value);
    ++size_;
  }
  // Frees every whole block before item `index`; those items must not be read again.
  void drop_before(size_t index) {
    for (size_t b = index / kBlock; dropped_ < b && dropped_ < blocks_.size(); ++dropped_) blocks_[dropped_].reset();
  }

 private:
  static constexpr size_t kBlock = 4096;
  struct FreeBlock {
    void operator()(T* p) const { ::operator delete(static_cast<void*>(p)); }
  };
  using Block = std::unique_ptr<T[], FreeBlock>;

  [[gnu::noinline]] void add_block() {
    blocks_.emplace_back(static_cast<T*>(::operator new(kBlock * sizeof(T))));
    next_ = blocks_.back().get();
    end_ = next_ + kBlock;
  }

  std::vector<Block> blocks_;
  size_t size_ = 0;
  size_t dropped_ = 0;  // blocks freed from the front
  T* next_ = nullptr;   // the next free item of the last block
  T* end_ = nullptr;
};

}  // namespace js
