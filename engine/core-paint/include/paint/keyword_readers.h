#pragma once
// Small readers of the painter: blend-mode keywords, a simple length, the
// text of a list marker in a counter style, and the colour behind the page.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "css/cascade.h"
#include "layout/layout_box.h"
#include "paint/display_item.h"

namespace paint {

// The eleven mix-blend-mode keywords other than "normal", case-sensitive.
std::optional<BlendMode> parse_blend_mode(std::string_view text);

// "Npx", "Nem" (times `em`), "0", and percentages, which have no reference
// here and give 0.
std::optional<float> parse_length(std::string_view text, float em);

// The marker text of a list-item number: decimal, decimal-leading-zero,
// lower/upper-alpha, -latin and -roman followed by "."; any other style name
// is looked up among the page's counter styles. None for number 0.
std::optional<std::string> counter_marker_text(std::uint64_t number, std::string_view style);

// The first box of the subtree, in pre-order (the box itself first), whose
// tag equals `tag` exactly.
const layout::LayoutBox* find_box_by_tag(std::string_view tag, const layout::LayoutBox& box);

// The element's own background colour: "background-color", else
// "background", when it is a colour that is not fully transparent (a value
// with a gradient or an image reference is none).
std::optional<Color> element_background_color(const css::StyleTable& styles, const layout::LayoutBox& box);

// The colour behind the page: the html element's background, else the body's.
std::optional<Color> root_background_color(const layout::LayoutBox& root, const css::StyleTable& styles);

}  // namespace paint
