/*
 * Checks that a JSON description of a box tree becomes layout boxes, computed styles and bitmaps,
 * and that malformed descriptions are refused. Both tests hand the reader a callback that resolves
 * png paths, so no image file is opened. One test walks a single accepted document field by field.
 * The other runs a table of small bad inputs and expects each to come back as an error with a
 * common prefix.
 */
#include "paint/box_fixture.h"

#include <gtest/gtest.h>

#include <string>

#include "css/rule_index.h"

namespace box_fixture_test {

// Stands in for the png loader: "a.png" gives one pixel whose four bytes are 7, and other paths
// fail, which the "b.png" case below relies on.
base::Result<layout::BoxBitmap> one_pixel(const std::string& path) {
  if (path != "a.png") return base::fail("no " + path);
  return layout::BoxBitmap{std::make_shared<const std::vector<std::uint8_t>>(4, 7), 1, 1};
}

TEST(BoxFixture, ReadsBoxFieldsStylesAndBitmaps) {
  auto f = paint::read_box_fixture(R"({
    "node": 3, "tag": "div", "text": null, "paint_hint": "\u0001ctlc1", "x": 1.5, "y": 2, "width": 30,
    "height": 40, "padding": [1, 2, 3, 4], "border": [5, 6, 7, 8], "margin": [0, 0, 0, -9], "font_size": 12,
    "list_ordinal": 4, "replaced": true, "inline_alt": 1, "no_decor": 0,
    "image": {"png": "a.png"}, "background": {"width": 2, "height": 1, "rgba": [1, 2, 3, 4]},
    "mask": {"width": 1, "height": 2, "rgba": [1, 2, 3, 4, 5, 6, 7, 8]},
    "children": [{"node": "3::marker", "text": "1."}, {}],
    "styles": {"3": {"color": "red"}, "3::marker": {"color": "blue"}}})",
                                   one_pixel);
  ASSERT_TRUE(f) << f.error();
  const layout::LayoutBox& b = f->root;
  EXPECT_EQ(b.node, 3u);
  EXPECT_EQ(*b.tag, "div");
  EXPECT_FALSE(b.text);
  // The literal is split because c is a hex digit: "\x01ctlc1" would read the escape as \x1c.
  EXPECT_EQ(*b.paint_hint, "\x01" "ctlc1");
  EXPECT_EQ(b.x, 1.5f);
  EXPECT_EQ(b.padding[3], 4);
  EXPECT_EQ(b.border[0], 5);
  EXPECT_EQ(b.margin[3], -9);
  EXPECT_EQ(b.font_size, 12);
  EXPECT_EQ(b.list_ordinal, 4u);
  EXPECT_EQ(b.replaced, 1u);
  EXPECT_EQ(b.inline_alt, 1);
  EXPECT_EQ(b.image->rgba->at(0), 7);
  // Four bytes for a 2 × 1 image are one pixel, repeated to fill all eight bytes.
  EXPECT_EQ(*b.background_image->rgba, (std::vector<std::uint8_t>{1, 2, 3, 4, 1, 2, 3, 4}));
  EXPECT_EQ(b.mask_image->rgba->size(), 8u);
  ASSERT_EQ(b.children.size(), 2u);
  // A pseudo-element key is the node number plus a fixed offset per pseudo-element, the same for
  // boxes and styles.
  const layout::NodeId marker = 3 + css::kPseudoKeyOffset[css::kMarker];
  EXPECT_EQ(b.children[0].node, marker);
  EXPECT_FALSE(b.children[1].node);
  EXPECT_EQ(*f->styles.at(marker).get("color"), "blue");
  EXPECT_EQ(*f->styles.at(3).get("color"), "red");
}

TEST(BoxFixture, RefusesBadInput) {
  // The 65536 × 65536 case has 2^32 pixels, which wraps to 0 in 32 bits. Its four bytes would pass
  // as a repeated pixel, so the dimensions themselves must be refused.
  const char* cases[] = {
      "[]",
      R"({"nodes": 1})",
      R"({"node": -1})",
      R"({"node": "1::after::before"})",
      R"({"node": 1.5})",
      R"({"x": "1"})",
      R"({"padding": [1, 2, 3]})",
      R"({"list_ordinal": 1.5})",
      R"({"inline_alt": 256})",
      R"({"image": {"png": "b.png"}})",
      R"({"image": {"width": 2, "height": 2, "rgba": [1, 2, 3]}})",
      R"({"image": {"width": 1, "height": 1, "rgba": [1, 2, 3, 300]}})",
      R"({"image": {"width": 65536, "height": 65536, "rgba": [0, 0, 0, 0]}})",
      R"({"children": {}})",
      R"({"children": [{"styles": {}}]})",
      R"({"styles": {"x": {}}})",
      R"({"styles": {"1": {"color": 1}}})",
  };
  for (const char* json : cases) {
    auto f = paint::read_box_fixture(json, one_pixel);
    ASSERT_FALSE(f) << json;
    EXPECT_EQ(f.error().rfind("boxes: ", 0), 0u) << f.error();
  }
}

}  // namespace box_fixture_test
