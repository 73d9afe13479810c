#pragma once
// The text of a subtree (textContent, and the text layout measures).
#include <string>

#include "dom/document.h"

namespace js {

// Appends the text of every Text node below `id` (and of `id` itself), in tree
// order. Comments, doctypes and shadow trees contribute nothing; template
// contents do, being a child fragment. An id out of range contributes nothing.
void collect_text(const dom::Document& doc, dom::NodeId id, std::string& out);

std::string text_content_of(const dom::Document& doc, dom::NodeId id);

}  // namespace js
