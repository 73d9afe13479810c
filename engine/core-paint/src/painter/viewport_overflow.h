#pragma once
// The element whose overflow values the viewport takes (CSS Overflow 3 §3.3):
// the root element, or the root's first body child when the root's overflow
// is visible. That element's own used overflow is visible, so its box paints
// no overflow clip; the viewport clips instead, which a drawing of the
// window does by its own edges.
#include <optional>

#include "css/cascade.h"
#include "layout/layout_box.h"

namespace paint {

// The node of that element in the tree under `root`, or none where `root`
// is not the document box.
std::optional<layout::NodeId> find_viewport_overflow_element(const layout::LayoutBox& root,
                                                             const css::StyleTable& styles);

// The element `ViewportOverflowScope` set for the walk in progress, or none.
std::optional<layout::NodeId> viewport_overflow_element();

// Sets the element for its lifetime and puts the last one back.
class ViewportOverflowScope {
 public:
  explicit ViewportOverflowScope(std::optional<layout::NodeId> element);
  ViewportOverflowScope(const ViewportOverflowScope&) = delete;
  ViewportOverflowScope& operator=(const ViewportOverflowScope&) = delete;
  ~ViewportOverflowScope();

 private:
  std::optional<layout::NodeId> saved_;
};

}  // namespace paint
