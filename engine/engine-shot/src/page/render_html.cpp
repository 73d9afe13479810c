// The HTML rendering entry: parse, fonts, data: images, cascade and layout,
// pictures on boxes, display list and raster, all on the calling thread.
#include "shot/render_html.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/invariant.h"
#include "dom/shared_document.h"
#include "fonts/cjk_face.h"
#include "html/parser.h"
#include "js/dom_bindings.h"
#include "js/page_scripts.h"
#include "js/vm.h"
#include "layout/driver.h"
#include "media/image_decode.h"
#include "page/page_realm.h"
#include "paint/build_display_list.h"
#include "paint/rasterize.h"
#include "shot/box_images.h"
#include "shot/engine_thread_state.h"
#include "shot/face_registry.h"
#include "shot/fetch_image.h"
#include "shot/html_prepass.h"
#include "shot/page_scripts.h"
#include "shot/page_style_text.h"
#include "shot/web_fonts.h"
#include "url/url.h"

namespace shot {

namespace {

constexpr std::string_view kBlankBase = "about:blank";

using UrlPairs = std::vector<std::pair<dom::NodeId, url::Url>>;

dom::SharedDocument parse_page(std::string_view html) {
  dom::Document doc = html::parse_document(html);
  doc.attach_declarative_shadow_roots();
  doc.apply_autofocus();
  return dom::make_shared_document(std::move(doc));
}

// The page's own style text, then the given CSS with no separator: every
// collected text already ends with a line feed, and the given CSS wins ties.
std::string html_style_text(const dom::Document& doc, std::string_view css) {
  std::string text;
  collect_style_text(doc, doc.root(), text);
  text += css;
  return text;
}

// Face 0 of every file, a fourth one included, over the caller's bytes: the
// set outlives the render and its faces, and copying it would copy the CJK
// collection (tens of MB) on every render.
FacesList parse_borrowed_font_set(const FontSet& fonts) {
  FacesList faces;
  for (const std::vector<uint8_t>& bytes : fonts) {
    const paint::FontFace::SharedBytes borrowed(paint::FontFace::SharedBytes(), &bytes);
    if (auto face = paint::FontFace::from_shared_bytes(borrowed, 0)) faces.push_back(std::move(*face));
  }
  return faces;
}

FacesList load_html_fonts(const dom::SharedDocument& doc, const FontSet& fonts, std::string_view style_text,
                          std::string_view css, bool system_fonts) {
  FacesList faces = parse_borrowed_font_set(fonts);
  // A set without its CJK position gets the system's CJK face when the text needs it.
  if (system_fonts && fonts.size() < 4) {
    auto borrowed = doc->borrow();
    add_cjk_face(*borrowed, faces, nullptr);
  }
  // No base URL and no network: only data: (and file:) sources load.
  std::vector<FaceEntry> entries = install_web_faces(faces, load_web_fonts(style_text, std::nullopt, false));
  if (system_fonts) resolve_system_fonts(faces, font_scan_text(doc, css), entries);
  base::check(!faces.empty(), "no parsable fonts");
  return faces;
}

bool is_data_url(const url::Url& u, std::string& text) {
  text = u.serialize();
  return text.starts_with("data:");
}

SessionImage session_image(media::DecodedImage decoded) {
  return SessionImage{decoded.width, decoded.height,
                      std::make_shared<const std::vector<uint8_t>>(std::move(decoded.rgba))};
}

// The bytes of a data: URL decoded as a raster image, else handed to the
// SVG fallback; other URLs are not fetched.
template <class SvgFallback>
std::optional<SessionImage> load_data_image(const url::Url& u, SvgFallback&& svg_fallback) {
  std::string text;
  if (!is_data_url(u, text)) return std::nullopt;
  const std::optional<std::vector<uint8_t>> bytes = fetch_image(u, std::nullopt, false);
  if (!bytes) return std::nullopt;
  if (auto decoded = media::decode_image(*bytes)) return session_image(std::move(*decoded));
  return svg_fallback(std::span<const uint8_t>(*bytes));
}

SessionImageMap load_element_images(const dom::Document& doc, const url::Url& base) {
  UrlPairs pairs;
  resolve_lazy_images(doc, doc.root(), base, pairs);
  SessionImageMap images;
  for (const auto& [node, u] : pairs) {
    auto image = load_data_image(
        u, [&](std::span<const uint8_t> bytes) { return rasterize_img_svg(doc, node, u, bytes); });
    if (image) images.insert_or_assign(node, std::move(*image));
  }
  return images;
}

SessionImageMap load_css_images(const UrlPairs& pairs) {
  SessionImageMap images;
  for (const auto& [node, u] : pairs) {
    auto image = load_data_image(u, [](std::span<const uint8_t> bytes) { return rasterize_svg_image(bytes); });
    if (image) images.insert_or_assign(node, std::move(*image));
  }
  return images;
}

void attach_css_images(layout::StyledLayout& page, const url::Url& base) {
  if (SessionImageMap backgrounds = load_css_images(collect_background_urls(page.styles, base)); !backgrounds.empty())
  {
    attach_background_images(page.root, backgrounds);
    redraw_vector_backgrounds(page.root, page.styles, backgrounds);
  }
  if (SessionImageMap masks = load_css_images(collect_mask_urls(page.styles, base)); !masks.empty())
    attach_mask_images(page.root, masks);
}

// The canvases' pictures, inline SVG with text, and the snapshots redrawn at
// their laid-out size.
void attach_snapshots(layout::StyledLayout& page, const dom::SharedDocument& shared, const dom::Document& doc,
                      TextMeasurer& measurer, const SessionImageMap& images) {
  if (SessionImageMap canvases = snapshot_canvases(shared, measurer, images); !canvases.empty())
    attach_images(page.root, canvases);
  SessionImageMap text_svgs;
  snapshot_text_svgs(doc, doc.root(), &measurer, text_svgs);
  if (!text_svgs.empty()) attach_images(page.root, text_svgs);
  SessionImageMap redrawn;
  rerender_svg_snapshots(page.root, doc, &measurer, redrawn);
  if (!redrawn.empty()) attach_images(page.root, redrawn);
}

paint::Canvas paint_page(const layout::StyledLayout& page, uint32_t width, const TextMeasurer& measurer,
                         uint32_t window_height) {
  const uint32_t height =
      window_height != 0 ? window_height : page_height(content_bottom(page.root), kMaxShotPageHeight);
  const paint::DisplayList list = paint::build_device_display_list(page.root, page.styles);
  return paint::rasterize(list, width, height, measurer.faces());
}

}  // namespace

paint::Canvas render_html(std::string_view html, std::string_view css, uint32_t width, const FontSet& fonts,
                          const RenderHtmlOptions& options) {
  color_scheme();
  const dom::SharedDocument shared = parse_page(html);
  // Tell the script engine the page, then run its scripts (a page without
  // any gets no realm).
  js::set_viewport_size(static_cast<float>(width), 0.0f);
  set_current_page(shared, css, width);
  js::set_layout_callback(relayout_for_script);
  PageRealm page_vm;
  if (options.run_scripts) {
    std::vector<js::PageScript> scripts;
    {
      auto doc = shared->borrow();
      scripts = run_list(collect_scripts(*doc, {}));
    }
    if (!scripts.empty()) page_vm = js::run_page_scripts(shared, scripts);
  }
  std::string style_text;
  {
    auto doc = shared->borrow();
    style_text = html_style_text(*doc, css);
  }
  TextMeasurer measurer(load_html_fonts(shared, fonts, style_text, css, options.system_fonts));
  const url::Url base = *url::parse(kBlankBase);

  auto doc = shared->borrow();
  const SessionImageMap images = load_element_images(*doc, base);
  layout::set_image_sizes(image_size_map(images));
  auto page = layout::style_and_layout(*doc, style_text, static_cast<float>(width), measurer);
  paint::Canvas canvas;
  if (!page) {
    // Only the runaway guard stops a layout; the page then shows nothing.
    canvas = paint::Canvas::new_white(width, options.window_height != 0 ? options.window_height : kMinPageHeight);
  } else {
    attach_images(page->root, images);
    attach_snapshots(*page, shared, *doc, measurer, images);
    attach_css_images(*page, base);
    canvas = paint_page(*page, width, measurer, options.window_height);
  }
  if (options.counters) *options.counters = measurer.counters();
  return canvas;
}

paint::Canvas paint_html(std::string_view html, std::string_view css, uint32_t width, const FontSet& fonts,
                         const RenderHtmlOptions& options) {
  return render_html(html, css, width, fonts, options);
}

}  // namespace shot
