// Storage of syntax-tree nodes. A parse makes hundreds of thousands of small
// nodes that mostly die together, so nodes are cut from blocks a thread fills
// in turn instead of coming one by one from the heap. Each node still has one
// owner and is freed on its own: it starts with the address of its block, and
// the block goes back to the heap when its last node is freed. A block's count
// of live nodes starts at a large bias while its thread still cuts from it
// (so that frees, from any thread, never see it reach zero before then); the
// thread takes the bias off, less the nodes it cut, when it moves on.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "js/ast.h"
#include "parser/node_blocks.h"

namespace js::detail {
namespace {

struct NodeBlock {
  std::atomic<int64_t> live;
};

constexpr size_t kNodeBlockBytes = 32 * 1024;
constexpr int64_t kFillingBias = int64_t{1} << 60;

void free_block(NodeBlock* b) {
  b->~NodeBlock();
  ::operator delete(static_cast<void*>(b));
}

// A node's block loses `count` live nodes; the last frees it.
void drop_node_of(NodeBlock* b, int64_t count) {
  if (b->live.fetch_sub(count, std::memory_order_acq_rel) == count) free_block(b);
}

NodeBlock* new_block(size_t bytes, int64_t live) {
  void* raw = ::operator new(bytes);
  return new (raw) NodeBlock{live};
}

// The block this thread cuts nodes from.
struct FillingBlock {
  NodeBlock* block = nullptr;
  char* next = nullptr;
  char* end = nullptr;
  int64_t cut = 0;

  void retire() {
    if (!block) return;
    NodeBlock* b = block;
    block = nullptr;
    next = end = nullptr;
    drop_node_of(b, kFillingBias - cut);
  }
  ~FillingBlock() { retire(); }
};

thread_local FillingBlock filling;

// A node too large to share a block (or, under AddressSanitizer, every node,
// so that each stays a heap block the sanitizer watches) gets a block alone.
void* node_in_own_block(size_t bytes) {
  NodeBlock* b = new_block(sizeof(NodeBlock) + kNodeHeader + bytes, 1);
  char* at = reinterpret_cast<char*>(b + 1);
  *reinterpret_cast<NodeBlock**>(at) = b;
  return at + kNodeHeader;
}

}  // namespace

void* node_alloc(size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  return node_in_own_block(bytes);
#else
  size_t need = (kNodeHeader + bytes + 7) & ~size_t{7};
  FillingBlock& f = filling;
  if (static_cast<size_t>(f.end - f.next) < need) {
    if (need > kNodeBlockBytes / 8) return node_in_own_block(bytes);
    f.retire();
    f.block = new_block(kNodeBlockBytes, kFillingBias);
    f.next = reinterpret_cast<char*>(f.block + 1);
    f.end = reinterpret_cast<char*>(f.block) + kNodeBlockBytes;
    f.cut = 0;
  }
  char* at = f.next;
  f.next += need;
  ++f.cut;
  *reinterpret_cast<NodeBlock**>(at) = f.block;
  return at + kNodeHeader;
#endif
}

void node_free(void* node) { drop_node_of(static_cast<NodeBlock*>(block_of_node(node)), 1); }

void drop_block_nodes(void* block, int64_t count) { drop_node_of(static_cast<NodeBlock*>(block), count); }

}  // namespace js::detail
