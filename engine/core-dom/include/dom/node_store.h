#pragma once
// The document's node records in fixed-size blocks: growing never moves or
// copies the records already made, so a large document needs no spare
// capacity and no second copy of its nodes while it grows.
#include <cstddef>
#include <memory>
#include <vector>

#include "dom/node.h"

namespace dom {

class NodeStore {
 public:
  NodeStore() = default;
  NodeStore(const NodeStore& o) { *this = o; }
  NodeStore(NodeStore&&) noexcept = default;
  NodeStore& operator=(const NodeStore& o) {
    if (this == &o) return *this;
    blocks_.clear();
    size_ = 0;
    for (size_t i = 0; i < o.size_; ++i) push_back(o[i]);
    return *this;
  }
  NodeStore& operator=(NodeStore&&) noexcept = default;

  size_t size() const { return size_; }
  Node& operator[](size_t i) { return blocks_[i >> kBlockBits][i & kBlockMask]; }
  const Node& operator[](size_t i) const { return blocks_[i >> kBlockBits][i & kBlockMask]; }

  void push_back(Node node) {
    if ((size_ & kBlockMask) == 0) blocks_.push_back(std::make_unique<Node[]>(kBlockSize));
    blocks_.back()[size_ & kBlockMask] = std::move(node);
    ++size_;
  }
  void reserve(size_t count) { blocks_.reserve((count + kBlockMask) >> kBlockBits); }

 private:
  static constexpr size_t kBlockBits = 12;
  static constexpr size_t kBlockSize = size_t{1} << kBlockBits;
  static constexpr size_t kBlockMask = kBlockSize - 1;

  std::vector<std::unique_ptr<Node[]>> blocks_;
  size_t size_ = 0;
};

}  // namespace dom
