#pragma once
// The selectors behind the live collections of getElementsByTagName and
// getElementsByClassName, and the interpreter's view of those collections.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dom/document.h"
#include "js/value.h"

namespace js {

// "*" as it is; otherwise the name ASCII-lower-cased as a CSS type selector.
std::string tag_name_selector(std::string_view name);
// A compound class selector of each white-space-separated name, escaped.
std::string class_names_selector(std::string_view names);
// getElementsByTagName's collection: the selector of tag_name_selector, and
// the name itself, which the members are matched against (HTML elements by
// the name in lower case, other elements by the name as given).
Value make_tag_collection(const dom::SharedDocument& doc, size_t root, std::string name);
// getElementsByTagNameNS's collection: the elements of the namespace (none:
// no namespace; "*": any) whose local name is `local` ("*": any).
Value make_tag_ns_collection(const dom::SharedDocument& doc, size_t root, std::optional<std::string> ns,
                            std::string local);
// A table's "tBodies" or "rows", a table section's "rows", a row's "cells".
void table_part_members(const dom::Document& doc, size_t root, std::string_view part, std::vector<size_t>& out);
Value make_table_part_collection(const dom::SharedDocument& doc, size_t root, std::string_view part);
// getElementsByClassName's collection: the selector of class_names_selector,
// and the names themselves, which the members are matched against (in
// quirks mode without regard to ASCII case).
Value make_class_collection(const dom::SharedDocument& doc, size_t root, std::string names);
// The node's live child list: a NodeList of every child (childNodes) or an
// HTMLCollection of the element children (children); the same object on
// every read.
Value child_collection(const dom::SharedDocument& doc, size_t node, bool elements_only);
// The document's images, embeds (plugins), forms, scripts, links, anchors
// and applets: live, the same object on every read.
bool is_document_collection_name(std::string_view name);
Value document_collection(const dom::SharedDocument& doc, size_t root, std::string_view name);
// getElementsByName's live NodeList.
Value make_name_node_list(const dom::SharedDocument& doc, size_t root, std::string name);
// The elements the document's (or, `of_window`, its window's) named
// property `key` answers with, in tree order; the live collection of them,
// for a key more than one names.
void document_named_elements(const dom::Document& doc, std::string_view key, std::vector<size_t>& out,
                             bool of_window);
Value make_document_named_collection(const dom::SharedDocument& doc, size_t root, std::string key, bool of_window);
// Hands the interpreter the member count and members of live collections.
void install_live_collections();

}  // namespace js
