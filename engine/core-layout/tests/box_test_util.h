#pragma once
// Small helpers for the box tests: style and build a page, and write a box
// subtree as a compact outline.
#include <string>
#include <string_view>

#include "css/rule_index.h"
#include "css/style_document.h"
#include "html/parser.h"
#include "layout/box_tree.h"

namespace layout_test {

struct BuiltPage {
  dom::Document doc;
  css::StyleTable styles;
  layout::LayoutBox root;
};

inline BuiltPage build_page(std::string_view html, std::string_view sheet = "", float width = 800) {
  BuiltPage page;
  page.doc = html::parse_document(html);
  page.doc.attach_declarative_shadow_roots();
  page.styles = css::style_document(page.doc, sheet, width);
  page.root = layout::build_box_tree(page.doc, page.styles);
  return page;
}

// The box of the first element with this tag, in pre-order.
inline const layout::LayoutBox* find_tag(const layout::LayoutBox& box, std::string_view tag) {
  if (box.tag && *box.tag == tag) return &box;
  for (const layout::LayoutBox& child : box.children)
    if (const layout::LayoutBox* found = find_tag(child, tag)) return found;
  return nullptr;
}

// Kind letter (B, I, A), ":tag", "::before"/"::after" for pseudo boxes
// ("::placeholder", "::marker", "::first-letter" for pseudo text boxes),
// "\"text\"", flags (+ space before, ~ preformatted, % wrap), then [children].
inline void outline_into(std::string& out, const layout::LayoutBox& box) {
  out += box.kind == layout::BoxKind::Block ? 'B' : box.kind == layout::BoxKind::Inline ? 'I' : 'A';
  if (box.tag) out += ":" + *box.tag;
  if (box.node && *box.node >= css::kPseudoKeyOffset[0] && !box.text)
    out += *box.node >= css::kPseudoKeyOffset[1] ? "::after" : "::before";
  if (box.node && *box.node >= css::kPseudoKeyOffset[css::kPlaceholder] && box.text)
    out += *box.node >= css::kPseudoKeyOffset[css::kFirstLetter] ? "::first-letter"
           : *box.node >= css::kPseudoKeyOffset[css::kMarker]    ? "::marker"
                                                                  : "::placeholder";
  if (box.text) out += "\"" + *box.text + "\"";
  if (box.space_before) out += '+';
  if (box.preformatted) out += '~';
  if (box.preformatted_wrap) out += '%';
  if (!box.children.empty()) {
    out += '[';
    for (size_t i = 0; i < box.children.size(); ++i) {
      if (i) out += ' ';
      outline_into(out, box.children[i]);
    }
    out += ']';
  }
}

inline std::string outline_children(const layout::LayoutBox* box) {
  if (!box) return "(missing)";
  std::string out;
  for (size_t i = 0; i < box->children.size(); ++i) {
    if (i) out += ' ';
    outline_into(out, box->children[i]);
  }
  return out;
}

}  // namespace layout_test
