// The transform stage: the transform text, the paths it takes and what each
// writes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "css/cascade.h"
#include "paint/box_transform.h"
#include "paint/painter_chain.h"
#include "paint/depth_projection.h"
#include "paint_boxes.h"

namespace box_transform_test {

using paint_boxes::make_box;
using paint_boxes::style;

// The individual properties come first, in the fixed order translate, rotate, scale, and the
// transform list comes last, whatever order they were declared in. Order matters because the
// functions multiply: a translation placed after a scale would itself be scaled. The words none
// and blank values add nothing.
TEST(BoxTransformText, JoinsTheIndividualPropertiesAndTheList) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> props;
    const char* want;
  };
  // Each property is rewritten as a function with its missing parts filled in: one translate value
  // gets a zero y, and one scale value is used for both axes. A scale drops its z value. A
  // rotation takes an angle alone, an axis letter with an angle, or three numbers with an angle;
  // two numbers and an angle match none of these and add nothing.
  const Case cases[] = {
      {{}, ""},
      {{{"transform", "NONE"}, {"translate", "none"}, {"rotate", " "}}, ""},
      {{{"translate", "10px"}}, "translate(10px,0)"},
      {{{"translate", "1px 2px 3px 4px"}}, "translate3d(1px,2px,3px)"},
      {{{"scale", "2"}}, "scale(2,2)"},
      {{{"scale", "2 3 4"}}, "scale(2,3)"},
      {{{"rotate", "x 45deg"}}, "rotateX(45deg)"},
      {{{"rotate", "X 45deg"}}, ""},
      {{{"rotate", "1 0 45deg"}}, ""},
      {{{"rotate", "1 0 0 45deg"}}, "rotate3d(1,0,0,45deg)"},
      {{{"rotate", "30deg"}}, "rotate(30deg)"},
      {{{"translate", "5px"}, {"transform", " scale(2) "}}, "translate(5px,0) scale(2)"},
      {{{"transform", "rotate(1deg)"}, {"scale", "2"}, {"rotate", "z 5deg"}, {"translate", "1px 2px"}},
       "translate(1px,2px) rotate(5deg) scale(2,2) rotate(1deg)"},
  };
  for (const Case& c : cases) {
    css::ComputedStyle s;
    for (const auto& [name, value] : c.props) s.props[name] = value;
    EXPECT_EQ(paint::box_transform_text(s), c.want);
  }
}

// One box (node 1) on (0, 0, 100, 50) with a one-pixel outline to follow.
paint::DisplayList paint_transformed_box(std::vector<std::pair<const char*, const char*>> props,
                                         std::optional<paint::Perspective> perspective = std::nullopt) {
  // The outline paints four rectangles, which makes the item count telling: four items mean that
  // the transform was folded into them or had no effect, one item means a wrapper around them, and
  // none means that the box was not drawn. The perspective argument plays the part of the one a
  // parent publishes, and the previous value is put back after painting.
  css::StyleTable styles;
  style(styles, 1, {{"outline", "1px solid red"}});
  for (const auto& [name, value] : props) styles[1].props[name] = value;
  const auto saved = paint::replace_perspective(perspective);
  paint::PaintSink sink;
  paint::paint_subtree(make_box(1, 0, 0, 100, 50), styles, {0, 0, 0, 255}, 16, false, false, sink);
  paint::replace_perspective(saved);
  return std::move(sink.items);
}

