// page: an HTML file parsed, its scripts run against its document, and the
// document printed as a headless browser's DOM dump shows it.
#if __has_include("shot/page_scripts.h")
#include <charconv>
#include <string>

#include "command.h"
#include "page_road.h"
#include "html/parser.h"
#include "html/tree_dump.h"
#include "js/dom_bindings.h"
#include "layout/driver.h"
#include "shot/page_scripts.h"

namespace {

constexpr const char* kPageUsage = "usage: page FILE.html [--url URL] [--width W] [--dump html|tree|none]";
constexpr uint32_t kMaxPageWidth = 16384;
constexpr float kPageViewportHeight = 800.0f;

enum class PageDump { Html, Tree, None };

bool read_page_width(const std::string& text, uint32_t& out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= 1 && out <= kMaxPageWidth;
}

// "<!DOCTYPE name>" and a line feed when the document has a doctype, then the
// markup of the document element and a line feed.
std::string dom_dump_text(const dom::Document& doc) {
  std::string out;
  for (dom::NodeId child : doc.node(doc.root()).children) {
    if (const dom::DoctypeData* doctype = doc.node(child).doctype()) {
      out += "<!DOCTYPE " + doctype->name + ">\n";
      break;
    }
  }
  if (auto html = html::document_element(doc)) out += js::serialize_html(doc, *html);
  out += '\n';
  return out;
}

void run_page(const std::string& html_text, const std::string& page_url, uint32_t width, PageDump dump) {
  cli::PageRoad road;
  road.url = page_url;
  road.width = width;
  road.height = kPageViewportHeight;
  // Console lines go out as they are written, so none is lost to the log's cap.
  road.console = [](uint8_t, std::string_view line) {
    std::string out(line);
    out += '\n';
    cli::write_stdout(out);
  };
  road.done = [dump](const dom::Document& d) {
    if (dump == PageDump::Html) cli::write_stdout(dom_dump_text(d));
    else if (dump == PageDump::Tree) cli::write_stdout(html::dump_tree(d, d.root()));
  };
  cli::run_page_road(html_text, std::move(road));
}

int run_page_command(cli::Args args) {
  auto parsed = cli::parse_args(args, {"url", "width", "dump"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1) return cli::fail(kPageUsage);
  uint32_t width = 1280;
  if (const std::string* w = parsed->option("width"); w && !read_page_width(*w, width))
    return cli::fail("page: bad width: " + *w);
  PageDump dump = PageDump::Html;
  if (const std::string* d = parsed->option("dump")) {
    if (*d == "html") dump = PageDump::Html;
    else if (*d == "tree") dump = PageDump::Tree;
    else if (*d == "none") dump = PageDump::None;
    else return cli::fail("page: bad dump: " + *d);
  }
  const std::string* url = parsed->option("url");
  const std::string page_url = url ? *url : std::string("about:blank");
  auto text = cli::read_input(&parsed->positional[0]);
  if (!text) return cli::fail(text.error());
  layout::run_on_layout_thread([&] { run_page(*text, page_url, width, dump); });
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("page", "page FILE.html [--url URL] [--width W] [--dump html|tree|none]",
                   "run an HTML file's scripts and print the resulting document", run_page_command);
#endif
