#pragma once
// The engine's document model: one arena of node records addressed by index.
// Records are never removed, so a NodeId stays valid for the life of its
// Document; detaching a node only makes it the root of a subtree of its own.
//
// Read-only lookups accept any id (an id out of range reads as an empty,
// parentless Fragment); operations that change the document require ids this
// document handed out and stop the program otherwise.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/hash.h"
#include "base/result.h"
#include "dom/node.h"
#include "dom/node_store.h"

namespace dom {

class Document;

// Called around tree moves on this thread, for the script bindings' live
// ranges (DOM §4.2.3): before a node leaves its parent, and after a node
// arrived in one. Either may be null.
struct TreeChangeHooks {
  void (*before_remove)(const Document& doc, NodeId node) = nullptr;
  void (*after_insert)(const Document& doc, NodeId node) = nullptr;
};
void set_tree_change_hooks(TreeChangeHooks hooks);

class Document {
 public:
  // A document holding only the document node, id 0.
  Document();

  // --- Creation: each returns the new id; the node has no parent and no children.
  NodeId create_element(std::string_view tag);  // tag ASCII-lowercased, HTML namespace
  NodeId create_element_ns(std::string_view tag, Namespace ns);  // tag kept exactly
  NodeId create_text(std::string_view text);
  NodeId create_comment(std::string_view text);
  NodeId create_cdata_section(std::string_view text);
  bool is_cdata_section(NodeId id) const;
  NodeId create_fragment();
  NodeId create_processing_instruction(std::string_view target, std::string_view data);
  NodeId create_doctype(std::string_view name, std::optional<std::string_view> public_id,
                        std::optional<std::string_view> system_id);
  // Appends to the text of a Text node (the parser grows one Text node per run
  // of characters); any other node is left unchanged.
  void append_text(NodeId id, std::string_view text);
  // Replaces the data of a Text, Comment or ProcessingInstruction node; any
  // other node is left unchanged.
  void replace_text(NodeId id, std::string text);
  // Makes room for this many nodes in all (the parser knows about how many it makes).
  void reserve(size_t node_count);

  // --- Lookup.
  NodeId root() const { return 0; }
  size_t size() const { return nodes_.size(); }
  bool contains(NodeId id) const { return id < nodes_.size(); }
  // The record, or the empty placeholder Fragment when the id is out of range.
  const Node& node(NodeId id) const { return id < nodes_.size() ? nodes_[id] : placeholder_; }
  std::optional<NodeId> parent(NodeId id) const { return node(id).parent; }
  // A copy of the child list; the id must be in range.
  std::vector<NodeId> children(NodeId id) const;
  // Appends `id` and then every node below it in pre-order. Shadow trees are
  // not entered (a shadow root is not a child of its host).
  void descendants(NodeId id, std::vector<NodeId>& out) const;
  // The element's tag, or empty for a non-element.
  std::string_view tag(NodeId id) const;

  // --- Tree changes. A refused change leaves the document as it was and gives
  // an error text (the script bindings raise a HierarchyRequestError for it).
  //
  // Moves `child` to the end of `parent`'s children.
  base::Result<void> append_child(NodeId parent, NodeId child);
  // Moves `child` before the first occurrence of `reference` among `parent`'s
  // children, or to the end when `reference` is not one of them.
  base::Result<void> insert_before(NodeId parent, NodeId child, NodeId reference);
  // Unlinks the node from its parent (writes the removal trace when it is on).
  // A shadow root stays attached to its host.
  void detach(NodeId id);
  // Detaches every child of `parent` after `child` at once, returning them in
  // order (none when `child` is not a child of `parent`): the cost of one
  // cut, not of a removal per node.
  std::vector<NodeId> detach_children_after(NodeId parent, NodeId child);

