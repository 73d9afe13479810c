#include "paint/build_display_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace build_display_list_test {

using paint::Color;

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
    html.children.push_back(body);
    root.children.push_back(html);
  }
  // The page background, first and at the root's origin (html and body
  // paint their own backgrounds at (0, 0) after it).
  std::optional<paint::SolidRect> background() const {
    const paint::DisplayList list = paint::build_display_list(root, styles);
    if (list.empty()) return std::nullopt;
    const auto* first = std::get_if<paint::SolidRect>(&list.front().variant());
    if (!first || first->rect.x != root.x || first->rect.y != root.y) return std::nullopt;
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
  const Case cases[] = {
      {"width 0", 0, 100, "background-color", "red", nullptr, nullptr, std::nullopt},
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
    ASSERT_EQ(bg.has_value(), c.want.has_value()) << c.name;
    if (!bg) continue;
    EXPECT_EQ(bg->color, *c.want) << c.name;
    EXPECT_EQ(bg->rect.x, 3) << c.name;
    EXPECT_EQ(bg->rect.y, 4) << c.name;
    EXPECT_EQ(bg->rect.width, c.width) << c.name;
    EXPECT_EQ(bg->rect.height, c.height + 20000) << c.name;
  }
}

TEST(BuildDisplayList, BackgroundColorWinsEvenWhenTransparent) {
  Page page(100, 100);
  page.styles[1].props["background-color"] = "transparent";
  page.styles[1].props["background"] = "red";
  EXPECT_FALSE(page.background());
  page.styles[2].props["background"] = "blue";
  ASSERT_TRUE(page.background());
  EXPECT_EQ(page.background()->color, (Color{0, 0, 255, 255}));
}

}  // namespace build_display_list_test
