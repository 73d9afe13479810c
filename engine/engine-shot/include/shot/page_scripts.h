#pragma once
// A page's scripts for the script engine, and the relayout the engine calls
// when a script reads geometry while the layout is stale.
#include <optional>
#include <vector>

#include "dom/document.h"
#include "js/dom_bindings.h"
#include "js/event_objects.h"
#include "js/page_fetch.h"
#include "js/page_scripts.h"
#include "layout/geometry.h"
#include "url/url.h"

namespace shot {

// The page's classic scripts in run order (first the scripts without defer,
// then the deferred ones, each in document order), each checked to parse; a
// script that does not parse is left out with an "engine: skipping
// unparseable script" line on standard error. Empty when OMBRIX_NO_JS is set
// (read on every call). Inline scripts only: external and module scripts are
// not loaded here.
std::vector<js::PageScript> collect_scripts(const dom::Document& doc, const std::optional<url::Url>& page_url);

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

// The geometry of a layout as the script engine's box map.
js::NodeBoxMap script_boxes(const layout::GeometryMap& geometry);

// The relayout callback: styles and lays out the thread's current page with
// the font-free measurer and hands the boxes to the script engine. Nothing
// happens without a current page or while its document is being changed.
void relayout_for_script();

}  // namespace shot
