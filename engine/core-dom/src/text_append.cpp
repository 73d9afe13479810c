/*
 * Extends a Text node in place and ignores other kinds.
 */
#include "dom/document.h"

namespace dom {

void Document::append_text(NodeId id, std::string_view text) {
  if (auto* t = std::get_if<TextData>(&node_mut(id).data)) t->text.append(text);
}

}  // namespace dom
