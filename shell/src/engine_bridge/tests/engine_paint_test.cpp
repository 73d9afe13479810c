/*
 * Paints HTML in one call and checks the result at both ends: the frame's fields, then the JSON
 * parsed, its base64 decoded and the PNG decoded back to pixels. A fault in any of those steps
 * shows up as a wrong size or colour.
 */
#include "engine_bridge/engine_paint.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "media/png.h"
#include "security/digest.h"

namespace {

TEST(EnginePaint, FramesThePaintedPageAsAPngOfItsSize) {
  auto frame = engine_bridge::engine_paint(
      "<body style='margin:0'><div style='width:50px;height:120px;background:#0000ff'></div>", "", 200);
  ASSERT_TRUE(frame.has_value()) << frame.error();
  EXPECT_EQ(frame->width, 200u);
  EXPECT_GE(frame->height, 120u);
  EXPECT_EQ(frame->engine, "Ombrix");
  auto json = base::parse_json(frame->serialize());
  ASSERT_TRUE(json.has_value());
  std::vector<std::string> keys;
  for (const auto& m : json->object) keys.push_back(m.first);
  // Comparing vectors checks the order of the keys as well as their presence.
  EXPECT_EQ(keys, (std::vector<std::string>{"pngBase64", "width", "height", "engine", "links", "videoMs",
                                            "pageHeight", "bandY", "unchanged"}));
  EXPECT_EQ(json->find("navHref"), nullptr);
  // The whole page is painted, so the page and the image have one height.
  EXPECT_EQ(json->find("pageHeight")->number, frame->height);
  EXPECT_EQ(json->find("unchanged")->kind, base::JsonValue::Kind::Bool);
  auto png = security::base64_decode(json->find("pngBase64")->string);
  ASSERT_TRUE(png.has_value());
  auto image = media::decode_png(std::span<const uint8_t>(png->data(), png->size()));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 200u);
  EXPECT_EQ(image->height, frame->height);
  // Top-left is the blue block, right of it the white page.
  EXPECT_EQ(std::vector<uint8_t>(image->rgba.begin(), image->rgba.begin() + 4), (std::vector<uint8_t>{0, 0, 255, 255}));
  // Byte offset of the pixel at x 150, y 10: (10 * 200 + 150) * 4 = 8600, to the right of the 50
  // pixel block.
  const size_t right = (10 * 200 + 150) * 4;
  EXPECT_EQ(std::vector<uint8_t>(image->rgba.begin() + right, image->rgba.begin() + right + 4),
            (std::vector<uint8_t>{255, 255, 255, 255}));
}

TEST(EnginePaint, WidthZeroPaintsOnePixelWide) {
  auto frame = engine_bridge::engine_paint("<p>x</p>", "", 0);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->width, 1u);
  EXPECT_GE(frame->height, 64u);
}

}  // namespace
