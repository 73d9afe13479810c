#pragma once
// A page's scripts for the script engine, and the relayout the engine calls
// when a script reads geometry while the layout is stale.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dom/document.h"
#include "js/dom_bindings.h"
#include "js/event_objects.h"
#include "js/page_fetch.h"
#include "js/page_scripts.h"
#include "layout/geometry.h"
#include "url/url.h"

namespace shot {

// How a listed script runs: in the first pass (classic), in the second pass
// in document order (defer), or as one module of a module script's graph
// (module, also the module prelude).
enum class ScriptKind : uint8_t { Classic, Defer, Module };
std::string_view script_kind_name(ScriptKind kind);

// One script of the page in run order: the serialised URL of an external
// classic script or of a module (none for inline scripts and the module
// prelude) and the text to run.
struct PageScript {
  ScriptKind kind = ScriptKind::Classic;
  std::optional<std::string> url;
  std::string text;
  // The element of a classic script the parser runs on its way.
  std::optional<dom::NodeId> parser_node;
  // A module's own text, read as a module (the prelude is a classic script).
  bool module_code = false;
};

// What a page's scripts are resolved, checked and fetched against.
struct ScriptPage {
  // The base URL external sources resolve against; none: inline scripts only.
  std::optional<url::Url> base_url;
  // The document's own URL, the origin 'self' stands for; the base URL when none.
  std::optional<url::Url> document_url;
  // The document response's Content-Security-Policy and -Report-Only header values.
  std::vector<std::string> csp_headers;
  std::vector<std::string> csp_report_only_headers;
  // Whether external sources may be local files (a local page).
  bool local_files = false;
};

// The external sources are fetched together under this budget.
inline constexpr std::chrono::seconds kScriptBudget{30};

// The page's scripts in run order: first the classic scripts without defer,
// then the deferred ones and the module scripts (each standing for its
// graph, the module prelude once before the first), each pass in document
// order. The page's Content Security Policy (the response's header policies,
// then its <meta> policies) removes scripts with a "[csp] blocked " line,
// external sources are fetched in one batch and checked against their
// integrity attribute ("[sri] REFUSED " lines), and a script that does not
// parse is left out with an "engine: skipping unparseable script" line; all
// on standard error. Empty when OMBRIX_NO_JS is set (read on every call).
std::vector<PageScript> collect_scripts(const dom::Document& doc, const ScriptPage& page);

// The list as the script engine's page entry takes it.
std::vector<js::PageScript> run_list(const std::vector<PageScript>& scripts);

// The same list with external classic scripts in their places: each source
// loaded through `js::fetch_script_source` in document order. A source that
// fails keeps its place (empty text) with a failure record for the page run.
struct ScriptsWithSources {
  std::vector<js::PageScript> scripts;
  std::vector<js::ScriptLoadFailure> failures;
};
ScriptsWithSources collect_scripts_with_sources(const dom::Document& doc);

// The script fetcher over the network stack (GET, redirects followed, a
// fresh cookie jar), for `js::set_script_fetcher`.
base::Result<js::ScriptResponse> fetch_script_response(std::string_view absolute_url);
// The request fetcher of fetch() and XMLHttpRequest over `net::script_fetch`
// (its method and header checks, redirects followed, a fresh cookie jar),
// for `js::set_request_fetcher`; safe on any thread.
js::ScriptFetchResult fetch_request_response(const js::ScriptFetchRequest& request);

// The geometry of a layout as the script engine's box map, the turned
// boxes with their corners.
js::NodeBoxMap script_boxes(const layout::GeometryMap& geometry, const layout::GeometryQuads& quads = {});

// The relayout callback: styles and lays out the thread's current page with
// the font-free measurer and hands the boxes to the script engine. Nothing
// happens without a current page or while its document is being changed.
void relayout_for_script();

}  // namespace shot
