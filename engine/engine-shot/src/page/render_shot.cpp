// The URL render's phases on the calling thread, after the page loader.
#include "shot/render_shot.h"

#include <chrono>
#include <climits>
#include <memory>
#include <cstdio>
#include <string>
#include <utility>

#include "base/debug_quote.h"
#include "base/env.h"
#include "css/selector.h"
#include "fonts/cjk_face.h"
#include "js/dom_bindings.h"
#include "js/page_scripts.h"
#include "js/vm.h"
#include "layout/driver.h"
#include "layout/links.h"
#include "page/page_realm.h"
#include "paint/build_display_list.h"
#include "paint/rasterize.h"
#include "shot/box_images.h"
#include "shot/css_images.h"
#include "shot/engine_thread_state.h"
#include "shot/face_registry.h"
#include "shot/load_page.h"
#include "shot/page_scripts.h"

namespace shot {

namespace {

using ShotClock = std::chrono::steady_clock;

// The render's "[timing] " phase lines; a phase that does nothing still prints.
class PhaseMarks {
 public:
  // The environment is read once, at construction, so one render prints either all of its phase
  // lines or none of them.
  PhaseMarks() : on_(base::env_value_now("OMBRIX_TIMING").has_value()), t_(ShotClock::now()) {}
  void mark(std::string_view phase) {
    const auto now = ShotClock::now();
    if (on_) {
      const double ms = std::chrono::duration<double, std::milli>(now - t_).count();
      std::fprintf(stderr, "[timing] %.*s: %.1fms\n", static_cast<int>(phase.size()), phase.data(), ms);
    }
    // Restarts from the time taken before the print, so the phases meet without a gap and the cost
    // of printing counts toward the next one.
    t_ = now;
  }

