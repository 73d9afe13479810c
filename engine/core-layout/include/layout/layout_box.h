#pragma once
// The box tree that every stage of layout works on: box generation builds it
// from the document and its style table, block and inline layout fill in the
// geometry, painting and the geometry queries read it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "layout/box_slot.h"
#include "layout/optional_node_id.h"

namespace layout {

enum class BoxKind : std::uint8_t {
  Block = 0,      // block-level box; the root is a Block
  Inline = 1,     // text run, inline element or atomic inline
  Anonymous = 2,  // anonymous block wrapping consecutive Inline children of a Block
};

// The part of a table a box is (CSS 2.2 §17.2): an HTML table element's by
// its tag, another element's by its "table-*" display, or one of the
// anonymous boxes that complete a table around misparented parts.
enum class TablePart : std::uint8_t { None, Table, RowGroup, Row, Cell, Caption, Column, ColumnGroup };

// "Block", "Inline" or "Anonymous".
const char* box_kind_name(BoxKind kind);
// "block", "inline" or "anonymous", as the render report writes them.
const char* box_kind_lower_name(BoxKind kind);

// A painter payload: a number plus a shared pointer. Copying a box shares the
// pointer (its count goes up) instead of copying what it points to.
struct BoxPayload {
  std::uint64_t value = 0;
  std::shared_ptr<const void> data;
};

// Decoded RGBA8 pixels (rows top down, straight alpha) that every copy of a
// box shares.
struct BoxBitmap {
  std::shared_ptr<const std::vector<std::uint8_t>> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// Edges are stored top, right, bottom, left.
enum Side : int { kTop = 0, kRight = 1, kBottom = 2, kLeft = 3 };

// Fields most boxes leave empty sit in a BoxSlot (one pointer each); a word's
// fragment, the most numerous box of a page, then stays small. The fields
// the whole-tree walks read (moving a subtree, numbering it, releasing it)
// come first, and every field with something to release comes before the
// plain numbers, so that those walks touch as few cache lines of each box as
// they can.
struct LayoutBox {
  OptionalNodeId node;  // element or text node; a pseudo-element style key for ::before/::after
  std::vector<LayoutBox> children;  // in-flow children, document order
  BoxSlot<std::vector<LayoutBox>> extra_children;  // generated children parked by inline layout
  float x = 0;                    // content-box origin, page px
  float y = 0;
  float width = 0;  // content-box size
  float height = 0;
  std::uint32_t box_id = 0;  // pre-order number in the finished tree, root 1; 0 before numbering
  BoxKind kind = BoxKind::Block;
  std::optional<std::string> text;
  BoxSlot<NodeId> inline_containing_block;
  BoxSlot<std::string> tag;         // "#document" on the root
  BoxSlot<std::string> paint_hint;
  BoxSlot<NodeId> style_node;  // anonymous boxes: the node whose style they use
  BoxSlot<BoxPayload> payload_a;  // a rendered inline SVG: value = width and height as two f32
  BoxSlot<std::pair<float, float>> intrinsic_size;  // natural (width, height) of replaced content
  // Painter inputs the engine front end fills after layout: the decoded
  // "background-image" and "mask-image", and a replaced element's image at
  // its natural size.
  BoxSlot<BoxBitmap> background_image;
  BoxSlot<BoxBitmap> mask_image;
  BoxSlot<BoxBitmap> image;
  std::optional<float> baseline;  // from the border-box top
  // The baseline of the box's first line box, its own or a block child's
  // (CSS 2.2 §5.12.1 "first formatted line"), from the border-box top.
  std::optional<float> first_baseline;
  float padding[4] = {0, 0, 0, 0};
  float border[4] = {0, 0, 0, 0};
  float margin[4] = {0, 0, 0, 0};
  std::uint32_t colspan = 1;
  std::uint32_t rowspan = 1;
  std::uint64_t list_ordinal = 0;
  float font_size = 0;  // used font size; not positive means 16
  // Inline fragments: the product of the opacities of the inline elements
  // around the fragment's own element, which line layout flattened away (the
  // element's own opacity is its style's).
  float inline_fade = 1;
  std::uint32_t replaced = 0;  // non-zero for images and widgets
  std::uint8_t flex_sized = 0;
  std::uint8_t image_missing = 0;
  std::uint8_t preformatted = 0;
  std::uint8_t no_probe_memo = 0;
  std::uint8_t own_block_fragment = 0;
  std::uint8_t space_before = 0;
  std::uint8_t preformatted_wrap = 0;
  std::uint8_t inline_alt = 0;  // the alternative text shows as text, not as a placeholder frame
  // An inline fragment whose text an enclosing inline element underlines
  // (line layout flattened that element away).
  std::uint8_t inline_underline = 0;
  // Suppresses the bitmap background, the background colour with its ring,
  // the mask bitmap and the borders.
  std::uint8_t no_decor = 0;
  TablePart table_part = TablePart::None;
  // Whether the in-flow children of a laid-out block all let margins collapse
  // through them (0 not yet known, 1 no, 2 yes): asked of every ancestor in a
  // chain of empty blocks, so kept once known; laying the box out forgets it.
  mutable std::uint8_t children_adjoin_memo = 0;

  LayoutBox() = default;
  LayoutBox(const LayoutBox& other);  // deep copy; payload pointers shared
  LayoutBox(LayoutBox&& other) noexcept = default;
  LayoutBox& operator=(const LayoutBox& other);
  LayoutBox& operator=(LayoutBox&& other) noexcept;
  // Releases the subtree without recursion, however deep it is.
  ~LayoutBox();

  // The border box: the content box grown by padding and border (not margin).
  Rect border_box() const;
  // font_size, or 16 when it is not positive.
  float used_font_size() const { return font_size > 0 ? font_size : 16.0f; }
};

// The margin box's height and width: content, padding, border and margin.
inline float outer_box_height(const LayoutBox& b) {
  return b.height + b.padding[kTop] + b.padding[kBottom] + b.border[kTop] + b.border[kBottom] + b.margin[kTop] +
         b.margin[kBottom];
}
inline float outer_box_width(const LayoutBox& b) {
  return b.width + b.padding[kLeft] + b.padding[kRight] + b.border[kLeft] + b.border[kRight] + b.margin[kLeft] +
         b.margin[kRight];
}

}  // namespace layout
