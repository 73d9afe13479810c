// Opening a live session: from given HTML and CSS (nothing fetched), or
// from a URL through the page loader; the page's scripts run, and nothing
// is laid out until the first refresh.
#include <memory>
#include <utility>

#include "base/ascii.h"
#include "css/pseudo_class.h"
#include "css/style_document.h"
#include "html/parser.h"
#include "js/dom_bindings.h"
#include "js/page_scripts.h"
#include "session/script_calls.h"
#include "session/session_state.h"
#include "shot/css_images.h"
#include "shot/engine_thread_state.h"
#include "shot/page_scripts.h"
#include "shot/render_shot.h"
#include "shot/web_fonts.h"

namespace shot {

namespace {

constexpr std::string_view kBlankPage = "about:blank";

// A new page starts with nothing under the pointer: node ids of two
// documents collide, and the cascade must not see an old page's hovered set.
void forget_hovered_nodes() { css::set_hovered_nodes({}); }

bool has_canvas_element(const dom::Document& doc) {
  for (dom::NodeId n = 0; n < doc.size(); ++n)
    if (doc.node(n).element() && base::equals_ignore_ascii_case(doc.tag(n), "canvas")) return true;
  return false;
}

// The page's decoded images for its canvases to draw, each with whether the
// page may read its pixels back; none without a canvas element.
std::vector<CanvasImage> register_canvas_images(const LoadedPage& page) {
  std::vector<CanvasImage> out;
  {
    auto doc = page.document->borrow();
    if (!has_canvas_element(*doc)) return out;
  }
  for (const auto& [node, image] : page.images) {
    CanvasImage entry{node, image, page.readable_images.contains(node)};
    script_calls::register_image_bitmap(entry.node, entry.image, entry.readable);
    out.push_back(std::move(entry));
  }
  return out;
}

// A page without scripts still gets its realm: the console evaluates in it.
std::unique_ptr<js::Vm> run_session_scripts(const dom::SharedDocument& document,
                                            const std::vector<PageScript>& scripts) {
  return js::run_page_scripts(document, run_list(scripts));
}

}  // namespace

base::Result<Session> Session::open_html(std::string_view html, std::string_view css, uint32_t width, FontSet fonts) {
  width = width == 0 ? 1 : width;
  color_scheme();
  base::Result<FacesList> parsed = parse_font_set(std::move(fonts));
  if (!parsed) return base::fail(parsed.error());
  auto s = std::make_unique<SessionState>();
  s->faces = std::move(*parsed);
  {
    dom::Document doc = html::parse_document(html);
    doc.attach_declarative_shadow_roots();
    doc.apply_autofocus();
    s->document = dom::make_shared_document(std::move(doc));
  }
  std::string font_style_text;
  {
    auto doc = s->document->borrow();
    collect_style_text(*doc, doc->root(), font_style_text);
  }
  font_style_text += css;
  // No base URL and no network: only data: (and file:) font sources load.
  s->face_registry = install_web_faces(s->faces, load_web_fonts(font_style_text, std::nullopt, false));
  resolve_system_fonts(s->faces, font_scan_text(s->document, css), s->face_registry);

  js::set_viewport_size(static_cast<float>(width), 0.0f);
  js::store_page_string(kBlankPage);
  forget_hovered_nodes();
  set_current_page(s->document, css, width);
  js::set_layout_callback(relayout_for_script);
  std::vector<PageScript> scripts;
  {
    auto doc = s->document->borrow();
    scripts = collect_scripts(*doc, {});
  }
  s->vm = run_session_scripts(s->document, scripts);
  s->author_css = std::string(css);
  s->width = width;
  return Session(std::move(s));
}

base::Result<Session> Session::open_url(std::string_view url_text, uint32_t width, FontSet fonts,
                                        uint32_t viewport_height) {
  width = width == 0 ? 1 : width;
  color_scheme();
  base::Result<LoadedPage> loaded = load_page(url_text, width);
  if (!loaded) return base::fail(loaded.error());
  LoadedPage& page = *loaded;
  auto s = std::make_unique<SessionState>();
  base::Result<FacesList> faces = load_page_faces(page, std::move(fonts), s->face_registry);
  if (!faces) return base::fail(faces.error());
  s->faces = std::move(*faces);

  js::set_viewport_size(static_cast<float>(width), static_cast<float>(viewport_height));
  js::store_page_string(page.final_url.serialize());
  js::set_author_css(page.external_css);
  set_current_page(page.document, page.external_css, width);
  forget_hovered_nodes();
  js::set_layout_callback(relayout_for_script);
  script_calls::clear_image_bitmaps();
  s->canvas_images = register_canvas_images(page);
  s->vm = run_session_scripts(page.document, page.scripts);
  for (VideoTrack& track : open_video_tracks(page.document, page.images)) page.videos.push_back(std::move(track));

  // Sheets the scripts linked, then the CSS images of the styled page.
  reload_stylesheets(page.document, page.base_url, page.stylesheet_urls, page.external_css, kSheetReloadBudget,
                     page.local);
  js::set_author_css(page.external_css);
  set_current_page(page.document, page.external_css, width);
  {
    FetchScope scope;
    scope.referrer = page.base_url.origin();
    scope.local_files = page.local;
    scope.budget = std::make_shared<LoadByteBudget>();
    const std::string style_text = page_css_text(page.document, page.external_css);
    auto doc = page.document->borrow();
    const css::StyleTable styles = css::style_document(*doc, style_text, static_cast<float>(width));
    s->bg_images = load_background_images(styles, page.base_url, scope);
    s->mask_images = load_mask_images(styles, page.base_url, scope);
  }

  s->document = std::move(page.document);
  s->page_url = std::move(page.base_url);
  s->local_page = page.local;
  s->author_css = std::move(page.external_css);
  s->sheets = std::move(page.stylesheet_urls);
  s->images = std::move(page.images);
  s->videos = std::move(page.videos);
  s->shown_frames.assign(s->videos.size(), 0);
  s->width = width;
  return Session(std::move(s));
}

}  // namespace shot
