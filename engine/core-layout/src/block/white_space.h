#pragma once
// Module-internal white-space helpers of box generation.
#include <cstdint>
#include <string>
#include <string_view>

namespace layout {

// Unicode White_Space except U+00A0, U+2007 and U+202F.
bool is_collapsible_white_space(char32_t c);
// Line breaks normalised to "\n"; in mode 3 runs of other white space to one space.
std::string preformatted_text(std::string_view text, std::uint8_t mode);

}  // namespace layout
