#pragma once
// What the value conversions read of the document behind a DOM wrapper.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dom/shared_document.h"

namespace js {

// The HTML interface of an element tag as stored ("div": "HTMLDivElement"),
// compared byte for byte; none for a tag without one ("main", "DIV").
std::optional<std::string_view> html_interface_name(std::string_view tag);
// The element's class attribute split at ASCII whitespace, in order.
std::vector<std::string> class_tokens(const dom::Document& doc, size_t node);
// The class tag of a node wrapper: "HTMLDocument" for the root, an
// element's interface name (else "HTMLElement"), else by the node's kind.
std::string_view dom_node_class_name(const dom::Document& doc, size_t node);
// The most specific interface of a node that has an interface object: an
// HTML element's by its tag (HTMLUnknownElement for an unknown tag,
// HTMLElement for a custom element name), "Element" for other namespaces,
// else as dom_node_class_name.
std::string_view dom_node_interface_name(const dom::Document& doc, size_t node);
// The text form of a node wrapper: an anchor's or area's href, else
// "[object " interface "]" by the node's tag or kind.
void dom_node_text(const dom::SharedDocument& doc, size_t node, std::string& out);

}  // namespace js
