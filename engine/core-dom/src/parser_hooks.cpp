// The two operations the HTML parser needs beyond the node operations: growing
// a Text node as characters arrive, and sizing the arena once up front.
#include "dom/document.h"

namespace dom {

void Document::append_text(NodeId id, std::string_view text) {
  if (auto* t = std::get_if<TextData>(&node_mut(id).data)) t->text.append(text);
}

void Document::reserve(size_t node_count) { nodes_.reserve(node_count); }

}  // namespace dom
