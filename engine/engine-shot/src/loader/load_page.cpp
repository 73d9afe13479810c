// The page loader: URL, document fetch, charset, parse, base URL, then the
// linked style sheets, web fonts and element images, each kind fetched in
// parallel under its budget. Videos give their first frames;
// page scripts, frames and content blocking join this road in their own steps.
#include "shot/load_page.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "base/ascii.h"
#include "base/env.h"
#include "base/file.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "css/style_document.h"
#include "css/style_settings.h"
#include "html/parser.h"
#include "media/image_decode.h"
#include "net/cookie.h"
#include "net/fetch_pipeline.h"
#include "net/http_cache.h"
#include "net/shields.h"
#include "shot/box_images.h"
#include "shot/document_charset.h"
#include "shot/fetch_all.h"
#include "shot/filter_lists.h"
#include "shot/html_prepass.h"
#include "shot/local_file_url.h"
#include "shot/page_style_text.h"
#include "shot/render_html.h"
#include "shot/render_shot.h"
#include "shot/engine_thread_state.h"
#include "shot/font_set.h"
#include "shot/style_sheets.h"

namespace shot {

namespace {

using LoaderClock = std::chrono::steady_clock;

// The loader's "[timing]  fetch/" marks.
class LoadMarks {
 public:
  // The variable is read once per LoadMarks object, so changing it during a load has no effect on
  // that load's marks.
  LoadMarks() : on_(base::env_value_now("OMBRIX_TIMING").has_value()), t_(LoaderClock::now()) {}
  void mark(std::string_view name) {
    const auto now = LoaderClock::now();
    if (on_) {
      const double ms = std::chrono::duration<double, std::milli>(now - t_).count();
      std::fprintf(stderr, "[timing]  fetch/%.*s: %.1fms\n", static_cast<int>(name.size()), name.data(), ms);
    }
    // The clock restarts at each mark, so a printed time covers the work since the previous mark
    // and not since the load began. A step without a mark of its own is counted in the next one's
    // figure.
    t_ = now;
  }

