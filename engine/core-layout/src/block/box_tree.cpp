// Box generation.
#include "layout/box_tree.h"

namespace layout {

LayoutBox build_box_tree(const dom::Document&, const css::StyleTable&) {
  LayoutBox root;
  root.tag = "#document";
  root.kind = BoxKind::Block;
  return root;
}

}  // namespace layout
