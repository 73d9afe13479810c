/*
 * Checks the small value readers behind the painter, then the state it keeps between calls, then
 * the order in which sibling boxes are painted. The readers are plain functions from text and
 * sizes to numbers, tested through tables. The transform guard and the text fill outlive a call,
 * so their tests have to undo what they set. The stacking tests build one parent with three
 * children and change only the styles.
 */
#include "paint/paint_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "css/cascade.h"
#include "layout/layout_box.h"
#include "paint/paint_sink.h"
#include "paint/stacking.h"

namespace paint_values_test {

// Commas split at bracket depth zero only, and pieces keep their spaces. An empty piece in the
// middle is kept, but a blank last one is dropped. A stray ")" takes the depth below zero, so the
// comma in ")a,b" no longer splits.
TEST(PaintValues, SplitCssList) {
  struct Case {
    const char* text;
    std::vector<std::string> want;
  };
  const Case cases[] = {{"a, b", {"a", " b"}}, {"x(1,2),y", {"x(1,2)", "y"}}, {"a,,b", {"a", "", "b"}},
                        {"a, ", {"a"}},      {"", {}},                    {"a(b,c)", {"a(b,c)"}},
                        {")a,b", {")a,b"}}};
  for (const Case& c : cases) EXPECT_EQ(paint::split_css_list(c.text), c.want) << c.text;
}

TEST(PaintValues, LengthReaders) {
  struct Case {
    std::optional<std::string_view> text;
    // `opt` is for the reader that gets no em size, hence no value for "3em"; the other computes 3
    // × 16 = 48.
    std::optional<float> opt, em;
  };
  const Case cases[] = {
      {" 50% ", 100, 100}, {"12px", 12, 12}, {"auto", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt},
      {"3em", std::nullopt, 48},           {"2rem", std::nullopt, std::nullopt}, {"%", std::nullopt, std::nullopt},
      {"7", 7, 7},                         {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paint::parse_length_opt(c.text, 200), c.opt) << c.text.value_or("(none)");
    // The second reader takes plain text, so the row without any text goes to the first one alone.
    if (c.text) {
      EXPECT_EQ(paint::parse_length_em(*c.text, 200, 16), c.em) << *c.text;
    }
  }
}

TEST(PaintValues, BackgroundPosition) {
  struct Case {
    const char* text;
    bool horizontal;
    float want;
  };
  // Keywords and percentages act on the free space, 300 - 100 = 200: 25% is 50 and "center" is
  // 100. A keyword of the other axis gives 0, as does unreadable text.
  const Case cases[] = {{"right", true, 200}, {"right", false, 0}, {"bottom", false, 200}, {"center", false, 100},
                        {" 25% ", true, 50},  {"10px", true, 10},  {"bogus", true, 0},     {"12", true, 12},
                        {"left", false, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(paint::resolve_background_position(c.text, 300, 100, c.horizontal), c.want) << c.text;
  }
}

TEST(PaintValues, BackgroundOriginArea) {
  const paint::Rect border_box{10, 20, 100, 50};
  const float border[4] = {1, 2, 3, 4};   // top, right, bottom, left
  const float padding[4] = {5, 6, 7, 8};
  struct Case {
    std::optional<std::string_view> origin;
    paint::Rect want;
  };
  // The padding box lies inside the borders: x = 10 + 4 = 14 and width = 100 - 4 - 2 = 94. The
  // content box also takes off the padding: x = 14 + 8 = 22 and width = 94 - 8 - 6 = 80.
  const Case cases[] = {
      {std::nullopt, {14, 21, 94, 46}},           // the padding box by default
      {"padding-box", {14, 21, 94, 46}},
      {"Border-Box", border_box},
      {"content-box", {22, 26, 80, 34}},
      {"content-box, border-box", {22, 26, 80, 34}},  // the first layer's
  };
  for (const Case& c : cases) {
    const paint::Rect got = paint::background_origin_area(border_box, border, padding, c.origin);
    EXPECT_FLOAT_EQ(got.x, c.want.x) << c.origin.value_or("none");
    EXPECT_FLOAT_EQ(got.y, c.want.y) << c.origin.value_or("none");
    EXPECT_FLOAT_EQ(got.width, c.want.width) << c.origin.value_or("none");
    EXPECT_FLOAT_EQ(got.height, c.want.height) << c.origin.value_or("none");
  }
  // Borders wider than the box leave an empty area, never a negative one.
  const float wide[4] = {40, 60, 40, 60};
  // 100 - 60 - 60 would be -20 and 50 - 40 - 40 would be -30; both are held at 0.
  const paint::Rect empty = paint::background_origin_area(border_box, wide, padding, std::nullopt);
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.height, 0);
}

TEST(PaintValues, BorderRadius) {
  struct Case {
    const char* text;
    float w, h, em;
    std::array<paint::Point, 4> want;
  };
  // Values before the slash are x radii and those after it y radii; without a slash both are the
  // same text. 50% still differs per axis: 100 of width 200, 50 of height 100. With two values the
  // corners alternate, with three the fourth copies the second, and a fifth is ignored. An
  // unreadable or absent side gives 0, and negative radii are passed through.
  const Case cases[] = {
      {"", 200, 100, 16, {}},
      {"0", 200, 100, 16, {}},
      {"0px", 200, 100, 16, {}},
      {"50%", 200, 100, 16, {{{100, 50}, {100, 50}, {100, 50}, {100, 50}}}},
      {"1em 2px", 200, 100, 16, {{{16, 16}, {2, 2}, {16, 16}, {2, 2}}}},
      {"10px / 20px 30px", 200, 100, 16, {{{10, 20}, {10, 30}, {10, 20}, {10, 30}}}},
      {"10px 20px 30px", 200, 100, 16, {{{10, 10}, {20, 20}, {30, 30}, {20, 20}}}},
      {"10px 20px 30px 40px 50px", 200, 100, 16, {{{10, 10}, {20, 20}, {30, 30}, {40, 40}}}},
      {"/ 5px", 200, 100, 16, {{{0, 5}, {0, 5}, {0, 5}, {0, 5}}}},
      {"abc", 200, 100, 16, {}},
      {"-4px", 200, 100, 16, {{{-4, -4}, {-4, -4}, {-4, -4}, {-4, -4}}}},
  };
  for (const Case& c : cases) {
    const paint::Radii r = paint::parse_border_radius(c.text, c.w, c.h, c.em);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(r.c[k].x, c.want[k].x) << c.text << " corner " << k;
      EXPECT_EQ(r.c[k].y, c.want[k].y) << c.text << " corner " << k;
    }
  }
}

