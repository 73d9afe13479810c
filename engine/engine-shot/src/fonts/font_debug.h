#pragma once
// The untagged font diagnostics, written only while OMBRIX_FONT_DEBUG is set
// (read again for every line).
#include <string_view>

namespace shot {

bool font_debug_enabled();
// Writes the line and a line break to standard error when the switch is set.
void font_debug_line(std::string_view line);

}  // namespace shot
