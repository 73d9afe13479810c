#pragma once
// Per-thread style settings that the engine front end sets before styling a
// page, and the process-wide cascade profiling switch.
#include <string>
#include <string_view>

namespace css {

void set_preferred_color_scheme(bool dark);
bool preferred_color_scheme();  // true when this thread prefers dark

// The height of the window the page is laid out in, in px; 0 (the default)
// models it as 0.625 of the width. Media queries and viewport units follow it.
void set_window_height(float px);
float window_height();
// The layout viewport's height for a width: the window height when one is set.
float viewport_height_for(float width);

void set_element_hiding_sheet(std::string_view css);
std::string element_hiding_sheet();

// Whether an element may take the matched rules and the style of an earlier
// element with equal inputs (on by default; off styles every element on its
// own, to check the shared results against).
void set_style_sharing(bool on);
bool style_sharing();

// Whether OMBRIX_CASCADE_PROFILE was set; read once per process.
bool cascade_profile_enabled();

}  // namespace css
