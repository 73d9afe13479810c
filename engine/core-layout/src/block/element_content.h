#pragma once
// Module-internal form of box generation with the nesting depth carried along.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "css/cascade.h"
#include "base/stack_guard.h"
#include "dom/document.h"
#include "layout/box_tree.h"
#include "layout/layout_box.h"

namespace layout {

struct BoxBuild {
  const dom::Document& doc;
  const css::StyleTable& styles;
  // Nesting also stops where the thread's stack runs low, so box generation
  // is safe on any thread, not only on the layout thread.
  base::StackGuard stack{};

  // Whether the children of a box at `depth` must be flattened into it.
  bool flatten_below(int depth) const { return depth >= kMaxBoxDepth || stack.exhausted(); }
};

// A text run's collapsed text (white-space "normal"), none when nothing but
// collapsible white space is left.
std::optional<std::string> collapsed_run_text(std::string_view text);

// Whether an element (or a pseudo-element, whose tag names no block) with
// this style and display makes a block-level or an inline-level box: floats
// and absolutely positioned boxes are blockified (CSS 2.2 §9.7), the block
// displays are block-level whatever the element (CSS Display 3 §2.1).
BoxKind element_kind(const css::ComputedStyle* style, std::string_view display, std::string_view tag);

// `depth` is the depth the node's box will have (the root's children have 1).
std::optional<LayoutBox> element_content_at(const BoxBuild& build, dom::NodeId node, std::uint8_t mode, int depth);
void build_element_box_at(const BoxBuild& build, LayoutBox& parent, dom::NodeId node, std::uint8_t mode,
                          bool blockify, bool& pending, int depth);

// The descendants of the nodes, each as a childless box attached to `parent`
// in document order (below the deepest allowed level).
void append_flattened(const BoxBuild& build, LayoutBox& parent, std::span<const dom::NodeId> nodes,
                      std::uint8_t mode, bool blockify, bool& pending);

// An anonymous block box for inline content inside `parent`, styled as it.
LayoutBox anonymous_box_in(const LayoutBox& parent);
// An Inline box of `element`'s element without its content.
LayoutBox empty_inline_of(const LayoutBox& element);

// append_child_box for each of `kids` in order, with every children list
// sized once for what it will hold.
void append_child_boxes(LayoutBox& parent, std::vector<LayoutBox>& kids);

}  // namespace layout
