#pragma once
// Nodes moved to another document (DOM §4.2.3 "adopt"). A document owns its
// nodes, so a node moved between documents is made anew in its new one;
// what script holds of the old node follows it there: its wrappers (which
// then name the new node), its listeners and event handlers, its own
// properties, the MutationObserver registrations on it.
#include <cstddef>
#include <utility>
#include <vector>

#include "dom/shared_document.h"

namespace js {

// (node in the old document, the node made for it in the new one).
using MovedNodePairs = std::vector<std::pair<size_t, size_t>>;

// Records that the nodes of `pairs` left `from` for `to`: the per-node
// records move over, and every wrapper of an old node names its new node
// from its next use on.
void note_moved_nodes(const dom::SharedDocument& from, const dom::SharedDocument& to, const MovedNodePairs& pairs);

// Drops every record of moves (a new page).
void forget_moved_nodes();

}  // namespace js
