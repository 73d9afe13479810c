// Per-thread style settings and the process-wide profiling switch.
#include <algorithm>

#include "base/env.h"
#include "base/thread_cell.h"
#include "css/style_settings.h"

namespace css {

namespace {

// Holds the style settings in one record per thread, which the setters and getters below borrow
// for the length of a single access. A value set on one thread is not seen on another; only the
// profiling switch is common to all threads.
struct StyleSettings {
  bool dark = false;
  float window_height = 0;
  std::string element_hiding;
  bool sharing = true;
};

thread_local base::ThreadCell<StyleSettings> style_settings;

}  // namespace

void set_preferred_color_scheme(bool dark) { style_settings.borrow_mut()->dark = dark; }

bool preferred_color_scheme() { return style_settings.borrow()->dark; }

// The comparison also turns NaN into 0, which stands for no height set.
void set_window_height(float px) { style_settings.borrow_mut()->window_height = px > 0 ? px : 0.0f; }

float window_height() { return style_settings.borrow()->window_height; }

float viewport_height_for(float width) {
  const float set = window_height();
  // Without a set height, a width of 800 gives 500; the lower bound keeps the result positive for
  // a width of 0.
  return set > 0 ? set : std::max(width * 0.625f, 1.0f);
}

void set_element_hiding_sheet(std::string_view css) {
  style_settings.borrow_mut()->element_hiding = std::string(css);
}

std::string element_hiding_sheet() { return style_settings.borrow()->element_hiding; }

void set_style_sharing(bool on) { style_settings.borrow_mut()->sharing = on; }

bool style_sharing() { return style_settings.borrow()->sharing; }

bool cascade_profile_enabled() {
  // The environment is read at the first call only, so later changes to it have no effect.
  static const bool enabled = base::env_flag("OMBRIX_CASCADE_PROFILE");
  return enabled;
}

}  // namespace css
