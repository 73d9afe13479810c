#pragma once
// Element and viewport geometry as scripts read it (CSSOM View §6-§7):
// client and scroll sizes, scroll offsets and their writes, offsetParent,
// getBoundingClientRect, checkVisibility and the scroll natives. Boxes come from the layout
// snapshot (page coordinates); the window's scroll offset turns them into
// viewport coordinates.
#include <cstddef>
#include <optional>
#include <string_view>

#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

// The geometry member `name` of the node (undefined when the name is not one).
// The caller holds a shared borrow of `doc`.
Value read_geometry_member(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                           std::string_view name);
// A scrollTop/scrollLeft assignment, clamped to the scrollable range; none
// for other names.
std::optional<Completion> write_scroll_member(const dom::SharedDocument& handle, size_t node, std::string_view name,
                                              const Value& v);
// The window scroll natives (scroll, scrollTo, scrollBy); undefined for other names.
Value window_scroll_native(std::string_view name);
// The content box of the node's layout box (CSS Box §3): the border box
// less its borders and padding; left and top are the padding's. None
// without a box; the layout is refreshed first when stale.
struct ContentBox {
  double left = 0, top = 0, width = 0, height = 0;
  double border_width = 0, border_height = 0;
};
std::optional<ContentBox> content_box_of(const dom::SharedDocument& handle, size_t node);
// Forgets every element's scroll offset (a new page run).
void reset_element_scroll_offsets();

}  // namespace js