 private:
  bool on_;
  LoaderClock::time_point t_;
};

// The document of a file: URL read from disk, answered as a 200 response.
base::Result<net::FetchResponse> read_local_document(const url::Url& u) {
  const std::optional<std::string> path = local_path_of_file_url(u.serialize());
  if (!path) return base::fail("unsupported file url " + u.serialize());
  auto text = base::read_file(*path);
  if (!text) return base::fail(*path + ": " + text.error());
  // No headers are set, so a local page reaches load_page without policy headers and without a
  // content type to pass to the charset step.
  net::FetchResponse response;
  response.url = u;
  response.status = 200;
  response.body.assign(text->begin(), text->end());
  return response;
}

// Repeated headers stay separate entries in the order they came: two policies give two items, not
// one joined string. The name matches in any letter case, as HTTP header names do.
std::vector<std::string> header_values(const net::HeaderList& headers, std::string_view name) {
  std::vector<std::string> out;
  for (const auto& [key, value] : headers)
    if (base::equals_ignore_ascii_case(key, name)) out.push_back(value);
  return out;
}

// The sheets fetched together, then each rewritten, its imports inlined
// through `imports` one after another, and appended in list order.
void append_fetched_sheets(std::vector<IndexedUrl> urls, Deadline deadline, const FetchScope& scope,
                           const ImportFetcher& imports, std::string& css) {
  if (urls.empty()) return;
  // The URLs are copied out first because urls is moved into fetch_all. Each result's index then
  // picks its base URL from this list, so a caller must number its entries 0, 1, 2 and so on
  // without gaps.
  std::vector<url::Url> sheet_urls;
  sheet_urls.reserve(urls.size());
  for (const auto& [index, u] : urls) sheet_urls.push_back(u);
  std::vector<FetchResult> results = fetch_all(std::move(urls), deadline, scope);
  // Later rules win in the cascade, so the results are put back in list order before any text is
  // joined. A sheet with no result adds nothing, and the others keep their relative order.
  std::sort(results.begin(), results.end(), [](const FetchResult& a, const FetchResult& b) { return a.first < b.first; });
  for (const auto& [index, body] : results) {
    css += process_sheet(body, sheet_urls[index], imports);
    css += '\n';
  }
}

ImportFetcher import_fetcher(net::CookieJar& jar, net::HttpCache& cache, const FetchScope& scope) {
  // The jar, the cache and the scope are captured by reference, so all three must outlive the
  // returned function. Both callers build it for a single append_fetched_sheets call that ends
  // before they do.
  return [&jar, &cache, &scope](const url::Url& u) -> std::optional<std::vector<uint8_t>> {
    auto body = fetch_image(u, jar, cache, std::nullopt, scope.local_files);
    // A body that keep_body refuses looks like a failed fetch to inline_one_import, which then
    // drops the import statement.
    if (body && !keep_body(scope, body->size())) return std::nullopt;
    return body;
  };
}

void load_linked_sheets(LoadedPage& page, const FetchScope& scope, net::CookieJar& jar, net::HttpCache& cache) {
  std::vector<std::string> hrefs;
  {
    auto doc = page.document->borrow();
    collect_stylesheet_links(*doc, doc->root(), hrefs);
  }
  std::vector<IndexedUrl> urls;
  for (const std::string& href : hrefs) {
    std::optional<url::Url> u = url::parse(href, &page.base_url);
    if (!u) continue;
    page.stylesheet_urls.push_back(u->serialize());
    // The index counts the entries kept so far, not the position in hrefs. If the second of three
    // links does not parse, the other two get 0 and 1 and still match their places in the list.
    urls.emplace_back(urls.size(), std::move(*u));
  }
  append_fetched_sheets(std::move(urls), LoaderClock::now() + kSheetBudget, scope, import_fetcher(jar, cache, scope),
                        page.external_css);
}

SessionImage session_image_of(media::DecodedImage decoded) {
  return SessionImage{decoded.width, decoded.height,
                      std::make_shared<const std::vector<uint8_t>>(std::move(decoded.rgba))};
}

void load_page_element_images(LoadedPage& page, const FetchScope& scope) {
  auto doc = page.document->borrow();
  std::vector<std::pair<dom::NodeId, url::Url>> pairs;
  resolve_lazy_images(*doc, doc->root(), page.base_url, pairs);
  if (pairs.empty()) return;
  std::vector<IndexedUrl> urls;
  urls.reserve(pairs.size());
  // Each request carries its position in pairs, so a result finds its node and URL again whatever
  // order the bodies come back in.
  for (size_t i = 0; i < pairs.size(); ++i) urls.emplace_back(i, pairs[i].second);
  for (const auto& [index, body] : fetch_all(std::move(urls), LoaderClock::now() + kImageBudget, scope)) {
    const auto& [node, u] = pairs[index];
    std::optional<SessionImage> image;
    // The bitmap decoder goes first and SVG is tried only when it fails. If both fail, the node
    // keeps whatever entry it had in page.images, and its readability mark is left alone too.
    if (auto decoded = media::decode_image(body)) {
      image = session_image_of(std::move(*decoded));
    } else {
      image = rasterize_img_svg(*doc, node, u, body);
    }
    if (!image) continue;
    page.images.insert_or_assign(node, std::move(*image));
    note_image_readability(page, node, u, scope);
  }
}

// A frame side: the element's computed px value, else its attribute
// (trimmed, trailing "px" removed), else the default; rounded half away
// from zero and saturated to u32 (negative and NaN give 0).
uint32_t frame_side(const css::StyleTable& styles, const dom::Document& doc, dom::NodeId node, std::string_view name,
                    uint32_t fallback) {
  std::optional<float> value = style_px(styles, node, name);
  if (!value) {
    if (auto attr = doc.get_attribute(node, name)) {
      std::string_view text = base::trim_white_space(*attr);
      while (text.ends_with("px")) text.remove_suffix(2);
      float parsed = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
      // The number must use up the whole text: "120" and "120px" both give 120, while "50%" stops
      // at the percent sign and leaves the default in force.
      if (error == std::errc() && end == text.data() + text.size() && !text.empty()) value = parsed;
    }
  }
  if (!value) return fallback;
  const double rounded = std::round(static_cast<double>(*value));
  // The negated comparison also catches NaN, for which a plain "rounded <= 0" would be false.
  if (!(rounded > 0)) return 0;
  // The bound is tested before the cast because converting a double outside the target's range is
  // undefined. A double holds 4294967295 exactly, where a float would round it up to 4294967296.
  if (rounded >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(rounded);
}

// Embedded frames, one level deep: the first kMaxFrames <iframe> elements
// rendered at their own size with the built-in faces, each entered as the
// element's image.
void load_page_frames(LoadedPage& page, std::string_view style_text, uint32_t width, LoadMarks& marks) {
  // A load that starts on this thread while a frame is being rendered returns here, because the
  // flag is set around the loop below. This is what keeps embedding one level deep.
  if (loading_frames()) return;
  std::vector<std::pair<dom::NodeId, FrameSource>> frames;
  css::StyleTable styles;
  {
    auto doc = page.document->borrow();
    collect_frames(*doc, doc->root(), page.base_url, frames);
    // The cascade is run only when there is a frame to size. Otherwise the style table stays empty
    // and the loop below has nothing to visit.
    if (!frames.empty()) styles = css::style_document(*doc, style_text, static_cast<float>(width));
  }
  marks.mark("iframe cascade");
  if (frames.size() > kMaxFrames) frames.resize(kMaxFrames);
  set_loading_frames(true);
  for (const auto& [node, source] : frames) {
    uint32_t w = 0, h = 0;
    {
      // The borrow covers just the two size lookups and is released before the frame is rendered.
      auto doc = page.document->borrow();
      w = frame_side(styles, *doc, node, "width", kFrameDefaultWidth);
      h = frame_side(styles, *doc, node, "height", kFrameDefaultHeight);
    }
    // The minimum is tested before the upper limits are applied. A frame too small on either side
    // is not rendered and gets no image.
    if (w < kFrameMinSide || h < kFrameMinSide) continue;
    w = std::min(w, kFrameMaxWidth);
    h = std::min(h, kFrameMaxHeight);
    const FontSet fonts{builtin_text_font(), builtin_mono_font()};
    std::optional<paint::Canvas> canvas;
    if (const url::Url* u = std::get_if<url::Url>(&source)) {
      if (auto shot = render_shot(u->serialize(), w, fonts)) canvas = std::move(shot->canvas);
    } else {
      canvas = render_html(std::get<std::string>(source), "", w, fonts);
    }
    // Only the width went to the renderer, so the canvas may be taller or shorter than the
    // element; frame_image crops or pads it to w by h.
    if (canvas) page.images.insert_or_assign(node, frame_image(*canvas, w, h));
  }
  // If the flag stayed set, later loads on this thread would return at the first check and show no
  // frames.
  set_loading_frames(false);
}

}  // namespace

// Call this again whenever a node's image is replaced: the erase branch removes a mark left by an
// earlier, readable source.
void note_image_readability(LoadedPage& page, dom::NodeId node, const url::Url& source, const FetchScope& scope) {
  const std::string text = source.serialize();
  if (text.starts_with("data:") || (scope.readable && scope.readable->contains(text))) {
    page.readable_images.insert(node);
  } else {
    page.readable_images.erase(node);
  }
}

void reload_stylesheets(const dom::SharedDocument& document, const url::Url& base_url,
                        std::vector<std::string>& sheet_urls, std::string& css, std::chrono::seconds budget,
                        bool local_files) {
  std::vector<std::string> hrefs;
  {
    auto doc = document->borrow();
    collect_stylesheet_links(*doc, doc->root(), hrefs);
  }
  std::vector<IndexedUrl> urls;
  for (const std::string& href : hrefs) {
    std::optional<url::Url> u = url::parse(href, &base_url);
    if (!u) continue;
    std::string text = u->serialize();
    // The list grows inside the loop, so this skips sheets known from earlier calls as well as a
    // second link to the same URL in this one. A URL is listed before its fetch, so a sheet that
    // fails is not tried again with the same list.
    if (std::find(sheet_urls.begin(), sheet_urls.end(), text) != sheet_urls.end()) continue;
    sheet_urls.push_back(std::move(text));
    urls.emplace_back(urls.size(), std::move(*u));
  }
  if (urls.empty()) return;
  FetchScope scope;
  scope.referrer = base_url.origin();
  scope.local_files = local_files;
  scope.budget = std::make_shared<LoadByteBudget>();
  net::CookieJar jar;
  net::HttpCache cache;
  append_fetched_sheets(std::move(urls), LoaderClock::now() + budget, scope, import_fetcher(jar, cache, scope), css);
}

std::string http_error_page(uint16_t status, const url::Url& response_url) {
  return "<html><body style='font-family:sans-serif;padding:2em'><h1>HTTP " + std::to_string(status) + "</h1><p>" +
         response_url.serialize() + "</p></body></html>";
}

url::Url document_base_url(const dom::Document& doc, const url::Url& response_url) {
  std::optional<url::Url> found;
  std::vector<dom::NodeId> stack{doc.root()};
  // The walk is in document order, with children pushed in reverse so that the first one is popped
  // first. A base element whose href is absent or does not parse leaves found empty, and the
  // search goes on to the next. On a page at /a/b.html, a base href of "/c/" gives /c/ on the same
  // host.
  while (!stack.empty() && !found) {
    const dom::NodeId n = stack.back();
    stack.pop_back();
    if (const dom::ElementData* e = doc.node(n).element(); e && base::equals_ignore_ascii_case(e->tag, "base"))
      if (auto href = doc.get_attribute(n, "href")) found = url::parse(base::trim_white_space(*href), &response_url);
    const std::vector<dom::NodeId>& kids = doc.node(n).children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return found ? std::move(*found) : response_url;
}

// Gives a number only for a plain px length: "12.5px" gives 12.5, while "auto", "50%" and a bare
// "px" give none. None also covers a node without styles, so frame_side can move on to the
// attribute.
std::optional<float> style_px(const css::StyleTable& styles, dom::NodeId node, std::string_view property) {
  const auto it = styles.find(node);
  if (it == styles.end()) return std::nullopt;
  const std::optional<std::string_view> value = it->second.get(property);
  if (!value) return std::nullopt;
  const std::string_view text = base::trim_white_space(*value);
  if (text.size() < 2 || !text.ends_with("px")) return std::nullopt;
  const std::string_view number = base::trim_white_space(text.substr(0, text.size() - 2));
  float out = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), out);
  if (error != std::errc() || end != number.data() + number.size() || number.empty()) return std::nullopt;
  return out;
}

SessionImage frame_image(const paint::Canvas& frame, uint32_t width, uint32_t height) {
  width = std::min(width, kFrameMaxWidth);
  height = std::min(height, kFrameMaxHeight);
  std::array<uint8_t, 4> fill = {255, 255, 255, 255};
  const bool has_pixels = frame.width != 0 && frame.height != 0 && !frame.pixels.empty();
  if (has_pixels) {
    // Space the canvas does not cover takes the colour of its bottom-left pixel, or white if the
    // canvas is empty. For a canvas 100 rows high in a frame 150 high, rows 100 to 149 are filled
    // this way.
    const size_t at = frame.byte_offset(0, frame.height - 1);
    std::copy_n(frame.pixels.begin() + static_cast<std::ptrdiff_t>(at), 4, fill.begin());
  }
  // Starting from size_t keeps the product out of 32-bit arithmetic. The fill covers the whole
  // buffer first, and the canvas rows are then copied over it.
  std::vector<uint8_t> pixels(size_t{width} * height * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) std::copy(fill.begin(), fill.end(), pixels.begin() + i);
  if (has_pixels) {
    const uint32_t rows = std::min(frame.height, height), cols = std::min(frame.width, width);
    for (uint32_t y = 0; y < rows; ++y)
      std::copy_n(frame.pixels.begin() + static_cast<std::ptrdiff_t>(frame.byte_offset(0, y)), size_t{cols} * 4,
                  pixels.begin() + static_cast<std::ptrdiff_t>(size_t{y} * width * 4));
  }
  return SessionImage{width, height, std::make_shared<const std::vector<uint8_t>>(std::move(pixels))};
}

ParsedDocument parse_loaded_document(std::span<const uint8_t> body, std::optional<std::string_view> content_type,
                                     uint16_t status, const url::Url& response_url) {
  std::string text = decode_document(body, content_type).text;
  // Only a blank error response is replaced: a 404 with an empty or all-space body shows "HTTP
  // 404", while a server's own error page is kept.
  if (status >= 400 && base::trim_white_space(text).empty()) text = http_error_page(status, response_url);
  dom::Document doc = html::parse_document(text);
  doc.attach_declarative_shadow_roots();
  doc.apply_autofocus();
  // The base URL has to be found before the next line moves the document away.
  url::Url base = document_base_url(doc, response_url);
  return ParsedDocument{dom::make_shared_document(std::move(doc)), std::move(base)};
}

base::Result<LoadedPage> load_page(std::string_view url_text, uint32_t width) {
  LoadMarks marks;
  std::optional<url::Url> parsed = url::parse(url_text);
  if (!parsed) return base::fail("bad url " + std::string(url_text));
  // Content blocking: the page's own blocker state, and no hiding rules of
  // the previous page until this page's are set.
  if (load_filter_lists()) {
    // The blocker is told about the document before the first fetch, so that the page request
    // already runs under this page's state.
    net::shields_set_document(*parsed);
    css::set_element_hiding_sheet("");
  }
  net::CookieJar jar;
  net::HttpCache cache;
  const bool local = parsed->scheme == "file";
  base::Result<net::FetchResponse> response =
      local ? read_local_document(*parsed) : net::fetch_document(*parsed, jar, cache);
  // Only a failed fetch or file read ends the load here. An HTTP error status continues and is
  // shown as a page.
  if (!response) return base::fail(response.error());
  marks.mark("page");

  LoadedPage page;
  page.final_url = response->url;
  page.status = response->status;
  page.local = local;
  page.csp_headers = header_values(response->headers, "content-security-policy");
  page.csp_report_only_headers = header_values(response->headers, "content-security-policy-report-only");
  ParsedDocument parsed_doc =
      parse_loaded_document(response->body, response->header("content-type"), response->status, response->url);
  page.document = std::move(parsed_doc.document);
  page.base_url = std::move(parsed_doc.base_url);
  // The text is already parsed, so the raw bytes are released before the sheets, fonts and images
  // are fetched.
  response->body = {};

  FetchScope scope;
  scope.referrer = page.base_url.origin();
  scope.local_files = local;
  // One byte budget is shared through the pointer by the sheets, imports, fonts, images and
  // videos, and copies of the scope draw on the same one.
  scope.budget = std::make_shared<LoadByteBudget>();
  scope.readable = std::make_shared<ReadableResponses>(page.final_url.origin());

  std::string style_text;
  {
    auto doc = page.document->borrow();
    collect_style_text(*doc, doc->root(), style_text);
  }
  load_linked_sheets(page, scope, jar, cache);
  style_text += page.external_css;
  marks.mark("stylesheets");
  {
    const ScriptPage script_page{page.base_url, page.final_url, page.csp_headers, page.csp_report_only_headers, local};
    auto doc = page.document->borrow();
    page.scripts = collect_scripts(*doc, script_page);
  }
  marks.mark("scripts fetch");

  WebFontNetwork fonts_network{jar, cache, std::nullopt, local, scope.budget};
  // Fonts come after the linked sheets because style_text must already hold the font-face rules
  // those sheets bring, including the ones from their imports.
  page.web_fonts = load_web_fonts(style_text, page.base_url, fonts_network);
  marks.mark("web fonts");

  load_page_element_images(page, scope);
  load_page_videos(page, scope);
  marks.mark("images");
  load_page_frames(page, style_text, width, marks);
  {
    auto doc = page.document->borrow();
    apply_cosmetic_filters(*doc, page.base_url.host_str());
  }
  return page;
}

}  // namespace shot