 private:
  bool on_;
  ShotClock::time_point t_;
};

std::string dump_selector_line(size_t count, std::string_view selector) {
  return "[dom] " + std::to_string(count) + " element(s) matched " + base::debug_quoted(selector) + " after scripts\n";
}

// Prints nothing when no selector is set. With one set, the summary line is written even for zero
// matches, so a selector that found nothing can be told from a dump that never ran.
void dump_requested_elements(const LoadedPage& page) {
  const std::optional<std::string> selector = base::env_value_now("OMBRIX_DUMP_DOM");
  if (!selector) return;
  size_t count = 0;
  auto doc = page.document->borrow();
  dump_dom(*doc, doc->root(), *selector, 0, count);
  const std::string line = dump_selector_line(count, *selector);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// Runs between layout and painting: the boxes must exist before pictures can be hung on them, and
// the display list is built from the tree this leaves behind. The page's own images go on first,
// then what the document draws itself, then the images named by the computed styles. Empty maps
// skip their walk over the tree.
void attach_page_pictures(layout::StyledLayout& laid, const LoadedPage& page, TextMeasurer& measurer,
                          const FetchScope& scope) {
  auto doc = page.document->borrow();
  attach_images(laid.root, page.images);
  if (SessionImageMap canvases = snapshot_canvases(page.document, measurer, page.images); !canvases.empty())
    attach_images(laid.root, canvases);
  SessionImageMap text_svgs;
  snapshot_text_svgs(*doc, doc->root(), &measurer, text_svgs);
  if (!text_svgs.empty()) attach_images(laid.root, text_svgs);
  SessionImageMap redrawn;
  rerender_svg_snapshots(laid.root, *doc, &measurer, redrawn);
  if (!redrawn.empty()) attach_images(laid.root, redrawn);
  if (SessionImageMap bg = load_background_images(laid.styles, page.base_url, scope); !bg.empty())
  {
    attach_background_images(laid.root, bg);
    // Uses the same map that was just attached, so it belongs inside this branch and after the
    // attach call.
    redraw_vector_backgrounds(laid.root, laid.styles, bg);
  }
  if (SessionImageMap masks = load_mask_images(laid.styles, page.base_url, scope); !masks.empty())
    attach_mask_images(laid.root, masks);
}

}  // namespace

// Turns the caller's font files into the face list for measuring and drawing. Only a font set that
// fails to parse makes it fail. The page's web fonts are moved out, so page.web_fonts must not be
// read afterwards.
base::Result<FacesList> load_page_faces(LoadedPage& page, FontSet fonts, std::vector<FaceEntry>& entries) {
  paint::FontFace::SharedBytes cjk;
  // With more than three fonts the last one is held back as the CJK face: of four, three go to
  // parse_font_set and the fourth to add_cjk_face. With three or fewer, cjk stays a null pointer
  // and is passed on as such.
  if (fonts.size() > 3) {
    cjk = std::make_shared<const std::vector<uint8_t>>(std::move(fonts.back()));
    fonts.pop_back();
  }
  auto parsed = parse_font_set(std::move(fonts));
  if (!parsed) return base::fail(parsed.error());
  FacesList faces = std::move(*parsed);
  {
    // The inner block ends this borrow before font_scan_text is handed the shared document.
    auto doc = page.document->borrow();
    add_cjk_face(*doc, faces, std::move(cjk));
  }
  // Fills the entries before resolve_system_fonts, which takes the same list along with the text
  // the page has to show.
  entries = install_web_faces(faces, std::move(page.web_fonts));
  resolve_system_fonts(faces, font_scan_text(page.document, page.external_css), entries);
  return faces;
}

// Walks the tree in document order with its own stack, so a deeply nested page cannot exhaust the
// call stack. A node that does not match still has its children visited, and the indent is the
// depth in the tree, not the number of matched ancestors. The count is added to, not reset, so the
// caller starts it at zero.
void dump_dom(const dom::Document& doc, dom::NodeId node, std::string_view selector, unsigned depth, size_t& count) {
  if (!doc.contains(node)) return;
  std::vector<std::pair<dom::NodeId, unsigned>> stack{{node, depth}};
  while (!stack.empty()) {
    const auto [n, d] = stack.back();
    stack.pop_back();
    const dom::Node& current = doc.node(n);
    if (const dom::ElementData* e = current.element(); e && css::matches_selector_text(doc, n, selector)) {
      ++count;
      const auto quoted = [&](std::string_view name) {
        return base::debug_quoted(doc.get_attribute(n, name).value_or(""));
      };
      const std::string line = "[dom] " + std::string(d, ' ') + "<" + e->tag + "> id=" + quoted("id") +
                               " class=" + quoted("class") + " style=" + quoted("style") +
                               " children=" + std::to_string(current.children.size()) + "\n";
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
    // Pushed last to first because the stack gives back the newest entry: for children A and B, B
    // goes on first and A is popped next. The depth stops at UINT_MAX instead of wrapping to zero.
    for (auto it = current.children.rbegin(); it != current.children.rend(); ++it)
      stack.emplace_back(*it, d == UINT_MAX ? d : d + 1);
  }
}

// Tells the script engine the page and runs its scripts; a page without any
// gets no realm.
std::unique_ptr<js::Vm> run_loaded_page_scripts(const LoadedPage& page, uint32_t width) {
  // The viewport, page address and layout callback are set before the early return, so they
  // replace an earlier page's values even when this page has no scripts.
  js::set_viewport_size(static_cast<float>(width), 0.0f);
  js::store_page_string(page.final_url.serialize());
  js::set_layout_callback(relayout_for_script);
  if (page.scripts.empty()) return nullptr;
  const std::vector<js::PageScript> scripts = run_list(page.scripts);
  return js::run_page_scripts(page.document, scripts);
}

// Only a failed page load or a failed font set returns an error. A failed layout still returns a
// frame, with a white canvas and no links. Each phase works on what the one before left in the
// page, so their order matters.
base::Result<ShotFrame> render_shot(std::string_view url_text, uint32_t width, FontSet fonts,
                                    const RenderShotOptions& options) {
  PhaseMarks marks;
  base::Result<LoadedPage> loaded = load_page(url_text, width);
  if (!loaded) return base::fail(loaded.error());
  LoadedPage& page = *loaded;
  marks.mark("fetch (page+css+images)");
  if (options.page_loaded) options.page_loaded();

  std::vector<FaceEntry> face_entries;
  base::Result<FacesList> faces = load_page_faces(page, std::move(fonts), face_entries);
  if (!faces) return base::fail(faces.error());
  // The faces move into the measurer here; layout and rasterizing both use its copy, so text is
  // drawn with the faces it was measured with.
  TextMeasurer measurer(std::move(*faces));
  marks.mark("fonts");

  color_scheme();
  // Set before any script runs, since a script can ask for geometry, and so for a layout, from its
  // first statement.
  set_current_page(page.document, page.external_css, width);
  // The page's scripts run against its document; geometry they read is laid
  // out on demand through the relayout callback.
  PageRealm page_vm;
  if (options.run_scripts) page_vm = run_loaded_page_scripts(page, width);
  marks.mark("scripts");
  // Videos the scripts fed through a MediaSource show their first frame.
  if (page_vm) (void)open_video_tracks(page.document, page.images);
  dump_requested_elements(page);

  // Sheets the scripts linked join the page's external CSS.
  reload_stylesheets(page.document, page.base_url, page.stylesheet_urls, page.external_css, kSheetReloadBudget,
                     page.local);
  // Built only now, so that styles the scripts added or linked are in it. The caller's CSS goes
  // last and so wins over page rules of equal weight and specificity.
  std::string style_text = page_css_text(page.document, page.external_css);
  style_text += options.extra_css;
  marks.mark("post-script css");

  FetchScope scope;
  scope.referrer = page.base_url.origin();
  scope.local_files = page.local;
  // The budget is shared by pointer: background and mask loads draw on one allowance, even where
  // the scope is copied.
  scope.budget = std::make_shared<LoadByteBudget>();
  remember_image_sizes(page.images);
  // Layout needs the image sizes up front; the pixels are attached only after the boxes are
  // placed.
  layout::set_image_sizes(remembered_image_sizes());
  auto doc = page.document->borrow();
  base::Result<layout::StyledLayout> laid =
      layout::style_and_layout(*doc, style_text, static_cast<float>(width), measurer);
  marks.mark("cascade + layout");

  ShotFrame frame;
  if (laid) attach_page_pictures(*laid, page, measurer, scope);
  marks.mark("bg images");
  if (laid) frame.links = page_links(laid->root, *doc, &page.base_url);
  marks.mark("images+links");

  // Only the runaway guard stops a layout; the page then shows nothing.
  const uint32_t page_rows = laid ? page_height(content_bottom(laid->root), kMaxShotPageHeight) : kMinPageHeight;
  // A window height replaces the page height in both directions: with 600 set, a page 5000 rows
  // tall yields 600 rows, and so does one of 200. It also sizes the white canvas of a failed
  // layout.
  const uint32_t rows = options.window_height != 0 ? options.window_height : page_rows;
  paint::DisplayList list;
  if (laid) list = paint::build_device_display_list(laid->root, laid->styles);
  marks.mark("display list");
  if (!laid)
    frame.canvas = paint::Canvas::new_white(width, rows);
  else if (options.rows_drawn)
    frame.canvas = paint::rasterize_telling_rows(list, width, rows, measurer.faces(), options.rows_drawn);
  else
    frame.canvas = paint::rasterize(list, width, rows, measurer.faces());
  if (options.canvas_drawn) options.canvas_drawn(frame.canvas);
  marks.mark("raster (" + std::to_string(width) + "x" + std::to_string(rows) + ")");
  // Must come before the observer branch, which moves the faces out of the measurer and ends its
  // use.
  if (options.counters) *options.counters = measurer.counters();
  if (options.observer) {
    FacesList drawn_faces = std::move(measurer).into_faces();
    options.observer->page_drawn(page, drawn_faces, face_entries, width);
  }
  return frame;
}

}  // namespace shot
