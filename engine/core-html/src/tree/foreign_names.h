#pragma once
// The name lists of foreign content (HTML §13.2.6.3, §13.2.6.5), shared by
// tree construction and the tokenizer's foreign-content tracking.
#include <string_view>
#include <vector>

#include "html/tokenizer.h"

namespace html {

// The start tags that break out of foreign content, in the standard's order.
extern const std::string_view BREAKOUT_TAGS[44];
// The standard's SVG tag and attribute name adjustments, as the adjusted
// names; each key is the adjusted name in ASCII lower case.
extern const std::string_view SVG_TAG_NAMES[37];
extern const std::string_view SVG_ATTRIBUTE_NAMES[58];

bool is_breakout_tag(std::string_view name);
// Any attribute named exactly "color", "face" or "size".
bool has_font_breakout_attribute(const std::vector<TokenAttribute>& attrs);
// "text/html" or "application/xhtml+xml", ASCII case-insensitively, untrimmed.
bool is_html_encoding(std::string_view value);

}  // namespace html