TEST(PaintTransformed, UniformScalesFoldIntoTheItems) {
  // scale(2) about the centre (50, 25): x' = 2x - 50, y' = 2y - 25; the
  // outline's top edge starts at (-1, -1).
  const paint::DisplayList centred = paint_transformed_box({{"transform", "scale(2)"}});
  ASSERT_EQ(centred.size(), 4u);
  const auto& top = std::get<paint::SolidRect>(centred[0].variant());
  EXPECT_FLOAT_EQ(top.rect.x, -52);
  EXPECT_FLOAT_EQ(top.rect.y, -27);
  // The outline makes the top edge 100 + 2 = 102 wide, and the scale doubles it. The outline width
  // is scaled along with the box.
  EXPECT_FLOAT_EQ(top.rect.width, 204);
  // The origin is honoured: about (0, 0), x' = 2x and y' = 2y.
  const paint::DisplayList corner = paint_transformed_box({{"transform", "scale(2)"}, {"transform-origin", "0 0"}});
  ASSERT_EQ(corner.size(), 4u);
  EXPECT_FLOAT_EQ(std::get<paint::SolidRect>(corner[0].variant()).rect.x, -2);
  EXPECT_FLOAT_EQ(std::get<paint::SolidRect>(corner[0].variant()).rect.y, -2);
  // rotate(0deg) and translations make no wrapper either.
  EXPECT_EQ(paint_transformed_box({{"transform", "rotate(0deg)"}}).size(), 4u);
  // The top edge starts at (-1, -1), so the move puts it at (9, 19).
  const paint::DisplayList moved = paint_transformed_box({{"transform", "translate(10px, 20px)"}});
  ASSERT_EQ(moved.size(), 4u);
  EXPECT_NEAR(std::get<paint::SolidRect>(moved[0].variant()).rect.x, 9, 1e-4);
  EXPECT_NEAR(std::get<paint::SolidRect>(moved[0].variant()).rect.y, 19, 1e-4);
}

