// The margin collapsing quirks of quirks-mode documents (HTML §15.3.10):
// the default block margins of the first and last content in body and table
// cells are dropped, as legacy pages laid out for them expect.
#include <algorithm>
#include <string_view>

#include "css/presentational_hints.h"

namespace css {

namespace {

// "Elements with default margins".
constexpr std::string_view kDefaultMarginTags[] = {"blockquote", "dir", "dl", "h1",  "h2",        "h3",  "h4", "h5",
                                                   "h6",         "listing", "menu", "ol", "p", "plaintext", "pre", "ul",
                                                   "xmp"};

bool is_inter_element_white_space(std::string_view text) {
  return text.find_first_not_of(" \t\n\f\r") == std::string_view::npos;
}

// A text node that is not inter-element white space, or an element.
bool is_substantial(const dom::Document& doc, dom::NodeId id) {
  const dom::Node& n = doc.node(id);
  if (n.is_element()) return true;
  const std::string* text = n.is_text() ? n.text() : nullptr;
  return text && !is_inter_element_white_space(*text);
}

// An element with no substantial child.
bool is_blank(const dom::Document& doc, dom::NodeId id) {
  const std::vector<dom::NodeId>& kids = doc.node(id).children;
  return std::none_of(kids.begin(), kids.end(), [&](dom::NodeId k) { return is_substantial(doc, k); });
}

}  // namespace

void margin_collapsing_quirks(const dom::Document& doc, dom::NodeId node, std::string_view tag, PropertyMap& props) {
  if (!doc.quirks_mode() || std::find(std::begin(kDefaultMarginTags), std::end(kDefaultMarginTags), tag) ==
                                std::end(kDefaultMarginTags))
    return;
  const std::optional<dom::NodeId> parent = doc.parent(node);
  if (!parent) return;
  const std::string_view parent_tag = doc.tag(*parent);
  const bool in_cell = parent_tag == "td" || parent_tag == "th";
  if (!in_cell && parent_tag != "body") return;
  const std::vector<dom::NodeId>& siblings = doc.node(*parent).children;
  const auto at = std::find(siblings.begin(), siblings.end(), node);
  if (at == siblings.end()) return;
  const bool first = std::none_of(siblings.begin(), at, [&](dom::NodeId s) { return is_substantial(doc, s); });
  const bool last = std::none_of(at + 1, siblings.end(), [&](dom::NodeId s) { return is_substantial(doc, s); });
  const bool blank = (first || (in_cell && last)) && is_blank(doc, node);
  if (first) {
    set_property(props, "margin-top", "0");
    if (blank) set_property(props, "margin-bottom", "0");
  }
  if (in_cell && last) {
    if (blank) set_property(props, "margin-top", "0");
    if (tag == "p") set_property(props, "margin-bottom", "0");
  }
}

}  // namespace css
