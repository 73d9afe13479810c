// Bringing a live session up to date: one counter read when nothing
// changed, otherwise style, layout, pictures, links, hover rules, the page
// height and the display list made again.
#include <utility>

#include "js/dom_bindings.h"
#include "layout/font_faces.h"
#include "layout/geometry.h"
#include "paint/build_display_list.h"
#include "session/session_state.h"
#include "shot/box_images.h"
#include "shot/engine_thread_state.h"
#include "shot/page_scripts.h"
#include "shot/page_style_text.h"

namespace shot {

namespace {

// Boxes get their pictures in a fixed order: element images, canvas snapshots, SVGs with text,
// then redrawn SVGs. The redraw walks laid.root after the first three steps, so it works on boxes
// that already hold what those steps attached. Backgrounds are attached before
// redraw_vector_backgrounds goes over them. Empty maps are skipped.
void attach_session_pictures(SessionState& state, layout::StyledLayout& laid, TextMeasurer& measurer) {
  auto doc = state.document->borrow();
  attach_images(laid.root, state.images);
  if (SessionImageMap canvases = snapshot_canvases(state.document, measurer, state.images); !canvases.empty())
    attach_images(laid.root, canvases);
  SessionImageMap text_svgs;
  snapshot_text_svgs(*doc, doc->root(), &measurer, text_svgs);
  if (!text_svgs.empty()) attach_images(laid.root, text_svgs);
  SessionImageMap redrawn;
  rerender_svg_snapshots(laid.root, *doc, &measurer, redrawn);
  if (!redrawn.empty()) attach_images(laid.root, redrawn);
  if (!state.bg_images.empty()) {
    attach_background_images(laid.root, state.bg_images);
    redraw_vector_backgrounds(laid.root, laid.styles, state.bg_images);
  }
  if (!state.mask_images.empty()) attach_mask_images(laid.root, state.mask_images);
}

}  // namespace

// The constructor, moves and destructor are defined here because session_state.h includes
// session.h before it defines SessionState, and the unique_ptr needs the complete type to destroy
// it. A moved-from session holds a null s_, so its accessors must not be called.
Session::Session(std::unique_ptr<SessionState> state) : s_(std::move(state)) {}
Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;
Session::~Session() = default;

const dom::SharedDocument& Session::document() const { return s_->document; }
const std::optional<PaintState>& Session::paint_state() const { return s_->paint; }
const std::optional<url::Url>& Session::page_url() const { return s_->page_url; }
const std::string& Session::author_css() const { return s_->author_css; }
const std::vector<dom::NodeId>& Session::hover_chain() const { return s_->hover_chain; }
const std::optional<paint::LayerCache>& Session::tiles() const { return s_->tiles; }
const SessionImageMap& Session::images() const { return s_->images; }
const std::vector<CanvasImage>& Session::canvas_images() const { return s_->canvas_images; }
const SessionCounters& Session::counters() const { return s_->counters; }
uint32_t Session::page_height() const { return s_->page_height; }
uint32_t Session::width() const { return s_->width; }
bool Session::dirty() const { return s_->dirty; }

std::string session_style_text(const SessionState& state) {
  return page_css_text(state.document, state.author_css);
}

base::Result<layout::StyledLayout> lay_out_session_page(SessionState& state, TextMeasurer& measurer,
                                                        std::string_view style_text, bool pictures) {
  // style_and_layout takes neither the font registry nor the image sizes as arguments, so both
  // must be installed before it runs.
  layout::install_font_registry(state.face_registry);
  layout::set_image_sizes(image_size_map(state.images));
  remember_image_sizes(state.images);
  // The lambda ends this borrow of the document as soon as layout returns; attach_session_pictures
  // then takes its own.
  base::Result<layout::StyledLayout> laid = [&] {
    auto doc = state.document->borrow();
    return layout::style_and_layout(*doc, style_text, static_cast<float>(state.width), measurer);
  }();
  if (laid && pictures) attach_session_pictures(state, *laid, measurer);
  return laid;
}

void hand_layout_to_scripts(const SessionState& state) {
  // Before the first refresh there is no paint state, and the script engine keeps whatever
  // snapshot it had.
  if (state.paint) js::set_layout_snapshot(script_boxes(state.paint->geometry));
}

void Session::refresh() {
  SessionState& s = *s_;
  // The counter is read before any work, so a mutation made during the layout leaves
  // painted_mutations behind and the next refresh runs again.
  const uint64_t mutations = js::dom_mutation_count();
  // `dirty` stands for changes the counter does not show, such as focus, hover or a new video
  // frame. The author CSS is compared by length, not content, so a change that keeps its length
  // has to set `dirty` to be noticed.
  if (!s.dirty && s.paint && mutations == s.painted_mutations && s.author_css.size() == s.painted_css_len &&
      s.width == s.painted_width)
    return;
  ++s.counters.layouts;
  const std::string style_text = session_style_text(s);
  PaintState next;
  uint32_t height = kMinPageHeight;
  {
    // Until this block closes, the faces are in the measurer and s.faces is moved from; nothing in
    // here may read s.faces.
    LentMeasurer measurer(s);
    base::Result<layout::StyledLayout> laid = lay_out_session_page(s, measurer.get(), style_text, true);
    // Only the runaway guard stops a layout; the page then shows nothing.
    if (laid) {
      next.geometry = layout::collect_geometry(laid->root, laid->styles);
      {
        auto doc = s.document->borrow();
        next.links = page_links(laid->root, *doc, s.page_url ? &*s.page_url : nullptr);
      }
      height = shot::page_height(content_bottom(laid->root), kMaxSessionPageHeight);
      next.display_list = paint::build_device_display_list(laid->root, laid->styles);
    }
  }
  // The scan needs the style text alone, so it runs even when the layout failed.
  HoverRuleScan hover = scan_hover_rules(style_text);
  next.hover_rules = std::move(hover.rules);
  next.has_hover_rules = hover.has_hover_rules;
  next.complex_hover = hover.complex_hover;
  s.paint = std::move(next);
  s.page_height = height;
  // These marks are also set after a failed layout: the empty page stays until something changes,
  // and the same failure is not repeated on each call.
  s.painted_mutations = mutations;
  s.painted_css_len = s.author_css.size();
  s.painted_width = s.width;
  s.dirty = false;
}

void Session::reload_sheets() {
  SessionState& s = *s_;
  // A session opened from given HTML has no page URL and fetches no sheets.
  if (!s.page_url) return;
  const size_t before = s.author_css.size();
  reload_stylesheets(s.document, *s.page_url, s.sheets, s.author_css, kSheetReloadBudget, s.local_page);
  // Geometry that scripts read lays out with the grown sheet text too.
  if (s.author_css.size() == before) return;
  // `dirty` need not be set here: refresh sees that the CSS length differs from painted_css_len.
  js::set_author_css(s.author_css);
  set_current_page(s.document, s.author_css, s.width);
}

}  // namespace shot
