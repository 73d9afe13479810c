// Focusability, focus and autofocus (HTML §6.6.2 focusable areas, §6.6.6 autofocus).
#include "base/ascii.h"
#include "dom/document.h"
#include "preorder_walk.h"

namespace dom {

namespace {

// Expects a lower-case tag, since the comparisons are exact; is_focusable lowers it first.
bool focusable_by_tag(const Document& doc, NodeId id, std::string_view tag) {
  if (tag == "a" || tag == "area") return doc.has_attribute(id, "href");
  if (tag == "input") {
    auto type = doc.get_attribute(id, "type");
    // An input without a type counts as focusable, while type="HIDDEN" does not, as case is
    // ignored.
    return !type || !base::equals_ignore_ascii_case(*type, "hidden");
  }
  if (tag == "audio" || tag == "video") return doc.has_attribute(id, "controls");
  return tag == "select" || tag == "button" || tag == "iframe" || tag == "summary" ||
         tag == "textarea";
}

}  // namespace

bool Document::is_focusable(NodeId id) const {
  const ElementData* e = node(id).element();
  if (!e) return false;
  std::string tag = base::to_ascii_lower(e->tag);
  // Tested ahead of tabindex, so a tabindex cannot make a disabled element focusable.
  if (has_attribute(id, "disabled")) return false;
  // Hidden anywhere up the way, shadow roots passing to their hosts.
  for (std::optional<NodeId> at = id; at; at = node(*at).parent) {
    if (has_attribute(*at, "hidden")) return false;
  }
  // Presence alone decides: the value is not parsed, so "-1" counts too.
  if (has_attribute(id, "tabindex")) return true;
  if (auto editable = get_attribute(id, "contenteditable"))
    return !base::equals_ignore_ascii_case(*editable, "false");
  return focusable_by_tag(*this, id, tag);
}

// A refused request leaves the earlier focus where it was.
bool Document::focus(NodeId id) {
  if (!is_focusable(id)) return false;
  focused_ = id;
  return true;
}

// Blurring a node that does not hold the focus changes nothing.
void Document::blur(NodeId id) {
  if (focused_ == id) focused_.reset();
}

// Existing focus is kept. Otherwise the first autofocus node in tree order that accepts focus
// wins; one that is refused, say for being disabled, is passed over and the walk goes on below it.
void Document::apply_autofocus() {
  if (focused_) return;
  walk_preorder(*this, root(), [&](NodeId id) {
    if (has_attribute(id, "autofocus") && focus(id)) return WalkStep::Stop;
    return WalkStep::Descend;
  });
}

// Without a focused node this falls back to the first body element in tree order, or nullopt when
// there is none.
std::optional<NodeId> Document::active_element() const {
  if (focused_) return focused_;
  std::optional<NodeId> body;
  walk_preorder(*this, root(), [&](NodeId id) {
    if (node(id).is_element() && base::equals_ignore_ascii_case(tag(id), "body")) {
      body = id;
      return WalkStep::Stop;
    }
    return WalkStep::Descend;
  });
  return body;
}

}  // namespace dom
