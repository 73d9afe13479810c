#pragma once
// Declaration value routines of the style bindings: the "!important" mark
// and the font shorthand's longhands (CSS Fonts §3.7).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace js {

struct ImportantSplit {
  std::string value;
  bool important = false;
};
// The value trimmed, without a last "!important" (any letter case) that
// only white space follows; the flag says whether it had one.
ImportantSplit split_important(std::string_view value);

// The longhands a font shorthand sets, in the order font-style,
// font-variant, font-weight, font-stretch, font-size, line-height,
// font-family (omitted ones "normal"); none when the text is no font
// shorthand ([style || variant || weight || stretch]? size [/ line-height]?
// family, or a CSS-wide keyword).
std::optional<std::vector<std::pair<std::string, std::string>>> font_longhands(std::string_view font);
// The shorthand as CSSOM serialises it from those longhands: "normal"
// parts left out, " / " between size and line height.
std::string serialize_font_shorthand(const std::vector<std::pair<std::string, std::string>>& longhands);

}  // namespace js
