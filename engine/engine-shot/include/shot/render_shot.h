#pragma once
// The URL render: a page loaded with its sub-resources and drawn through the
// fixed phases (fetch, fonts, scripts, post-script css, cascade + layout,
// bg images, images+links, display list, raster), each timed on standard
// error when OMBRIX_TIMING is set.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "dom/document.h"
#include "paint/canvas.h"
#include "paint/rasterize.h"
#include "shot/face_registry.h"
#include "shot/font_set.h"
#include "shot/page_style_text.h"
#include "shot/text_measurer.h"

namespace shot {

struct LoadedPage;

struct ShotFrame {
  paint::Canvas canvas;
  std::vector<PageLink> links;
};

struct LoadedPage;

// Told about the page once it is drawn, on the render's thread: the page
// after its scripts, the render's faces and the face registry layout read.
class RenderShotObserver {
 public:
  virtual ~RenderShotObserver() = default;
  virtual void page_drawn(const LoadedPage& page, FacesList& faces, const std::vector<FaceEntry>& face_registry,
                          uint32_t width) = 0;
};

struct RenderShotOptions {
  // Rows to rasterise: 0 follows the page height (64 to 20000).
  uint32_t window_height = 0;
  // Style text after the page's own (the command line's --css).
  std::string_view extra_css;
  // When given, receives the text measurer's counters.
  TextMeasurer::Counters* counters = nullptr;
  // Whether the page's inline scripts run before the cascade (--no-scripts).
  bool run_scripts = true;
  // When given, told about the drawn page before the render returns.
  RenderShotObserver* observer = nullptr;
  // When given, told once the page and what it loads with it (its sheets,
  // scripts and images) are fetched, before it is laid out.
  std::function<void()> page_loaded;
  // When given, told by the raster of the rows it has drawn as it goes.
  paint::RowsDrawn rows_drawn;
  // When given, told once the canvas is drawn, before the page is torn down:
  // the canvas, its pixel buffer where it stays, does not change after this.
  std::function<void(const paint::Canvas&)> canvas_drawn;
};

// The page at `url_text` drawn `width` wide (callers pass at least 1). Errors:
// the page loader's ("bad url ...", a failed document fetch) and "no parsable
// fonts". Runs on the calling thread, which needs layout's stack
// (`layout::run_on_layout_thread`).
base::Result<ShotFrame> render_shot(std::string_view url_text, uint32_t width, FontSet fonts,
                                    const RenderShotOptions& options = {});

// The faces of a loaded page: the font set (its CJK position kept for when
// the page's text needs it), then the page's web fonts (moved out of the
// page), then the system families its CSS names; `entries` receives the
// face registry, which is installed. Error: "no parsable fonts".
base::Result<FacesList> load_page_faces(LoadedPage& page, FontSet fonts, std::vector<FaceEntry>& entries);

// Prints a "[dom] " line for every element at or below `node` that matches
// the selector list, indented by its depth, counting them in `count`.
void dump_dom(const dom::Document& doc, dom::NodeId node, std::string_view selector, unsigned depth, size_t& count);

}  // namespace shot
