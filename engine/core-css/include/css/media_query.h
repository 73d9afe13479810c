#pragma once
// Media queries against a screen of a given width (height: the window height
// when set, else width x 0.625).
#include <optional>
#include <string_view>
#include <vector>

namespace css {

bool eval_media_query(std::string_view query, float viewport_width);
// The entry for code outside the style-sheet parser (matchMedia, media attributes).
bool media_query_matches(std::string_view query, float viewport_width);

// The value of the text inside calc(), in px (em and rem count 16 px).
std::optional<float> media_calc(std::string_view inside);
std::optional<float> parse_media_length(std::string_view text);

// Cuts at the keyword where it stands alone at parenthesis depth 0.
std::vector<std::string_view> split_media_keyword(std::string_view text, std::string_view keyword);

}  // namespace css
