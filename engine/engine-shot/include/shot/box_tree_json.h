#pragma once
// The DOM inspector data: the document's listed nodes in pre-order with
// their attributes, text, the four rectangles of their first layout box and
// their computed style, as one JSON text. Each inspection runs its own style
// and layout pass; nothing of it is kept.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "css/cascade.h"
#include "dom/shared_document.h"
#include "layout/layout_box.h"
#include "shot/face_registry.h"

namespace shot {

// Each rectangle x, y, width, height in page pixels.
struct BoxGeometry {
  std::array<float, 4> content{};
  std::array<float, 4> padding{};
  std::array<float, 4> border{};
  std::array<float, 4> margin{};
};

using BoxGeometryMap = std::unordered_map<dom::NodeId, BoxGeometry>;

struct InspectNode {
  std::optional<dom::NodeId> parent;  // none for the document node
  std::vector<dom::NodeId> children;  // every child, listed or not
  std::string tag;                    // "#document", the element's tag or "#text"
  std::vector<std::pair<std::string, std::string>> attrs;
  std::optional<std::string> text;  // a text node's whole text
  dom::NodeId id = 0;
  std::optional<BoxGeometry> box;
};

// The rectangles of one box: content, then padding, border and margin each
// grown from the one inside it, in 32-bit arithmetic.
BoxGeometry box_geometry(const layout::LayoutBox& box);
// The geometry of each node's first box in box-tree pre-order.
BoxGeometryMap collect_box_geometry(const layout::LayoutBox& root);
// The document in pre-order from its root: the document node, elements and
// text nodes that hold more than white space; other nodes end the walk there.
std::vector<InspectNode> inspect_walk(const dom::Document& doc, const BoxGeometryMap& boxes);
std::vector<InspectNode> collect_inspect_nodes(const layout::LayoutBox& root, const dom::Document& doc);

// The node's computed properties not beginning with "__", sorted by name and
// then value, byte by byte.
std::vector<std::pair<std::string_view, std::string_view>> style_pairs(dom::NodeId node,
                                                                       const css::StyleTable& styles);
// {"nodes":[{"id":…,"parent":…,"tag":…,"children":[…],"text":…,"attrs":{…},
// "box":{"content":[x,y,w,h],…},"style":{…}},…]}; members after "children"
// only when present.
std::string write_inspect_json(const std::vector<InspectNode>& nodes, const css::StyleTable& styles);

// Lays the document out afresh at `width` with the page's style text (its
// style elements, a line feed, `author_css`) over the lent faces, with
// `face_registry` installed as layout's font registry, and writes the nodes.
// The faces are given back before it returns.
std::string inspect_json(const dom::SharedDocument& document, std::string_view author_css, FacesList& faces,
                         const std::vector<FaceEntry>& face_registry, uint32_t width);

}  // namespace shot
