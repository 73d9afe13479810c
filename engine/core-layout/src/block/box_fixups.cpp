// The fix-ups of a finished element box: an inline holding a block becomes a
// block (CSS 2 §9.2.1.1, without splitting the inline), a block takes the
// floats out of its inline content, splitting the inlines around them, and
// takes over the absolutely positioned boxes with offsets buried in its
// inline content, inline containing blocks are handed down, and the first
// letter is split off for ::first-letter (CSS Pseudo-Elements 4 §2.3). Every
// walk keeps its own stack.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "block/block_flow.h"
#include "block/style_lookup.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "block/element_content.h"
#include "block/position_values.h"
#include "block/replaced_content.h"
#include "layout/layout_state.h"
#include "lib/same_text.h"

namespace layout {

namespace {

const css::ComputedStyle* fixup_style(const css::StyleTable& styles, const LayoutBox& box) {
  return box.node ? node_style(styles, *box.node) : nullptr;
}

bool is_positioned_with_offset(const css::StyleTable& styles, const LayoutBox& box) {
  const css::ComputedStyle* style = fixup_style(styles, box);
  if (!is_out_of_flow_position(style)) return false;
  for (std::string_view side : {"left", "right", "top", "bottom"})
    if (auto v = style->get(side)) {
      std::string_view t = base::trim_white_space(*v);
      if (!t.empty() && t != "auto") return true;
    }
  return false;
}

// A box that lost every child to the hoist list and holds nothing else.
bool emptied_by_hoisting(const LayoutBox& box, bool had_children, bool hoist_grew) {
  return had_children && hoist_grew && box.children.empty() && !box.text && !box.intrinsic_size;
}

// Whether some box the hoisting would move sits below the block: searched
// through non-Block children only.
bool has_hoistable_box(const LayoutBox& block, const css::StyleTable& styles) {
  // Asked about every finished block: the stack's storage is kept from one
  // call to the next instead of allocated each time.
  thread_local std::vector<const LayoutBox*> stack;
  stack.clear();
  for (const LayoutBox& child : block.children)
    if (child.kind != BoxKind::Block) stack.push_back(&child);
  while (!stack.empty()) {
    const LayoutBox* b = stack.back();
    stack.pop_back();
    for (const LayoutBox& c : b->children) {
      if (is_positioned_with_offset(styles, c)) return true;
      if (c.kind != BoxKind::Block) stack.push_back(&c);
    }
  }
  return false;
}

// One box whose children are being sorted into kept ones and hoisted ones.
struct HoistFrame {
  LayoutBox* box;
  std::vector<LayoutBox> pending;  // the box's children, taken out
  std::vector<LayoutBox> kept;
  size_t next = 0;
  bool had_children = false;
  size_t hoisted_before = 0;
};

HoistFrame hoist_frame(LayoutBox& box, size_t hoisted_before) {
  HoistFrame frame{&box, std::move(box.children), {}, 0, false, hoisted_before};
  frame.had_children = !frame.pending.empty();
  box.children.clear();
  return frame;
}

// Moves the positioned-with-offset boxes below `block`'s non-Block children
// to the end of its children, in document order. The block's own children
// are never moved; Block boxes that are not moved are not searched.
void hoist_positioned_boxes(LayoutBox& block, const css::StyleTable& styles) {
  std::vector<LayoutBox> hoisted;
  std::vector<HoistFrame> frames;
  frames.push_back(hoist_frame(block, 0));
  while (!frames.empty()) {
    HoistFrame& frame = frames.back();
    const bool top = frames.size() == 1;
    if (frame.next == frame.pending.size()) {
      HoistFrame done = std::move(frames.back());
      frames.pop_back();
      done.box->children = std::move(done.kept);
      if (frames.empty()) break;
      std::vector<LayoutBox>& parent_kept = frames.back().kept;
      if (emptied_by_hoisting(*done.box, done.had_children, hoisted.size() > done.hoisted_before))
        parent_kept.pop_back();
      continue;
    }
    LayoutBox& child = frame.pending[frame.next++];
    if (!top && is_positioned_with_offset(styles, child)) {
      hoisted.push_back(std::move(child));
    } else if (child.kind == BoxKind::Block) {
      frame.kept.push_back(std::move(child));
    } else {
      frame.kept.push_back(std::move(child));
      // `kept` does not grow while the child's frame is open, so the pointer holds.
      LayoutBox& inner = frame.kept.back();
      const size_t before = hoisted.size();
      frames.push_back(hoist_frame(inner, before));
    }
  }
  for (LayoutBox& b : hoisted) block.children.push_back(std::move(b));
}

// The punctuation that goes with the first letter (CSS 2.2 §5.12.2, CSS
// Pseudo-Elements 4 §2.2): the general categories Ps, Pe, Pi, Pf and Po.
bool is_first_letter_punctuation(char32_t c) {
  bool known = false;
  for (std::string_view category : {"Ps", "Pe", "Pi", "Pf", "Po"})
    if (base::has_property(category, "", c, known)) return true;
  return false;
}

bool is_letter_or_digit(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  if (c >= 0xAA && base::is_alphabetic(c)) return true;
  bool known = false;
  return c >= 0xB2 && base::has_property("N", "", c, known);
}

// Bytes of the first-letter part of `text`, or 0 when there is none to split:
// punctuation before the letter, the letter (or digit), and the punctuation
// right after it.
size_t first_letter_length(std::string_view text) {
  bool punctuation = false;
  bool letter = false;
  size_t end = 0;
  for (size_t pos = 0; pos < text.size();) {
    const size_t at = pos;
    char32_t c = base::utf8_next(text, pos);
    if (base::is_white_space(c)) {
      if (punctuation || letter) break;
    } else if (is_first_letter_punctuation(c)) {
      punctuation = true;
    } else if (!letter && is_letter_or_digit(c)) {
      letter = true;
    } else {
      pos = at;
      break;
    }
    end = pos;
  }
  return (letter || punctuation) && end < text.size() ? end : 0;
}

// A float (CSS 2.2 §9.5): "float" left or right on a box that is not
// absolutely positioned (§9.7: absolute positioning wins over floating).
bool is_float_box(const css::StyleTable& styles, const LayoutBox& box) {
  if (box.kind != BoxKind::Block || box.text) return false;
  const css::ComputedStyle* style = fixup_style(styles, box);
  if (!style || is_out_of_flow_position(style)) return false;
  auto f = style->get(css::PropertyId::kFloat);
  if (!f) return false;
  const std::string_view side = base::trim_white_space(*f);
  return same_text(side, "left") || same_text(side, "right");
}

// An inline box whose content takes part in the lines around it: not an
// atomic inline (an inline block, table, flex or grid box, a replaced
// element), which holds its own floats.
bool is_plain_inline(const css::StyleTable& styles, const LayoutBox& box) {
  if (box.kind != BoxKind::Inline || box.table_part != TablePart::None || box.intrinsic_size || box.replaced)
    return false;
  const css::ComputedStyle* style = fixup_style(styles, box);
  return !style || same_text(base::trim_white_space(style->display()), "inline");
}

// Whether a float sits somewhere below `box` through plain inline boxes only.
bool holds_nested_float(const LayoutBox& box, const css::StyleTable& styles) {
  thread_local std::vector<const LayoutBox*> stack;
  stack.clear();
  stack.push_back(&box);
  while (!stack.empty()) {
    const LayoutBox* b = stack.back();
    stack.pop_back();
    for (const LayoutBox& c : b->children) {
      if (is_float_box(styles, c)) return true;
      if (is_plain_inline(styles, c)) stack.push_back(&c);
    }
  }
  return false;
}

// Splits the inline box `box` at the floats below it: the parts of the box
// and the floats between them, appended to `out` in document order; `box`
// is left without children. A float is not an inline's content: it belongs
// to the block container holding the line (CSS 2.2 §9.5, §10.1), and the
// inline's content on both sides of it stays in the same lines. A part left
// without content is dropped; the space before it goes to the float after
// it. Nesting is bounded by box generation's depth limit.
void split_at_floats(LayoutBox& box, const css::StyleTable& styles, std::vector<LayoutBox>& out) {
  std::vector<LayoutBox> kids = std::move(box.children);
  box.children.clear();
  const LayoutBox& shell = box;
  LayoutBox part = shell;
  std::uint8_t space_before = 0;  // of a dropped part, for the float after it
  auto add_float = [&](LayoutBox&& f) {
    if (!part.children.empty()) {
      out.push_back(std::move(part));
    } else if (part.space_before) {
      space_before = 1;
    }
    part = shell;
    part.space_before = 0;
    if (space_before) f.space_before = 1;
    space_before = 0;
    out.push_back(std::move(f));
  };
  std::vector<LayoutBox> pieces;
  for (LayoutBox& child : kids) {
    if (is_float_box(styles, child)) {
      add_float(std::move(child));
      continue;
    }
    // Each box below is split once, whether or not a float is in it: asking
    // first would walk the deeper boxes again at every level.
    if (!is_plain_inline(styles, child) || child.children.empty()) {
      part.children.push_back(std::move(child));
      continue;
    }
    pieces.clear();
    split_at_floats(child, styles, pieces);
    for (LayoutBox& piece : pieces) {
      if (is_float_box(styles, piece))
        add_float(std::move(piece));
      else
        part.children.push_back(std::move(piece));
    }
  }
  if (!part.children.empty()) out.push_back(std::move(part));
}

// Takes the floats out of the inline content of `block`'s anonymous boxes:
// each such box becomes the anonymous boxes of the content between the
// floats, with the floats as the block's children between them, where the
// block flow lets the content go on in the line a float joins.
void lift_floats_out_of_inlines(LayoutBox& block, const css::StyleTable& styles) {
  const auto holds = [&](const LayoutBox& child) {
    return child.kind == BoxKind::Anonymous && holds_nested_float(child, styles);
  };
  if (std::none_of(block.children.begin(), block.children.end(), holds)) return;
  std::vector<LayoutBox> kids = std::move(block.children);
  block.children.clear();
  std::vector<LayoutBox> pieces;
  for (LayoutBox& child : kids) {
    if (!holds(child)) {
      block.children.push_back(std::move(child));
      continue;
    }
    pieces.clear();
    split_at_floats(child, styles, pieces);
    // The anonymous box's own parts are the anonymous boxes around the floats.
    for (LayoutBox& piece : pieces) block.children.push_back(std::move(piece));
  }
}

// Whether only blocks and blank lines lie between the children's end at
// `step` (the first child for +1, the last for -1) and their first block.
bool block_at_end(const std::vector<LayoutBox>& children, const css::StyleTable& styles, int step) {
  const size_t n = children.size();
  for (size_t k = 0; k < n; ++k) {
    const LayoutBox& child = children[step > 0 ? k : n - 1 - k];
    if (child.kind == BoxKind::Anonymous && holds_no_line_content(child, styles)) continue;
    return child.kind == BoxKind::Block;
  }
  return false;
}

// An inline element split around the blocks it holds (CSS 2.2 §9.2.1.1)
// keeps its start margin, border and padding on the piece before its first
// block and its end ones on the piece after its last; a piece holding
// nothing but such an edge is still a line box (§9.4.2). Where no inline
// content of the element stands there, an empty copy of the element in the
// blank line's anonymous block (or a new one) is that piece. In a quirks
// document browsers leave a piece holding only a margin without a line.
void add_edge_pieces(LayoutBox& box, const css::ComputedStyle* style, const css::StyleTable& styles) {
  const bool margins = !quirks_line_rules();
  const bool start = has_inline_edge(box, style, kLeft, margins) && block_at_end(box.children, styles, 1);
  const bool end = has_inline_edge(box, style, kRight, margins) && block_at_end(box.children, styles, -1);
  if (!start && !end) return;
  LayoutBox piece = empty_inline_of(box);
  piece.font_size = box.font_size;
  auto line_at = [&](bool front) -> std::vector<LayoutBox>& {
    LayoutBox& edge = front ? box.children.front() : box.children.back();
    if (edge.kind == BoxKind::Anonymous) return edge.children;
    return box.children.insert(front ? box.children.begin() : box.children.end(), anonymous_box_in(box))->children;
  };
  if (start) {
    std::vector<LayoutBox>& line = line_at(true);
    line.insert(line.begin(), piece);
  }
  if (end) line_at(false).push_back(std::move(piece));
}

}  // namespace

bool is_out_of_flow_position(const css::ComputedStyle* style) {
  if (!style) return false;
  auto p = style->get(css::PropertyId::kPosition);
  if (!p) return false;
  std::string_view t = base::trim_white_space(*p);
  return t == "fixed" || t == "absolute";
}

void convert_block_in_inline_and_hoist(LayoutBox& box, const css::ComputedStyle* style, const css::StyleTable& styles) {
  if (box.kind == BoxKind::Inline) {
    // A float below an inline element stays there until the block container
    // holding the element's line takes it out; an inline block is that
    // container for its own content.
    const bool plain = is_plain_inline(styles, box);
    bool in_flow_block = false;
    for (const LayoutBox& child : box.children)
      if (child.kind != BoxKind::Inline && !is_out_of_flow_position(fixup_style(styles, child)) &&
          (!plain || !is_float_box(styles, child))) {
        in_flow_block = true;
        break;
      }
    const bool inline_block = style && style->display() == "inline-block";
    if (!in_flow_block && inline_block) in_flow_block = holds_nested_float(box, styles);
    if (!in_flow_block) return;
    // An atomic inline holds its block children (an inline table its rows).
    if (box.table_part == TablePart::Table) return;
    if (style && style->display() == "inline-flex") return;
    if (style && style->display() == "inline-block") {
      // An inline block stays an atomic inline, but as a block container its
      // inline content beside a block goes into anonymous blocks styled as
      // the element (CSS 2.2 §9.2.1.1), not into bare runs of no style.
      std::vector<LayoutBox> kids = std::move(box.children);
      box.children.clear();
      box.kind = BoxKind::Block;
      append_child_boxes(box, kids);
      lift_floats_out_of_inlines(box, styles);
      box.kind = BoxKind::Inline;
      return;
    }
    box.kind = BoxKind::Block;
    // The inline content beside the block goes into anonymous block boxes
    // (CSS 2.2 §9.2.1.1), as in any block with block children: a preserved
    // line feed or a <br> after the block then makes its own line box.
    std::vector<LayoutBox> kids = std::move(box.children);
    box.children.clear();
    append_child_boxes(box, kids);
    if (style) add_edge_pieces(box, style, styles);
  }
  if (box.kind != BoxKind::Block) return;
  lift_floats_out_of_inlines(box, styles);
  if (has_hoistable_box(box, styles)) hoist_positioned_boxes(box, styles);
}

void propagate_inline_containing_block(LayoutBox& box, NodeId id) {
  std::vector<LayoutBox*> stack;
  for (LayoutBox& child : box.children) stack.push_back(&child);
  while (!stack.empty()) {
    LayoutBox* b = stack.back();
    stack.pop_back();
    if (!b->inline_containing_block) b->inline_containing_block = id;
    for (LayoutBox& child : b->children) stack.push_back(&child);
  }
}

bool split_first_letter(LayoutBox& box, NodeId key) {
  struct Level {
    LayoutBox* parent;
    size_t next;
  };
  std::vector<Level> stack{{&box, 0}};
  while (!stack.empty()) {
    LayoutBox* parent = stack.back().parent;
    const size_t i = stack.back().next;
    if (i == parent->children.size()) {
      stack.pop_back();
      continue;
    }
    stack.back().next = i + 1;
    LayoutBox& c = parent->children[i];
    if (!c.text) {
      stack.push_back({&c, 0});
      continue;
    }
    const size_t len = first_letter_length(*c.text);
    if (len == 0) continue;
    LayoutBox first(c);
    first.text = c.text->substr(0, len);
    first.node = key;
    c.text->erase(0, len);
    parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(i), std::move(first));
    return true;
  }
  return false;
}

}  // namespace layout
