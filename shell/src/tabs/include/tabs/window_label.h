#pragma once
// Labels for new browser windows.
#include <cstdint>
#include <string>

namespace tabs {

// Decimal digits: the Unix time in milliseconds of one clock reading followed
// by the sub-second nanoseconds of an earlier one, so labels made within one
// millisecond differ.
std::string new_window_label();

// The label's text for the two readings (no separator, no leading zeros).
std::string window_label_text(uint64_t unix_ms, uint64_t subsec_ns);

}  // namespace tabs
