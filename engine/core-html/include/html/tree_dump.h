#pragma once
// The tree in the text form of the html5lib tree-construction tests: one node
// per line, "| " and two spaces per level, attributes sorted by name, foreign
// elements and attributes with their namespace prefix, template contents as
// "content".
#include <string>

#include "dom/document.h"

namespace html {

// Dumps the children of `parent` (the document node, or a fragment's html element).
std::string dump_tree(const dom::Document& doc, dom::NodeId parent);

}  // namespace html
