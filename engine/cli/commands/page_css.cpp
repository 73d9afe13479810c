// page-css [--font-scan] [--css FILE] FILE.html: the author style text of a
//   document's <style> elements followed by the sheet text of --css, or with
//   --font-scan the text the system-font resolution scans.
// page-css URL: the page's external CSS text as the page loader builds it
//   (each linked sheet's url() values made absolute, its imports inlined).
#include "base/file.h"
#include "command.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "shot/load_page.h"
#include "shot/page_style_text.h"
#include "url/url.h"

namespace {

int run_page_css(cli::Args args) {
  auto parsed = cli::parse_args(args, {"css"}, {"font-scan"});
  if (!parsed || parsed->positional.size() != 1)
    return cli::fail("usage: page-css [--font-scan] [--css FILE] FILE.html | page-css URL");
  if (auto u = url::parse(parsed->positional[0]); u && (u->scheme == "http" || u->scheme == "https")) {
    auto page = shot::load_page(parsed->positional[0], 1280);
    if (!page) return cli::fail(page.error());
    cli::write_stdout(page->external_css);
    return 0;
  }
  auto html = cli::read_input(&parsed->positional[0]);
  if (!html) return cli::fail(html.error());
  std::string sheet;
  if (const std::string* path = parsed->option("css")) {
    auto text = base::read_file(*path);
    if (!text) return cli::fail(text.error());
    sheet = std::move(*text);
  }
  const dom::SharedDocument doc = dom::make_shared_document(html::parse_document(*html));
  cli::write_stdout(parsed->has_flag("font-scan") ? shot::font_scan_text(doc, sheet) : shot::page_css_text(doc, sheet));
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("page-css", "page-css [--font-scan] [--css FILE] FILE.html | page-css URL",
                   "the author style text of a document, the text its fonts are resolved from, or a page's "
                   "external CSS after url() rewriting and @import inlining",
                   run_page_css);
