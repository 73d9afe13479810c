/*
 * Builds boxes by hand, without a page or styles, and checks what copying, moving, shifting and
 * releasing them leaves behind. Children belong to their box and are copied with it, while
 * payloads and bitmaps are held by shared pointers, so use counts and pointer equality show
 * whether a copy shared them. Trees are also made deep enough to fail if a walk or release
 * recursed. The last two cases leave boxes aside: one covers layout state kept outside any box,
 * which it resets before and after use, and the other covers the parsing of sizes and ratios,
 * which depends on the viewport it sets first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "layout/block_layout.h"
#include "layout/layout_box.h"
#include "layout/layout_state.h"
#include "layout/length.h"

namespace {

using layout::LayoutBox;

TEST(LayoutBox, FreshBoxDefaults) {
  LayoutBox b;
  EXPECT_FALSE(b.node || b.style_node || b.tag || b.text || b.paint_hint || b.baseline || b.extra_children ||
               b.intrinsic_size);
  EXPECT_EQ(b.x + b.y + b.width + b.height, 0);
  EXPECT_EQ(b.colspan, 1u);
  EXPECT_EQ(b.rowspan, 1u);
  EXPECT_EQ(b.box_id, 0u);
  EXPECT_EQ(b.kind, layout::BoxKind::Block);
  // With no style applied the font size falls back to 16.
  EXPECT_EQ(b.used_font_size(), 16.0f);
  layout::Rect r = b.border_box();
  EXPECT_EQ(r.x + r.y + r.width + r.height, 0);
}

// The box's node reads and compares as std::optional<NodeId> does, for the
// ids at both ends of the range in use (node 0, the pseudo-element keys).
TEST(LayoutBox, NodeReadsAsAnOptionalId) {
  // Node 0 is a real id, so an empty node must stay distinct from it. The fallback 7 used below is
  // none of these ids and cannot be mistaken for a stored one.
  const std::optional<layout::NodeId> cases[] = {std::nullopt, 0, 1, 0x400000000000, 0x700000000000 + 12345};
  for (const auto& a : cases) {
    LayoutBox box;
    box.node = a;
    EXPECT_EQ(box.node.as_optional(), a);
    EXPECT_EQ(static_cast<bool>(box.node), a.has_value());
    EXPECT_EQ(box.node.value_or(7), a.value_or(7));
    for (const auto& b : cases) {
      LayoutBox other;
      other.node = b;
      EXPECT_EQ(box.node == b, a == b);
      EXPECT_EQ(box.node == other.node, a == b);
      if (b) EXPECT_EQ(box.node == *b, a == *b);
    }
    // Copied before the reset, so the copy must carry the id and the reset then acts on the
    // original alone.
    const LayoutBox copy = box;
    EXPECT_EQ(copy.node, a);
    box.node.reset();
    EXPECT_FALSE(box.node.has_value());
    EXPECT_THROW(static_cast<void>(box.node.value()), std::bad_optional_access);
  }
}

TEST(LayoutBox, BorderBoxAddsPaddingAndBorderButNotMargin) {
  LayoutBox b;
  b.x = 20;
  b.y = 30;
  b.width = 100;
  b.height = 50;
  b.padding[layout::kTop] = 1;
  b.padding[layout::kLeft] = 2;
  b.padding[layout::kRight] = 3;
  b.padding[layout::kBottom] = 4;
  b.border[layout::kTop] = 5;
  b.border[layout::kLeft] = 6;
  b.margin[layout::kLeft] = 100;
  // The box's own x, y, width and height are those of its content. Left: 20 - 2 - 6 = 12; top: 30
  // - 1 - 5 = 24; width: 100 + 2 + 3 + 6 = 111; height: 50 + 1 + 4 + 5 = 60. The left margin of
  // 100 appears in none of them.
  layout::Rect r = b.border_box();
  EXPECT_EQ(r.x, 12);
  EXPECT_EQ(r.y, 24);
  EXPECT_EQ(r.width, 111);
  EXPECT_EQ(r.height, 60);
}

TEST(LayoutBox, CopiesDeepAndSharesPayloads) {
  LayoutBox parent;
  parent.tag = "div";
  parent.payload_a.emplace().data = std::make_shared<int>(7);
  LayoutBox child;
  child.text = "hi";
  parent.children.push_back(std::move(child));
  LayoutBox copy = parent;
  copy.children[0].text = "changed";
  EXPECT_EQ(*parent.children[0].text, "hi");
  // One owner in the parent and one in the copy: the pointer was copied, not the integer behind
  // it.
  EXPECT_EQ(parent.payload_a->data.use_count(), 2);
  EXPECT_EQ(copy.payload_a->data.get(), parent.payload_a->data.get());
}

// A box's slot fields copy their values: changing a copy leaves the source.
TEST(LayoutBox, SlotFieldsCopyTheirValues) {
  LayoutBox source;
  source.paint_hint = std::string("hint");
  source.style_node = layout::NodeId{4};
  LayoutBox copy = source;
  *copy.paint_hint = "changed";
  copy.style_node.reset();
  EXPECT_EQ(*source.paint_hint, "hint");
  EXPECT_EQ(source.style_node, std::optional<layout::NodeId>(4));
  EXPECT_FALSE(copy.style_node);

  LayoutBox target;
  target.paint_hint = std::optional<std::string>("old");
  target = copy;
  EXPECT_EQ(target.paint_hint, std::optional<std::string>("changed"));
  // Assigning an empty optional empties the slot; it must not leave a slot that is set but holds
  // nothing.
  target.paint_hint = std::optional<std::string>();
  EXPECT_FALSE(target.paint_hint.has_value());
  EXPECT_EQ(target.paint_hint.value_or("none"), "none");
}

TEST(LayoutBox, MoveAssignKeepsPainterInputs) {
  LayoutBox source;
  // A bitmap of one pixel: four bytes, each 9.
  source.image = layout::BoxBitmap{std::make_shared<const std::vector<std::uint8_t>>(4, 9), 1, 1};
  source.background_image = source.image;
  source.mask_image = source.image;
  source.replaced = 1;
  source.inline_alt = 1;
  source.inline_underline = 1;
  source.no_decor = 1;
  LayoutBox copy = source;
  EXPECT_EQ(copy.image->rgba.get(), source.image->rgba.get());
  LayoutBox target;
  // A field left out of the move would show below with its default value instead of the one set on
  // the source.
  target = std::move(copy);
  ASSERT_TRUE(target.image && target.background_image && target.mask_image);
  EXPECT_EQ(target.image->width, 1u);
  EXPECT_EQ(target.mask_image->rgba.get(), source.image->rgba.get());
  EXPECT_EQ(target.replaced, 1u);
  EXPECT_EQ(target.inline_alt, 1);
  EXPECT_EQ(target.inline_underline, 1);
  EXPECT_EQ(target.no_decor, 1);
}

TEST(LayoutBox, MoveAssignFromOwnDescendant) {
  LayoutBox root;
  LayoutBox middle;
  middle.tag = "middle";
  LayoutBox leaf;
  leaf.tag = "leaf";
  middle.children.push_back(std::move(leaf));
  root.children.push_back(std::move(middle));
  // The source lives in the very list that the assignment replaces. Its contents have to be taken
  // out before the old children are released, or "middle" would be destroyed while it is being
  // read.
  root = std::move(root.children[0]);
  ASSERT_TRUE(root.tag);
  EXPECT_EQ(*root.tag, "middle");
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(*root.children[0].tag, "leaf");
}

TEST(LayoutBox, DeepTreesReleaseAndShiftWithoutRecursion) {
  // Deep enough that a recursive release or walk would exhaust the test's stack.
  LayoutBox root;
  LayoutBox* tip = &root;
  // Each box gets a single child, so the pointer to it stays valid as the chain grows. Every
  // second round also parks an extra child, so that both kinds of list occur along the way down.
  for (int i = 0; i < 300000; ++i) {
    tip->children.emplace_back();
    tip = &tip->children.back();
    if (i % 2) {
      tip->extra_children.emplace();
      tip->extra_children->emplace_back();
    }
  }
  layout::shift_box(root, 1, 2);
  EXPECT_EQ(tip->x, 1);
  EXPECT_EQ(tip->y, 2);
  // Moves y only, on top of the first shift: 2 + 3 = 5.
  layout::shift_subtree_y(root, {}, 3, false);
  EXPECT_EQ(tip->y, 5);
}

// Every box of a tree whose lists nest both ways (children and parked
// children, leaves beside inner boxes, first and last) is released once: each
// holds a copy of one payload pointer, so the count tells a box kept or
// released twice.
TEST(LayoutBox, ReleasingATreeReleasesEveryBoxOnce) {
  const auto token = std::make_shared<int>(7);
  auto holding = [&] {
    LayoutBox b;
    b.payload_a = layout::BoxPayload{1, token};
    return b;
  };
  long made = 0;
  {
    LayoutBox root = holding();
    ++made;
    std::vector<LayoutBox*> level{&root};
    // The level grows threefold each round: 1, 3, 9, 27, 81, 243, together 364 boxes with 5 new
    // ones each. With the root that makes 1 + 364 * 5 = 1821.
    for (int depth = 0; depth < 6; ++depth) {
      std::vector<LayoutBox*> next;
      for (LayoutBox* b : level) {
        for (int i = 0; i < 3; ++i) {
          b->children.push_back(holding());
          ++made;
        }
        b->extra_children.emplace();
        for (int i = 0; i < 2; ++i) {
          b->extra_children->push_back(holding());
          ++made;
        }
        // The first and last own child and the last parked one hold lists of their own.
        next.push_back(&b->children.front());
        // These pointers are taken only once both lists are full, since a growing vector may move
        // its boxes and leave earlier pointers dangling.
        next.push_back(&b->children.back());
        next.push_back(&b->extra_children->back());
      }
      level = std::move(next);
    }
    // One owner per box, plus the token itself.
    EXPECT_EQ(token.use_count(), made + 1);
  }
  // The root went out of scope with the block above. A box kept would leave the count over 1.
  EXPECT_EQ(token.use_count(), 1);
}

TEST(LayoutBox, ShiftLeavesExtraChildren) {
  LayoutBox b;
  b.extra_children.emplace();
  b.extra_children->emplace_back();
  // Ordinary children do move with their box, as the deep tree above shows; parked ones keep their
  // place.
  layout::shift_box(b, 5, 5);
  EXPECT_EQ(b.x, 5);
  EXPECT_EQ((*b.extra_children)[0].x, 0);
}

TEST(LayoutState, OneShotCellsClearWhenTaken) {
  // The state outlives a single box or call, so the case starts from a known one.
  layout::reset_layout_state();
  layout::set_forced_width(120.0f);
  EXPECT_EQ(layout::forced_width(), 120.0f);
  // Reading leaves the value in place, while taking returns it and clears the cell, so a second
  // take finds nothing.
  EXPECT_EQ(layout::take_forced_width(), 120.0f);
  EXPECT_EQ(layout::take_forced_width(), std::nullopt);
  layout::set_ignore_width(true);
  EXPECT_TRUE(layout::take_ignore_width());
  EXPECT_FALSE(layout::take_ignore_width());
  layout::set_forced_height(30.0f);
  EXPECT_EQ(layout::take_forced_height(), 30.0f);
  EXPECT_EQ(layout::forced_height(), std::nullopt);
  {
    layout::RtlContextScope rtl(true);
    EXPECT_TRUE(layout::rtl_context());
    {
      // Scopes nest: each one puts back the value it found, so leaving the inner one restores true
      // rather than the default.
      layout::RtlContextScope ltr(false);
      EXPECT_FALSE(layout::rtl_context());
    }
    EXPECT_TRUE(layout::rtl_context());
  }
  EXPECT_FALSE(layout::rtl_context());
  // Returns the previous base, here none, and stores the new one.
  EXPECT_EQ(layout::exchange_inline_percent_base(300.0f), std::nullopt);
  EXPECT_EQ(layout::inline_percent_base(), 300.0f);
  layout::reset_layout_state();
  EXPECT_EQ(layout::inline_percent_base(), std::nullopt);
}

TEST(SizeValues, ResolveSizeAndAspectRatio) {
  layout::set_viewport(1000);  // viewport height 625
  EXPECT_EQ(layout::resolve_size(std::nullopt, 16, 100.0f), std::nullopt);
  EXPECT_EQ(layout::resolve_size(" auto ", 16, 100.0f), std::nullopt);
  EXPECT_EQ(layout::resolve_size("", 16, 100.0f), std::nullopt);
  EXPECT_EQ(layout::resolve_size("50%", 16, std::nullopt), std::nullopt);
  EXPECT_EQ(layout::resolve_size("50%", 16, 300.0f), 150.0f);
  EXPECT_EQ(layout::resolve_size("x%", 16, 300.0f), std::nullopt);
  // Without a base a plain percentage has no result, but one within calc() is taken of the
  // viewport height: 625 * 0.5 = 312.5.
  EXPECT_EQ(layout::resolve_size("calc(50%)", 16, std::nullopt), 312.5f);
  // 50% of 100 plus one em of 10 gives 60.
  EXPECT_EQ(layout::resolve_size("calc(50% + 1em)", 10, 100.0f), 60.0f);
  EXPECT_EQ(layout::resolve_size("2em", 10, std::nullopt), 20.0f);
  EXPECT_EQ(layout::resolve_size("bogus", 10, std::nullopt), std::nullopt);

  EXPECT_FLOAT_EQ(*layout::parse_aspect_ratio("16 / 9"), 16.0f / 9.0f);
  EXPECT_EQ(layout::parse_aspect_ratio(" 2 "), 2.0f);
  // Only a finite ratio above zero counts. Zero, a zero divisor, a negative or nan, and "auto"
  // alone or beside a ratio all give no value.
  EXPECT_EQ(layout::parse_aspect_ratio("auto"), std::nullopt);
  EXPECT_EQ(layout::parse_aspect_ratio("0"), std::nullopt);
  EXPECT_EQ(layout::parse_aspect_ratio("1/0"), std::nullopt);
  EXPECT_EQ(layout::parse_aspect_ratio("-1/2"), std::nullopt);
  EXPECT_EQ(layout::parse_aspect_ratio("nan"), std::nullopt);
  EXPECT_EQ(layout::parse_aspect_ratio("auto 1/2"), std::nullopt);
}

}  // namespace
