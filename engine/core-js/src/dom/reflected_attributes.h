#pragma once
// HTML §2.6.1 "reflecting content attributes in IDL attributes": the IDL
// attributes of HTML elements that mirror one content attribute, by kind
// (text, URL, enumerated, nullable enumerated, boolean, long, unsigned
// long), read and written through one table.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

// The IDL attribute's value on the node; none when the node is no HTML
// element with that reflected attribute.
std::optional<Value> read_reflected_attribute(const dom::Document& doc, size_t node, std::string_view name);
// The IDL attribute's setter: the content attribute gets the converted
// value (or goes, for a false boolean and a null nullable enumeration);
// none when the name is no reflected attribute of the node. A negative
// length throws IndexSizeError, a zero one where only positive lengths
// count as well.
std::optional<Completion> write_reflected_attribute(const dom::SharedDocument& doc, size_t node, std::string_view name,
                                                    const Value& v);

// The content attribute set to the text, or removed, with the change made
// known; a new name past the element's attribute bound throws.
Completion set_content_attribute(const dom::SharedDocument& doc, size_t node, std::string_view attribute,
                                 std::string_view text);
Completion remove_content_attribute(const dom::SharedDocument& doc, size_t node, std::string_view attribute);

}  // namespace js