// An id can be held several times, and one removal takes out one entry. After pushing 7 twice, 7
// is still there until the second removal.
TEST(PaintState, TransformGuardRemovesTheLaterPush) {
  paint::transform_guard_push(7);
  paint::transform_guard_push(9);
  paint::transform_guard_push(7);
  paint::transform_guard_remove(7);
  EXPECT_TRUE(paint::transform_guard_contains(7));
  paint::transform_guard_remove(9);
  EXPECT_FALSE(paint::transform_guard_contains(9));
  paint::transform_guard_remove(9);  // absent: nothing happens
  // Also needed so that the guard holds nothing from this test when later ones run.
  paint::transform_guard_remove(7);
  EXPECT_FALSE(paint::transform_guard_contains(7));
}

TEST(PaintState, TextFillIsPerThread) {
  paint::Gradient fill;
  fill.angle = 30;
  // Replacing returns the fill that was there before. None is expected, so no earlier test on this
  // thread may leave one behind.
  EXPECT_FALSE(paint::replace_text_fill(fill));
  ASSERT_TRUE(paint::current_text_fill());
  EXPECT_EQ(paint::current_text_fill()->angle, 30);
  bool other_thread_saw = true;
  // It starts as true, so the check fails unless the thread really ran and found no fill. Joining
  // first makes the read below free of a race.
  std::thread([&] { other_thread_saw = paint::current_text_fill().has_value(); }).join();
  EXPECT_FALSE(other_thread_saw);
  auto previous = paint::replace_text_fill(std::nullopt);
  ASSERT_TRUE(previous);
  EXPECT_EQ(previous->angle, 30);
  paint::set_text_fill(fill);
  paint::set_text_fill(std::nullopt);
  EXPECT_FALSE(paint::current_text_fill());
  paint::PaintSink sink;
  sink.push(paint::SolidRect{});
  EXPECT_EQ(sink.items.size(), 1u);
}

class StackingTest : public ::testing::Test {
 protected:
  // Children A, B, C with nodes 1, 2, 3 and a text child without a node.
  void SetUp() override {
    // Runs anew before each test, so node n sits at index n - 1 and a child added by one test is
    // gone in the next.
    for (std::uint64_t id : {1, 2, 3}) {
      layout::LayoutBox child;
      child.node = id;
      parent.children.push_back(child);
    }
  }
  void style(std::uint64_t id, const char* position, const char* z) {
    styles[id].props["position"] = position;
    styles[id].props["z-index"] = z;
  }
  layout::LayoutBox parent;
  css::StyleTable styles;
};

TEST_F(StackingTest, Orders) {
  struct Case {
    const char* b_position;
    const char* b_z;
    const char* c_z;
    std::vector<std::size_t> want;
  };
  // Results are child indices in painting order. A has no style and counts as 0, so B at -1 goes
  // before it: 1, 0, 2. Equal keys keep document order, as with "+3" and "3". "Relative" is
  // matched by case and does not count as positioned; otherwise 5 would put B last.
  const Case cases[] = {
      {"relative", "-1", "2", {1, 0, 2}},
      {"relative", "auto", "2", {0, 1, 2}},
      {"relative", "+3", "3", {0, 1, 2}},
      {"Relative", "5", "auto", {0, 1, 2}},
      {"static", "5", "auto", {0, 1, 2}},
      {"sticky", " 4 ", "-4", {2, 0, 1}},
  };
  for (const Case& c : cases) {
    styles.clear();
    style(2, c.b_position, c.b_z);
    style(3, "absolute", c.c_z);
    EXPECT_EQ(paint::stacking_order(styles, parent), c.want) << c.b_position << " " << c.b_z;
  }
}

TEST_F(StackingTest, Keys) {
  struct Case {
    const char* z;
    std::int32_t key;
  };
  // A number outside the 32-bit range gives 0 and is not clamped to the nearest limit. Fractions
  // and doubled signs also give 0, while spaces around the number are allowed.
  const Case cases[] = {{"2147483648", 0}, {"-2147483648", -2147483648}, {"2147483647", 2147483647},
                        {"+", 0},          {"-", 0},                     {"1.5", 0},
                        {"", 0},           {"+-3", 0},                   {"  -7 ", -7}};
  for (const Case& c : cases) {
    style(1, "fixed", c.z);
    EXPECT_EQ(paint::stacking_key(styles, parent, 0), c.key) << c.z;
  }
  layout::LayoutBox text;
  parent.children.push_back(text);
  // Index 3 is the child just added. It has no node, so there is no style to look up and the key
  // is 0, as it is for a node missing from the table.
  EXPECT_EQ(paint::stacking_key(styles, parent, 3), 0);
  EXPECT_EQ(paint::stacking_key(css::StyleTable{}, parent, 0), 0);
}

}  // namespace paint_values_test
