// The page's script list and the relayout callback of running scripts.
#include "shot/page_scripts.h"

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "base/env.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "js/dom_bindings.h"
#include "js/event_objects.h"
#include "js/parser.h"
#include "layout/driver.h"
#include "layout/geometry.h"
#include "layout/text_measure.h"
#include "media/image_decode.h"
#include "net/fetch_pipeline.h"
#include "security/csp.h"
#include "security/sri.h"
#include "shot/fetch_all.h"
#include "shot/module_graph.h"
#include "shot/box_images.h"
#include "shot/fetch_image.h"
#include "shot/html_prepass.h"
#include "shot/engine_thread_state.h"
#include "shot/page_style_text.h"
#include "page/stderr_line.h"

namespace shot {

namespace {

// One accepted script element, in document order.
struct ScriptCandidate {
  // Empty for an inline script, and also for an external one whose source did not resolve; `src`
  // tells the two apart.
  std::optional<url::Url> url;     // an external script's resolved source
  std::optional<std::string> src;  // its trimmed src as written
  std::string inline_text;
  std::optional<std::string> nonce;
  std::optional<std::string> integrity;  // external scripts only
  bool deferred = false;
  bool module = false;  // a module script is always deferred
  // The script element itself; it becomes the parser node of a script that is not deferred.
  dom::NodeId node = 0;
};

enum class ElementKind { Classic, Module, Ignored };

// The whole trimmed, lower-cased type is compared, so " Text/JavaScript " is classic, while
// "text/javascript; charset=utf-8" matches nothing and is ignored, as is a data block such as
// "application/json".
ElementKind script_element_kind(const dom::Document& doc, dom::NodeId node) {
  auto type = doc.get_attribute(node, "type");
  if (!type) return ElementKind::Classic;
  const std::string t = base::to_ascii_lower(base::trim_white_space(*type));
  if (t == "module") return ElementKind::Module;
  if (t.empty() || t == "application/javascript" || t == "application/ecmascript" || t == "text/javascript" ||
      t == "text/ecmascript")
    return ElementKind::Classic;
  return ElementKind::Ignored;
}

// Copies the value, so a candidate does not depend on the document's own attribute storage.
std::optional<std::string> attribute_text(const dom::Document& doc, dom::NodeId node, std::string_view name) {
  if (auto value = doc.get_attribute(node, name)) return std::string(*value);
  return std::nullopt;
}

// Script elements in document order; the walk does not enter a script. An
// external script gets its URL when it resolves against `base`.
void collect_script_elements(const dom::Document& doc, const url::Url* base, std::vector<ScriptCandidate>& out) {
  std::vector<dom::NodeId> stack{doc.root()};
  while (!stack.empty()) {
    const dom::NodeId n = stack.back();
    stack.pop_back();
    if (doc.tag(n) == "script") {
      const ElementKind kind = script_element_kind(doc, n);
      // Leaves the loop round before the children are pushed, which is what keeps the walk out of
      // a script element.
      if (kind == ElementKind::Ignored) continue;
      ScriptCandidate c;
      c.module = kind == ElementKind::Module;
      c.deferred = c.module;
      c.nonce = attribute_text(doc, n, "nonce");
      c.node = n;
      auto src = doc.get_attribute(n, "src");
      if (src && !base::trim_white_space(*src).empty()) {
        c.src = std::string(base::trim_white_space(*src));
        // defer holds for an external script only (HTML §4.12.1.1).
        c.deferred = c.deferred || doc.has_attribute(n, "defer");
        // A data: source is absolute: it resolves without a base too.
        if (base) c.url = url::parse(*c.src, base);
        else if (c.src->starts_with("data:")) c.url = url::parse(*c.src);
        c.integrity = attribute_text(doc, n, "integrity");
        out.push_back(std::move(c));
        // An external script's own text is never read; `inline_text` stays empty.
        continue;
      }
      c.inline_text = js::script_text_of(doc, n);
      if (base::trim_white_space(c.inline_text).empty()) continue;
      out.push_back(std::move(c));
      continue;
    }
    const std::vector<dom::NodeId>& kids = doc.node(n).children;
    // Pushed last to first, so the first child is popped next and the order stays that of the
    // document.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
}

// The page's policies: each response header value (a comma-separated list
// of policies, CSP §3.1), then the <meta http-equiv> policies in document order.
std::vector<security::CspPolicy> page_policies(const dom::Document& doc, const ScriptPage& page) {
  std::vector<security::CspPolicy> out;
  const auto add_header = [&](const std::string& value, bool report_only) {
    size_t at = 0;
    // `<=` lets the round after a trailing comma run on an empty part, which is dropped. For "a,
    // b" the parts start at 1-byte "a" and then at offset 2; `at` becomes 5, past the size of 4,
    // and the loop ends.
    while (at <= value.size()) {
      size_t comma = value.find(',', at);
      if (comma == std::string::npos) comma = value.size();
      const std::string_view part = base::trim_white_space(std::string_view(value).substr(at, comma - at));
      if (!part.empty()) out.push_back(security::CspPolicy::parse(part, report_only));
      at = comma + 1;
    }
  };
  for (const std::string& v : page.csp_headers) add_header(v, false);
  for (const std::string& v : page.csp_report_only_headers) add_header(v, true);
  std::vector<dom::NodeId> stack{doc.root()};
  while (!stack.empty()) {
    const dom::NodeId n = stack.back();
    stack.pop_back();
    if (doc.tag(n) == "meta") {
      if (auto equiv = doc.get_attribute(n, "http-equiv"); equiv) {
        const std::string name = base::to_ascii_lower(*equiv);
        const bool enforced = name == "content-security-policy";
        // Both names are matched in full after lower-casing; a report-only policy is kept in the
        // list with its flag set, and the checks below skip it.
        if (enforced || name == "content-security-policy-report-only")
          if (auto content = doc.get_attribute(n, "content"))
            out.push_back(security::CspPolicy::parse(*content, !enforced));
      }
    }
    const std::vector<dom::NodeId>& kids = doc.node(n).children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

bool refused(const security::CspVerdict& v) { return v.outcome != security::CspVerdict::Outcome::Allowed; }

// Whether the policy's script-src sources hold this nonce, or every hash of
// the integrity metadata (CSP §6.7.2.3 and the integrity bypass of
// script-src's pre-request check): both admit an external script whatever
// its URL.
bool admitted_by_nonce_or_integrity(const security::CspPolicy& policy, const ScriptCandidate& c) {
  const std::vector<security::CspSource>* sources = policy.sources_for(security::CspDirectiveKind::ScriptSrc);
  // Without a source list there is nothing to match a nonce or hash against, so the verdict of the
  // caller's URL check stands alone.
  if (!sources) return false;
  const auto has = [&](security::CspSource::Kind kind, std::string_view text) {
    for (const security::CspSource& s : *sources)
      if (s.kind == kind && s.text == text) return true;
    return false;
  };
  // An empty nonce attribute never matches, even if the policy held an empty nonce source.
  if (c.nonce && !c.nonce->empty() && has(security::CspSource::Kind::NonceSource, *c.nonce)) return true;
  if (!c.integrity) return false;
  // Keeps blank integrity metadata from passing: with no token at all, "every hash is listed"
  // would otherwise be true of nothing.
  bool any = false;
  std::string_view rest = *c.integrity;
  while (!rest.empty()) {
    const size_t space = rest.find_first_of(" \t\n\f\r");
    std::string_view token = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    if (token.empty()) continue;
    // Drops the options after a question mark, so "sha256-abc?x" is looked up as "sha256-abc".
    token = token.substr(0, token.find('?'));
    if (!has(security::CspSource::Kind::HashSource, token)) return false;
    any = true;
  }
  return any;
}

// One candidate against the page's policies: refused when an enforced
// policy refuses it; report-only policies never remove a script.
bool csp_allows_script(std::span<const security::CspPolicy> policies, const ScriptPage& page,
                       const ScriptCandidate& c) {
  if (policies.empty()) return true;
  std::vector<std::string> tokens;
  // Only inline text is hashed, and just once for all policies. A policy may list a hash of any of
  // the three algorithms, so a token is made for each.
  if (!c.url)
    for (auto algorithm : {security::HashAlgorithm::Sha256, security::HashAlgorithm::Sha384,
                           security::HashAlgorithm::Sha512})
      tokens.push_back(security::integrity_token(algorithm, c.inline_text));
  // Policies add up: the script has to pass every enforced one, and the first that refuses it ends
  // the check with a single log line.
  for (const security::CspPolicy& policy : policies) {
    if (policy.report_only) continue;
    bool allowed = false;
    if (c.url) {
      // An external candidate exists only with a base URL.
      const url::Url& self = page.document_url ? *page.document_url : *page.base_url;
      allowed = !refused(policy.check_url(security::CspDirectiveKind::ScriptSrc, *c.url, self)) ||
                admitted_by_nonce_or_integrity(policy, c);
    } else {
      // One accepted token is enough for this policy. The nonce goes along with each, so a nonce
      // match can also settle it whatever the hash.
      for (const std::string& token : tokens)
        if (!refused(policy.check_inline(security::CspDirectiveKind::ScriptSrc, c.nonce, token))) allowed = true;
    }
    if (!allowed) {
      write_stderr_line("[csp] blocked " + (c.url ? c.url->serialize() : std::string("inline script")) + "\n");
      return false;
    }
  }
  return true;
}

// Whether a module graph's URL may be fetched under the enforced policies.
bool csp_allows_module_url(std::span<const security::CspPolicy> policies, const url::Url& self, const url::Url& u) {
  // Unlike the check of a script element, this one looks at the URL alone; a nonce or integrity
  // value has no say for the modules of a graph.
  for (const security::CspPolicy& policy : policies)
    if (!policy.report_only && refused(policy.check_url(security::CspDirectiveKind::ScriptSrc, u, self))) return false;
  return true;
}

// The external candidates' bodies fetched together; each checked against
// its integrity attribute, the accepted ones as text by candidate index.
std::unordered_map<size_t, std::string> fetch_script_bodies(const std::vector<ScriptCandidate>& candidates,
                                                            const ScriptPage& page) {
  // Keyed by candidate index because a body may be missing: a script that was not delivered or was
  // refused has no entry, and collect_scripts skips it.
  std::unordered_map<size_t, std::string> texts;
  std::vector<IndexedUrl> requests;
  for (size_t i = 0; i < candidates.size(); ++i)
    if (candidates[i].url) requests.emplace_back(i, *candidates[i].url);
  if (requests.empty()) return texts;
  FetchScope scope;
  scope.referrer = page.base_url->origin();
  scope.local_files = page.local_files;
  scope.budget = std::make_shared<LoadByteBudget>();
  // The deadline is taken once for the whole batch, not per script. Each body comes back with its
  // candidate's index, so the order of arrival does not matter.
  for (auto& [index, body] : fetch_all(std::move(requests), std::chrono::steady_clock::now() + kScriptBudget, scope)) {
    const ScriptCandidate& c = candidates[index];
    const std::string_view bytes(reinterpret_cast<const char*>(body.data()), body.size());
    // Only an outright mismatch refuses a body; any other outcome lets it through to the parser.
    if (c.integrity && security::sri_matches(*c.integrity, bytes) == security::SriOutcome::Mismatch) {
      write_stderr_line("[sri] REFUSED " + c.url->serialize() +
                       ": delivered bytes do not match the pinned hash (expected " +
                       security::integrity_token(security::HashAlgorithm::Sha384, bytes) + ", page asked for " +
                       *c.integrity + ")\n");
      continue;
    }
    texts.insert_or_assign(index, base::utf8_lossy(bytes));
  }
  return texts;
}

// A gate only: the parse result is dropped and the text itself is what goes into the list. `what`
// picks the grammar ("module" or program) and also appears in the log line.
bool parses(const std::string& text, std::string_view what, const std::string& name) {
  auto parsed = what == "module" ? js::parse_module(text, name) : js::parse_program(text);
  if (parsed) return true;
  write_stderr_line("engine: skipping unparseable " + std::string(what) + " " + name + ": " + parsed.error() + "\n");
  return false;
}

// A module script's graph appended as wrapped modules; the prelude goes
// first, once per page.
void append_module_graph(const ScriptCandidate& c, size_t index, std::optional<std::string> root_source,
                         std::span<const security::CspPolicy> policies, const ScriptPage& page, bool& prelude,
                         std::vector<PageScript>& out) {
  // An inline module needs a page URL for its own; without one it is skipped.
  if (!c.url && !page.base_url) return;
  // The flag lives in collect_scripts and is shared by all its module scripts. The prelude goes in
  // before the graph is loaded, so it stays in the list even if this graph is then rejected.
  if (!prelude) {
    out.push_back({ScriptKind::Module, std::nullopt, std::string(kModulePrelude)});
    prelude = true;
  }
  url::Url root;
  if (c.url) {
    root = *c.url;
  } else {
    // The candidate index gives each inline module a URL of its own: the one at index 3 gets the
    // page's base with the fragment "#inline-module-3".
    std::optional<url::Url> u = url::parse("#inline-module-" + std::to_string(index), &*page.base_url);
    root = u ? std::move(*u) : *page.base_url;
  }
  const url::Url& self = page.document_url ? *page.document_url : *page.base_url;
  // Called by the graph loader with a module URL; a false answer keeps that module out and is
  // logged here.
  const ModuleAllowed allowed = [&](const url::Url& u) {
    if (csp_allows_module_url(policies, self, u)) return true;
    write_stderr_line("[csp] blocked " + u.serialize() + "\n");
    return false;
  };
  const std::vector<url::Url> roots{root};
  ModuleGraph graph =
      load_module_graph(roots, page_module_source(root, std::move(root_source), page.local_files), allowed);
  // A rejected graph adds none of its modules; the page's other scripts are unaffected.
  if (graph.rejected) return;
  for (auto& [u, text] : graph.modules) {
    std::string name = u.serialize();
    // Modules are judged one by one: an unparseable one is left out and the rest of the graph is
    // still appended, in the graph's order.
    if (!parses(text, "module", name)) continue;
    out.push_back({ScriptKind::Module, std::move(name), std::move(text), std::nullopt, true});
  }
}

// Sizes the images whose data: source scripts have just set: network
// sources are never fetched here, and an image sized once keeps its size.
void size_new_data_images(const dom::Document& doc) {
  std::vector<std::pair<dom::NodeId, url::Url>> pairs;
  // A data: URL is absolute and resolves against any base, while a relative path does not resolve
  // against about:blank and so drops out here.
  resolve_lazy_images(doc, doc.root(), *url::parse("about:blank"), pairs);
  for (const auto& [node, u] : pairs) {
    // The size test comes first, so an image already known costs no decoding on later relayouts.
    if (has_image_size(node) || !u.serialize().starts_with("data:")) continue;
    const std::optional<std::vector<uint8_t>> bytes = fetch_image(u, std::nullopt, false);
    if (!bytes) continue;
    // Raster formats are tried before SVG. If neither works no size is remembered, and the next
    // relayout tries the image again.
    if (auto decoded = media::decode_image(*bytes)) {
      remember_image_size(node, static_cast<float>(decoded->width), static_cast<float>(decoded->height));
    } else if (auto svg = rasterize_img_svg(doc, node, u, *bytes)) {
      remember_image_size(node, static_cast<float>(svg->width), static_cast<float>(svg->height));
    }
  }
}

}  // namespace

namespace {

// The classic scripts in run order with external sources loaded through
// the script engine's own fetcher in document order (the page road of the
// `page` and `wpt` commands).
ScriptsWithSources ordered_scripts_with_sources(const dom::Document& doc) {
  if (base::env_value_now("OMBRIX_NO_JS")) return {};
  std::vector<ScriptCandidate> candidates;
  // No base is passed because this path hands the source as written to the script engine's fetcher
  // and does not read the candidate's URL.
  collect_script_elements(doc, nullptr, candidates);
  ScriptsWithSources out;
  std::vector<js::PageScript>& scripts = out.scripts;
  // Two passes over one list give run order: for deferred A, plain B, plain C, deferred D the
  // result is B, C, A, D. Module scripts are left out of both passes.
  for (bool deferred_pass : {false, true}) {
    for (ScriptCandidate& c : candidates) {
      if (c.module || c.deferred != deferred_pass) continue;
      // The reference is good only until the next emplace_back, which may move the elements; it is
      // not used beyond this round.
      js::PageScript& script = scripts.emplace_back();
      script.deferred = c.deferred;
      if (!c.deferred) script.parser_node = c.node;
      if (c.src) {
        script.url = c.src;
        base::Result<std::string> text = js::fetch_script_source(*c.src);
        if (text) script.text = std::move(*text);
        else out.failures.push_back({scripts.size() - 1, text.error(), c.node});
        continue;
      }
      // One that does not parse stays in the list: the page runner reports
      // it as the page's own "SyntaxError: " console line, in its turn.
      script.text = std::move(c.inline_text);
    }
  }
  return out;
}

}  // namespace

// An error means the URL did not parse or the fetch itself failed. The HTTP status is passed on
// unjudged, and the URL returned is the response's, not the one asked for.
base::Result<js::ScriptResponse> fetch_script_response(std::string_view absolute_url) {
  std::optional<url::Url> u = url::parse(absolute_url);
  if (!u) return std::unexpected("cannot resolve script url " + std::string(absolute_url));
  base::Result<net::FetchResponse> r = net::fetch(*u);
  if (!r) return std::unexpected(r.error());
  return js::ScriptResponse{r->status, r->text(), std::string(r->header("content-type").value_or("")),
                            r->url.serialize()};
}

js::ScriptFetchResult fetch_request_response(const js::ScriptFetchRequest& request) {
  return js::net_script_fetch_request(request);
}

std::string_view script_kind_name(ScriptKind kind) {
  switch (kind) {
    case ScriptKind::Classic: return "classic";
    case ScriptKind::Defer: return "defer";
    case ScriptKind::Module: return "module";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn when a new kind is not handled.
  return "classic";
}

// Works in stages: find the elements, drop those the policies refuse, fetch the remaining bodies
// together, then parse and order them. A script that fails at any stage is left out and the others
// carry on.
std::vector<PageScript> collect_scripts(const dom::Document& doc, const ScriptPage& page) {
  if (base::env_value_now("OMBRIX_NO_JS")) return {};
  std::vector<ScriptCandidate> found;
  collect_script_elements(doc, page.base_url ? &*page.base_url : nullptr, found);
  std::vector<ScriptCandidate> candidates;
  // An external script whose source did not resolve is dropped here; an inline one has no `src`
  // and stays.
  for (ScriptCandidate& c : found)
    if (!c.src || c.url) candidates.push_back(std::move(c));

  // Policies come before the fetch, so a refused script is never requested. The list also has to
  // be final by then, since bodies are matched to candidates by their index in it.
  const std::vector<security::CspPolicy> policies = page_policies(doc, page);
  if (!policies.empty()) {
    std::vector<ScriptCandidate> kept;
    for (ScriptCandidate& c : candidates)
      if (csp_allows_script(policies, page, c)) kept.push_back(std::move(c));
    candidates = std::move(kept);
  }
  std::unordered_map<size_t, std::string> fetched = fetch_script_bodies(candidates, page);

  std::vector<PageScript> out;
  bool prelude = false;
  // Plain scripts first, then the deferred ones. Module scripts count as deferred, so they share
  // the second pass with defer scripts in document order.
  for (bool deferred_pass : {false, true}) {
    for (size_t i = 0; i < candidates.size(); ++i) {
      ScriptCandidate& c = candidates[i];
      if (c.deferred != deferred_pass) continue;
      std::optional<std::string> text;
      if (c.url) {
        auto it = fetched.find(i);
        if (it == fetched.end()) continue;
        text = std::move(it->second);
      } else {
        // Moving the text out is fine because a candidate is taken up in exactly one of the two
        // passes.
        text = std::move(c.inline_text);
      }
      if (c.module) {
        append_module_graph(c, i, std::move(text), policies, page, prelude, out);
        continue;
      }
      const std::string name = c.url ? c.url->serialize() : std::string("inline script");
      if (!parses(*text, "script", name)) continue;
      // A deferred script gets no parser node, since it does not run at its element's place in the
      // parse.
      out.push_back({c.deferred ? ScriptKind::Defer : ScriptKind::Classic,
                     c.url ? std::optional<std::string>(name) : std::nullopt, std::move(*text),
                     c.deferred ? std::nullopt : std::optional<dom::NodeId>(c.node)});
    }
  }
  return out;
}

// Copies the scripts and keeps their order; Defer and Module both turn into deferred scripts for
// the runner, and only Classic does not.
std::vector<js::PageScript> run_list(const std::vector<PageScript>& scripts) {
  std::vector<js::PageScript> out;
  out.reserve(scripts.size());
  for (const PageScript& s : scripts)
    out.push_back({s.url, s.text, s.parser_node, s.kind != ScriptKind::Classic, s.module_code});
  return out;
}

ScriptsWithSources collect_scripts_with_sources(const dom::Document& doc) { return ordered_scripts_with_sources(doc); }

js::NodeBoxMap script_boxes(const layout::GeometryMap& geometry, const layout::GeometryQuads& quads) {
  js::NodeBoxMap boxes;
  boxes.reserve(geometry.size());
  for (const auto& [node, rect] : geometry) {
    js::NodeBox box{rect.x, rect.y, rect.width, rect.height};
    // Only some nodes have a quad. For those the four corners are added to the box, and the
    // upright rectangle is kept beside them.
    if (auto q = quads.find(node); q != quads.end()) {
      box.turned = true;
      std::copy(std::begin(q->second.x), std::end(q->second.x), box.corner_x);
      std::copy(std::begin(q->second.y), std::end(q->second.y), box.corner_y);
    }
    boxes.emplace(node, box);
  }
  return boxes;
}

// Brings the boxes scripts can read up to date: style text, image sizes, layout, then a new
// snapshot. It works on the thread's current page, so set_current_page has to have run first.
void relayout_for_script() {
  std::optional<CurrentPage> page = current_page();
  // A document being changed cannot be borrowed for reading at the same time. The call then does
  // nothing and the previous snapshot stays in place.
  if (!page || !page->document || page->document->is_mutably_borrowed()) return;
  auto doc = page->document->borrow();
  std::string style_text;
  collect_style_text(*doc, doc->root(), style_text);
  // Appended last so that the given CSS wins over the page's own rules on ties.
  style_text += page->author_css;
  // Has to come before set_image_sizes, or the sizes found now would miss this layout.
  size_new_data_images(*doc);
  layout::set_image_sizes(remembered_image_sizes());
  // Text is measured approximately, without loading fonts, so these boxes can differ from those of
  // the final render.
  const layout::ApproxTextMeasure measure;
  auto laid_out = layout::style_and_layout(*doc, style_text, static_cast<float>(page->viewport_width), measure);
  if (!laid_out) {
    // An empty snapshot replaces the old one, so scripts do not go on reading boxes of an earlier
    // layout.
    js::set_layout_snapshot(js::NodeBoxMap());
    return;
  }
  layout::GeometryQuads quads;
  const layout::GeometryMap geometry = layout::collect_geometry(laid_out->root, laid_out->styles, &quads);
  js::set_layout_snapshot(script_boxes(geometry, quads));
}

}  // namespace shot
