// The page's script list and the relayout callback of running scripts.
#include "shot/page_scripts.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "base/env.h"
#include "base/unicode.h"
#include "js/dom_bindings.h"
#include "js/event_objects.h"
#include "js/parser.h"
#include "layout/driver.h"
#include "layout/geometry.h"
#include "layout/text_measure.h"
#include "media/image_decode.h"
#include "net/fetch_pipeline.h"
#include "shot/box_images.h"
#include "shot/fetch_image.h"
#include "shot/html_prepass.h"
#include "shot/engine_thread_state.h"
#include "shot/page_style_text.h"

namespace shot {

namespace {

struct ScriptCandidate {
  std::string inline_text;
  bool deferred = false;
  std::optional<std::string> src;  // an external script's source URL text
  dom::NodeId node = 0;
};

enum class ScriptKind { Classic, Module, Ignored };

ScriptKind script_kind(const dom::Document& doc, dom::NodeId node) {
  auto type = doc.get_attribute(node, "type");
  if (!type) return ScriptKind::Classic;
  const std::string t = base::to_ascii_lower(base::trim_white_space(*type));
  if (t == "module") return ScriptKind::Module;
  if (t.empty() || t == "application/javascript" || t == "application/ecmascript" || t == "text/javascript" ||
      t == "text/ecmascript")
    return ScriptKind::Classic;
  return ScriptKind::Ignored;
}

// Script elements in document order; the walk does not enter a script.
// External ones are kept only when `with_sources` is set.
void collect_script_elements(const dom::Document& doc, std::vector<ScriptCandidate>& out, bool with_sources) {
  std::vector<dom::NodeId> stack{doc.root()};
  while (!stack.empty()) {
    const dom::NodeId n = stack.back();
    stack.pop_back();
    if (doc.tag(n) == "script") {
      if (script_kind(doc, n) != ScriptKind::Classic) continue;
      auto src = doc.get_attribute(n, "src");
      if (src && !base::trim_white_space(*src).empty()) {
        if (with_sources)
          out.push_back({"", doc.has_attribute(n, "defer"), std::string(base::trim_white_space(*src)), n});
        continue;
      }
      std::string text = js::script_text_of(doc, n);
      if (base::trim_white_space(text).empty()) continue;
      out.push_back({std::move(text), doc.has_attribute(n, "defer"), std::nullopt, n});
      continue;
    }
    const std::vector<dom::NodeId>& kids = doc.node(n).children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
}

// Sizes the images whose data: source scripts have just set: network
// sources are never fetched here, and an image sized once keeps its size.
void size_new_data_images(const dom::Document& doc) {
  std::vector<std::pair<dom::NodeId, url::Url>> pairs;
  resolve_lazy_images(doc, doc.root(), *url::parse("about:blank"), pairs);
  for (const auto& [node, u] : pairs) {
    if (has_image_size(node) || !u.serialize().starts_with("data:")) continue;
    const std::optional<std::vector<uint8_t>> bytes = fetch_image(u, std::nullopt, false);
    if (!bytes) continue;
    if (auto decoded = media::decode_image(*bytes)) {
      remember_image_size(node, static_cast<float>(decoded->width), static_cast<float>(decoded->height));
    } else if (auto svg = rasterize_img_svg(doc, node, u, *bytes)) {
      remember_image_size(node, static_cast<float>(svg->width), static_cast<float>(svg->height));
    }
  }
}

}  // namespace

namespace {

ScriptsWithSources ordered_scripts(const dom::Document& doc, bool with_sources) {
  if (base::env_value_now("OMBRIX_NO_JS")) return {};
  std::vector<ScriptCandidate> candidates;
  collect_script_elements(doc, candidates, with_sources);
  ScriptsWithSources out;
  std::vector<js::PageScript>& scripts = out.scripts;
  for (bool deferred_pass : {false, true}) {
    for (ScriptCandidate& c : candidates) {
      if (c.deferred != deferred_pass) continue;
      js::PageScript& script = scripts.emplace_back();
      if (c.src) {
        script.url = c.src;
        base::Result<std::string> text = js::fetch_script_source(*c.src);
        if (text) script.text = std::move(*text);
        else out.failures.push_back({scripts.size() - 1, text.error(), c.node});
        continue;
      }
      if (auto parsed = js::parse_program(c.inline_text); !parsed) {
        std::fprintf(stderr, "engine: skipping unparseable script inline script: %s\n", parsed.error().c_str());
        scripts.pop_back();
        continue;
      }
      script.text = std::move(c.inline_text);
    }
  }
  return out;
}

}  // namespace

base::Result<js::ScriptResponse> fetch_script_response(std::string_view absolute_url) {
  std::optional<url::Url> u = url::parse(absolute_url);
  if (!u) return std::unexpected("cannot resolve script url " + std::string(absolute_url));
  base::Result<net::FetchResponse> r = net::fetch(*u);
  if (!r) return std::unexpected(r.error());
  return js::ScriptResponse{r->status, r->text()};
}

js::ScriptFetchResult fetch_request_response(const js::ScriptFetchRequest& request) {
  js::ScriptFetchResult out;
  std::optional<url::Url> u = url::parse(request.url);
  if (!u) {
    out.error = "bad url";
    return out;
  }
  net::FetchRequest sent;
  sent.method = request.method;
  sent.headers = request.headers;
  if (request.body) sent.body = net::Bytes(request.body->begin(), request.body->end());
  sent.origin = request.origin;
  net::CookieJar jar;
  base::Result<net::FetchResponse> r = net::script_fetch(*u, sent, jar);
  if (!r) {
    out.error = r.error();
    return out;
  }
  out.status = r->status;
  out.url = r->url.serialize();
  out.headers = std::move(r->headers);
  out.body.assign(r->body.begin(), r->body.end());
  return out;
}

std::vector<js::PageScript> collect_scripts(const dom::Document& doc, const std::optional<url::Url>&) {
  return ordered_scripts(doc, false).scripts;
}

ScriptsWithSources collect_scripts_with_sources(const dom::Document& doc) {
  return ordered_scripts(doc, true);
}

js::NodeBoxMap script_boxes(const layout::GeometryMap& geometry) {
  js::NodeBoxMap boxes;
  boxes.reserve(geometry.size());
  for (const auto& [node, rect] : geometry) boxes.emplace(node, js::NodeBox{rect.x, rect.y, rect.width, rect.height});
  return boxes;
}

void relayout_for_script() {
  std::optional<CurrentPage> page = current_page();
  if (!page || !page->document || page->document->is_mutably_borrowed()) return;
  auto doc = page->document->borrow();
  std::string style_text;
  collect_style_text(*doc, doc->root(), style_text);
  style_text += page->author_css;
  size_new_data_images(*doc);
  layout::set_image_sizes(remembered_image_sizes());
  const layout::ApproxTextMeasure measure;
  auto laid_out = layout::style_and_layout(*doc, style_text, static_cast<float>(page->viewport_width), measure);
  js::set_layout_snapshot(laid_out ? script_boxes(layout::collect_geometry(laid_out->root, laid_out->styles))
                                   : js::NodeBoxMap());
}

}  // namespace shot
