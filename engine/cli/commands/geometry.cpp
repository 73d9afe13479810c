// geometry, hit-test and links: the geometry queries of a laid-out page.
#if __has_include("html/parser.h") && __has_include("layout/geometry.h")
#include "layout/geometry.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/json.h"
#include "box_json.h"
#include "command.h"
#include "css/length.h"
#include "layout/hit_test.h"
#include "layout/links.h"
#include "page_elements.h"
#include "page_layout.h"
#include "url/url.h"

namespace {

// Element id → its pre-order index, as `select` and `layout` number them.
std::unordered_map<dom::NodeId, size_t> element_indexes(const dom::Document& doc) {
  // Numbers follow the order of page_elements, starting at 0, so a caller can translate a node id
  // into the number that the output shows. Geometry output counts over the same list.
  std::unordered_map<dom::NodeId, size_t> out;
  std::vector<dom::NodeId> elements = cli::page_elements(doc);
  for (size_t i = 0; i < elements.size(); ++i) out.emplace(elements[i], i);
  return out;
}

// Appends the four fields without braces, so a caller can put its own keys before or after them in
// the same object. It writes no comma at either end; the caller adds those.
void append_rect_fields(std::string& out, const layout::Rect& r) {
  const std::pair<const char*, float> fields[] = {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
  bool first = true;
  for (const auto& [key, value] : fields) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += key;
    out += "\":";
    cli::append_json_number(out, value);
  }
}

// Keeps a missing text apart from an empty one: the first prints as null, the second as a quoted
// empty string.
void append_json_string_or_null(std::string& out, const std::optional<std::string>& text) {
  if (text)
    base::append_json_string(out, *text);
  else
    out += "null";
}

int run_geometry(cli::Args args) {
  auto parsed = cli::parse_args(args, {"css", "width", "measure"});
  if (!parsed) return cli::fail(parsed.error());
  const char* usage = "usage: geometry FILE.html --width W [--css FILE] [--measure approx|ahem]";
  if (parsed->positional.size() != 1) return cli::fail(usage);
  auto page_args = cli::page_layout_args(*parsed, usage);
  if (!page_args) return cli::fail(page_args.error());
  auto page = cli::read_input(&parsed->positional[0]);
  if (!page) return cli::fail(page.error());
  std::string out;
  // The callback's string and the returned one both carry an error message, and an empty one means
  // success. Output is collected in out and written only after that test, so a failed run prints
  // no partial lines.
  std::string error = cli::run_on_laid_out_page(
      *page, parsed->option("css"), *page_args, "", [&](const dom::Document& doc, const layout::StyledLayout& laid) {
        const layout::GeometryMap map = layout::collect_geometry(laid.root, laid.styles);
        std::vector<dom::NodeId> elements = cli::page_elements(doc);
        for (size_t i = 0; i < elements.size(); ++i) {
          auto it = map.find(elements[i]);
          // An element without an entry in the map is skipped but still uses up its number. If
          // element 2 has none, the lines are numbered 0, 1, 3, which keeps them in step with the
          // other commands.
          if (it == map.end()) continue;
          out += "{\"node\":" + std::to_string(i) + ",\"tag\":";
          base::append_json_string(out, doc.tag(elements[i]));
          out += ',';
          append_rect_fields(out, it->second);
          out += "}\n";
        }
        return std::string();
      });
  if (!error.empty()) return cli::fail(error);
  cli::write_stdout(out);
  return 0;
}

// Returns no value for text that does not parse, which lets the caller say whether x or y was
// wrong.
std::optional<float> read_coordinate(const std::string& text) { return css::parse_number(text, true); }

int run_hit_test(cli::Args args) {
  auto parsed = cli::parse_args(args, {"css", "width", "measure"});
  if (!parsed) return cli::fail(parsed.error());
  const char* usage = "usage: hit-test FILE.html --width W X Y [--css FILE] [--measure approx|ahem]";
  if (parsed->positional.size() != 3) return cli::fail(usage);
  auto page_args = cli::page_layout_args(*parsed, usage);
  if (!page_args) return cli::fail(page_args.error());
  // Both coordinates are checked before the page is read, so a bad number fails without consuming
  // standard input or laying anything out.
  auto x = read_coordinate(parsed->positional[1]);
  if (!x) return cli::fail("bad x: " + parsed->positional[1]);
  auto y = read_coordinate(parsed->positional[2]);
  if (!y) return cli::fail("bad y: " + parsed->positional[2]);
  auto page = cli::read_input(&parsed->positional[0]);
  if (!page) return cli::fail(page.error());
  std::string out;
  std::string error = cli::run_on_laid_out_page(
      *page, parsed->option("css"), *page_args, "", [&](const dom::Document& doc, const layout::StyledLayout& laid) {
        auto hit = layout::hit_test(laid.root, *x, *y);
        // The hit may be a node other than an element, so it is mapped to one first. No hit and no
        // element for the hit both end in the same "null" line.
        auto element = hit ? layout::node_element(doc, *hit) : std::nullopt;
        if (!element) {
          out = "null\n";
          return std::string();
        }
        auto indexes = element_indexes(doc);
        auto index = indexes.find(*element);
        // An element that page_elements does not list still gets a line with its tag, but with
        // null as its number.
        out = "{\"node\":" + (index != indexes.end() ? std::to_string(index->second) : std::string("null"));
        out += ",\"tag\":";
        base::append_json_string(out, doc.tag(*element));
        out += ",\"href\":";
        // The link is looked up by a second query at the same point, so href can come from
        // something other than the reported element; null means no link there.
        append_json_string_or_null(out, layout::element_href_at(laid.root, doc, *x, *y));
        out += "}\n";
        return std::string();
      });
  if (!error.empty()) return cli::fail(error);
  cli::write_stdout(out);
  return 0;
}

// The page's own URL: a file URL for a file, about:blank for standard input.
std::optional<url::Url> page_file_url(const std::string& path) {
  // Standard input has no path to build a URL from.
  if (path == "-") return url::parse("about:blank");
  std::error_code ec;
  // A file URL needs a full path, so a relative name is resolved against the current directory.
  // The error code form reports failure as a value, which becomes nullopt instead of an exception.
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return std::nullopt;
  // "%", "?" and "#" in a file name are name characters, not URL syntax.
  std::string text = "file://";
  for (char c : absolute.string()) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      text += '%';
      // The cast keeps the shifted value between 0 and 15 even where char is signed.
      text += kHex[static_cast<unsigned char>(c) >> 4];
      text += kHex[c & 15];
    } else {
      text += c;
    }
  }
  return url::parse(text);
}

