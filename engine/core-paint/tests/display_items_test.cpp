#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "paint/display_item.h"
#include "paint/display_list_text.h"

namespace paint {
namespace {

Radii all_corners(Point p) { return Radii{{p, p, p, p}}; }

TEST(RadiiUniform, Cases) {
  struct Case {
    const char* name;
    Radii radii;
    bool uniform;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Radii nearly = all_corners({4, 4});
  nearly.c[2] = {4, 4.0000005f};
  Radii off = all_corners({8, 8});
  off.c[3] = {8, 8.5f};
  Radii elliptic_first = all_corners({5, 5});
  elliptic_first.c[0] = {5, 6};
  Radii with_nan = all_corners({3, 3});
  with_nan.c[1].y = nan;
  const Case cases[] = {
      {"all zero", Radii{}, true},
      {"difference below 1e-6", nearly, true},
      {"one corner elliptic", off, false},
      {"first corner elliptic", elliptic_first, false},
      {"NaN", with_nan, false},
      {"NaN in the first corner", all_corners({nan, nan}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(radii_uniform(c.radii), c.uniform) << c.name;
}

TEST(DisplayItem, CopySharesPixelsThatOutliveTheOriginal) {
  auto original = std::make_unique<DisplayItem>(Image{Rect{0, 0, 1, 1}, 1, 1, PixelBuffer({1, 2, 3, 4}), Radii{}});
  DisplayItem copy = *original;
  EXPECT_TRUE(std::get<Image>(copy).rgba.shares_with(std::get<Image>(*original).rgba));
  original.reset();
  auto bytes = std::get<Image>(copy).rgba.bytes();
  ASSERT_EQ(bytes.size(), 4u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[3], 4);
}

TEST(DisplayItem, VariantOrderIsFixed) {
  EXPECT_EQ(DisplayItem(SolidRect{}).index(), 0u);
  EXPECT_EQ(DisplayItem(Transformed{}).index(), 8u);
  EXPECT_EQ(DisplayItem(Masked{}).index(), 18u);
  EXPECT_STREQ(item_name(DisplayItem(Transformed3D{})), "Transformed3D");
}

std::string family_text(FontFamily f) {
  std::string out;
  StringSink sink(out);
  write_font_family(f, sink);
  return out;
}

TEST(TextForm, NamedValues) {
  EXPECT_EQ(family_text(FontFamily::custom(3)), "Custom(3)");
  EXPECT_EQ(family_text(FontFamily::sans_serif()), "Sans");
  EXPECT_EQ(family_text(FontFamily::mono()), "Mono");
  std::string out;
  StringSink sink(out);
  write_blend_mode(BlendMode::Multiply, sink);
  out += ' ';
  write_filter_op(FilterOp::make(FilterKind::Blur, 2), sink);
  out += ' ';
  write_filter_op(FilterOp::drop_shadow(1, 2, 3, Color{0, 0, 0, 128}), sink);
  EXPECT_EQ(out, "Multiply Blur(2.0) DropShadow(1.0, 2.0, 3.0, Color { r: 0, g: 0, b: 0, a: 128 })");
}

TEST(TextForm, SolidRectExactly) {
  DisplayItem item = SolidRect{Rect{0, 2.5f, 10, 5}, Color{255, 0, 0, 128}};
  EXPECT_EQ(item_text(item),
            "SolidRect { rect: Rect { x: 0.0, y: 2.5, width: 10.0, height: 5.0 }, "
            "color: Color { r: 255, g: 0, b: 0, a: 128 } }");
}

// One item of every variant, with values that are easy to get wrong.
DisplayList every_variant() {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float subnormal = std::numeric_limits<float>::denorm_min();
  const Rect r{-0.0f, subnormal, 1e30f, 0.1f};
  const Color c{1, 2, 3, 255};
  Radii radii = all_corners({1.5f, 2});
  radii.c[3] = {nan, -inf};
  const std::vector<GradientStop> stops = {{0, c}, {1.25f, Color{255, 255, 255, 0}}, {-0.5f, c}};
  DisplayList inner = {SolidRect{r, c}, Border{r, c, 3}};
  Text text{r, "say \"hi\"\\ \n\t\x01 héllo ✓ 𝄞", c, 16, true, FontFamily::custom(3), -0.0f, true, false, true,
            Color{9, 8, 7, 6}, Gradient{GradientKind::Conic, r, 45, stops}, true, 1.5f, -2, 4};
  Text plain{r, "", c, 12, false, FontFamily::serif(), 0, false, false, false, {}, {}, false, {}, 0, 0};
  return {
      SolidRect{r, c},
      RoundRect{r, c, radii},
      RoundRing{r, radii, 2.5f, c},
      BoxShadow{r, c, radii, 4, false, Knockout{Rect{1, 2, 3, 4}, radii}},
      BoxShadow{r, c, radii, 1, true, {}},
      LinearGradient{r, 90, stops, radii},
      RadialGradient{r, stops, radii, {0.5f, 0.5f}, {nan, inf}},
      BgImage{r, 2, 1, PixelBuffer({0, 1, 2, 3, 255, 254, 253, 252}), radii, 2, 1, -5, 7, true, false},
      ConicGradient{r, -90, {}, radii, {0.25f, 1}},
      Transformed{inner, {0, 1, -1, 0, 3.5f, nan}},
      Filtered{inner, {FilterOp::make(FilterKind::Blur, 2), FilterOp::make(FilterKind::HueRotate, -inf),
                       FilterOp::drop_shadow(1, -2, 3, c), FilterOp::make(FilterKind::Opacity, 0.5f)}},
      BackdropFilter{r, {FilterOp::make(FilterKind::Sepia, 1)}, radii, 0.25f},
      Blended{inner, BlendMode::Exclusion},
      Clipped{inner, r, radii, std::vector<Point>{{0, 0}, {10, 0}, {5, subnormal}}},
      Clipped{{}, r, radii, {}},
      Polygon{{{1, 2}, {3, 4}, {-5, 6}}, c},
      Border{r, c, nan},
      text,
      plain,
      Image{r, 1, 2, PixelBuffer({9, 9, 9, 9, 0, 0, 0, 0}), radii},
      Transformed3D{inner, {1, 0, 0, 0, 1, 0, 0.001f, 0, 1}},
      Masked{inner, r, MaskGradient{MaskKind::Linear, 180, stops}},
      Masked{{}, r, MaskGradient{MaskKind::Radial, 0, stops}},
  };
}

TEST(TextForm, EveryVariantSurvivesWriteReadWrite) {
  DisplayList items = every_variant();
  std::string first = display_list_text(items);
  auto read = parse_display_list(first);
  ASSERT_TRUE(read) << read.error();
  ASSERT_EQ(read->size(), items.size());
  EXPECT_EQ(display_list_text(*read), first);
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ((*read)[i].index(), items[i].index()) << i;
  // Spot checks of values that a lossy writer would change.
  const auto& rect = std::get<SolidRect>((*read)[0]).rect;
  EXPECT_TRUE(std::signbit(rect.x));
  EXPECT_EQ(rect.y, std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(std::get<Text>((*read)[17]).text, std::get<Text>(items[17]).text);
  EXPECT_NE(first.find("Custom(3)"), std::string::npos);
  EXPECT_NE(first.find("mode: Exclusion"), std::string::npos);
  EXPECT_NE(first.find("\"say \\\"hi\\\"\\\\ \\n\\t\\u{1} héllo ✓ 𝄞\""), std::string::npos);
}

TEST(TextForm, ReaderAcceptsLooseSpacingAndWholeNumbers) {
  auto read = parse_display_list(
      "  SolidRect{rect:Rect{x:1,y:-2,width:3e1,height:4.50}\n,color :Color{ r:1,g:2,b:3,a:4}}"
      "\tBorder { rect: Rect { x: 0, y: 0, width: 1, height: 1 }, color: Color { r: 0, g: 0, b: 0, a: 0 },"
      " width: inf }\n");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(display_list_text(*read),
            "SolidRect { rect: Rect { x: 1.0, y: -2.0, width: 30.0, height: 4.5 }, "
            "color: Color { r: 1, g: 2, b: 3, a: 4 } }\n"
            "Border { rect: Rect { x: 0.0, y: 0.0, width: 1.0, height: 1.0 }, "
            "color: Color { r: 0, g: 0, b: 0, a: 0 }, width: inf }\n");
  auto empty = parse_display_list(" \n\t");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

std::string nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "Blended { list: [";
  s += "Border { rect: Rect { x: 0, y: 0, width: 1, height: 1 }, color: Color { r: 0, g: 0, b: 0, a: 0 }, "
       "width: 1 }";
  for (int i = 0; i < depth; ++i) s += "], mode: Screen }";
  return s;
}

TEST(TextForm, ReaderErrors) {
  const std::string rect = "Rect { x: 0, y: 0, width: 1, height: 1 }";
  const std::string color = "Color { r: 0, g: 0, b: 0, a: 0 }";
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"Sparkle { }", "line 1: unknown name Sparkle"},
      {"SolidRect { rect: " + rect + " }", "line 1: expected ','"},
      {"\n\nSolidRect { color: " + color + ", rect: " + rect + " }", "line 3: expected field rect"},
      {"SolidRect { rect: " + rect + ", color: Color { r: 256, g: 0, b: 0, a: 0 } }",
       "line 1: number out of range"},
      {"SolidRect { rect: " + rect + ", color: Color { r: -1, g: 0, b: 0, a: 0 } }",
       "line 1: number out of range"},
      {"SolidRect { rect: Rect { x: 1e39, y: 0, width: 1, height: 1 }, color: " + color + " }",
       "line 1: number out of range"},
      {"SolidRect { rect: Rect { x: nan, y: 0, width: 1, height: 1 }, color: " + color + " }",
       "line 1: expected a number"},
      {"Image { rect: " + rect + ",\n width: 2, height: 1, rgba: [1, 2, 3, 4], radius: Radii { c: [(0, 0), (0, 0), "
       "(0, 0), (0, 0)] } }",
       "line 2: pixel buffer length is not width x height x 4"},
      {"Image { rect: " + rect + ", width: 1, height: 1, rgba: <4 bytes 0123abcd>, radius: Radii { c: [] } }",
       "line 1: pixel buffer shown only as a digest; its bytes are needed"},
      {"Text { rect: " + rect + ", text: \"a\\u{D800}\"", "line 1: code point out of range"},
      {"Text { rect: " + rect + ", text: \"abc", "line 1: unterminated string"},
      {"Blended { list: [], mode: Normal }", "line 1: unknown blend mode"},
      {"Transformed { list: [], m: [1, 0, 0, 1, 0] }", "line 1: expected ','"},
      {nested(257), "line 1: display list nested too deeply"},
  };
  for (const Case& c : cases) {
    auto read = parse_display_list(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error(), c.error) << c.text;
  }
  auto deep = parse_display_list(nested(256));
  ASSERT_TRUE(deep) << deep.error();
  EXPECT_EQ(display_list_text(*parse_display_list(display_list_text(*deep))), display_list_text(*deep));
}

}  // namespace
}  // namespace paint
