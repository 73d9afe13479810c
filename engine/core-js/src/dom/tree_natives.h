#pragma once
// The Node, ChildNode and ParentNode methods that change, copy or compare
// the node tree (DOM §4.2.3-§4.2.8, §4.4, §4.5), with the validity checks
// every insertion goes through.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dom/document.h"
#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

// The method of this group named `name`, for a node of kind `kind`;
// undefined when it is not one of them or the kind has no such member.
Value read_tree_method(dom::NodeKind kind, std::string_view name);

// The members the interface object `iface` ("Node", "EventTarget",
// "Element", ...) puts on its prototype, so that
// `Node.prototype.insertBefore.call(...)` reaches the same natives.
std::vector<std::pair<std::string, Value>> interface_prototype_members(std::string_view iface);

// DOM §4.2.3 "ensure pre-insertion validity" of inserting `node` into
// `parent` before `child`: the DOMException to throw, or none.
std::optional<Value> pre_insertion_error(const dom::Document& doc, size_t parent, size_t node,
                                         std::optional<size_t> child);

// DOM §4.2.3 "pre-insert" of the node a wrapper names (a fragment stands
// for its children) into `parent` before `child`, then the insertion
// steps. A node of another document is copied in (its copy is inserted and
// the original leaves its parent). Thrown: the validity error.
Completion pre_insert(const dom::SharedDocument& doc, size_t parent, const Value& node,
                      std::optional<size_t> child);

// DOM "adopt" of a node of another document, the way insertions here take
// one in: its deep copy, parentless, made in `doc` (`copy` names it); else
// the thrown error (a document, the node limit). Once the copy is placed,
// release_adopted_original takes the original out of its old place (a
// fragment gives up its children) with its old document's removing steps.
Completion copy_in_for_adoption(const dom::SharedDocument& doc, const Value& node, size_t& copy);
void release_adopted_original(const Value& original);

// A parentless copy of `node` of `source` made in `target` (which may be
// the same document): with its subtree when `deep`. Walks an explicit
// stack; none when the target's node limit is reached.
std::optional<size_t> copy_node(const dom::Document& source, dom::Document& target, size_t node, bool deep);
// The same within one document.
std::optional<size_t> clone_in_place(dom::Document& doc, size_t node, bool deep);

// DOM §4.4 textContent: null for the document and doctypes, the data of
// character data, else the text of the Text nodes below.
Value read_text_content(const dom::Document& doc, size_t node);
// The textContent, nodeValue and data writes: the data of character data;
// with `all` (textContent) an element's or fragment's children replaced by
// one Text node (none for the empty text); nothing elsewhere.
Completion write_text_content(const dom::SharedDocument& doc, size_t node, const std::string& text, bool all);

// DOM §4.4 compareDocumentPosition bits of `other` relative to `self`.
int document_position(const dom::SharedDocument& self_doc, size_t self, const dom::SharedDocument& other_doc,
                      size_t other);

}  // namespace js
