// A select element as a drop-down (one line, the shown option) or a list box
// (HTML §15.5.15: a "multiple" select or one whose display size is above 1).
#include <string>
#include <vector>

#include "base/unicode.h"
#include "block/replaced_content.h"
#include "dom/text_walk.h"
#include "layout/box_tree.h"
#include "words/decimal_integer.h"

namespace layout {

namespace {

// Options inside a group are indented by three no-break spaces.
constexpr std::string_view kGroupIndent = "\xC2\xA0\xC2\xA0\xC2\xA0";

struct ListBoxEntry {
  std::string label;
  bool selected = false;
  bool is_group = false;
  dom::NodeId group_node = 0;
};

// The list-box rows, or none for a drop-down.
std::optional<std::uint64_t> list_box_rows(const dom::Document& doc, dom::NodeId node) {
  const bool multiple = doc.has_attribute(node, "multiple");
  if (auto size = doc.get_attribute(node, "size")) {
    auto n = words::parse_unsigned_decimal(base::trim_white_space(*size));
    if (multiple) return n.value_or(4);
    if (n && *n >= 2) return n;
    return std::nullopt;
  }
  if (multiple) return 4;
  return std::nullopt;
}

// The options and labelled groups in document order, at most `limit` of them;
// options in other elements are not listed.
std::vector<ListBoxEntry> collect_list_box_entries(const dom::Document& doc, dom::NodeId select, std::uint64_t limit) {
  constexpr dom::NodeId kGroupEnd = ~dom::NodeId{0};
  std::vector<ListBoxEntry> entries;
  const auto& top = doc.node(select).children;
  std::vector<dom::NodeId> stack(top.rbegin(), top.rend());
  std::uint64_t depth = 0;
  while (!stack.empty() && entries.size() < limit) {
    dom::NodeId id = stack.back();
    stack.pop_back();
    if (id == kGroupEnd) {
      --depth;
      continue;
    }
    const std::string_view tag = doc.tag(id);
    if (tag == "option") {
      ListBoxEntry entry;
      if (depth > 0) entry.label = kGroupIndent;
      entry.label += collapse_white_space(js::text_content_of(doc, id));
      entry.selected = doc.has_attribute(id, "selected");
      entries.push_back(std::move(entry));
    } else if (tag == "optgroup") {
      if (auto label = doc.get_attribute(id, "label"))
        entries.push_back({collapse_white_space(*label), false, true, id});
      stack.push_back(kGroupEnd);
      const auto& children = doc.node(id).children;
      stack.insert(stack.end(), children.rbegin(), children.rend());
      ++depth;
    }
  }
  return entries;
}

void add_list_box_rows(LayoutBox& box, std::vector<ListBoxEntry> entries, const css::ComputedStyle* style) {
  float font_size = 16;
  if (style)
    if (auto v = style->get(css::PropertyId::kFontSize))
      if (auto px = px_value(*v)) font_size = *px;
  box.paint_hint = std::string("\x01listbox");
  box.children.reserve(entries.size());
  for (ListBoxEntry& entry : entries) {
    LayoutBox row;
    row.kind = BoxKind::Block;
    if (entry.selected) row.paint_hint = std::string("\x01selrow");
    LayoutBox text;
    text.kind = BoxKind::Inline;
    text.text = std::move(entry.label);
    text.font_size = font_size;
    if (entry.is_group) text.node = entry.group_node;
    row.children.push_back(std::move(text));
    box.children.push_back(std::move(row));
  }
}

// The selected option's text, else the first option's (options directly in
// the select or in its groups).
std::optional<std::string> drop_down_text(const dom::Document& doc, dom::NodeId select) {
  const auto& top = doc.node(select).children;
  std::vector<dom::NodeId> stack(top.rbegin(), top.rend());
  std::optional<std::string> first;
  while (!stack.empty()) {
    dom::NodeId id = stack.back();
    stack.pop_back();
    const std::string_view tag = doc.tag(id);
    if (tag == "option") {
      if (doc.has_attribute(id, "selected")) return js::text_content_of(doc, id);
      if (!first) first = js::text_content_of(doc, id);
    } else if (tag == "optgroup") {
      const auto& children = doc.node(id).children;
      stack.insert(stack.end(), children.rbegin(), children.rend());
    }
  }
  return first;
}

}  // namespace

void fill_select_box(LayoutBox& box, const dom::Document& doc, dom::NodeId node, const css::ComputedStyle* style) {
  if (auto rows = list_box_rows(doc, node)) {
    std::vector<ListBoxEntry> entries = collect_list_box_entries(doc, node, std::max<std::uint64_t>(*rows, 1));
    if (!entries.empty()) {
      add_list_box_rows(box, std::move(entries), style);
      return;
    }
  }
  if (auto shown = drop_down_text(doc, node)) {
    LayoutBox text;
    text.kind = BoxKind::Inline;
    text.node = node;
    text.text = collapse_white_space(*shown);
    box.children.push_back(std::move(text));
  }
}

}  // namespace layout
