// styles: the computed styles of an HTML page, element by element.
#if __has_include("html/parser.h") && __has_include("css/style_document.h")
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "css/length.h"
#include "css/property_table.h"
#include "css/rule_index.h"
#include "css/style_document.h"
#include "html/parser.h"
#include "page_elements.h"
#include "page_sheet.h"

namespace {

constexpr const char* kPseudoNames[css::kPseudoElementKinds] = {"::before", "::after", "::placeholder", "::marker",
                                                                "::first-letter"};

// The properties asked for with --props, each read by number when the
// property table knows it, in name order (the order the lines are printed in).
struct WantedProperty {
  std::string name;
  std::optional<css::PropertyId> id;  // none for custom and unknown names
};

std::vector<WantedProperty> wanted_properties(const std::string* list) {
  std::vector<WantedProperty> wanted;
  if (list == nullptr) return wanted;
  for (std::string_view p : css::split_top_level_commas(*list))
    if (!p.empty() && std::none_of(wanted.begin(), wanted.end(), [&](const WantedProperty& w) { return w.name == p; }))
      wanted.push_back({std::string(p), css::find_property_id(p)});
  std::sort(wanted.begin(), wanted.end(), [](const WantedProperty& a, const WantedProperty& b) { return a.name < b.name; });
  return wanted;
}

// Lines "HEAD NAME: VALUE", HEAD being `index` then `tail`, sorted by name
// and value.
void print_style(std::string& out, std::string_view index, std::string_view tail, const css::ComputedStyle& style,
                 const std::vector<WantedProperty>& wanted) {
  auto line = [&](std::string_view name, std::string_view value) {
    out += index;
    out += tail;
    out += name;
    out += ": ";
    out += value;
    out += '\n';
  };
  if (!wanted.empty()) {
    // The names are distinct and already in order.
    for (const WantedProperty& w : wanted)
      if (auto value = w.id ? style.get(*w.id) : style.get(w.name)) line(w.name, *value);
    return;
  }
  std::vector<std::pair<std::string_view, std::string_view>> entries = style.iter();
  std::sort(entries.begin(), entries.end());
  for (const auto& [name, value] : entries) line(name, value);
}

// Each node's style and its pseudo-elements' styles by node id, gathered in
// one walk over the table: a look-up per element and kind reaches a
// scattered hash node, mostly to find nothing, and on a large page those
// look-ups cost more than printing.
class StylesByNode {
 public:
  StylesByNode(const css::StyleTable& table, std::size_t nodes) {
    for (auto& slot : slots_) slot.assign(nodes, nullptr);
    for (const auto& [key, style] : table) {
      if (key < nodes) {
        slots_[0][key] = &style;
        continue;
      }
      for (int kind = 0; kind < css::kPseudoElementKinds; ++kind) {
        const std::uint64_t offset = css::kPseudoKeyOffset[kind];
        if (key >= offset && key - offset < nodes) {
          slots_[1 + kind][key - offset] = &style;
          break;
        }
      }
    }
  }
  const css::ComputedStyle* own(dom::NodeId id) const { return slots_[0][id]; }
  const css::ComputedStyle* pseudo(dom::NodeId id, int kind) const { return slots_[1 + kind][id]; }

 private:
  std::array<std::vector<const css::ComputedStyle*>, 1 + css::kPseudoElementKinds> slots_;
};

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
  const std::vector<WantedProperty> wanted = wanted_properties(parsed->option("props"));

  dom::Document doc = html::parse_document(*page);
  doc.attach_declarative_shadow_roots();
  auto sheet = cli::page_sheet(doc, parsed->option("css"));
  if (!sheet) return cli::fail(sheet.error());
  css::StyleTable table = css::style_document(doc, *sheet, width);
  std::string out;
  std::vector<dom::NodeId> elements = cli::page_elements(doc);
  const StylesByNode by_node(table, doc.size());
  std::string tail;
  for (size_t i = 0; i < elements.size(); ++i) {
    dom::NodeId id = elements[i];
    char digits[24];
    const std::string_view index(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, i).ptr - digits));
    if (const css::ComputedStyle* style = by_node.own(id)) {
      tail.assign(1, ' ');
      tail += doc.tag(id);
      tail += ' ';
      print_style(out, index, tail, *style, wanted);
    }
    for (int kind = 0; kind < css::kPseudoElementKinds; ++kind)
      if (const css::ComputedStyle* style = by_node.pseudo(id, kind)) {
        tail.assign(kPseudoNames[kind]);
        tail += ' ';
        print_style(out, index, tail, *style, wanted);
      }
  }
  cli::write_stdout(out);
  return cli::end_process(0);
}

}  // namespace

OMBRIX_CLI_COMMAND("styles", "styles FILE.html [--css FILE] [--width W] [--props a,b,...]",
                   "print the computed styles of a page: INDEX TAG PROPERTY: VALUE per line", run_styles);
#endif
