/*
 * Builds nodes in one growing array and hands out their positions as ids. Each creator wraps its
 * data and passes it to add_node, which leaves the node without parent or children until a tree
 * operation links it. Readers pick the node's variant and answer null or empty when the kind does
 * not fit. Changes to text go through node_mut, which checks the id first.
 */
#include "dom/document.h"

#include "base/ascii.h"
#include "base/invariant.h"
#include "preorder_walk.h"

namespace dom {

const DoctypeData* Node::doctype() const {
  auto* d = std::get_if<DoctypeRef>(&data);
  return d ? d->fields.get() : nullptr;
}

const std::string* Node::text() const {
  if (auto* t = std::get_if<TextData>(&data)) return &t->text;
  if (auto* c = std::get_if<CommentData>(&data)) return &c->text;
  if (auto* p = std::get_if<ProcessingInstructionData>(&data)) return &p->text;
  return nullptr;
}

// The document node goes in first and takes id 0, so the first node created afterwards gets id 1.
Document::Document() : placeholder_{std::nullopt, {}, FragmentData{}} {
  nodes_.push_back(Node{std::nullopt, {}, DocumentData{}});
}

// Growing the array may move every node, so a Node reference taken before a creation must not be
// used after it; ids stay valid.
NodeId Document::add_node(NodeData data) {
  nodes_.push_back(Node{std::nullopt, {}, std::move(data)});
  return nodes_.size() - 1;
}

Node& Document::node_mut(NodeId id) {
  base::check(id < nodes_.size(), "node id out of range");
  return nodes_[id];
}

NodeId Document::create_element(std::string_view tag) {
  return add_node(ElementData{base::to_ascii_lower(tag), {}, kHtmlNamespace, {}});
}

// The tag keeps its case here, so "linearGradient" survives, while create_element turns "DIV" into
// "div".
NodeId Document::create_element_ns(std::string_view tag, Namespace ns) {
  return add_node(ElementData{std::string(tag), {}, ns, {}});
}

NodeId Document::create_text(std::string_view text) { return add_node(TextData{std::string(text)}); }

NodeId Document::create_comment(std::string_view text) { return add_node(CommentData{std::string(text)}); }
// Stored as text data with a flag, so text reads and replacements treat it like an ordinary Text
// node.
NodeId Document::create_cdata_section(std::string_view text) { return add_node(TextData{std::string(text), true}); }
bool Document::is_cdata_section(NodeId id) const {
  if (!contains(id)) return false;
  const TextData* t = std::get_if<TextData>(&node(id).data);
  return t && t->cdata;
}

NodeId Document::create_fragment() { return add_node(FragmentData{}); }

// Kinds that carry no text are left unchanged without an error.
void Document::replace_text(NodeId id, std::string text) {
  NodeData& data = node_mut(id).data;
  if (auto* t = std::get_if<TextData>(&data)) t->text = std::move(text);
  else if (auto* c = std::get_if<CommentData>(&data)) c->text = std::move(text);
  else if (auto* p = std::get_if<ProcessingInstructionData>(&data)) p->text = std::move(text);
}

NodeId Document::create_processing_instruction(std::string_view target, std::string_view data) {
  return add_node(ProcessingInstructionData{std::string(target), std::string(data)});
}

NodeId Document::create_doctype(std::string_view name, std::optional<std::string_view> public_id,
                                std::optional<std::string_view> system_id) {
  // An absent identifier stays nullopt, distinct from one that is present but empty.
  DoctypeData d{std::string(name), std::nullopt, std::nullopt};
  if (public_id) d.public_id.emplace(*public_id);
  if (system_id) d.system_id.emplace(*system_id);
  return add_node(DoctypeRef{std::make_shared<const DoctypeData>(std::move(d))});
}

// Returns a copy, so a caller can move or detach children while looping over it.
std::vector<NodeId> Document::children(NodeId id) const {
  base::check(id < nodes_.size(), "node id out of range");
  return nodes_[id].children;
}

// The list starts with `id` itself and is added to what `out` already holds.
void Document::descendants(NodeId id, std::vector<NodeId>& out) const {
  walk_preorder(*this, id, [&](NodeId n) {
    out.push_back(n);
    return WalkStep::Descend;
  });
}

std::string_view Document::tag(NodeId id) const {
  const ElementData* e = node(id).element();
  return e ? std::string_view(e->tag) : std::string_view();
}

}  // namespace dom
