// Interface names of element tags, and the text form of node wrappers.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "builtins/html_interface_table.h"
#include "js/dom_wrappers.h"

namespace js {

// Maps element tags and document nodes to interface names, and renders node wrappers as text. Tag
// lookup is a binary search of the sorted row table, which both naming functions use: one also
// weighs namespace and custom element names, then falls back to the other for non-elements and the
// root. The text form takes a read borrow of the document and uses the plainer class name, except
// for links. The search depends on the rows being in the byte order that string_view comparison
// uses.
std::optional<std::string_view> html_interface_name(std::string_view tag) {
  const HtmlInterfaceRow* begin = kHtmlInterfaceRows;
  const HtmlInterfaceRow* end = kHtmlInterfaceRows + kHtmlInterfaceRowCount;
  const HtmlInterfaceRow* at =
      std::lower_bound(begin, end, tag, [](const HtmlInterfaceRow& row, std::string_view t) { return std::string_view(row.tag) < t; });
  // lower_bound gives the first row not less than the tag, which can be a different, larger tag or
  // the end, so equality is checked as well.
  if (at == end || std::string_view(at->tag) != tag) return std::nullopt;
  return std::string_view(at->name);
}

// Tokens keep their order and duplicates: " a  b a " gives "a", "b", "a". A missing attribute is
// treated as empty text and gives no tokens.
std::vector<std::string> class_tokens(const dom::Document& doc, size_t node) {
  std::vector<std::string> tokens;
  std::string_view text = doc.get_attribute(node, "class").value_or(std::string_view());
  // HTML "split a string on ASCII whitespace".
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !is_space(text[i])) ++i;
    // Trailing whitespace leaves start at the end of the text; the test keeps that from adding an
    // empty token.
    if (i > start) tokens.emplace_back(text.substr(start, i - start));
  }
  return tokens;
}

std::string_view dom_node_class_name(const dom::Document& d, size_t node) {
  if (node == d.root()) return d.is_xml_document() ? "XMLDocument" : d.is_xml() ? "Document" : "HTMLDocument";
  if (d.is_cdata_section(node)) return "CDATASection";
  const dom::Node& n = d.node(node);
  // Goes by the tag alone, without looking at the namespace; a tag with no row is named
  // "HTMLElement".
  if (d.contains(node) && n.is_element()) return html_interface_name(n.element()->tag).value_or("HTMLElement");
  // Indexed by the numeric node kind, so the entries must stay in the order of that enumeration. A
  // kind past the end is named "Node".
  static constexpr std::string_view kByKind[] = {"HTMLDocument", "DocumentType",     "HTMLElement",
                                                 "Text",         "Comment",          "DocumentFragment",
                                                 "ProcessingInstruction"};
  const size_t kind = static_cast<size_t>(n.kind());
  return kind < std::size(kByKind) ? kByKind[kind] : "Node";
}

// For HTML elements without a row the hyphen decides: "my-card" gives "HTMLElement" and "foo"
// gives "HTMLUnknownElement". An element of another namespace is "Element" whatever its tag.
std::string_view dom_node_interface_name(const dom::Document& d, size_t node) {
  if (d.contains(node) && node != d.root()) {
    if (const dom::ElementData* e = d.node(node).element()) {
      if (e->ns != dom::kHtmlNamespace) return "Element";
      if (std::optional<std::string_view> own = html_interface_name(e->tag)) return *own;
      // HTML §3.2.2: a valid custom element name is an HTMLElement until defined.
      return e->tag.find('-') != std::string::npos ? "HTMLElement" : "HTMLUnknownElement";
    }
  }
  return dom_node_class_name(d, node);
}

void dom_node_text(const dom::SharedDocument& doc, size_t node, std::string& out) {
  // The borrow stays alive to the end of the function because the tag reference and attribute view
  // point into the document.
  auto reading = doc->borrow();
  const dom::Document& d = *reading;
  if (d.contains(node) && node != d.root() && d.node(node).is_element()) {
    const std::string& tag = d.node(node).element()->tag;
    if (tag == "a" || tag == "area") {
      // A link's text is its href attribute as stored, or nothing when the attribute is absent.
      out += d.get_attribute(node, "href").value_or(std::string_view());
      return;
    }
  }
  out += "[object ";
  out += dom_node_class_name(d, node);
  out += "]";
}

}  // namespace js
