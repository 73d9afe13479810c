// Dashed and dotted borders along the centre line of the border band.
#include "paint/dash_border.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>

namespace dash_border_test {

using paint::DisplayList;
using paint::Radii;
using paint::Rect;

constexpr paint::Color kInk{10, 20, 30, 255};

Radii uniform_radii(float r) {
  Radii radii;
  radii.c.fill({r, r});
  return radii;
}

template <class T>
int count_of(const DisplayList& list) {
  int n = 0;
  for (const paint::DisplayItem& item : list) n += std::holds_alternative<T>(item.variant());
  return n;
}

TEST(DashBorder, DegenerateInputsGiveNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    Rect rect;
    float width;
  };
  const Case cases[] = {
      {"zero width", {0, 0, 100, 50}, 0},
      {"negative width", {0, 0, 100, 50}, -2},
      {"width fills the height", {0, 0, 100, 50}, 50},
      {"width fills the width", {0, 0, 10, 50}, 10},
      {"nan width", {0, 0, 100, 50}, nan},
      {"infinite width", {0, 0, 100, 50}, inf},
      {"nan rect", {nan, 0, 100, 50}, 2},
      {"infinite rect", {0, 0, inf, 50}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(paint::dash_border(c.rect, c.width, {}, kInk, false).empty());
    EXPECT_TRUE(paint::dash_border(c.rect, c.width, {}, kInk, true).empty());
  }
}

TEST(DashBorder, CentreLineOfASquareBox) {
  const auto path = paint::border_centre_line({10, 20, 100, 50}, 2, {});
  ASSERT_EQ(path.size(), 9u);  // two end points per side and the closing vertex
  EXPECT_EQ(path.front().x, 11);
  EXPECT_EQ(path.front().y, 21);
  EXPECT_EQ(path.back().s, 292);
  EXPECT_EQ(path[2].s, path[1].s);  // the sharp corner: a zero-length segment
  for (const auto& v : path) EXPECT_TRUE(v.straight);

  struct Sample {
    float s;
    float x, y, nx, ny;
  };
  const Sample samples[] = {
      {5, 16, 21, 0, -1},     {-5, 11, 26, -1, 0}, {292 + 5, 16, 21, 0, -1},
      {98 + 10, 109, 31, 1, 0}, {std::nanf(""), 11, 21, 0, -1},
  };
  for (const Sample& c : samples) {
    SCOPED_TRACE(c.s);
    const paint::BorderPathSample at = paint::sample_border_path(path, c.s);
    EXPECT_FLOAT_EQ(at.position.x, c.x);
    EXPECT_FLOAT_EQ(at.position.y, c.y);
    EXPECT_FLOAT_EQ(at.normal.x, c.nx);
    EXPECT_FLOAT_EQ(at.normal.y, c.ny);
    EXPECT_TRUE(at.straight);
  }
}

TEST(DashBorder, DashesAndDotsOfAPlainBox) {
  const Rect rect{10, 20, 100, 50};
  const DisplayList dashes = paint::dash_border(rect, 2, {}, kInk, false);
  ASSERT_EQ(dashes.size(), 29u);  // L = 292, period 5 × 2
  const auto& first = std::get<paint::SolidRect>(dashes[0].variant());
  EXPECT_EQ(first.rect.x, 11);
  EXPECT_EQ(first.rect.y, 20);
  EXPECT_NEAR(first.rect.width, 0.6f * 292.0f / 29.0f, 1e-5);
  EXPECT_EQ(first.rect.height, 2);
  EXPECT_EQ(first.color, kInk);
  // Dashes that run round a sharp corner bend there; the others are rects.
  EXPECT_GT(count_of<paint::Polygon>(dashes), 0);
  EXPECT_EQ(count_of<paint::Polygon>(dashes) + count_of<paint::SolidRect>(dashes), 29);

  const DisplayList dots = paint::dash_border(rect, 4, {}, kInk, true);
  ASSERT_EQ(dots.size(), 36u);  // L = 284, 35.5 rounds away from zero
  const auto& dot = std::get<paint::RoundRect>(dots[0].variant());
  EXPECT_EQ(dot.rect.x, 10);
  EXPECT_EQ(dot.rect.y, 20);
  EXPECT_EQ(dot.rect.width, 4);
  EXPECT_EQ(dot.rect.height, 4);
  for (const paint::Point& p : dot.radius.c) {
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 2);
  }
  EXPECT_EQ(count_of<paint::RoundRect>(dots), 36);
}

