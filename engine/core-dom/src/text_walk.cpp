/*
 * Gathers the text of a subtree in one pre-order walk, joining the pieces without a separator.
 */
#include "dom/text_walk.h"

#include "preorder_walk.h"

namespace js {

void collect_text(const dom::Document& doc, dom::NodeId id, std::string& out) {
  dom::walk_preorder(doc, id, [&](dom::NodeId n) {
    const dom::Node& node = doc.node(n);
    switch (node.kind()) {
      case dom::NodeKind::Text:
        out += *node.text();
        return dom::WalkStep::SkipChildren;
      case dom::NodeKind::Comment:
      case dom::NodeKind::Doctype:
        return dom::WalkStep::SkipChildren;
      default:
        // Elements and fragments add nothing themselves but lead on to their children; a
        // processing instruction's text is left out too.
        return dom::WalkStep::Descend;
    }
  });
}

std::string text_content_of(const dom::Document& doc, dom::NodeId id) {
  std::string out;
  collect_text(doc, id, out);
  return out;
}

}  // namespace js
