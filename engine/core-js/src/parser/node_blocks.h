#pragma once
// Frees of many tree nodes at once (a whole tree's release), handed to the
// nodes' blocks a run at a time: nodes made together sit in one block and die
// together, so a release touches each block's count once per run of its
// nodes rather than once per node.
#include <cstddef>
#include <cstdint>

namespace js::detail {

// Every allocated node is preceded by the address of its block.
inline constexpr size_t kNodeHeader = sizeof(void*);
inline void* block_of_node(void* node) { return *reinterpret_cast<void**>(static_cast<char*>(node) - kNodeHeader); }
// Takes `count` nodes off the block's live count, freeing it at zero.
void drop_block_nodes(void* block, int64_t count);

class NodeFrees {
 public:
  NodeFrees() = default;
  NodeFrees(const NodeFrees&) = delete;
  NodeFrees& operator=(const NodeFrees&) = delete;
  ~NodeFrees() { flush(); }

  void add(void* node) {
    void* b = block_of_node(node);
    if (b != block_) {
      flush();
      block_ = b;
    }
    ++count_;
  }
  void flush() {
    if (block_) drop_block_nodes(block_, count_);
    block_ = nullptr;
    count_ = 0;
  }

 private:
  void* block_ = nullptr;
  int64_t count_ = 0;
};

}  // namespace js::detail