// A mirroring, uneven or flattening scale and a rotation keep their matrix in a wrapper instead of
// changing the rectangles. The last two entries hold the shift that keeps the origin in place,
// origin × (1 - scale) on each axis. For scale(2, 3) about the centre (50, 25) that is 50 × -1 =
// -50 and 25 × -2 = -50; about (10, 20) it is -10 and -40.
TEST(PaintTransformed, OtherPlanarTransformsWrapTheItems) {
  struct Case {
    const char* transform;
    const char* origin;
    std::array<float, 6> m;
  };
  const Case cases[] = {
      {"scale(-1)", nullptr, {-1, 0, 0, -1, 100, 50}},
      {"scale(2, 3)", nullptr, {2, 0, 0, 3, -50, -50}},
      {"scale(0, 1)", nullptr, {0, 0, 0, 1, 50, 0}},
      {"scale(2, 3)", "left top", {2, 0, 0, 3, 0, 0}},
      {"scale(2, 3)", "10px 20px", {2, 0, 0, 3, -10, -40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transform);
    std::vector<std::pair<const char*, const char*>> props = {{"transform", c.transform}};
    if (c.origin) props.push_back({"transform-origin", c.origin});
    const paint::DisplayList list = paint_transformed_box(props);
    ASSERT_EQ(list.size(), 1u);
    const auto& t = std::get<paint::Transformed>(list[0].variant());
    // The wrapper holds the four outline rectangles, while the outer list holds the wrapper alone.
    EXPECT_EQ(t.list.size(), 4u);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(t.m[k], c.m[k], 1e-4) << k;
  }
  const paint::DisplayList rotated = paint_transformed_box({{"transform", "rotate(10deg)"}});
  ASSERT_EQ(rotated.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<paint::Transformed>(rotated[0].variant()));
}

TEST(PaintTransformed, ProjectiveTransforms) {
  const paint::Perspective parent{800, 50, 25};
  // The parent's perspective alone does not make a rotation or a z move
  // projective: both take the planar path.
  for (const char* t : {"rotate(30deg)", "translateZ(100px)"}) {
    SCOPED_TRACE(t);
    const paint::DisplayList list = paint_transformed_box({{"transform", t}}, parent);
    ASSERT_FALSE(list.empty());
    EXPECT_FALSE(std::holds_alternative<paint::Transformed3D>(list[0].variant()));
  }
  // A perspective inside the transform list does take the projective path. Moving 100 towards a
  // viewer at 500 leaves w = 1 - 100 / 500 = 0.8. The entries -10 and -5 keep the centre fixed:
  // (50 - 10) / 0.8 = 50 and (25 - 5) / 0.8 = 25.
  const paint::DisplayList near = paint_transformed_box({{"transform", "perspective(500px) translateZ(100px)"}});
  ASSERT_EQ(near.size(), 1u);
  const auto& h = std::get<paint::Transformed3D>(near[0].variant()).h;
  const std::array<float, 9> want = {1, 0, -0.2f * 50, 0, 1, -0.2f * 25, 0, 0, 0.8f};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(h[k], want[k], 1e-4) << k;

  // Half a turn shows the back of the box. With a hidden backface nothing is painted, and without
  // that property the same turn paints a mirrored box, seen as -1 in the first entry.
  EXPECT_TRUE(paint_transformed_box({{"transform", "perspective(800px) rotateY(180deg)"},
                                     {"backface-visibility", "hidden"}})
                  .empty());
  const paint::DisplayList mirrored = paint_transformed_box({{"transform", "perspective(800px) rotateY(180deg)"}});
  ASSERT_EQ(mirrored.size(), 1u);
  EXPECT_NEAR(std::get<paint::Transformed3D>(mirrored[0].variant()).h[0], -1, 1e-4);
  // A zero scale flattens the box to a line, so this path drops it altogether, whereas the planar
  // scale(0, 1) above still makes a wrapper.
  EXPECT_TRUE(paint_transformed_box({{"transform", "perspective(500px) scale3d(0, 1, 1)"}}).empty());
  // A turn of 60 degrees is less than a quarter turn, so the front still faces the viewer and the
  // hidden backface must not remove the box.
  EXPECT_TRUE(paint_transformed_box({{"transform", "rotateY(60deg)"}, {"backface-visibility", "hidden"}},
                                    paint::Perspective{500, 50, 25})
                  .size() == 1u);
}

TEST(PaintTransformed, OriginOnTheProjectivePath) {
  // About (ox, oy, oz), perspective(500px) translateZ(100px) leaves w =
  // 1 - (100 - oz) / 500 and moves x by -(1 - w) ox, y by -(1 - w) oy.
  struct Case {
    const char* origin;
    float ox, oy, oz;
  };
  const Case cases[] = {{"left 10px", 10, 25, 0}, {"10px 20px 30px", 10, 20, 30}, {"center 10px", 10, 25, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.origin);
    const paint::DisplayList list = paint_transformed_box(
        {{"transform", "perspective(500px) translateZ(100px)"}, {"transform-origin", c.origin}});
    ASSERT_EQ(list.size(), 1u);
    const auto& h = std::get<paint::Transformed3D>(list[0].variant()).h;
    // The third origin value lifts the pivot towards the viewer, so less of the move counts: for
    // oz = 30, w is 1 - 70 / 500 = 0.86. With the origin (10, 20) the shifts are then -1.4 and
    // -2.8.
    const float w = 1 - (100 - c.oz) / 500;
    EXPECT_NEAR(h[2], -(1 - w) * c.ox, 1e-3);
    EXPECT_NEAR(h[5], -(1 - w) * c.oy, 1e-3);
    EXPECT_NEAR(h[8], w, 1e-5);
  }
}

// The run carries the element's node and so finds the same style, transform included. If it
// applied that style again, the text would be turned by 90 degrees and not 45.
TEST(PaintTransformed, RunsOfATransformedElementAreTransformedOnce) {
  // The element (node 1) and a text run of it: the run lies inside the
  // element's wrapper only.
  css::StyleTable styles;
  style(styles, 1, {{"transform", "rotate(45deg)"}, {"outline", "1px solid red"}});
  layout::LayoutBox element = make_box(1, 0, 0, 100, 50);
  layout::LayoutBox run = make_box(1, 0, 0, 40, 18);
  run.text = "word";
  element.children.push_back(run);
  paint::PaintSink sink;
  paint::paint_subtree(element, styles, {0, 0, 0, 255}, 16, false, false, sink);
  ASSERT_EQ(sink.items.size(), 1u);
  const auto& t = std::get<paint::Transformed>(sink.items[0].variant());
  for (const paint::DisplayItem& item : t.list) EXPECT_FALSE(std::holds_alternative<paint::Transformed>(item.variant()));
}

}  // namespace box_transform_test
