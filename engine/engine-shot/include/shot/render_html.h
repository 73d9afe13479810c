#pragma once
// The HTML rendering entry: HTML and CSS given as text rendered into pixels
// without a page load. The base URL is about:blank, nothing is fetched, and
// images load only from data: URLs.
#include <cstdint>
#include <string_view>

#include "paint/canvas.h"
#include "shot/font_set.h"
#include "shot/text_measurer.h"

namespace shot {

struct RenderHtmlOptions {
  // Also resolve the system families the page's CSS names, with the generic
  // families' bold and italic faces, as a URL render does (off: only the font
  // set and the page's data: web fonts draw the page).
  bool system_fonts = false;
  // Rows to rasterise: 0 follows the page height (64 to 20000); otherwise
  // exactly this many rows from the top, as a window of that height shows it.
  uint32_t window_height = 0;
  // Run the page's inline scripts before layout (off: the page as parsed).
  bool run_scripts = true;
  // When given, receives the text measurer's counters after the render.
  TextMeasurer::Counters* counters = nullptr;
};

// A white canvas of `width` (callers pass at least 1) with the page drawn, as
// tall as the page. `fonts` is only read; a set of which no file parses stops
// the program ("no parsable fonts"). The cascade, layout and the display-list
// walk recurse along the tree: call it on a thread with layout's stack
// (`layout::run_on_layout_thread`). It leaves the thread's colour scheme,
// current page, face registry and image sizes set for this page.
paint::Canvas render_html(std::string_view html, std::string_view css, uint32_t width, const FontSet& fonts,
                          const RenderHtmlOptions& options = {});

// The public entry of the one-shot paint of given HTML; the same as render_html.
paint::Canvas paint_html(std::string_view html, std::string_view css, uint32_t width, const FontSet& fonts,
                         const RenderHtmlOptions& options = {});

}  // namespace shot
