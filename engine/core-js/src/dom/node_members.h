#pragma once
// The members every node wrapper answers about its node: names and
// namespaces, character data, element-only navigation, template contents and
// shadow links, the attribute list, the reflections common to all elements
// and the trivial methods whose whole behaviour is theirs.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dom/document.h"
#include "js/value.h"

namespace js {

// DOM §4.4: the node type constants, on Node and on every node (the legacy
// 5, 6 and 12 are left out).
inline constexpr std::pair<std::string_view, int> kNodeTypeConstants[] = {
    {"ELEMENT_NODE", 1},        {"ATTRIBUTE_NODE", 2}, {"TEXT_NODE", 3},         {"CDATA_SECTION_NODE", 4},
    {"PROCESSING_INSTRUCTION_NODE", 7}, {"COMMENT_NODE", 8}, {"DOCUMENT_NODE", 9},
    {"DOCUMENT_TYPE_NODE", 10}, {"DOCUMENT_FRAGMENT_NODE", 11}};

// A member of this group; undefined when the name is not one of them or the
// receiver is not one the member answers (the read falls through).
Value read_tree_member(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                       std::string_view name);

// The attribute keyed `key` as an Attr-like snapshot: name (qualified),
// localName, prefix, namespaceURI, value, specified and ownerElement; null
// when the element has none.
Value attribute_object_of(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                          std::string_view key);

// Whether `v` wraps an element still in its document.
bool is_element_wrapper(const Value& v);
// An Attr of no element (document.createAttribute), named `name`, value "".
Value detached_attr_object(std::string name);
// After an attribute change: when the attribute `key` is gone from the
// element, the Attr handed out for it lets go of the element, keeping
// `old_value`.
void let_go_of_removed_attr(const dom::SharedDocument& handle, size_t node, std::string_view key,
                            const std::optional<std::string>& old_value);
// The element's one NamedNodeMap.
Value attribute_map_of(const dom::SharedDocument& handle, const dom::Document& doc, size_t node);
// Element setAttributeNode(NS) and removeAttributeNode; document.createAttribute.
Completion set_attribute_node_native(const Value& self, const Value* args, size_t argc);
Completion remove_attribute_node_native(const Value& self, const Value* args, size_t argc);
Completion create_attribute_native(const Value& self, const Value* args, size_t argc);
Completion create_attribute_ns_native(const Value& self, const Value* args, size_t argc);
// The live reads of a NamedNodeMap: whether `v` is one, its length, the Attr
// at an index (undefined past the end), all of them, its supported names and
// the Attr a supported name names (undefined for any other name).
bool is_attribute_map(const Value& v);
size_t attribute_map_length(const Value& map);
Value attribute_map_item(const Value& map, uint64_t index);
std::vector<Value> attribute_map_items(const Value& map);
std::vector<std::string> attribute_map_names(const Value& map);
Value attribute_map_named(const Value& map, std::string_view name);

// The node's parent as DOM's parentNode gives it: none for fragments
// (template contents and shadow roots have no parent node).
std::optional<size_t> parent_node_of(const dom::Document& doc, size_t node);
// The children script lists: the child list without Fragment children
// (template contents are not children).
std::vector<size_t> listed_children(const dom::Document& doc, size_t node);

}  // namespace js
