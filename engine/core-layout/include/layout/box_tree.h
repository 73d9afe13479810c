#pragma once
// Box generation: the document and its style table to the tree of boxes.
#include "css/cascade.h"
#include "dom/document.h"
#include "layout/layout_box.h"

namespace layout {

// The root box ("#document", kind Block) with the boxes of the document below it.
LayoutBox build_box_tree(const dom::Document& doc, const css::StyleTable& styles);

}  // namespace layout
