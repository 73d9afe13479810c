#include <gtest/gtest.h>

#include <cmath>

#include "html/parser.h"
#include "shot/page_style_text.h"

namespace {

TEST(ColorScheme, OnlyDarkInAnyCaseSelectsDark) {
  struct Case {
    std::optional<std::string> value;
    bool dark;
  } cases[] = {{"dark", true}, {"Dark", true}, {"DARK", true}, {"dark ", false},
               {"darker", false}, {"", false}, {std::nullopt, false}};
  for (const Case& c : cases) EXPECT_EQ(shot::color_scheme_is_dark(c.value), c.dark) << c.value.value_or("(unset)");
}

TEST(PageCssText, StyleElementsWhoseMediaMatches) {
  const auto doc = dom::make_shared_document(html::parse_document(
      "<style>a{}</style><style media=print>b{}</style><style media='(min-width: 600px)'>c{}</style>"
      "<style media='(max-width: 600px)'>d{}</style><style media=' '>e{}</style>"
      "<p style='font: 12px Georgia'>x</p><p style='color:red'>y</p>"));
  EXPECT_EQ(shot::page_css_text(doc, "s{}"), "a{}\nc{}\ne{}\n\ns{}");
  EXPECT_EQ(shot::font_scan_text(doc, "s{}"), "a{}\nc{}\ne{}\nx{font: 12px Georgia}\n\ns{}");
}

TEST(PageCssText, DeepDocumentsWalkWithoutRecursion) {
  std::string html;
  for (int i = 0; i < 50000; ++i) html += "<div>";
  html += "<style>z{}</style>";
  const auto doc = dom::make_shared_document(html::parse_document(html));
  EXPECT_NE(shot::page_css_text(doc, "").find("z{}"), std::string::npos);
}

layout::LayoutBox box(float y, float height) {
  layout::LayoutBox b;
  b.y = y;
  b.height = height;
  return b;
}

TEST(ContentBottom, MarginBoxBottomsAndPageHeights) {
  layout::LayoutBox root = box(0, 50);
  root.children.push_back(box(10, 90.2f));
  EXPECT_FLOAT_EQ(shot::content_bottom(root), 100.2f);
  EXPECT_EQ(shot::page_height(shot::content_bottom(root), shot::kMaxShotPageHeight), 117u);

  layout::LayoutBox nan_child = box(0, 40);
  nan_child.margin[layout::kBottom] = 8;
  nan_child.children.push_back(box(NAN, 10));
  EXPECT_FLOAT_EQ(shot::content_bottom(nan_child), 48);

  struct Case {
    float bottom;
    uint32_t max, height;
  } cases[] = {{0, shot::kMaxShotPageHeight, 64},           {-5, shot::kMaxShotPageHeight, 64},
               {NAN, shot::kMaxShotPageHeight, 64},         {30000, shot::kMaxShotPageHeight, 20000},
               {30000, shot::kMaxSessionPageHeight, 30016}, {1e20f, shot::kMaxSessionPageHeight, 500000}};
  for (const Case& c : cases) EXPECT_EQ(shot::page_height(c.bottom, c.max), c.height) << c.bottom;
}

}  // namespace
