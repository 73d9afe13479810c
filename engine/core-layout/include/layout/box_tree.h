#pragma once
// Box generation: the document and its style table to the tree of boxes,
// with white-space handling, anonymous wrapping, generated content, counters
// and list numbering.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "css/cascade.h"
#include "dom/document.h"
#include "layout/layout_box.h"

namespace layout {

// Boxes nest at most this deep; the descendants of a box at this depth are
// attached to it in document order, their nesting flattened.
inline constexpr int kMaxBoxDepth = 1000;

// White-space modes: 0 collapse, 1 pre, 2 pre-wrap / break-spaces, 3 pre-line.
std::optional<std::uint8_t> parse_white_space(std::string_view value);
// Each run of white space (Unicode White_Space but U+00A0, U+2007, U+202F) to one space; not trimmed.
std::string collapse_white_space(std::string_view text);

// The root box ("#document", kind Block) with the boxes of the document below it, numbered from 1.
LayoutBox build_box_tree(const dom::Document& doc, const css::StyleTable& styles);
// Appends the boxes of `node` to `parent`; `pending` is the collapsible-space flag between siblings.
void build_element_box(const dom::Document& doc, LayoutBox& parent, dom::NodeId node, const css::StyleTable& styles,
                       std::uint8_t mode, bool blockify, bool& pending);
// What one node contributes: a text run, an element's box with its content, or nothing.
std::optional<LayoutBox> element_content(const dom::Document& doc, dom::NodeId node, const css::StyleTable& styles,
                                         std::uint8_t mode);
// Appends with anonymous wrapping: Inline children of a Block go into an Anonymous box.
void append_child_box(LayoutBox& parent, LayoutBox&& child);
// A new empty child of `kind`, placed where append_child_box would place one.
LayoutBox& append_child_slot(LayoutBox& parent, BoxKind kind);
void append_child_box(LayoutBox& parent, const LayoutBox& child);
// Numbers the subtree in pre-order from `counter`; returns the next free number.
std::uint32_t number_boxes(LayoutBox& box, std::uint32_t counter);

// Whether collapsible white space is pending after the node's box.
bool trailing_space_pending(const dom::Document& doc, dom::NodeId node, const css::StyleTable& styles);

// The ::before (which 0) or ::after (which 1) box of an element, if it has one.
std::optional<LayoutBox> pseudo_element_box(const dom::Document& doc, dom::NodeId node, const css::StyleTable& styles,
                                            int which);
// The children box generation walks: a shadow root's, a slot's assigned nodes, or the node's own.
std::vector<dom::NodeId> layout_children(const dom::Document& doc, dom::NodeId node);
// The same list without a copy: it points into the document, or into
// `assigned`, which holds a slot's assigned nodes. Valid while both live.
std::span<const dom::NodeId> layout_children_view(const dom::Document& doc, dom::NodeId node,
                                                  std::vector<dom::NodeId>& assigned);
// The nearest positioned ancestor (or the node itself), when it is inline-level.
std::optional<dom::NodeId> inline_containing_block(const dom::Document& doc, dom::NodeId node,
                                                   const css::StyleTable& styles, bool include_self);
// A counter value in a list style ("decimal", "lower-roman", "upper-alpha", ...).
std::string list_marker_text(std::int32_t value, std::string_view list_style_type);

}  // namespace layout
