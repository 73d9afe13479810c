#pragma once
// The page road of `page` and `wpt`: an HTML (or XML) text parsed as the
// page at a URL, its scripts run against its document through the DOM bindings, and
// the document handed to the caller before the realm goes.
#include <cstdint>
#include <functional>
#include <string>

#include "dom/document.h"
#include "dom/shared_document.h"
#include "js/page_scripts.h"

namespace js {
struct Vm;
}

namespace cli {

struct PageRoad {
  std::string url;
  uint32_t width = 1280;
  float height = 800.0f;
  // External classic scripts loaded through the network stack in document
  // order; otherwise inline scripts only.
  bool external_scripts = false;
  // The response's Last-Modified and Content-Language header texts.
  std::string last_modified, content_language;
  // The page's Content-Type: an XML MIME type (application/xhtml+xml,
  // image/svg+xml, text/xml...) is parsed as XML, any other as HTML, whose
  // encoding its charset (else its <meta>) names.
  std::string content_type = "text/html";
  // Each console line as it is written (level, text).
  std::function<void(uint8_t, std::string_view)> console;
  js::PageRunOptions options;
  // Called once the page settled, before `done`: input for the live page.
  std::function<void(js::Vm&, const dom::SharedDocument&)> settled;
  // The document once the page settled, before the realm is released.
  std::function<void(const dom::Document&)> done;
};

// Runs the page; call it on the layout thread (large stack).
void run_page_road(const std::string& html_text, PageRoad road);

}  // namespace cli
