// The walk: visibility, opacity folded into the items, mix-blend-mode
// groups and the rule for boxes that continue an element already painted.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "layout/box_tree.h"
#include "layout/driver.h"
#include "paint/build_display_list.h"
#include "paint/painter_chain.h"
#include "paint_boxes.h"

namespace box_walk_test {

using paint_boxes::make_box;
using paint_boxes::Ring;
using paint_boxes::ring_tags;
using paint_boxes::rings;
using paint_boxes::style;
using paint_boxes::tag_outline;

// Calls paint_subtree directly with a sink of its own, so the list holds the boxes' items without
// a page background. The std::move matters: returning a member of a local object would otherwise
// copy the whole list.
paint::DisplayList paint_tree(const layout::LayoutBox& root, const css::StyleTable& styles) {
  paint::PaintSink sink;
  paint::paint_subtree(root, styles, {0x11, 0x11, 0x11, 0xFF}, 16, false, false, sink);
  return std::move(sink.items);
}

// The tree is 1 > (2 > 3, 4) and each box outlines itself with its own number as the tag, so the
// tags read back tell which boxes painted and in what order. With 1 hidden and 2 visible, 3
// follows 2 and paints, while 4 follows 1 and does not.
TEST(BoxWalk, VisibilityHidesUntilAVisibleDescendant) {
  struct Case {
    const char* parent;
    const char* child;
    std::vector<int> painted;
  };
  // Values are trimmed but matched case-sensitively: " hidden " hides all four boxes, while
  // "Hidden" counts as no declaration.
  const Case cases[] = {
      {"hidden", "visible", {2, 3}},
      {"collapse", "visible", {2, 3}},
      {" hidden ", nullptr, {}},
      {"hidden", "inherit", {}},
      {"Hidden", nullptr, {1, 2, 3, 4}},  // not a keyword: the ancestors decide
      {"visible", "hidden", {1, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parent);
    css::StyleTable styles;
    layout::LayoutBox parent = make_box(1);
    layout::LayoutBox child = make_box(2);
    // Box 3 has to go in before child is moved into parent, since child is a moved-from object
    // afterwards.
    child.children.push_back(make_box(3));
    parent.children.push_back(std::move(child));
    parent.children.push_back(make_box(4));
    for (int n = 1; n <= 4; ++n) tag_outline(styles, n, n);
    style(styles, 1, {{"visibility", c.parent}});
    // A null child leaves node 2 without the property at all, which must act like the explicit
    // "inherit" row.
    if (c.child) style(styles, 2, {{"visibility", c.child}});
    EXPECT_EQ(ring_tags(paint_tree(parent, styles)), c.painted);
  }
}

TEST(BoxWalk, OpacityFadesTheSubtreeOnce) {
  struct Case {
    const char* value;
    int alpha;
  };
  // The alpha is 255 times the opacity, truncated: 0.5 gives 127.5 and so 127, .25 gives 63.75 and
  // so 63. Numbers out of range clamp ("2" to 1, "-1" to 0), while a percentage, "nan" or a unit
  // makes the value invalid and leaves the box opaque.
  const Case cases[] = {{"0.5", 127}, {" .25 ", 63}, {"50%", 255}, {"2", 255},
                        {"-1", 0},    {"nan", 255},  {"0.5px", 255}, {"1", 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    css::StyleTable styles;
    layout::LayoutBox parent = make_box(1);
    // A box without a node sits between the two elements. The fade of node 1 has to reach node 2
    // through it, and only once: a second application would give 63 instead of 127.
    layout::LayoutBox anonymous = make_box(std::nullopt);
    anonymous.children.push_back(make_box(2));
    parent.children.push_back(std::move(anonymous));
    tag_outline(styles, 1, 1);
    tag_outline(styles, 2, 2);
    style(styles, 1, {{"opacity", c.value}});
    // Items with alpha 0 are still there.
    EXPECT_EQ(rings(paint_tree(parent, styles)), (std::vector<Ring>{{1, c.alpha}, {2, c.alpha}}));
  }
}

TEST(BoxWalk, NestedOpacitiesMultiply) {
  css::StyleTable styles;
  layout::LayoutBox parent = make_box(1);
  parent.children.push_back(make_box(2));
  tag_outline(styles, 1, 1);
  tag_outline(styles, 2, 2);
  style(styles, 1, {{"opacity", "0.5"}});
  style(styles, 2, {{"opacity", "0.5"}});
  // 255 * 0.25 = 63.75 and 127 * 0.5 = 63.5 both truncate to 63, so the result is the same whether
  // the opacities or the faded alphas are multiplied.
  EXPECT_EQ(rings(paint_tree(parent, styles)), (std::vector<Ring>{{1, 127}, {2, 63}}));
}

TEST(BoxWalk, BlendModeMakesOneGroup) {
  struct Case {
    const char* mode;
    bool grouped;
  };
  // A recognised mode is trimmed and matched case-sensitively; any other value here leaves the
  // items flat in the list.
  const Case cases[] = {{"multiply", true}, {" difference ", true}, {"normal", false}, {"plus-lighter", false},
                        {"", false},        {"Multiply", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    css::StyleTable styles;
    layout::LayoutBox parent = make_box(1);
    parent.children.push_back(make_box(2));
    tag_outline(styles, 1, 1);
    tag_outline(styles, 2, 2);
    style(styles, 1, {{"mix-blend-mode", c.mode}, {"opacity", "0.5"}});
    const paint::DisplayList list = paint_tree(parent, styles);
    // Each ring is four items, so two ungrouped boxes give 8, while a group is a single Blended
    // item holding them. ASSERT rather than EXPECT, because list[0] is read next.
    ASSERT_EQ(list.size(), c.grouped ? 1u : 8u);
    EXPECT_EQ(std::holds_alternative<paint::Blended>(list[0].variant()), c.grouped);
    // Grouped or not, the opacity is folded into the items themselves, so both kinds of row expect
    // alpha 127.
    EXPECT_EQ(rings(list), (std::vector<Ring>{{1, 127}, {2, 127}}));
  }
}

TEST(BoxWalk, BoxesOfTheElementBeingPaintedAreNotFadedAgain) {
  // A box with its parent's node (directly or under an anonymous block)
  // continues that element: its items fade with the element, once.
  for (bool through_anonymous : {false, true}) {
    SCOPED_TRACE(through_anonymous);
    css::StyleTable styles;
    layout::LayoutBox parent = make_box(1);
    // Has the node of its parent, so it paints a ring of its own with tag 1 but must not apply the
    // opacity or the blend mode again. Fading twice would turn its 127 into 63.
    layout::LayoutBox same = make_box(1, 20, 0);
    same.children.push_back(make_box(2));
    if (through_anonymous) {
      layout::LayoutBox anonymous = make_box(std::nullopt);
      anonymous.children.push_back(std::move(same));
      parent.children.push_back(std::move(anonymous));
    } else {
      parent.children.push_back(std::move(same));
    }
    tag_outline(styles, 1, 1);
    tag_outline(styles, 2, 2);
    style(styles, 1, {{"opacity", "0.5"}, {"mix-blend-mode", "screen"}});
    const paint::DisplayList list = paint_tree(parent, styles);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(rings(list), (std::vector<Ring>{{1, 127}, {1, 127}, {2, 127}}));
    // Refers into list, which has to outlive it. Three rings of four items make the 12 expected
    // below.
    const auto& group = std::get<paint::Blended>(list[0].variant()).list;
    EXPECT_EQ(group.size(), 12u);  // no second Blended inside
  }
}

// A box of a small tree: its node (also its ring's tag), its parent's node
// (0 for the root) and its style.
struct TreeBox {
  layout::NodeId node;
  layout::NodeId parent;
  std::vector<std::pair<const char*, const char*>> props;
};

// Builds the box of one node and, by scanning the whole list for entries that name it as parent,
// its children in list order, which is therefore their tree order. Fills styles on the way. The
// parent links must not form a cycle or the recursion would not end, and a node listed twice would
// be built twice.
layout::LayoutBox build_tree(const std::vector<TreeBox>& boxes, layout::NodeId node, css::StyleTable& styles) {
  layout::LayoutBox box = make_box(node);
  tag_outline(styles, node, static_cast<int>(node));
  for (const TreeBox& b : boxes) {
    if (b.node == node)
      for (const auto& [name, value] : b.props) styles[node].props[name] = value;
    if (b.parent == node) box.children.push_back(build_tree(boxes, b.node, styles));
  }
  return box;
}

TEST(BoxWalk, FloatsPaintAboveTheInFlowBlocksOfTheirFormattingContext) {
  // CSS 2.2 Appendix E.2: in-flow block backgrounds, then floats, then
  // positioned boxes; a box that makes a formatting context or paints as a
  // unit keeps its floats inside its own painting.
  using Props = std::vector<std::pair<const char*, const char*>>;
  const Props fl{{"float", "left"}};
  struct Case {
    const char* name;
    std::vector<TreeBox> boxes;
    std::vector<int> painted;
  };
  // Tags are in paint order. In the last case float 2 waits until in-flow box 6 has painted, then
  // paints as a unit: itself, its in-flow boxes 3 and 5, and last its own float 4. In the
  // relative-position case the waiting float 2 comes out before box 4, and in-flow box 5 still
  // follows 4.
  const Case cases[] = {
      {"a later sibling's background", {{1, 0, {}}, {2, 1, fl}, {3, 1, {}}}, {1, 3, 2}},
      {"a float inside an earlier block", {{1, 0, {}}, {2, 1, {}}, {3, 2, fl}, {4, 1, {}}}, {1, 2, 4, 3}},
      {"float: right, and none",
       {{1, 0, {}}, {2, 1, {{"float", " right "}}}, {3, 1, {{"float", "none"}}}, {4, 1, {}}},
       {1, 3, 4, 2}},
      {"a positioned box goes above the floats before it",
       {{1, 0, {}}, {2, 1, fl}, {3, 1, {}}, {4, 1, {{"position", "relative"}}}, {5, 1, {}}},
       {1, 3, 2, 4, 5}},
      {"a negative z-index stays under",
       {{1, 0, {}}, {2, 1, fl}, {3, 1, {}}, {4, 3, {{"position", "relative"}, {"z-index", "-1"}}}, {5, 1, {}}},
       {1, 3, 4, 5, 2}},
      {"a box under the in-flow blocks keeps its floats",
       {{1, 0, {}}, {2, 1, {{"position", "relative"}, {"z-index", "-1"}}}, {3, 2, fl}, {4, 2, {}}, {5, 1, {}}},
       {1, 2, 4, 3, 5}},
      {"an absolutely positioned box does not float",
       {{1, 0, {}}, {2, 1, {{"float", "left"}, {"position", "absolute"}}}, {3, 1, {}}},
       {1, 2, 3}},
      {"a flow root keeps its floats",
       {{1, 0, {}}, {2, 1, {{"display", "flow-root"}}}, {3, 2, fl}, {4, 2, {}}, {5, 1, {}}},
       {1, 2, 4, 3, 5}},
      {"an opacity group keeps its floats",
       {{1, 0, {}}, {2, 1, {{"opacity", "0.5"}}}, {3, 2, fl}, {4, 2, {}}, {5, 1, {}}},
       {1, 2, 4, 3, 5}},
      {"a float keeps the floats inside it",
       {{1, 0, {}}, {2, 1, fl}, {3, 2, {}}, {4, 3, fl}, {5, 2, {}}, {6, 1, {}}},
       {1, 6, 2, 3, 5, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    css::StyleTable styles;
    // Building starts at node 1, so each case has to call its root 1.
    const layout::LayoutBox root = build_tree(c.boxes, 1, styles);
    EXPECT_EQ(ring_tags(paint_tree(root, styles)), c.painted);
  }
}

TEST(BoxWalk, PaintsTheDeepestGeneratedTreeOnTheLayoutThread) {
  // Every level fades, filters and outlines itself.
  const int depth = layout::kMaxBoxDepth + 8;
  css::StyleTable styles;
  style(styles, 1, {{"opacity", "0.999"}, {"filter", "blur(1px)"}, {"outline", "1px solid red"}});
  std::size_t rings_painted = 0;
  // The tree is built, painted and destroyed on the layout thread. rings_painted is read right
  // after this call, which therefore has to return only once the lambda is done.
  layout::run_on_layout_thread([&] {
    layout::LayoutBox tree = make_box(1);
    // Wraps the tree built so far in a new parent, from the deepest box up, so building needs no
    // recursion. Nodes alternate 1, 2, 1, 2: a box with its parent's node would continue that
    // element and not fade or filter on its own.
    for (int i = 1; i < depth; ++i) {
      layout::LayoutBox parent = make_box(1 + (i % 2));
      parent.children.push_back(std::move(tree));
      tree = std::move(parent);
    }
    styles[2] = styles[1];
    rings_painted = rings(paint::build_display_list(tree, styles)).size();
  });
  // One ring for each box, so an equal count means no level was cut off.
  EXPECT_EQ(rings_painted, static_cast<std::size_t>(depth));
}

// All boxes share node 1 and each still draws its own ring, so the ring count is the number of
// boxes reached.
TEST(BoxWalk, TreesDeeperThanTheStackAllowsStopEarly) {
  const int depth = 40000;
  css::StyleTable styles;
  style(styles, 1, {{"outline", "1px solid red"}});
  layout::LayoutBox tree = make_box(1);
  for (int i = 1; i < depth; ++i) {
    layout::LayoutBox parent = make_box(1);
    parent.children.push_back(std::move(tree));
    tree = std::move(parent);
  }
  // On this thread's ordinary stack the walk leaves the deepest boxes out.
  const std::size_t painted = rings(paint::build_display_list(tree, styles)).size();
  // Only loose bounds, since the depth at which the walk stops depends on the stack of the thread
  // running the test. The lower one rules out a walk that gives up almost at once.
  EXPECT_GT(painted, 100u);
  EXPECT_LT(painted, static_cast<std::size_t>(depth));
}

}  // namespace box_walk_test
