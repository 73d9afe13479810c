/*
 * Builds small #document > html > body pages, turns them into display lists and reads the result
 * back from the items. Page holds the box tree and the style table together; a test edits either
 * one and then builds, and background() builds a fresh list on each call, so later edits show. The
 * background tests look at the first item, the snapping test compares the exact list with the
 * device list, and the overflow test follows nested Clipped items down.
 */
#include "paint/build_display_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace build_display_list_test {

using paint::Color;

// Nodes 1 and 2 are the keys under which tests style html and body. The root gets no node here, so
// a page background can come only from those two.
struct Page {
  layout::LayoutBox root;
  css::StyleTable styles;

  // root (#document) > html (node 1) > body (node 2).
  Page(float width, float height) {
    root.tag = "#document";
    root.x = 3;
    root.y = 4;
    root.width = width;
    root.height = height;
    layout::LayoutBox html;
    html.tag = "html";
    html.node = 1;
    layout::LayoutBox body;
    body.tag = "body";
    body.node = 2;
    // push_back copies, so body must be in html before html goes into root. Later changes have to
    // go through root.children, not through these locals.
    html.children.push_back(body);
    root.children.push_back(html);
  }
  // The page background, first and at the root's origin (html and body
  // paint their own backgrounds at (0, 0) after it).
  std::optional<paint::SolidRect> background() const {
    const paint::DisplayList list = paint::build_display_list(root, styles);
    // Empty means any of three things: no items, a first item that is not a SolidRect, or a rect
    // that does not start at the root's origin.
    if (list.empty()) return std::nullopt;
    const auto* first = std::get_if<paint::SolidRect>(&list.front().variant());
    if (!first || first->rect.x != root.x || first->rect.y != root.y) return std::nullopt;
    // Returned by value, since first points into the local list.
    return *first;
  }
};

TEST(BuildDisplayList, PageBackground) {
  struct Case {
    const char* name;
    float width, height;
    const char* html_property;
    const char* html_value;
    const char* body_property;
    const char* body_value;
    std::optional<Color> want;
  };
  constexpr Color kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};
  // The colour of html is tried first, and that of body only when html's is missing or has zero
  // alpha, by keyword or by rgba(). The background shorthand counts only as a bare colour: "red
  // url(a.png)" gives none although it names one. A zero width or a NaN height also gives none.
  const Case cases[] = {
      {"width 0", 0, 100, "background-color", "red", nullptr, nullptr, std::nullopt},
      {"height 0", 100, 0, "background-color", "red", nullptr, nullptr, kRed},
      {"height 0.5", 100, 0.5f, "background-color", "red", nullptr, nullptr, kRed},
      {"NaN height", 100, std::nanf(""), "background-color", "red", nullptr, nullptr, std::nullopt},
      {"transparent html", 100, 100, "background-color", "transparent", "background", "blue", kBlue},
      {"zero alpha html", 100, 100, "background-color", "rgba(0,0,0,0)", "background-color", "blue", kBlue},
      {"gradient body", 100, 100, nullptr, nullptr, "background", "linear-gradient(red, blue)", std::nullopt},
      {"url body", 100, 100, nullptr, nullptr, "background", "red url(a.png)", std::nullopt},
      {"not a bare colour", 100, 100, nullptr, nullptr, "background", "white no-repeat", std::nullopt},
  };
  for (const Case& c : cases) {
    Page page(c.width, c.height);
    if (c.html_property) page.styles[1].props[c.html_property] = c.html_value;
    if (c.body_property) page.styles[2].props[c.body_property] = c.body_value;
    const auto bg = page.background();
    // Stops the test when only one side has a value, so *c.want below is never read empty.
    ASSERT_EQ(bg.has_value(), c.want.has_value()) << c.name;
    if (!bg) continue;
    EXPECT_EQ(bg->color, *c.want) << c.name;
    EXPECT_EQ(bg->rect.x, 3) << c.name;
    EXPECT_EQ(bg->rect.y, 4) << c.name;
    EXPECT_EQ(bg->rect.width, c.width) << c.name;
    // The rect reaches 20000 below the page's height, which is why height 0 still paints (20000)
    // and height 0.5 gives 20000.5.
    EXPECT_EQ(bg->rect.height, c.height + 20000) << c.name;
  }
}

