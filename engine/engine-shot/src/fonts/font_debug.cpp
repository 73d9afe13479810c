/*
 * Joins the text and its line break into one string, so that both go out in a single write.
 */
#include "fonts/font_debug.h"

#include <cstdio>
#include <string>

#include "base/env.h"

namespace shot {

bool font_debug_enabled() { return base::env_value_now("OMBRIX_FONT_DEBUG").has_value(); }

void font_debug_line(std::string_view line) {
  if (!font_debug_enabled()) return;
  std::string out(line);
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stderr);
}

}  // namespace shot
