#pragma once
// Wall-clock time as the store records it.
#include <cstdint>

namespace shell {

// Unix epoch milliseconds from the system clock, truncated; 0 before 1970.
int64_t now_ms();

}  // namespace shell
