// Box generation (CSS Display 3 §2 box generation and §2.5 anonymous boxes,
// simplified): the walk over the DOM, display: contents, the white-space mode
// that flows down, the collapsible-space flag between siblings, anonymous
// block wrapping and pre-order numbering.
#include "layout/box_tree.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/unicode.h"
#include "block/element_content.h"
#include "block/style_lookup.h"
#include "css/computed_style.h"
#include "layout/block_layout.h"
#include "layout/counters.h"
#include "layout/flex_probe.h"
#include "lib/layout_switches.h"

namespace layout {

namespace {

bool is_blank_text(const dom::Node& n) {
  const std::string* t = n.text();
  return n.is_text() && t && !t->empty() && base::trim_white_space(*t).empty();
}

void append_pseudo(LayoutBox& parent, std::optional<LayoutBox> pseudo, bool blockify) {
  if (!pseudo) return;
  if (blockify && pseudo->kind == BoxKind::Inline) pseudo->kind = BoxKind::Block;
  append_child_box(parent, std::move(*pseudo));
}

// A new Anonymous last child of `parent`, styled as the parent.
LayoutBox& append_anonymous(LayoutBox& parent) { return parent.children.emplace_back(anonymous_box_in(parent)); }

}  // namespace

LayoutBox anonymous_box_in(const LayoutBox& parent) {
  LayoutBox anonymous;
  anonymous.kind = BoxKind::Anonymous;
  if (parent.node)
    anonymous.style_node = *parent.node;
  else
    anonymous.style_node = parent.style_node;
  return anonymous;
}

LayoutBox empty_inline_of(const LayoutBox& element) {
  LayoutBox shell;
  shell.kind = BoxKind::Inline;
  shell.node = element.node;
  shell.tag = element.tag;
  shell.inline_containing_block = element.inline_containing_block;
  return shell;
}

void build_element_box_at(const BoxBuild& build, LayoutBox& parent, dom::NodeId node, std::uint8_t mode,
                          bool blockify, bool& pending, int depth) {
  const dom::Document& doc = build.doc;
  const dom::Node& n = doc.node(node);
  const css::ComputedStyle* style = n.is_element() ? node_style(build.styles, node) : nullptr;
  if (style && style->display() == "contents") {
    if (auto ws = style->get(css::PropertyId::kWhiteSpace))
      if (auto m = parse_white_space(*ws)) mode = *m;
    append_pseudo(parent, pseudo_element_box(doc, node, build.styles, 0), blockify);
    // Contents elements nest no boxes, but they count against the depth
    // bound so that a deep chain of them cannot deepen the walk.
    std::vector<dom::NodeId> children = layout_children(doc, node);
    if (!build.flatten_below(depth)) {
      for (dom::NodeId child : children) build_element_box_at(build, parent, child, mode, blockify, pending, depth + 1);
    } else {
      append_flattened(build, parent, children, mode, blockify, pending);
    }
    append_pseudo(parent, pseudo_element_box(doc, node, build.styles, 1), blockify);
    return;
  }
  if (n.is_text() && mode == 0 && n.text()) {
    // A collapsing text run, the most numerous box of a tree, is built where
    // it stays. No space is pending after text (only after an element).
    auto collapsed = collapsed_run_text(*n.text());
    if (!collapsed) {
      if (is_blank_text(n)) pending = true;
      return;
    }
    LayoutBox& run = append_child_slot(parent, BoxKind::Inline);
    run.node = node;
    run.text = std::move(*collapsed);
    run.space_before = pending;
    pending = false;
    return;
  }
  std::optional<LayoutBox> box = element_content_at(build, node, mode, depth);
  if (!box) {
    if (is_blank_text(n)) pending = true;
    return;
  }
  if (blockify && box->kind == BoxKind::Inline && box->tag) box->kind = BoxKind::Block;
  // A flex or grid item is blockified (CSS Display 3 §2.7): a table cell or
  // row among them is a plain block.
  if (blockify && box->table_part != TablePart::None && box->table_part != TablePart::Table)
    box->table_part = TablePart::None;
  if (!box->space_before) box->space_before = pending;
  // Where spaces are preserved (pre, pre-wrap, break-spaces) an element's
  // trailing space stays its own: none is left for what follows.
  const bool preserves_spaces = mode == 1 || mode == 2;
  pending = !preserves_spaces && depth <= kMaxBoxDepth && trailing_space_pending(doc, node, build.styles);
  append_child_box(parent, std::move(*box));
}

void build_element_box(const dom::Document& doc, LayoutBox& parent, dom::NodeId node, const css::StyleTable& styles,
                       std::uint8_t mode, bool blockify, bool& pending) {
  const BoxBuild build{doc, styles};
  build_element_box_at(build, parent, node, mode, blockify, pending, 1);
}

std::optional<LayoutBox> element_content(const dom::Document& doc, dom::NodeId node, const css::StyleTable& styles,
                                         std::uint8_t mode) {
  return element_content_at(BoxBuild{doc, styles}, node, mode, 1);
}

void append_child_box(LayoutBox& parent, const LayoutBox& child) { append_child_box(parent, LayoutBox(child)); }

LayoutBox& append_child_slot(LayoutBox& parent, BoxKind kind) {
  LayoutBox& child = [&]() -> LayoutBox& {
    if (parent.kind != BoxKind::Block || kind != BoxKind::Inline) return parent.children.emplace_back();
    if (!parent.children.empty() && parent.children.back().kind == BoxKind::Anonymous)
      return parent.children.back().children.emplace_back();
    return append_anonymous(parent).children.emplace_back();
  }();
  child.kind = kind;
  return child;
}

void append_child_box(LayoutBox& parent, LayoutBox&& child) {
  if (parent.kind != BoxKind::Block || child.kind != BoxKind::Inline) {
    parent.children.push_back(std::move(child));
    return;
  }
  if (!parent.children.empty() && parent.children.back().kind == BoxKind::Anonymous) {
    parent.children.back().children.push_back(std::move(child));
    return;
  }
  append_anonymous(parent).children.push_back(std::move(child));
}

void append_child_boxes(LayoutBox& parent, std::vector<LayoutBox>& kids) {
  if (parent.kind != BoxKind::Block) {
    parent.children.reserve(parent.children.size() + kids.size());
    for (LayoutBox& kid : kids) parent.children.push_back(std::move(kid));
    return;
  }
  const auto is_inline = [](const LayoutBox& kid) { return kid.kind == BoxKind::Inline; };
  if (parent.children.empty() && !kids.empty() && std::all_of(kids.begin(), kids.end(), is_inline)) {
    // All of them wrap into one new Anonymous box: it takes the list whole.
    append_anonymous(parent).children = std::move(kids);
    return;
  }
  // A run of consecutive Inline kids lands in one Anonymous box.
  std::size_t slots = 0;
  for (std::size_t i = 0; i < kids.size(); ++i)
    if (kids[i].kind != BoxKind::Inline || i == 0 || kids[i - 1].kind != BoxKind::Inline) ++slots;
  parent.children.reserve(parent.children.size() + slots);
  for (std::size_t i = 0; i < kids.size();) {
    if (kids[i].kind != BoxKind::Inline) {
      parent.children.push_back(std::move(kids[i++]));
      continue;
    }
    std::size_t end = i;
    while (end < kids.size() && kids[end].kind == BoxKind::Inline) ++end;
    const bool extends = !parent.children.empty() && parent.children.back().kind == BoxKind::Anonymous;
    std::vector<LayoutBox>& into = (extends ? parent.children.back() : append_anonymous(parent)).children;
    into.reserve(into.size() + (end - i));
    for (; i < end; ++i) into.push_back(std::move(kids[i]));
  }
}

std::uint32_t number_boxes(LayoutBox& box, std::uint32_t counter) {
  std::vector<LayoutBox*> stack{&box};
  while (!stack.empty()) {
    LayoutBox* b = stack.back();
    stack.pop_back();
    b->box_id = counter++;
    for (auto it = b->children.rbegin(); it != b->children.rend(); ++it) stack.push_back(&*it);
  }
  return counter;
}

LayoutBox build_box_tree(const dom::Document& doc, const css::StyleTable& styles) {
  LayoutBox root;
  root.kind = BoxKind::Block;
  root.tag = "#document";
  clear_counters();
  const BoxBuild build{doc, styles};
  for (dom::NodeId child : doc.node(doc.root()).children)
    if (auto box = element_content_at(build, child, 0, 1)) append_child_box(root, std::move(*box));
  const std::uint32_t box_entries = number_boxes(root, 1);
  reset_intrinsic_memo(box_entries);
  reset_flex_probe_memo(box_entries);
  if (verify_intrinsic_enabled())
    std::fprintf(stderr, "OMBRIX_VERIFY_INTRINSIC: %llu divergences in the previous pass\n",
                 static_cast<unsigned long long>(take_intrinsic_divergences()));
  return root;
}

}  // namespace layout
