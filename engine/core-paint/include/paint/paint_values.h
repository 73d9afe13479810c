#pragma once
// Value readers of the box painter: comma lists, lengths with percentages,
// background sizes and positions and corner radii.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paint/display_item.h"

namespace paint {

// Parts between the commas outside parentheses, untrimmed; a blank last part
// is dropped.
std::vector<std::string> split_css_list(std::string_view text);

// Trimmed "N%" (of `reference`), "Npx" or a bare number; none for "auto",
// no text or anything else.
std::optional<float> parse_length_opt(std::optional<std::string_view> text, float reference);
// The same with "Nem" as N × em.
std::optional<float> parse_length_em(std::string_view text, float reference, float em);

// The background positioning area of a box (CSS Backgrounds 3 §3.8): its
// padding box by default, its border box or content box as background-origin
// names; `border` and `padding` are the box's widths top, right, bottom, left.
Rect background_origin_area(const Rect& border_box, const float (&border)[4], const float (&padding)[4],
                            std::optional<std::string_view> origin);

// One background-size component: none for no text, an empty one or
// "auto"; "N%" is base × N ÷ 100, "Npx" and a bare number N.
std::optional<float> bg_size_component(std::optional<std::string_view> token, float base);

// The offset of an image of `size` in an `area` for one background-position
// component: keywords of the axis, "N%" of the free space, "Npx" or a bare
// number; 0 otherwise.
float resolve_background_position(std::string_view text, float area, float size, bool horizontal);

// The four corners of a border-radius value ("h-list [/ v-list]"); unreadable
// values are 0, nothing is clamped.
Radii parse_border_radius(std::string_view text, float width, float height, float em);

}  // namespace paint
