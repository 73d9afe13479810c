// Reading a list item's marker from its styles.
#include "block/list_marker_style.h"

#include <string_view>

#include "base/ascii.h"
#include "base/unicode.h"
#include "css/rule_index.h"
#include "block/style_lookup.h"

namespace layout {

namespace {

bool has_word(std::string_view list, std::string_view word) {
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && base::is_ascii_space(list[i])) ++i;
    std::size_t end = i;
    while (end < list.size() && !base::is_ascii_space(list[end])) ++end;
    if (base::equals_ignore_ascii_case(list.substr(i, end - i), word)) return true;
    i = end;
  }
  return false;
}

bool marker_inside(const css::ComputedStyle& style) {
  if (auto position = style.get(css::PropertyId::kListStylePosition))
    return base::equals_ignore_ascii_case(base::trim_white_space(*position), "inside");
  auto shorthand = style.get(css::PropertyId::kListStyle);
  return shorthand && has_word(*shorthand, "inside");
}

const css::ComputedStyle* own_marker_style(const LayoutBox& item, const css::StyleTable& styles) {
  return item.node ? node_style(styles, *item.node + css::kPseudoKeyOffset[css::kMarker]) : nullptr;
}

}  // namespace

std::optional<ListMarkerStyle> list_marker_style(const LayoutBox& item, const css::ComputedStyle* style,
                                                 const css::StyleTable& styles) {
  if (!style || !item.tag || *item.tag != "li") return std::nullopt;
  if (style->display().find("list-item") == std::string_view::npos) return std::nullopt;
  ListMarkerStyle marker;
  marker.type = "disc";
  if (auto value = style->get(css::PropertyId::kListStyleType); value || (value = style->get(css::PropertyId::kListStyle)))
    marker.type = base::to_ascii_lower(base::trim_white_space(*value));
  if (const css::ComputedStyle* own = own_marker_style(item, styles))
    if (auto content = own->get(css::PropertyId::kContent)) {
      const std::string_view c = base::trim_white_space(*content);
      marker.own_content = !c.empty() && c != "none" && c != "normal";
    }
  // Content of its own shows whatever the type says.
  if (!marker.own_content && marker.type.find("none") != std::string::npos) return std::nullopt;
  marker.inside = marker_inside(*style);
  return marker;
}

const css::ComputedStyle* marker_text_style(const LayoutBox& item, const css::ComputedStyle* style,
                                            const css::StyleTable& styles) {
  const css::ComputedStyle* own = own_marker_style(item, styles);
  return own ? own : style;
}

}  // namespace layout
