#pragma once
// Shortest text that reads back to the same float (std::to_chars), in plain
// decimal form: no exponent, and no point when the value is whole.
#include <string>

namespace base {

std::string format_f32(float v);
std::string format_f64(double v);

}  // namespace base
