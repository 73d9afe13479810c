#include "paint/filter_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paint/display_list_text.h"

namespace {

// The operations in the item text form, separated by spaces.
std::string ops_text(std::string_view value) {
  std::string out;
  paint::StringSink sink(out);
  bool first = true;
  for (const paint::FilterOp& op : paint::parse_filter_list(value)) {
    if (!first) out += ' ';
    first = false;
    paint::write_filter_op(op, sink);
  }
  return out;
}

TEST(FilterList, Cases) {
  struct Case {
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"", ""},
      {"none", ""},
      {"blur(4px) grayscale(50%)", "Blur(4.0) Grayscale(0.5)"},
      {"grayscale()", "Grayscale(1.0)"},
      {"grayscale(abc)", "Grayscale(1.0)"},
      {"brightness(150%)", "Brightness(1.5)"},
      {"contrast(2) invert(0.25) saturate( 30 % ) sepia(1e-1) opacity(-1)",
       "Contrast(2.0) Invert(0.25) Saturate(0.3) Sepia(0.1) Opacity(-1.0)"},
      {"hue-rotate(0.5turn)", "HueRotate(180.0)"},
      {"hue-rotate(100grad)", "HueRotate(90.0)"},
      {"hue-rotate(90deg) hue-rotate(45) hue-rotate(x)", "HueRotate(90.0) HueRotate(45.0) HueRotate(0.0)"},
      {"blur(3pxpx) blur(1em) blur()", "Blur(3.0) Blur(0.0) Blur(0.0)"},
      {"BLUR(2px)", "Blur(2.0)"},
      {"drop-shadow(2px 4px 6px rgb(0, 0, 0))", "DropShadow(2.0, 4.0, 6.0, Color { r: 0, g: 0, b: 0, a: 255 })"},
      {"drop-shadow(2px 4px)", "DropShadow(2.0, 4.0, 0.0, Color { r: 0, g: 0, b: 0, a: 128 })"},
      {"drop-shadow(2 3px 1em)", "DropShadow(3.0, 16.0, 0.0, Color { r: 0, g: 0, b: 0, a: 128 })"},
      {"drop-shadow(red 1px 2px 3px 4px blue)", "DropShadow(1.0, 2.0, 3.0, Color { r: 0, g: 0, b: 255, a: 255 })"},
      {"drop-shadow(0 0 50% #ff0000)", "DropShadow(0.0, 0.0, 0.0, Color { r: 255, g: 0, b: 0, a: 255 })"},
      {"drop-shadow(1px\xc2\xa0"
       "2px)",
       "DropShadow(1.0, 2.0, 0.0, Color { r: 0, g: 0, b: 0, a: 128 })"},
      {"foo(1) blur(2px)", "Blur(2.0)"},
      // Text before a "(" is part of the function's name.
      {"blur(2px) stray words sepia(1) invert(1)", "Blur(2.0) Invert(1.0)"},
      {"blur(2px", ""},
      {"blur(1px) invert(calc(1 + (2))) sepia(1)", "Blur(1.0) Invert(1.0) Sepia(1.0)"},
      {"blur(1px) sepia((1)", "Blur(1.0)"},
      {"blur(1px))) sepia(1)", "Blur(1.0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ops_text(c.value), c.expected) << c.value;
}

TEST(FilterList, RadiansAreConverted) {
  std::vector<paint::FilterOp> ops = paint::parse_filter_list("hue-rotate(3.14159rad)");
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].kind, paint::FilterKind::HueRotate);
  EXPECT_NEAR(ops[0].amount, 180.0f, 0.01f);
}

}  // namespace
