#pragma once
// The value readers of text runs and list markers: letter spacing, text
// shadows and the text of a marker's "content".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paint/display_item.h"

namespace paint {

// "normal" and unreadable values are 0; "Npx", "Nem" (times `em`) or a
// bare number of px.
float read_letter_spacing(std::optional<std::string_view> value, float em);

struct TextShadow {
  float dx = 0, dy = 0, blur = 0;
  Color color;
};

// The shadows of a "text-shadow" value in painting order (the last listed
// first), one per comma-separated part with at least two lengths; a part's
// colour defaults to `text_color`.
std::vector<TextShadow> read_text_shadows(std::optional<std::string_view> value, float em, Color text_color);

// The text of a marker's "content": its quoted strings, and each
// counter(name, style) as `ordinal` in that style; anything else is left out.
std::string marker_content_text(std::string_view content, std::uint64_t ordinal);

}  // namespace paint
