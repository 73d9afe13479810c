// styles: the computed styles of an HTML page, element by element.
#if __has_include("html/parser.h") && __has_include("css/style_document.h")
#include <algorithm>
#include <string>
#include <vector>

#include "command.h"
#include "css/length.h"
#include "css/rule_index.h"
#include "css/style_document.h"
#include "html/parser.h"
#include "page_elements.h"
#include "page_sheet.h"

namespace {

constexpr const char* kPseudoNames[css::kPseudoElementKinds] = {"::before", "::after", "::placeholder", "::marker",
                                                                "::first-letter"};

void print_style(std::string& out, const std::string& head, const css::ComputedStyle& style,
                 const std::vector<std::string>& wanted) {
  std::vector<std::pair<std::string_view, std::string_view>> entries;
  if (wanted.empty()) {
    entries = style.iter();
  } else {
    // Only the names asked for: each is looked up, not every entry listed.
    for (const std::string& name : wanted)
      if (auto value = style.get(name)) entries.emplace_back(name, *value);
  }
  std::sort(entries.begin(), entries.end());
  for (const auto& [name, value] : entries) {
    out += head;
    out += name;
    out += ": ";
    out += value;
    out += '\n';
  }
}

int run_styles(cli::Args args) {
  auto parsed = cli::parse_args(args, {"css", "width", "props"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1) return cli::fail("usage: styles FILE.html [--css FILE] [--width W] [--props a,b,...]");
  auto page = cli::read_input(&parsed->positional[0]);
  if (!page) return cli::fail(page.error());
  float width = css::kUnboundedViewportWidth;
  if (const std::string* w = parsed->option("width")) {
    auto v = css::parse_number(*w, false);
    if (!v || *v < 0) return cli::fail("bad width: " + *w);
    width = *v;
  }
  std::vector<std::string> wanted;
  if (const std::string* props = parsed->option("props"))
    for (std::string_view p : css::split_top_level_commas(*props))
      if (!p.empty() && std::find(wanted.begin(), wanted.end(), p) == wanted.end()) wanted.emplace_back(p);

  dom::Document doc = html::parse_document(*page);
  doc.attach_declarative_shadow_roots();
  auto sheet = cli::page_sheet(doc, parsed->option("css"));
  if (!sheet) return cli::fail(sheet.error());
  css::StyleTable table = css::style_document(doc, *sheet, width);
  std::string out;
  std::vector<dom::NodeId> elements = cli::page_elements(doc);
  for (size_t i = 0; i < elements.size(); ++i) {
    dom::NodeId id = elements[i];
    if (auto it = table.find(id); it != table.end())
      print_style(out, std::to_string(i) + " " + std::string(doc.tag(id)) + " ", it->second, wanted);
    for (int kind = 0; kind < css::kPseudoElementKinds; ++kind)
      if (auto it = table.find(id + css::kPseudoKeyOffset[kind]); it != table.end())
        print_style(out, std::to_string(i) + kPseudoNames[kind] + " ", it->second, wanted);
  }
  cli::write_stdout(out);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("styles", "styles FILE.html [--css FILE] [--width W] [--props a,b,...]",
                   "print the computed styles of a page: INDEX TAG PROPERTY: VALUE per line", run_styles);
#endif
