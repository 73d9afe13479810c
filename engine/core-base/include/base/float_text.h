#pragma once
// Shortest text that reads back to the same float (std::to_chars), in plain
// decimal form: no exponent, and no point when the value is whole.
#include <string>

namespace base {

std::string format_f32(float v);
std::string format_f64(double v);

// The form of a record's real field: the shortest digits that read back,
// plainly written with at least one digit after the point ("2.0", "0.001")
// while the first digit's decimal exponent lies in -6..12 (f32) or -5..15
// (f64), else as "1.5e-7" / "1e+16"; negative zero "-0.0". Not finite: "null".
std::string format_record_f32(float v);
std::string format_record_f64(double v);

}  // namespace base
