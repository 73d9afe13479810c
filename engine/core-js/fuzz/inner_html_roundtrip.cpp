// libFuzzer target: the input is assigned as innerHTML of a page's body,
// the body's markup is read back, assigned again and read again; the two
// readings must be equal (serialise, re-parse, serialise is stable), and no
// input crashes either the parse or the walk. Trees that HTML itself cannot
// write back faithfully (HTML §13.3 warns that serialising and re-parsing
// need not give the same tree) are parsed and written but not compared:
// - a plaintext element: its end tag is text when read again;
// - an element inside another of its group whose start tag closes or drops
//   it (a, form, select, button, nobr, p, li, dd and dt, headings, options),
//   or an input, keygen or textarea inside a select: table foster-parenting
//   and the adoption agency can nest them, the parser reading markup cannot;
// - content a table, table section or row does not hold (text other than
//   white space, other elements): read again, it is foster-parented out;
// - raw text holding "</" or "<!--": it ends or escapes the element;
// - a pre, textarea or listing whose text starts with a line feed: the
//   parser drops one;
// - a carriage return in text, a comment or an attribute value (a character
//   reference makes one): read again, it is a line feed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/dom_bindings.h"

namespace {

bool is_raw_text_tag(std::string_view tag) {
  return tag == "script" || tag == "style" || tag == "xmp" || tag == "iframe" || tag == "noembed" ||
         tag == "noframes" || tag == "noscript";
}

bool text_starts_with_line_feed(const dom::Document& doc, size_t node) {
  const std::vector<size_t>& kids = doc.node(node).children;
  return !kids.empty() && doc.node(kids.front()).is_text() && doc.node(kids.front()).text()->starts_with('\n');
}

// The groups whose start tags close or drop an open element of the group:
// the parser never nests them from markup (bit i of a walk step: inside an
// element of group i).
struct UnnestedTag {
  std::string_view tag;
  uint32_t group;
};
constexpr UnnestedTag kUnnested[] = {{"a", 0},  {"form", 1},   {"select", 2}, {"button", 3},
                                     {"nobr", 4}, {"p", 5},     {"li", 6},     {"dd", 7},
                                     {"dt", 7},   {"h1", 8},    {"h2", 8},     {"h3", 8},
                                     {"h4", 8},   {"h5", 8},    {"h6", 8},     {"option", 9}};
constexpr uint32_t kSelectGroup = 2;

bool holds_carriage_return(const dom::Node& n) {
  if (const std::string* t = n.text(); t && t->find('\r') != std::string::npos) return true;
  if (const dom::ElementData* e = n.element())
    for (const dom::Attribute& a : e->attrs)
      if (a.value.find('\r') != std::string::npos) return true;
  return false;
}

bool is_table_part(std::string_view tag) {
  return tag == "table" || tag == "tbody" || tag == "thead" || tag == "tfoot" || tag == "tr";
}

// Whether the parser keeps this child where it is when read inside the
// table part `parent`.
bool table_part_holds(const dom::Document& doc, std::string_view parent, size_t child) {
  const dom::Node& c = doc.node(child);
  if (const std::string* t = c.text())
    return !c.is_text() || t->find_first_not_of(" \t\n\f\r") == std::string::npos;
  const dom::ElementData* e = c.element();
  if (!e) return true;
  if (e->ns != dom::kHtmlNamespace) return false;
  const std::string& tag = e->tag;
  if (tag == "script" || tag == "template" || tag == "style" || tag == "input" || tag == "form") return true;
  if (parent == "table") return tag == "caption" || tag == "colgroup" || tag == "tbody" || tag == "thead" || tag == "tfoot";
  if (parent == "tr") return tag == "td" || tag == "th";
  return tag == "tr";
}

// Whether the subtree holds one of the trees markup cannot carry back.
bool holds_unwritable_tree(const dom::Document& doc, size_t top) {
  struct Step {
    size_t node;
    uint32_t open_kinds;  // bit i: inside a kUnnested[i] element
  };
  std::vector<Step> stack{{top, 0}};
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    const size_t node = step.node;
    const dom::Node& n = doc.node(node);
    if (holds_carriage_return(n)) return true;
    uint32_t open_kinds = step.open_kinds;
    if (const dom::ElementData* e = n.element(); e && e->ns == dom::kHtmlNamespace) {
      if (e->tag == "plaintext") return true;
      if (is_table_part(e->tag))
        for (size_t kid : n.children)
          if (!table_part_holds(doc, e->tag, kid)) return true;
      if ((open_kinds & (1u << kSelectGroup)) && (e->tag == "input" || e->tag == "keygen" || e->tag == "textarea"))
        return true;
      for (const UnnestedTag& u : kUnnested) {
        if (e->tag != u.tag) continue;
        if (open_kinds & (1u << u.group)) return true;
        open_kinds |= 1u << u.group;
      }
      if ((e->tag == "pre" || e->tag == "textarea" || e->tag == "listing") && text_starts_with_line_feed(doc, node))
        return true;
      if (is_raw_text_tag(e->tag))
        for (size_t kid : n.children)
          if (const std::string* t = doc.node(kid).text(); t && (t->find("</") != std::string::npos ||
                                                                 t->find("<!--") != std::string::npos))
            return true;
    }
    for (size_t kid : n.children) stack.push_back({kid, open_kinds});
  }
  return false;
}

struct Reading {
  std::string markup;
  bool comparable = true;
};

// The body's markup after assigning `markup` to its innerHTML.
Reading assign_and_read(std::string_view markup) {
  dom::SharedDocument doc = dom::make_shared_document(html::parse_document("<body>"));
  size_t body = 0;
  {
    auto d = doc->borrow();
    body = d->node(*html::document_element(*d)).children.back();
  }
  (void)js::set_inner_html(doc, body, markup);
  auto d = doc->borrow();
  return {js::serialize_children(*d, body), !holds_unwritable_tree(*d, body)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  base::run_with_stack(base::kEngineThreadStack, [&] {
    const Reading first = assign_and_read(input);
    const Reading second = assign_and_read(first.markup);
    if (first.comparable && first.markup != second.markup) {
      std::fprintf(stderr, "first reading:\n%s\nsecond reading:\n%s\n", first.markup.c_str(), second.markup.c_str());
      __builtin_trap();
    }
    js::reset_page_bindings();
  });
  return 0;
}
