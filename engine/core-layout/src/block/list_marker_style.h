#pragma once
// What a list item's marker is made of, read from the item's style and its
// ::marker style (CSS Lists 3 §3): whether the item shows one, where it
// goes, and the style its text takes.
#include <optional>
#include <string>

#include "css/cascade.h"
#include "css/computed_style.h"
#include "layout/layout_box.h"

namespace layout {

// The marker of a list item: its type text (trimmed, lower case), whether
// list-style-position puts it inside, and whether its ::marker style gives it
// content of its own.
struct ListMarkerStyle {
  std::string type;
  bool inside = false;
  bool own_content = false;
};

// The marker `item` shows; none when it is no "li" list item or its type
// holds "none" and its ::marker style gives no content.
std::optional<ListMarkerStyle> list_marker_style(const LayoutBox& item, const css::ComputedStyle* style,
                                                 const css::StyleTable& styles);

// The style the marker's text takes: the item's ::marker style when the
// cascade made one, else the item's own.
const css::ComputedStyle* marker_text_style(const LayoutBox& item, const css::ComputedStyle* style,
                                            const css::StyleTable& styles);

}  // namespace layout
