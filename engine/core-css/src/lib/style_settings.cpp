// Per-thread style settings and the process-wide profiling switch.
#include "base/env.h"
#include "base/thread_cell.h"
#include "css/style_settings.h"

namespace css {

namespace {

struct StyleSettings {
  bool dark = false;
  std::string element_hiding;
};

thread_local base::ThreadCell<StyleSettings> style_settings;

}  // namespace

void set_preferred_color_scheme(bool dark) { style_settings.borrow_mut()->dark = dark; }

bool preferred_color_scheme() { return style_settings.borrow()->dark; }

void set_element_hiding_sheet(std::string_view css) {
  style_settings.borrow_mut()->element_hiding = std::string(css);
}

std::string element_hiding_sheet() { return style_settings.borrow()->element_hiding; }

bool cascade_profile_enabled() {
  static const bool enabled = base::env_flag("OMBRIX_CASCADE_PROFILE");
  return enabled;
}

}  // namespace css
