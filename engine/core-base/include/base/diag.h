#pragma once
// Diagnostics lines on standard error, each starting with its bracketed tag
// ("[remove] ", "[cascade] ", ...). Lines from different threads never interleave.
#include <string_view>

namespace base {

void diag(std::string_view tag, std::string_view message);

}  // namespace base
