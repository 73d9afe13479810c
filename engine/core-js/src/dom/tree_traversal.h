#pragma once
// document.createTreeWalker and document.createNodeIterator.
#include <cstddef>

#include "js/value.h"

namespace js {

// (root, whatToShow, filter): a TreeWalker over the live tree; a root that
// is not a node is a TypeError.
Completion create_tree_walker_native(const Value& self, const Value* args, size_t argc);
// (root, whatToShow, filter): a NodeIterator over the nodes whatToShow
// shows when it is made.
Completion create_node_iterator_native(const Value& self, const Value* args, size_t argc);

}  // namespace js
