#pragma once
// The members that describe the document (its root element, title, URL,
// state, collections, style sheets, current script) and the members every
// wrapper answers as the window does.
#include <cstddef>
#include <optional>
#include <string_view>

#include "dom/document.h"
#include "js/value.h"

namespace js {

// A document member; undefined when the name is not one or the receiver is
// not the one the member answers (then the read falls through).
Value read_document_member(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                           std::string_view name);
// The document's body element (`body`: its first body or frameset) or head
// element: a child of the html element; none without one.
std::optional<size_t> html_element_child(const dom::Document& doc, bool body);
// The document's title element (HTML §3.1.3: an svg document element's
// first SVG title child, else the first HTML title); none without one.
std::optional<size_t> document_title_element(const dom::Document& doc);
// The native answering null.
Completion null_answer_native(const Value& self, const Value* args, size_t argc);
// The document's named property (HTML §3.1.6); undefined when nothing is
// named so or the receiver is not the document.
Value read_document_named_property(const dom::SharedDocument& handle, size_t node, std::string_view name);
// The window's named property (HTML §7.2.2.3) over the document; undefined
// when nothing is named so.
Value read_window_named_property(const dom::SharedDocument& handle, std::string_view name);
// A window member (the same value on every receiver); undefined otherwise.
Value read_window_member(std::string_view name);

}  // namespace js
