// The page's pictures of its canvases, inline svg elements with text
// rasterised whole, and the walks that hand a map's images to the boxes of
// their nodes. Every walk keeps its own stack.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "js/canvas2d.h"
#include "js/gl.h"
#include "js/webgl.h"
#include "layout/canvas.h"
#include "layout/svg_readers.h"
#include "layout/svg_render.h"
#include "shot/box_images.h"
#include "svg_sizes.h"

namespace shot {

namespace {

// Limit on either side of a text svg picture, both when it is first drawn and when it is redrawn
// for a larger box.
constexpr float kSnapshotMaxSide = 2048;
constexpr float kSnapshotDefaultSide = 100;
// A picture is redrawn only when its box exceeds it by more than this factor on at least one axis:
// a picture 100 wide is kept for a box 125 wide and redrawn for one 126 wide.
constexpr float kRedrawFactor = 1.25f;
constexpr float kCanvasMaxSide = 4096;

// The width or height attribute as the canvas reads it (HTML §4.12.5: 300
// by 150 by default), within 1..4096 and truncated toward zero.
uint32_t canvas_side(const dom::Document& doc, dom::NodeId canvas, std::string_view name, float fallback) {
  const std::optional<float> v = svg_length_attribute(doc, canvas, name);
  // The number parser accepts "nan", and the clamp would turn that into 1, so NaN is swapped for
  // the fallback first. A width of "nan" gives 300, "0" or "-5" gives 1, and "9000" gives 4096.
  return static_cast<uint32_t>(std::trunc(clamp_svg_side(v && !std::isnan(*v) ? *v : fallback, kCanvasMaxSide)));
}

// Nodes that are not elements have no element data and answer false. The node must belong to the
// document, which the walks below check before they start.
bool is_element_named(const dom::Document& doc, dom::NodeId node, std::string_view tag) {
  const dom::ElementData* e = doc.node(node).element();
  return e && e->tag == tag;
}

// An empty raster leaves the map as it was, so a redraw that yields nothing keeps the node's
// earlier picture.
void insert_raster(SessionImageMap& images, dom::NodeId node, layout::SvgRaster raster) {
  if (raster.width == 0 || raster.height == 0 || raster.pixels.empty()) return;
  images[node] = SessionImage{raster.width, raster.height,
                              std::make_shared<const std::vector<uint8_t>>(std::move(raster.pixels))};
}

layout::BoxBitmap as_bitmap(const SessionImage& image) { return {image.pixels, image.width, image.height}; }

// Parent before children, children in order; `slot` names the box's slot
// for a node of the map, or null to leave the box as it is.
template <typename SlotOf>
void attach_with(layout::LayoutBox& root, const SessionImageMap& images, SlotOf slot_of) {
  if (images.empty()) return;
  std::vector<layout::LayoutBox*> stack{&root};
  while (!stack.empty()) {
    layout::LayoutBox* box = stack.back();
    stack.pop_back();
    // A box without a node, or whose node has no picture, is passed over, but its children are
    // still walked. When several boxes share one node, each of them is offered the same picture.
    if (box->node)
      if (auto it = images.find(*box->node); it != images.end())
        if (layout::BoxSlot<layout::BoxBitmap>* slot = slot_of(*box)) *slot = as_bitmap(it->second);
    // Pushed last to first so that the first child is popped first. The stack holds pointers into
    // the child lists, so nothing may add or remove boxes during the walk.
    for (auto child = box->children.rbegin(); child != box->children.rend(); ++child) stack.push_back(&*child);
  }
}

}  // namespace

// Works in two passes over one map keyed by canvas node: recorded 2D commands are replayed into
// fresh pixels, then WebGL pictures are written over them.
SessionImageMap snapshot_canvases(const dom::SharedDocument& shared, layout::TextPainter& painter,
                                  const SessionImageMap& page_images) {
  SessionImageMap out;
  {
    // The borrow lasts for this block only and has ended by the time the WebGL pictures are asked
    // for.
    auto doc = shared->borrow();
    // drawImage of an element draws that element's picture from the page's images.
    const layout::ImageSourceResolver resolver = [&](uint64_t element) -> std::optional<layout::ResolvedImage> {
      auto it = page_images.find(static_cast<dom::NodeId>(element));
      if (it == page_images.end() || !it->second.pixels) return std::nullopt;
      return layout::ResolvedImage{it->second.width, it->second.height, it->second.pixels};
    };
    for (auto& [node, list] : js::canvas_command_lists()) {
      // The command lists are not stored in the document, so a list may name a node that this
      // document does not hold. Such lists and empty ones add no entry.
      if (list.commands.empty() || !doc->contains(static_cast<dom::NodeId>(node))) continue;
      const auto canvas = static_cast<dom::NodeId>(node);
      const uint32_t width = canvas_side(*doc, canvas, "width", 300), height = canvas_side(*doc, canvas, "height", 150);
      out[canvas] = SessionImage{width, height,
                                 std::make_shared<const std::vector<uint8_t>>(
                                     layout::render_canvas(list.commands, width, height, painter, resolver))};
    }
  }
  // WebGL pictures come last: a canvas with both keeps its WebGL one.
  // An unchanged canvas hands over the picture the last paint had, uncopied.
  for (js::GlCanvasPicture& picture : js::webgl_canvas_pictures(js::webgl_document_key(shared))) {
    // Pixels are four bytes each, so a 300 by 150 picture must hold exactly 180000 bytes. The
    // width is widened to size_t before multiplying, which keeps the product out of 32-bit
    // arithmetic. A picture that fails the test is skipped, and any 2D picture from the first pass
    // stays in place.
    if (picture.width == 0 || picture.height == 0 || !picture.pixels ||
        picture.pixels->size() != static_cast<size_t>(picture.width) * picture.height * 4)
      continue;
    out[static_cast<dom::NodeId>(picture.canvas)] = SessionImage{picture.width, picture.height, std::move(picture.pixels)};
  }
  return out;
}

// Walks depth first from the node itself, so the result is the first svg in document order and,
// where svg elements are nested, the outer one. A node the document does not hold gives none.
std::optional<dom::NodeId> find_svg(const dom::Document& doc, dom::NodeId node) {
  if (!doc.contains(node)) return std::nullopt;
  std::vector<dom::NodeId> stack{node};
  while (!stack.empty()) {
    const dom::NodeId n = stack.back();
    stack.pop_back();
    if (is_element_named(doc, n, "svg")) return n;
    const std::vector<dom::NodeId>& kids = doc.node(n).children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return std::nullopt;
}

// The presence of a text or tspan element is enough, even one with no characters in it. The walk
// stops at the first one found.
bool svg_has_text(const dom::Document& doc, dom::NodeId node) {
  if (!doc.contains(node)) return false;
  std::vector<dom::NodeId> stack{node};
  while (!stack.empty()) {
    const dom::NodeId n = stack.back();
    stack.pop_back();
    if (is_element_named(doc, n, "text") || is_element_named(doc, n, "tspan")) return true;
    const std::vector<dom::NodeId>& kids = doc.node(n).children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return false;
}

// Adds a picture for each outermost svg under the node that contains text, replacing any entry the
// map already has for it. An svg without text gets no entry here.
void snapshot_text_svgs(const dom::Document& doc, dom::NodeId node, layout::TextPainter* painter,
                        SessionImageMap& images) {
  if (!doc.contains(node)) return;
  std::vector<dom::NodeId> stack{node};
  while (!stack.empty()) {
    const dom::NodeId n = stack.back();
    stack.pop_back();
    if (is_element_named(doc, n, "svg")) {
      // An svg element is snapshotted whole or not at all; its children are never visited.
      if (!svg_has_text(doc, n)) continue;
      const std::optional<std::array<float, 4>> view_box = layout::svg_view_box(doc, n);
      // Each side is settled alone: the attribute, then the viewBox (index 2 is its width, 3 its
      // height), then 100. With width="50", no height and viewBox "0 0 200 80" the picture is 50
      // by 80, as the ratio is not carried over.
      auto side = [&](std::string_view attribute, int box_index) {
        std::optional<float> v = svg_length_attribute(doc, n, attribute);
        if (!v) v = view_box ? (*view_box)[box_index] : kSnapshotDefaultSide;
        return clamp_svg_side(*v, kSnapshotMaxSide);
      };
      insert_raster(images, n, layout::layout_svg(doc, n, side("width", 2), side("height", 3), kSvgCurrentColor, painter));
      continue;
    }
    const std::vector<dom::NodeId>& kids = doc.node(n).children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
}

// Reads the pictures already on the boxes, so it finds work only after images have been attached.
// New pictures go into the map alone; the boxes keep their old ones until the map is attached
// again.
void rerender_svg_snapshots(const layout::LayoutBox& root, const dom::Document& doc, layout::TextPainter* painter,
                            SessionImageMap& images) {
  std::vector<const layout::LayoutBox*> stack{&root};
  while (!stack.empty()) {
    const layout::LayoutBox* box = stack.back();
    stack.pop_back();
    // The size tests also turn away NaN, since a comparison with NaN is false.
    if (box->tag && *box->tag == "svg" && box->node && box->image && box->width >= 1 && box->height >= 1) {
      const float iw = static_cast<float>(box->image->width), ih = static_cast<float>(box->image->height);
      // A picture of 100 by 50 in a box of 200 by 60 is redrawn at 200 by 60, because 200 is above
      // 125 although 60 is below 62.5. A box smaller than its picture never causes a redraw.
      if (box->width > kRedrawFactor * iw || box->height > kRedrawFactor * ih)
        insert_raster(images, *box->node,
                      layout::layout_svg(doc, *box->node, std::min(box->width, kSnapshotMaxSide),
                                         std::min(box->height, kSnapshotMaxSide), kSvgCurrentColor, painter));
    }
    for (auto child = box->children.rbegin(); child != box->children.rend(); ++child) stack.push_back(&*child);
  }
}

// Only boxes that carry an intrinsic size take the picture as their content. For the others the
// null slot leaves the image untouched, even when their node is in the map.
void attach_images(layout::LayoutBox& root, const SessionImageMap& images) {
  attach_with(root, images, [](layout::LayoutBox& box) -> layout::BoxSlot<layout::BoxBitmap>* {
    return box.intrinsic_size ? &box.image : nullptr;
  });
}

// Unlike content images, a background needs no intrinsic size: the slot is offered for every box
// whose node is in the map.
void attach_background_images(layout::LayoutBox& root, const SessionImageMap& images) {
  attach_with(root, images, [](layout::LayoutBox& box) { return &box.background_image; });
}

void attach_mask_images(layout::LayoutBox& root, const SessionImageMap& images) {
  attach_with(root, images, [](layout::LayoutBox& box) { return &box.mask_image; });
}

}  // namespace shot
