// The fuzz bytes parsed as HTML; every svg element rendered at 64 × 64,
// with text drawn through a painter that draws nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "html/parser.h"
#include "layout/svg_render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const dom::Document doc = html::parse_document(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<dom::NodeId> all;
  doc.descendants(doc.root(), all);
  layout::NullTextPainter painter;
  for (dom::NodeId id : all)
    if (doc.tag(id) == "svg") (void)layout::layout_svg(doc, id, 64, 64, layout::pack_rgba(0, 0, 0, 255), &painter);
  return 0;
}