  // --- Attributes. Non-elements have none and are left unchanged.
  // `get_attribute`, `set_attribute` and `remove_attribute` ASCII-lowercase the
  // name; the `_exact` forms use it as given (SVG "viewBox", "xlink href").
  std::optional<std::string_view> get_attribute(NodeId id, std::string_view name) const;
  std::optional<std::string_view> get_attribute_exact(NodeId id, std::string_view name) const;
  bool has_attribute(NodeId id, std::string_view name) const { return get_attribute(id, name).has_value(); }
  void set_attribute(NodeId id, std::string_view name, std::string_view value);
  void set_attribute_exact(NodeId id, std::string_view name, std::string_view value);
  void remove_attribute(NodeId id, std::string_view name);
  // When the attribute is there (name ASCII-lowercased), gives it `value`
  // and hands back the value it had; none, and nothing changed, when not.
  // One lookup for the common write of an attribute already set.
  std::optional<std::string> exchange_attribute_value(NodeId id, std::string_view name, std::string_view value);
  std::optional<std::string> exchange_attribute_value_exact(NodeId id, std::string_view key, std::string_view value);
  // The names in the order they were first set.
  std::vector<std::string> attribute_names(NodeId id) const;
  // The style attribute the CSSOM has just made floats after those added
  // later until a read settles it (ElementData::style_attribute_floats).
  void float_style_attribute(NodeId id);
  void settle_style_attribute(NodeId id) const;

  // --- Namespaces (DOM §4.9). An attribute's namespace: its own, else the
  // one its key's prefix gives (xlink, xml, xmlns), else for the key "xmlns"
  // of a foreign element the XMLNS namespace, else none.
  static Namespace attribute_namespace(const ElementData& e, const Attribute& a);
  // The part of a key after its prefix, and the prefix (none without one).
  static std::string_view attribute_local_name(const Attribute& a);
  static std::optional<std::string_view> attribute_prefix(const Attribute& a);
  // The byte of a namespace URI, interned on first use; none once 248
  // URIs beyond the built-in ones are known.
  std::optional<Namespace> intern_namespace(std::string_view uri);
  // The byte of a URI already known, without interning it.
  std::optional<Namespace> find_namespace(std::string_view uri) const;
  // The URI of a byte; none for kNoNamespace and unknown bytes.
  std::optional<std::string_view> namespace_uri(Namespace ns) const;
  // The key of the attribute in namespace `ns` named `local`, if any.
  std::optional<std::string> find_attribute_ns(NodeId id, Namespace ns, std::string_view local) const;
  // Sets the value of the attribute (ns, local), keeping its prefix when it
  // is there; else appends one keyed by the prefix and local name.
  void set_attribute_ns(NodeId id, Namespace ns, std::optional<std::string_view> prefix, std::string_view local,
                        std::string_view value);
  void remove_attribute_exact(NodeId id, std::string_view key) { remove_attribute_key(id, key); }
  // An element's namespace prefix (createElementNS); none for most.
  void set_element_prefix(NodeId id, std::string_view prefix);
  std::optional<std::string_view> element_prefix(NodeId id) const;

  // --- Shadow roots. A shadow root is a Fragment whose parent is its host but
  // which is not among the host's children.
  //
  // The host's shadow root, created on first use.
  NodeId attach_shadow(NodeId host);
  std::optional<NodeId> shadow_root_of(NodeId host) const;
  bool is_shadow_root(NodeId id) const;
  // Every (host, shadow root) pair, by host id ascending.
  std::vector<std::pair<NodeId, NodeId>> shadow_roots() const;
  // The nearest shadow root at or above the node, or none in the light tree.
  std::optional<NodeId> containing_shadow_root(NodeId id) const;
  // Turns each <template shadowrootmode="open|closed"> into its parent's shadow root.
  void attach_declarative_shadow_roots();

