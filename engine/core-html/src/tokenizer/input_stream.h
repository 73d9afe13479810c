#pragma once
// The end of the input, read as a character that no state consumes.
#include "html/input_window.h"

namespace html {

inline constexpr char32_t kEof = 0xFFFFFFFF;

}  // namespace html
