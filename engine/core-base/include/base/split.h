#pragma once
// Cutting text into pieces: at a separator byte, and into lines.
#include <string_view>
#include <vector>

namespace base {

// The pieces between `separator` bytes, each trimmed of ASCII white space;
// empty pieces are kept (callers skip them where their format says so).
std::vector<std::string_view> split_trimmed(std::string_view text, char separator);

// Lines cut at "\n", each without one "\r" before it; a final "\n" ends the
// last line rather than starting an empty one.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace base