// The display list keeps the builder's exact rects; the list a shot or a
// window rasterises has them on whole device pixels.
TEST(BuildDisplayList, TheDeviceListSnapsWhatTheDisplayListKeepsExact) {
  Page page(100.4f, 10.6f);
  page.root.x = 3.3f;
  page.styles[1].props["background-color"] = "red";
  const paint::DisplayList exact = paint::build_display_list(page.root, page.styles);
  const paint::DisplayList device = paint::build_device_display_list(page.root, page.styles);
  ASSERT_FALSE(exact.empty());
  // Snapping moves edges but neither adds nor drops items.
  ASSERT_EQ(exact.size(), device.size());
  const auto& e = std::get<paint::SolidRect>(exact.front().variant()).rect;
  const auto& d = std::get<paint::SolidRect>(device.front().variant()).rect;
  EXPECT_FLOAT_EQ(e.x, 3.3f);
  EXPECT_FLOAT_EQ(e.width, 100.4f);
  EXPECT_FLOAT_EQ(e.height, 10.6f + 20000);
  EXPECT_FLOAT_EQ(d.x, 3);
  // The two edges are rounded, not the size: rounding 100.4 by itself would give 100 and leave the
  // right edge at 103.
  EXPECT_FLOAT_EQ(d.width, 101);  // 3.3 .. 103.7 rounds to 3 .. 104
  // The bottom edge 20014.6 rounds to 20015.
  EXPECT_FLOAT_EQ(d.y + d.height, std::floor(4 + 10.6f + 20000 + 0.5f));
}

// A transparent background-color on html beats the red in its own shorthand, so html supplies
// nothing and the search goes on to body, which is unstyled at first and blue later.
TEST(BuildDisplayList, BackgroundColorWinsEvenWhenTransparent) {
  Page page(100, 100);
  page.styles[1].props["background-color"] = "transparent";
  page.styles[1].props["background"] = "red";
  EXPECT_FALSE(page.background());
  page.styles[2].props["background"] = "blue";
  ASSERT_TRUE(page.background());
  EXPECT_EQ(page.background()->color, (Color{0, 0, 255, 255}));
}

// The heights of the clip rectangles, outermost first, along the first
// Clipped item of each nested list.
std::vector<float> clip_heights(const paint::DisplayList& list) {
  // Each pass scans one level, notes the first Clipped item and descends into its list; a level
  // without one ends the loop. The break is needed once level has moved, as the inner loop still
  // walks the old list. Clips that are later siblings are not reported.
  std::vector<float> heights;
  const paint::DisplayList* level = &list;
  for (bool found = true; found;) {
    found = false;
    for (const paint::DisplayItem& item : *level) {
      if (const auto* clipped = std::get_if<paint::Clipped>(&item.variant())) {
        heights.push_back(clipped->rect.height);
        level = &clipped->list;
        found = true;
        break;
      }
    }
  }
  return heights;
}

// The viewport takes the overflow of the root element, or of the body when
// the root's is visible; that element clips nothing itself, so content
// below a short root or body still shows.
TEST(BuildDisplayList, ViewportTakesRootOrBodyOverflow) {
  struct Case {
    const char* name;
    const char* root_tag;
    const char* html_property;
    const char* html_value;
    const char* body_overflow;
    const char* div_overflow;
    std::vector<float> want;  // clip heights: body 20, div 30
  };
  // The three boxes have heights 10, 20 and 30, so each number names the box that clipped; html's
  // 10 is never expected. With html at "clip" and body at "hidden", html's value is not visible,
  // so body's stays with body and gives {20}. Under an svg root body also keeps its own clip.
  const Case cases[] = {
      {"root hidden", "html", "overflow", "hidden", nullptr, nullptr, {}},
      {"root hidden on one axis", "html", "overflow-x", "hidden", nullptr, nullptr, {}},
      {"body hidden under a visible root", "html", "overflow", "visible", "hidden", nullptr, {}},
      {"body hidden under an unstyled root", "html", nullptr, nullptr, "hidden", nullptr, {}},
      {"body under a clipping root keeps its clip", "html", "overflow-y", "hidden", "auto", nullptr, {20}},
      {"root clip hands nothing on", "html", "overflow", "clip", "hidden", nullptr, {20}},
      {"a non-html root hands nothing on", "svg", nullptr, nullptr, "hidden", nullptr, {20}},
      {"other boxes clip", "html", "overflow", "hidden", nullptr, "hidden", {30}},
      {"body and below clip", "html", "overflow", "scroll", "hidden", "hidden", {20, 30}},
  };
  for (const Case& c : cases) {
    Page page(100, 100);
    layout::LayoutBox& html = page.root.children[0];
    html.tag = c.root_tag;
    html.height = 10;
    // Adding div below changes only body's own child list, so the references html and body stay
    // valid.
    layout::LayoutBox& body = html.children[0];
    body.height = 20;
    layout::LayoutBox div;
    div.tag = "div";
    div.node = 3;
    div.height = 30;
    div.width = 10;
    body.children.push_back(div);
    page.styles[3].props["background-color"] = "red";
    if (c.html_property) page.styles[1].props[c.html_property] = c.html_value;
    if (c.body_overflow) page.styles[2].props["overflow"] = c.body_overflow;
    if (c.div_overflow) page.styles[3].props["overflow"] = c.div_overflow;
    EXPECT_EQ(clip_heights(paint::build_display_list(page.root, page.styles)), c.want) << c.name;
  }
}

}  // namespace build_display_list_test
