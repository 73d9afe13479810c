// libFuzzer target: the input is assigned as innerHTML of a page's body,
// the body's markup is read back, assigned again and read again; the two
// readings must be equal (serialise, re-parse, serialise is stable), and no
// input crashes either the parse or the walk. Trees that HTML itself cannot
// write back faithfully (HTML §13.3 warns of them) are parsed and written
// but not compared: a plaintext element (its end tag is text when read
// again), an a element inside another or a form inside another (the parser
// closes or drops them),
// raw text holding "</" or "<!--" (it ends or escapes the element when read
// again), and a pre, textarea or listing whose text starts with a line feed
// (the parser drops one).
#include <cstddef>
#include <cstdint>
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

// Whether the subtree holds one of the trees markup cannot carry back.
bool holds_unwritable_tree(const dom::Document& doc, size_t top) {
  struct Step {
    size_t node;
    bool inside_a, inside_form;
  };
  std::vector<Step> stack{{top, false, false}};
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    const dom::Node& n = doc.node(step.node);
    const size_t node = step.node;
    bool in_a = step.inside_a, in_form = step.inside_form;
    if (const dom::ElementData* e = n.element(); e && e->ns == dom::kHtmlNamespace) {
      if (e->tag == "plaintext" || (e->tag == "a" && in_a) || (e->tag == "form" && in_form)) return true;
      if ((e->tag == "pre" || e->tag == "textarea" || e->tag == "listing") && text_starts_with_line_feed(doc, node))
        return true;
      if (is_raw_text_tag(e->tag))
        for (size_t kid : n.children)
          if (const std::string* t = doc.node(kid).text(); t && (t->find("</") != std::string::npos ||
                                                                 t->find("<!--") != std::string::npos))
            return true;
      in_a = in_a || e->tag == "a";
      in_form = in_form || e->tag == "form";
    }
    for (size_t kid : n.children) stack.push_back({kid, in_a, in_form});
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
    if (first.comparable && first.markup != second.markup) __builtin_trap();
    js::reset_page_bindings();
  });
  return 0;
}
