// The page road shared by `page` and `wpt`.
#if __has_include("shot/page_scripts.h")
#include "page_road.h"

#include <memory>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/dom_bindings.h"
#include "js/event_objects.h"
#include "js/vm.h"
#include "shot/engine_thread_state.h"
#include "shot/page_scripts.h"

namespace cli {

void run_page_road(const std::string& html_text, PageRoad road) {
  std::string_view type = road.content_type;
  // The type without parameters, trimmed and lowercased: "Text/HTML; charset=utf-8" gives
  // "text/html". With no ';' the find yields npos and the whole text is kept.
  const std::string essence = base::to_ascii_lower(base::trim_ascii_space(type.substr(0, type.find(';'))));
  const bool xml = js::is_xml_mime_type(essence);
  dom::Document parsed = xml ? js::parse_xml_page(html_text, essence) : html::parse_document(html_text);
  // These three steps apply to HTML pages only. A page parsed as XML goes straight on to the
  // header values below.
  if (!xml) {
    js::settle_document_encoding(parsed, road.content_type);
    parsed.attach_declarative_shadow_roots();
    parsed.apply_autofocus();
  }
  // The header texts are set while the document is still a plain local value; two lines on it is
  // moved into the shared document and `parsed` must not be used again.
  parsed.set_last_modified(std::move(road.last_modified));
  parsed.set_http_content_language(std::move(road.content_language));
  const dom::SharedDocument doc = dom::make_shared_document(std::move(parsed));
  // Viewport, URL, current page and layout callback are all in place before a script runs, since
  // the scripts run against this state.
  js::set_viewport_size(static_cast<float>(road.width), road.height);
  js::store_page_string(road.url);
  shot::set_current_page(doc, "", road.width);
  js::set_layout_callback(shot::relayout_for_script);
  std::vector<js::PageScript> scripts;
  if (road.external_scripts) {
    js::set_script_fetcher(shot::fetch_script_response);
    js::set_request_fetcher(shot::fetch_request_response);
    js::set_request_answer_at_hand(js::net_script_answer_at_hand);
    js::reset_script_source_count();
    shot::ScriptsWithSources collected;
    {
      // The borrow ends with this inner block, before the scripts run against the same document.
      auto d = doc->borrow();
      collected = shot::collect_scripts_with_sources(*d);
    }
    scripts = std::move(collected.scripts);
    // Must happen before run_page_scripts, which receives the failed loads through the options.
    road.options.load_failures = std::move(collected.failures);
  } else {
    auto d = doc->borrow();
    scripts = shot::run_list(shot::collect_scripts(*d, {}));
  }
  js::set_console_sink(std::move(road.console));
  std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts, road.options);
  // Runs while the console sink, layout callback and fetchers are still installed, so input sent
  // to the live page can still use them. `done` below runs after they are cleared.
  if (road.settled) road.settled(*vm, doc);
  js::set_console_sink(nullptr);
  js::set_layout_callback(nullptr);
  js::set_script_fetcher(nullptr);
  js::set_request_fetcher(nullptr);
  js::set_request_answer_at_hand(nullptr);
  if (road.done) {
    auto d = doc->borrow();
    road.done(*d);
  }
  // Takes ownership of the vm, so it comes last: `done` has read the document by then.
  js::end_page(std::move(vm));
}

}  // namespace cli
#endif
