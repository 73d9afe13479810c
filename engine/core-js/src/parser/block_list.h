#pragma once
// A list grown in fixed blocks. The token count of a source varies too much
// (one token in 2 bytes of minified script, one in 13 of commented code) for
// an estimate, and a doubling vector would hold up to twice the tokens'
// memory, and both copies while it grows; blocks hold the exact count.
#include <cstddef>
#include <vector>

namespace js {

template <class T>
class BlockList {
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
  void push_back(T value) {
    if (size_ % kBlock == 0) {
      blocks_.emplace_back();
      blocks_.back().reserve(kBlock);
      last_ = &blocks_.back();
    }
    last_->push_back(std::move(value));
    ++size_;
  }
  // Frees every whole block before item `index`; those items must not be read again.
  void drop_before(size_t index) {
    for (size_t b = index / kBlock; dropped_ < b && dropped_ < blocks_.size(); ++dropped_)
      std::vector<T>().swap(blocks_[dropped_]);
  }

 private:
  static constexpr size_t kBlock = 4096;
  std::vector<std::vector<T>> blocks_;
  size_t size_ = 0;
  size_t dropped_ = 0;  // blocks freed from the front
  std::vector<T>* last_ = nullptr;  // the block being filled
};

}  // namespace js