int run_links(cli::Args args) {
  auto parsed = cli::parse_args(args, {"css", "width", "measure", "base"});
  if (!parsed) return cli::fail(parsed.error());
  const char* usage = "usage: links FILE.html --width W [--base URL] [--css FILE] [--measure approx|ahem]";
  if (parsed->positional.size() != 1) return cli::fail(usage);
  auto page_args = cli::page_layout_args(*parsed, usage);
  if (!page_args) return cli::fail(page_args.error());
  // Filled on both paths below, or the command has already failed, so the callback can dereference
  // it without a test.
  std::optional<url::Url> base;
  // An explicit --base replaces the page's own URL entirely. Either way the base is settled before
  // the page is read, so a bad one fails early.
  if (const std::string* given = parsed->option("base")) {
    base = url::parse(*given);
    if (!base) return cli::fail("bad base URL: " + *given);
  } else {
    base = page_file_url(parsed->positional[0]);
    if (!base) return cli::fail("cannot name the page's URL: " + parsed->positional[0]);
  }
  auto page = cli::read_input(&parsed->positional[0]);
  if (!page) return cli::fail(page.error());
  std::string out;
  std::string error = cli::run_on_laid_out_page(
      *page, parsed->option("css"), *page_args, "", [&](const dom::Document& doc, const layout::StyledLayout& laid) {
        // Prints one line per collected link: its rectangle, the href as written, and the resolved
        // URL. A link that does not resolve keeps its line with a null URL, so it is not silently
        // lost.
        for (const layout::ResolvedLink& link : layout::collect_resolved_links(laid.root, doc, *base)) {
          out += '{';
          append_rect_fields(out, link.rect);
          out += ",\"href\":";
          base::append_json_string(out, link.href);
          out += ",\"url\":";
          append_json_string_or_null(out, link.url);
          out += "}\n";
        }
        return std::string();
      });
  if (!error.empty()) return cli::fail(error);
  cli::write_stdout(out);
  return 0;
}

}  // namespace

// Each of these three usage texts repeats the one inside its command function, so a changed option
// must be edited in both places.
OMBRIX_CLI_COMMAND("geometry", "geometry FILE.html --width W [--css FILE] [--measure approx|ahem]",
                   "print each element's page rectangle (transforms applied) as JSON lines", run_geometry);
OMBRIX_CLI_COMMAND("hit-test", "hit-test FILE.html --width W X Y [--css FILE] [--measure approx|ahem]",
                   "print the element under a point and its link (raw href), or null", run_hit_test);
OMBRIX_CLI_COMMAND("links", "links FILE.html --width W [--base URL] [--css FILE] [--measure approx|ahem]",
                   "print every link box with its raw href and the URL it resolves to (null when refused)", run_links);
#endif
