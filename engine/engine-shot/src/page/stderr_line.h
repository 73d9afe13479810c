#pragma once
// The engine's diagnostic lines ("[csp] …", "[modules] …"): written whole to
// standard error.
#include <cstdio>
#include <string_view>

namespace shot {

inline void write_stderr_line(std::string_view line) { std::fwrite(line.data(), 1, line.size(), stderr); }

}  // namespace shot
