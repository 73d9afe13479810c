#pragma once
// Walks over the document that the cascade and the selector matcher need.
#include <optional>

#include "dom/document.h"

namespace css {

// The first submit control (input type submit/image, button without a type
// or of type submit) among the node's descendants in document order.
std::optional<dom::NodeId> first_submit_control(const dom::Document& doc, dom::NodeId node);
inline std::optional<dom::NodeId> form_default_button(const dom::Document& doc, dom::NodeId form) {
  return first_submit_control(doc, form);
}

// Whether the node or a descendant is <meta name="color-scheme"> whose content mentions dark.
bool declares_dark_color_scheme(const dom::Document& doc, dom::NodeId node);
inline bool meta_color_scheme_dark(const dom::Document& doc, dom::NodeId node) {
  return declares_dark_color_scheme(doc, node);
}

}  // namespace css
