// The element whose overflow propagates to the viewport (CSS Overflow 3 §3.3).
#include "painter/viewport_overflow.h"

#include <utility>

#include "css/computed_style.h"
#include "paint/clip_readers.h"
#include "painter/walk_state.h"

namespace paint {

namespace {

thread_local std::optional<layout::NodeId> viewport_overflow_node;

bool has_tag(const layout::LayoutBox& box, std::string_view tag) { return box.node && box.tag && *box.tag == tag; }

// The box of the root element: the document box's element child. A tree
// rooted elsewhere (a lone box tree) has no viewport.
const layout::LayoutBox* root_element_box(const layout::LayoutBox& root) {
  if (root.node || !(root.tag && *root.tag == "#document")) return nullptr;
  for (const layout::LayoutBox& child : root.children) {
    if (child.node && child.tag) return &child;
  }
  return nullptr;
}

bool overflow_visible(const css::ComputedStyle& style) {
  using P = css::PropertyId;
  return !overflow_words_clip(style.get(P::kOverflow), style.get(P::kOverflowX), style.get(P::kOverflowY));
}

}  // namespace

std::optional<layout::NodeId> find_viewport_overflow_element(const layout::LayoutBox& root,
                                                             const css::StyleTable& styles) {
  const layout::LayoutBox* element = root_element_box(root);
  if (!element) return std::nullopt;
  const css::ComputedStyle* style = lookup_box_style(*element, styles);
  // Only an html root with visible overflow hands the values on to its body;
  // a box exists only for an element whose display is not none.
  if (!has_tag(*element, "html") || (style && !overflow_visible(*style))) return element->node;
  for (const layout::LayoutBox& child : element->children) {
    if (has_tag(child, "body")) return child.node;
  }
  return element->node;
}

std::optional<layout::NodeId> viewport_overflow_element() { return viewport_overflow_node; }

ViewportOverflowScope::ViewportOverflowScope(std::optional<layout::NodeId> element)
    : saved_(std::exchange(viewport_overflow_node, element)) {}

ViewportOverflowScope::~ViewportOverflowScope() { viewport_overflow_node = std::move(saved_); }

}  // namespace paint
