#pragma once
// The per-thread records of the DOM bindings. Each map or list sits in a
// borrow-checked cell; the scalar counters and flags are plain per-thread
// words (single thread, no borrow to check).
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/hash.h"
#include "base/thread_cell.h"
#include "js/dom_bindings.h"
#include "js/value.h"

namespace js {

// NodeId -> (member name -> value): what script assigned to a node outside
// the document, and the hidden engine entries ("__..." names).
using NodeProperties = std::unordered_map<std::string, Value, base::RandomHash, base::StringEq>;
using NodePropertyStore = std::unordered_map<size_t, NodeProperties, base::RandomHash>;

struct InsertedScriptQueue {
  std::vector<size_t> pending;
  std::vector<size_t> started;
};

struct LayoutSeam {
  LayoutCallback callback = nullptr;
  ViewportSize viewport;
};

extern thread_local base::ThreadCell<NodePropertyStore>& NODE_EXPANDOS;
extern thread_local base::ThreadCell<NodeBoxMap> NODE_BOXES;
extern thread_local uint8_t LAYOUT_FRESH;
extern thread_local uint64_t DOM_TREE_VERSION;
extern thread_local uint64_t DOM_MUTATION_COUNT;
extern thread_local base::ThreadCell<InsertedScriptQueue> INSERTED_SCRIPTS;
extern thread_local base::ThreadCell<std::vector<std::pair<size_t, std::string>>> ATTRIBUTE_CHANGES;
extern thread_local base::ThreadCell<std::string> AUTHOR_CSS;
extern thread_local LayoutSeam LAYOUT_SEAM;

// The first counted steps of every change: both counters move and the
// layout goes stale.
inline void count_document_change() {
  ++DOM_TREE_VERSION;
  ++DOM_MUTATION_COUNT;
  LAYOUT_FRESH = 0;
}

}  // namespace js
