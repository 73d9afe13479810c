#pragma once
// Per-thread style settings that the engine front end sets before styling a
// page, and the process-wide cascade profiling switch.
#include <string>
#include <string_view>

namespace css {

void set_preferred_color_scheme(bool dark);
bool preferred_color_scheme();  // true when this thread prefers dark

void set_element_hiding_sheet(std::string_view css);
std::string element_hiding_sheet();

// Whether OMBRIX_CASCADE_PROFILE was set; read once per process.
bool cascade_profile_enabled();

}  // namespace css