  // --- Focus.
  bool is_focusable(NodeId id) const;
  // Focuses a focusable node; false (focus unchanged) otherwise.
  bool focus(NodeId id);
  std::optional<NodeId> focused() const { return focused_; }
  // Unfocuses the node when it is the focused one.
  void blur(NodeId id);
  // Focuses the first focusable element with an autofocus attribute, unless
  // something is focused already.
  void apply_autofocus();
  // The focused element, else the first body element, else none.
  std::optional<NodeId> active_element() const;

  // --- Control values (HTML §4.10.5.4, §4.10.11): the value of an input or
  // a textarea once script or the user changed it (its dirty value flag
  // set); none while the value follows its default (the value attribute,
  // a textarea's text). Never serialised.
  const std::string* dirty_value(NodeId id) const;
  void set_dirty_value(NodeId id, std::string value);
  // The value follows its default again (a form reset).
  void clear_dirty_value(NodeId id);
  // An input's value as its box shows it: the dirty value, else the value attribute.
  std::optional<std::string_view> input_value(NodeId id) const;

  // --- Document mode, set by the parser when it finishes.
  bool quirks_mode() const { return quirks_mode_; }
  void set_quirks_mode(bool on) { quirks_mode_ = on; }
  // Limited-quirks ("almost standards") mode, HTML §13.2.6.4.1: only the
  // line-height rules of quirks mode apply (Quirks Mode §3.3, §3.4).
  bool limited_quirks_mode() const { return limited_quirks_mode_; }
  void set_limited_quirks_mode(bool on) { limited_quirks_mode_ = on; }
  // DOM §4.5 content type; an XML document is any but "text/html", except
  // the HTML documents a browser makes for text and images it shows (HTML
  // §7.5.4, §7.5.5), which keep their resource's type.
  std::string_view content_type() const { return content_type_; }
  void set_content_type(std::string type) {
    content_type_ = std::move(type);
    html_of_other_type_ = false;
  }
  void set_html_content_type(std::string type) {
    content_type_ = std::move(type);
    html_of_other_type_ = true;
  }
  bool is_xml() const { return !html_of_other_type_ && content_type_ != "text/html"; }
  // What the response that carried the document said of it: the text of
  // its Last-Modified and Content-Language headers (empty: none).
  std::string_view last_modified() const { return last_modified_; }
  void set_last_modified(std::string text) { last_modified_ = std::move(text); }
  std::string_view http_content_language() const { return http_content_language_; }
  void set_http_content_language(std::string text) { http_content_language_ = std::move(text); }
  // DOM §4.5 encoding: its name as the Encoding Standard spells it.
  std::string_view character_set() const { return character_set_; }
  void set_character_set(std::string name) { character_set_ = std::move(name); }
  // Made by createDocument: of the XMLDocument interface.
  bool is_xml_document() const { return xml_document_; }
  void set_xml_document(bool on) { xml_document_ = on; }

 private:
  NodeId add_node(NodeData data);
  Node& node_mut(NodeId id);
  ElementData* element_mut(NodeId id);
  void set_attribute_key(NodeId id, std::string key, std::string_view value);
  void remove_attribute_key(NodeId id, std::string_view key);
  std::optional<std::string_view> lookup_attribute(NodeId id, std::string_view key) const;
  base::Result<void> check_insertable(NodeId parent, NodeId child) const;
  void unlink(NodeId id);
  void convert_declarative_template(NodeId id);

  Node placeholder_;
  std::optional<NodeId> focused_;
  NodeStore nodes_;
  std::unordered_map<NodeId, NodeId, base::RandomHash> shadow_map_;
  std::unordered_map<NodeId, std::string, base::RandomHash> element_prefixes_;
  std::unordered_map<NodeId, std::string, base::RandomHash> dirty_values_;
  std::vector<std::string> interned_namespaces_;
  bool quirks_mode_ = false;
  bool limited_quirks_mode_ = false;
  std::string content_type_ = "text/html";
  std::string last_modified_, http_content_language_;
  bool html_of_other_type_ = false;
  std::string character_set_ = "UTF-8";
  bool xml_document_ = false;
};

}  // namespace dom