TEST(DashBorder, ThinAndThickPatterns) {
  struct Case {
    float width;
    std::size_t count;
    float dash;
  };
  // L = 288.004 at 2.999 (period factor 5, dash 0.6), 288 at 3 (3, 2/3).
  const Case cases[] = {{2.999f, 19, 0.6f * 288.004f / 19}, {3, 32, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const DisplayList list = paint::dash_border({0, 0, 100, 50}, c.width, {}, kInk, false);
    ASSERT_EQ(list.size(), c.count);
    EXPECT_NEAR(std::get<paint::SolidRect>(list[0].variant()).rect.width, c.dash, 1e-4);
  }
}

TEST(DashBorder, DashesAtSharpCorners) {
  // A dash that spans the bottom-right corner of a 100 × 50 box (s from
  // about 141 to 147, the corner at 146) is one bent polygon with points
  // along the right side and along the bottom.
  const DisplayList plain = paint::dash_border({0, 0, 100, 50}, 2, {}, kInk, false);
  int bent = 0;
  for (const paint::DisplayItem& item : plain) {
    const auto* poly = std::get_if<paint::Polygon>(&item.variant());
    if (!poly || poly->points.front().y < 25 || poly->points.front().x < 50) continue;
    ++bent;
    ASSERT_EQ(poly->points.size(), 12u);  // k = 5
    bool on_right = false, on_bottom = false;
    for (const paint::Point& p : poly->points) {
      on_right |= p.y < 48.5f && std::fabs(p.x - 99) <= 1.0001f;
      on_bottom |= p.x < 98.5f && std::fabs(p.y - 49) <= 1.0001f;
    }
    EXPECT_TRUE(on_right);
    EXPECT_TRUE(on_bottom);
  }
  EXPECT_EQ(bent, 1);

  // 18 × 6 at width 2: L = 40, four periods of 10 with dashes of 6, each
  // ending (or starting) exactly at a corner on its own side: four rects.
  const DisplayList exact = paint::dash_border({0, 0, 18, 6}, 2, {}, kInk, false);
  ASSERT_EQ(exact.size(), 4u);
  EXPECT_EQ(count_of<paint::SolidRect>(exact), 4);
  const auto& second = std::get<paint::SolidRect>(exact[1].variant());
  EXPECT_FLOAT_EQ(second.rect.x, 11);
  EXPECT_FLOAT_EQ(second.rect.width, 6);
}

TEST(DashBorder, DashesOnRoundedCornersFollowTheArc) {
  // Radius 10 outside, 9 on the centre line: a dash wholly on a corner arc
  // has its outer points 10 and its inner points 8 from the arc centre.
  const DisplayList list = paint::dash_border({0, 0, 100, 50}, 2, uniform_radii(10), kInk, false);
  struct Corner {
    float cx, cy, sx, sy;  // the arc centre and the quadrant's direction
  };
  const Corner corners[] = {{10, 10, -1, -1}, {90, 10, 1, -1}, {90, 40, 1, 1}, {10, 40, -1, 1}};
  int on_arc = 0;
  for (const paint::DisplayItem& item : list) {
    const auto* poly = std::get_if<paint::Polygon>(&item.variant());
    if (!poly) continue;
    const std::size_t n = poly->points.size();
    EXPECT_EQ(n, 10u);  // k = 4
    for (const Corner& c : corners) {
      bool inside = true;
      for (const paint::Point& p : poly->points) inside &= (p.x - c.cx) * c.sx > 1e-3f && (p.y - c.cy) * c.sy > 1e-3f;
      if (!inside) continue;
      ++on_arc;
      for (std::size_t i = 0; i < n; ++i) {
        const float dx = poly->points[i].x - c.cx, dy = poly->points[i].y - c.cy;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), i < n / 2 ? 10 : 8, 2e-3) << i;
      }
    }
  }
  EXPECT_GT(on_arc, 0);
}

TEST(DashBorder, OverlappingRadiiAreScaledTwice) {
  // 80 on every corner of 100 × 50: 25 outside (50 / 160), 24 on the centre line.
  const auto path = paint::border_centre_line({0, 0, 100, 50}, 2, uniform_radii(80));
  ASSERT_EQ(path.size(), 201u);
  EXPECT_FLOAT_EQ(path.front().x, 1 + 24);
  EXPECT_NEAR(path.back().s, 2 * 50 + 2 * 3.14159265f * 24, 0.05);

  // 99.5 and 0.5 fit the top exactly; less the half width they do not
  // (98.5 + 0 > 98), so the centre line scales them again.
  Radii lopsided;
  lopsided.c[0] = {99.5f, 10};
  lopsided.c[1] = {0.5f, 10};
  const auto second = paint::border_centre_line({0, 0, 100, 50}, 2, lopsided);
  ASSERT_FALSE(second.empty());
  EXPECT_FLOAT_EQ(second[0].x, 1 + 98);
  EXPECT_FLOAT_EQ(second[1].x, second[0].x);
}

TEST(DashBorder, ShortBordersStillGetOneDash) {
  const DisplayList dash = paint::dash_border({0, 0, 2.5f, 2.5f}, 2, {}, kInk, false);
  EXPECT_EQ(dash.size(), 1u);
  const DisplayList dot = paint::dash_border({0, 0, 2.5f, 2.5f}, 2, {}, kInk, true);
  EXPECT_EQ(dot.size(), 1u);
}

TEST(DashBorder, HairlineBordersAreCapped) {
  // 10^-4 would ask for millions of dashes: the count stops at the cap and
  // the period widens to cover the whole border.
  for (bool dotted : {false, true}) {
    SCOPED_TRACE(dotted);
    const DisplayList list = paint::dash_border({0, 0, 100, 50}, 1e-4f, {}, kInk, dotted);
    ASSERT_EQ(list.size(), static_cast<std::size_t>(paint::kMaxBorderDashes));
    // The last one sits one period before the start, on the left side.
    const paint::DisplayItem& last = list.back();
    const float x = dotted ? std::get<paint::RoundRect>(last.variant()).rect.x
                           : std::get<paint::SolidRect>(last.variant()).rect.x;
    EXPECT_NEAR(x, 0, 1e-3);
  }
}

}  // namespace dash_border_test
