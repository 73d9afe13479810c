// What one node contributes to the box tree: a text run, or an element's box
// with its kind, spans, generated content, children and list numbers.
#include <charconv>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "block/element_content.h"
#include "block/replaced_content.h"
#include "block/table_boxes.h"
#include "block/white_space.h"
#include "block/style_lookup.h"
#include "css/computed_style.h"
#include "layout/box_tree.h"
#include "css/rule_index.h"
#include "layout/counters.h"
#include "lib/same_text.h"

namespace layout {

namespace {

// HTML's limits on table-cell spans, so one attribute cannot make table
// layout size billions of columns.
constexpr std::uint64_t kMaxColspan = 1000;
constexpr std::uint64_t kMaxRowspan = 65534;

// The lists are views made at compile time: no length is counted per test.
bool is_skipped_tag(std::string_view tag) {
  static constexpr std::string_view kSkipped[] = {"head",  "meta",   "link",     "base",    "style",
                                                  "title", "script", "template", "noscript"};
  for (std::string_view t : kSkipped)
    if (same_text(tag, t)) return true;
  return false;
}

bool is_block_tag(std::string_view tag) {
  static constexpr std::string_view kBlock[] = {
      "p",    "h1",   "h2",    "h3",    "h4",     "h5",     "h6",     "ul",      "ol",      "li",        "hr",
      "div",  "nav",  "pre",   "html",  "body",   "main",   "form",   "aside",   "table",   "header",    "footer",
      "figure", "section", "article", "blockquote"};
  for (std::string_view t : kBlock)
    if (same_text(tag, t)) return true;
  return false;
}

// An unsigned span attribute: optional "+", decimal digits; 0, absent and
// anything else give 1; clamped to `limit`.
std::uint64_t span_attribute(const dom::Document& doc, dom::NodeId node, std::string_view name, std::uint64_t limit) {
  auto v = doc.get_attribute(node, name);
  if (!v) return 1;
  std::string_view t = base::trim_white_space(*v);
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return 1;
  for (char c : t)
    if (c < '0' || c > '9') return 1;
  std::uint64_t n = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (ec != std::errc() || n == 0) return 1;
  return std::min(n, limit);
}

// A signed 64-bit attribute: optional sign, decimal digits.
std::optional<std::int64_t> integer_attribute(const dom::Document& doc, dom::NodeId node, std::string_view name) {
  auto v = doc.get_attribute(node, name);
  if (!v) return std::nullopt;
  std::string_view t = base::trim_white_space(*v);
  std::string_view digits = t;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  if (t[0] == '+') t.remove_prefix(1);
  std::int64_t n = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (ec != std::errc()) return std::nullopt;
  return n;
}

bool names_icon_font(std::string_view families) {
  static constexpr std::string_view kIconFamilies[] = {"material icons", "material symbols", "font awesome",
                                                       "fontawesome",    "glyphicon",        "ionicons",
                                                       "material-icons", "material-symbols"};
  const std::string family = base::to_ascii_lower(families);
  for (std::string_view needle : kIconFamilies)
    if (family.find(needle) != std::string::npos) return true;
  return false;
}

bool is_icon_font(const css::ComputedStyle* style) {
  if (!style) return false;
  auto f = style->get(css::PropertyId::kFontFamily);
  if (!f) return false;
  // Elements mostly inherit one family text: the answer for the last text
  // read (the same characters) is kept.
  thread_local std::string last_families;
  thread_local bool last_answer = false;
  if (!last_families.empty() && *f == last_families) return last_answer;
  last_answer = names_icon_font(*f);
  last_families.assign(*f);
  return last_answer;
}

std::optional<std::string_view> counter_value_text(const css::ComputedStyle& style, css::PropertyId name) {
  auto v = style.get(name);
  if (!v) return std::nullopt;
  std::string_view t = base::trim_white_space(*v);
  if (t.empty() || t == "none") return std::nullopt;
  return t;
}

std::optional<LayoutBox> text_run(dom::NodeId node, std::string_view text, std::uint8_t mode) {
  LayoutBox box;
  box.kind = BoxKind::Inline;
  box.node = node;
  if (mode == 0) {
    auto collapsed = collapsed_run_text(text);
    if (!collapsed) return std::nullopt;
    box.text = std::move(*collapsed);
    return box;
  }
  if (text.empty()) return std::nullopt;
  box.text = preformatted_text(text, mode);
  box.preformatted = 1;
  box.preformatted_wrap = mode != 1;
  return box;
}

// ol/ul/menu/dir: the ordinals of the li children, counting up from "start"
// (saturating at the i64 limits).
void number_list_items(const dom::Document& doc, LayoutBox& list, dom::NodeId node) {
  std::int64_t n = integer_attribute(doc, node, "start").value_or(1);
  for (LayoutBox& child : list.children) {
    if (!child.tag || *child.tag != "li") continue;
    if (child.node)
      if (auto v = integer_attribute(doc, *child.node, "value")) n = *v;
    child.list_ordinal = n > 0 ? static_cast<std::uint64_t>(n) : 0;
    if (n < INT64_MAX) ++n;
  }
}

// Leaves the element's counter scope on every way out.
struct CounterScope {
  std::vector<std::string> names;
  ~CounterScope() {
    if (!names.empty()) leave_counter_scope(names);
  }
};

}  // namespace

BoxKind element_kind(const css::ComputedStyle* style, std::string_view d, std::string_view tag) {
  if (!style) return BoxKind::Inline;
  auto f = style->get(css::PropertyId::kFloat);
  if (f && (same_text(*f, "left") || same_text(*f, "right"))) return BoxKind::Block;
  auto p = style->get(css::PropertyId::kPosition);
  if (p && (same_text(*p, "absolute") || same_text(*p, "fixed"))) return BoxKind::Block;
  // Block-level displays whatever the element (CSS Display 3 §2.1).
  for (std::string_view block : {"block", "flex", "grid", "flow-root", "list-item", "table"})
    if (same_text(d, block)) return BoxKind::Block;
  // A table's column elements sit beside its rows, never in a line of their
  // own (other elements given these displays hold no content and stay inline).
  if ((same_text(d, "table-column") || same_text(d, "table-column-group")) &&
      (same_text(tag, "col") || same_text(tag, "colgroup")))
    return BoxKind::Block;
  if (same_text(d, "inline") || same_text(d, "inline-flex") || same_text(d, "inline-block")) return BoxKind::Inline;
  return is_block_tag(tag) ? BoxKind::Block : BoxKind::Inline;
}

std::optional<std::string> collapsed_run_text(std::string_view text) {
  std::string collapsed = collapse_white_space(text);
  bool blank = true;
  for (size_t pos = 0; pos < collapsed.size() && blank;)
    blank = is_collapsible_white_space(base::utf8_next(collapsed, pos));
  if (blank) return std::nullopt;
  return collapsed;
}

// The descendants of a box at the deepest allowed level: each gets a box of
// its own without children, attached to `parent` in document order.
void append_flattened(const BoxBuild& build, LayoutBox& parent, std::span<const dom::NodeId> nodes,
                      std::uint8_t mode, bool blockify, bool& pending) {
  std::vector<dom::NodeId> stack(nodes.rbegin(), nodes.rend());
  while (!stack.empty()) {
    dom::NodeId id = stack.back();
    stack.pop_back();
    const dom::Node& n = build.doc.node(id);
    const css::ComputedStyle* style = n.is_element() ? node_style(build.styles, id) : nullptr;
    if (style && style->display() == "contents") {
      std::vector<dom::NodeId> children = layout_children(build.doc, id);
      stack.insert(stack.end(), children.rbegin(), children.rend());
      continue;
    }
    build_element_box_at(build, parent, id, mode, blockify, pending, kMaxBoxDepth + 1);
    if (n.is_element() && !(style && style->display() == "none") && !is_skipped_tag(n.element()->tag)) {
      std::vector<dom::NodeId> children = layout_children(build.doc, id);
      stack.insert(stack.end(), children.rbegin(), children.rend());
    }
  }
}

std::optional<LayoutBox> element_content_at(const BoxBuild& build, dom::NodeId node, std::uint8_t mode, int depth) {
  const dom::Document& doc = build.doc;
  const dom::Node& n = doc.node(node);
  if (n.is_text()) return text_run(node, *n.text(), mode);
  if (!n.is_element()) return std::nullopt;
  const css::ComputedStyle* style = node_style(build.styles, node);
  // Read once: the steps below test it again and again.
  const std::string_view display = style ? style->display() : std::string_view{};
  if (style && display == "none") return std::nullopt;

  CounterScope counters;
  if (style) {
    auto reset = counter_value_text(*style, css::PropertyId::kCounterReset);
    auto increment = counter_value_text(*style, css::PropertyId::kCounterIncrement);
    if (reset || increment) counters.names = apply_counters(reset, increment);
  }
  const std::string_view tag = n.element()->tag;
  if (is_skipped_tag(tag)) return std::nullopt;

  LayoutBox box;
  box.node = node;
  box.tag = tag;
  box.kind = element_kind(style, display, tag);
  // A part of a table made by its display is block-level in its parent
  // part; a table is block-level or, as an inline-table, an atomic inline.
  box.table_part = display_table_part(style, display, tag);
  // Parts inside an inline element would need an inline-level anonymous
  // table; they stay inline boxes there.
  if (box.table_part != TablePart::None && box.table_part != TablePart::Table) {
    const std::optional<dom::NodeId> parent = doc.parent(node);
    const css::ComputedStyle* parent_style = parent ? node_style(build.styles, *parent) : nullptr;
    if (parent_style && same_text(base::trim_white_space(parent_style->display()), "inline"))
      box.table_part = TablePart::None;
  }
  if (box.table_part != TablePart::None)
    box.kind = same_text(base::trim_white_space(display), "inline-table") ? BoxKind::Inline : BoxKind::Block;
  bool inline_positioned = false;
  if (style) {
    const auto position_text = style->get(css::PropertyId::kPosition);
    std::string_view position = position_text ? base::trim_white_space(*position_text) : "";
    if (same_text(position, "absolute"))
      box.inline_containing_block = inline_containing_block(doc, node, build.styles, false);
    if ((same_text(position, "sticky") || same_text(position, "relative")) && display.size() > 5 &&
        display.starts_with("inline"))
      inline_positioned = true;
  }
  std::optional<std::string_view> alt_text;  // a failed image's text, shown as its content
  if (same_text(tag, "td") || same_text(tag, "th")) {
    box.colspan = span_attribute(doc, node, "colspan", kMaxColspan);
    box.rowspan = span_attribute(doc, node, "rowspan", kMaxRowspan);
  } else if (same_text(tag, "col") || same_text(tag, "colgroup")) {
    // HTML §4.9.3, §4.9.4: the columns a column element stands for, 1 to 1000.
    box.colspan = span_attribute(doc, node, "span", kMaxColspan);
  } else if (same_text(tag, "img")) {
    alt_text = fill_image_box(box, doc, node, style);
    if (!alt_text) box.replaced = 1;
  } else if (same_text(tag, "svg") || same_text(tag, "video") || same_text(tag, "audio") || same_text(tag, "canvas") ||
             same_text(tag, "iframe")) {
    fill_embedded_box(box, doc, node, style);
    box.replaced = 1;
    return box;
  } else if (same_text(tag, "select")) {
    fill_select_box(box, doc, node, style);
    return box;
  } else if (same_text(tag, "progress")) {
    fill_progress_box(box, doc, node, style);
    box.replaced = 1;
    return box;
  } else if (same_text(tag, "meter")) {
    fill_meter_box(box, doc, node, style);
    box.replaced = 1;
    return box;
  } else if (same_text(tag, "input") || same_text(tag, "textarea")) {
    if (!fill_text_control_box(box, doc, node, style, build.styles)) return std::nullopt;
    // The widgets (toggles, range, colour, file) are the controls with a natural size.
    box.replaced = box.intrinsic_size ? 1 : 0;
  }
  std::uint8_t child_mode = mode;
  if (style)
    if (auto ws = style->get(css::PropertyId::kWhiteSpace))
      if (auto m = parse_white_space(*ws)) child_mode = *m;
  const bool closed_details = same_text(tag, "details") && !doc.has_attribute(node, "open");
  const bool blockify = style && (display == "flex" || display == "grid");

  // A block's child boxes are gathered unwrapped first, so that each children
  // list is allocated once at its final size; other boxes take theirs as they come.
  LayoutBox staged;
  staged.kind = BoxKind::Inline;
  LayoutBox& gathered = box.kind == BoxKind::Block ? staged : box;
  if (auto before = pseudo_element_box(doc, node, build.styles, 0)) {
    if (blockify && before->kind == BoxKind::Inline) before->kind = BoxKind::Block;
    gathered.children.push_back(std::move(*before));
  }
  if (alt_text) {
    gathered.children.push_back(missing_image_icon_box(node));
    if (auto run = text_run(node, *alt_text, child_mode)) gathered.children.push_back(std::move(*run));
  }
  if (!is_icon_font(style) && depth <= kMaxBoxDepth) {
    // Most elements walk their own child list in the document, not a copy.
    std::vector<dom::NodeId> owned;
    std::span<const dom::NodeId> children = layout_children_view(doc, node, owned);
    if (closed_details) {
      std::vector<dom::NodeId> summaries;
      for (dom::NodeId c : children)
        if (doc.tag(c) == "summary") summaries.push_back(c);
      owned = std::move(summaries);
      children = owned;
    }
    gathered.children.reserve(gathered.children.size() + children.size());
    bool pending = false;
    if (!build.flatten_below(depth)) {
      for (dom::NodeId child : children)
        build_element_box_at(build, gathered, child, child_mode, blockify, pending, depth + 1);
    } else {
      append_flattened(build, gathered, children, child_mode, blockify, pending);
    }
  }
  if (&gathered == &staged) append_child_boxes(box, staged.children);
  if (same_text(tag, "details")) {
    for (LayoutBox& child : box.children)
      if (child.tag && same_text(*child.tag, "summary")) {
        child.paint_hint = std::string("\x01") + (closed_details ? "summ0" : "summ1");
        break;
      }
  }
  if (auto after = pseudo_element_box(doc, node, build.styles, 1)) {
    if (blockify && after->kind == BoxKind::Inline) after->kind = BoxKind::Block;
    append_child_box(box, std::move(*after));
  }
  if (same_text(tag, "ol") || same_text(tag, "ul") || same_text(tag, "menu") || same_text(tag, "dir"))
    number_list_items(doc, box, node);
  complete_table_parts(box);
  convert_block_in_inline_and_hoist(box, style, build.styles);
  if (inline_positioned) {
    box.inline_containing_block = node;
    propagate_inline_containing_block(box, node);
  }
  if (const NodeId first_letter = node + css::kPseudoKeyOffset[css::kFirstLetter]; node_style(build.styles, first_letter))
    split_first_letter(box, first_letter);
  return box;
}

}  // namespace layout
