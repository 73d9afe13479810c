#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "css/computed_style.h"
#include "css/property_table.h"
#include "layout/length.h"

namespace {

using layout::eval_calc;
using layout::eval_length;

class LengthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    layout::set_viewport_size(800, 600);
    layout::set_root_font_size(16);
  }
};

struct LengthCase {
  const char* text;
  float font;
  float reference;
  std::optional<float> expected;
};

// The reading by number (the text's parsed form kept beside it) gives the
// same bits as reading the text, on the first read and on later ones.
void expect_same_by_number(const LengthCase& c) {
  css::ComputedStyle style;
  style.props.set(css::PropertyId::kWidth, std::string_view(c.text));
  const auto text_length = eval_length(c.text, c.font, c.reference);
  const auto text_dimension = layout::dimension_px(c.text, c.font);
  for (int read = 0; read < 2; ++read) {
    auto length = eval_length(style, css::PropertyId::kWidth, c.font, c.reference);
    auto dimension = layout::dimension_px(style, css::PropertyId::kWidth, c.font);
    ASSERT_EQ(length.has_value(), text_length.has_value()) << c.text;
    ASSERT_EQ(dimension.has_value(), text_dimension.has_value()) << c.text;
    if (length && !std::isnan(*length)) EXPECT_EQ(*length, *text_length) << c.text;
    if (dimension && !std::isnan(*dimension)) EXPECT_EQ(*dimension, *text_dimension) << c.text;
  }
}

void expect_cases(const LengthCase* begin, const LengthCase* end) {
  for (const LengthCase* c = begin; c != end; ++c) {
    expect_same_by_number(*c);
    auto got = eval_length(c->text, c->font, c->reference);
    if (!c->expected) {
      EXPECT_FALSE(got.has_value()) << c->text << " gave " << got.value_or(0);
    } else {
      ASSERT_TRUE(got.has_value()) << c->text;
      EXPECT_NEAR(*got, *c->expected, 1e-4f) << c->text;
    }
  }
}

// Fonts that set a size in whole 64ths of a pixel, with a zero of half the
// set size: "ch" is that zero at the box's own size, outside calc() and in it.
struct SixtyFourthsMeasure final : layout::TextMeasure {
  float measure(std::string_view text, float size, bool, layout::FontFamily) const override {
    return text == "0" ? std::floor(size * 64) / 64 * 0.5f : 0;
  }
};

TEST_F(LengthTest, ChIsTheZeroAtTheSizeTheFontIsSetAt) {
  const SixtyFourthsMeasure fonts;
  const layout::ChMeasureScope measure(fonts);
  css::ComputedStyle style;
  style.props.set(css::PropertyId::kFontFamily, std::string_view("sans-serif"));
  const layout::ChStyleScope ch(&style);
  const LengthCase cases[] = {
      {"10ch", 16, 0, 80.0f},          {"10ch", 15.2f, 0, 75.9375f},         {"35ch", 12.16f, 0, 212.734375f},
      {"calc(10ch)", 15.2f, 0, 75.9375f}, {"calc(2ch + 1px)", 15.2f, 0, 16.1875f}, {"0ch", 15.2f, 0, 0.0f},
  };
  expect_cases(std::begin(cases), std::end(cases));
}

TEST_F(LengthTest, PlainLengthsAndPercentages) {
  const LengthCase cases[] = {
      {"0", 16, 100, 0.0f},      {"-0", 16, 100, 0.0f},      {"5", 16, 100, std::nullopt},
      {" 50 % ", 16, 300, 150.0f}, {"25%", 16, 0, 0.0f},      {"abc%", 16, 100, std::nullopt},
      {"12px", 16, 0, 12.0f},    {"10PX", 16, 0, 10.0f},     {"2IN", 16, 0, 192.0f},
      {"1in", 16, 0, 96.0f},     {"1pc", 16, 0, 16.0f},      {"72pt", 16, 0, 96.0f},
      {"2.54cm", 16, 0, 96.0f},  {"25.4mm", 16, 0, 96.0f},   {"101.6Q", 16, 0, 96.0f},
      {"2em", 10, 0, 20.0f},     {"2EM", 10, 0, std::nullopt}, {"2rem", 10, 0, 32.0f},
      {"2ex", 10, 0, 10.0f},     {"2ch", 10, 0, 10.0f},      {"10vw", 16, 0, 80.0f},
      {"10vh", 16, 0, 60.0f},    {"1vmin", 16, 0, 6.0f},     {"1vmax", 16, 0, 8.0f},
      {"1e2px", 16, 0, 100.0f},  {"auto", 16, 0, std::nullopt}, {"thin", 16, 0, std::nullopt},
      {"", 16, 0, std::nullopt}, {"px", 16, 0, std::nullopt}, {" 3 px", 16, 0, 3.0f},
  };
  expect_cases(std::begin(cases), std::end(cases));
}

// A parsed form kept beside a text follows a write to the text, in the map
// that wrote it, and stays with the other maps sharing the old text.
TEST_F(LengthTest, ParsedLengthsFollowWritesToTheirText) {
  css::ComputedStyle parent;
  parent.props.set(css::PropertyId::kWidth, std::string_view("10px"));
  ASSERT_EQ(eval_length(parent, css::PropertyId::kWidth, 16, 0), 10.0f);
  css::ComputedStyle child = parent;
  child.props.set(css::PropertyId::kWidth, std::string_view("2em"));
  EXPECT_EQ(eval_length(child, css::PropertyId::kWidth, 16, 0), 32.0f);
  EXPECT_EQ(eval_length(parent, css::PropertyId::kWidth, 16, 0), 10.0f);
  parent.props.writable_text_at(0) = "50%";
  EXPECT_EQ(eval_length(parent, css::PropertyId::kWidth, 16, 300), 150.0f);
  parent.props["width"] = "calc(1em + 1px)";
  EXPECT_EQ(eval_length(parent, css::PropertyId::kWidth, 10, 0), 11.0f);
  parent.props.set(css::PropertyId::kWidth, std::string_view("auto"));
  EXPECT_EQ(eval_length(parent, css::PropertyId::kWidth, 10, 0), std::nullopt);
  EXPECT_EQ(eval_length(parent, css::PropertyId::kHeight, 10, 0), std::nullopt);  // unset
  // Viewport and root units are applied at each read, not when parsed.
  css::ComputedStyle wide;
  wide.props.set(css::PropertyId::kWidth, std::string_view("10vw"));
  EXPECT_EQ(eval_length(wide, css::PropertyId::kWidth, 16, 0), 80.0f);
  layout::set_viewport_size(1000, 600);
  EXPECT_EQ(eval_length(wide, css::PropertyId::kWidth, 16, 0), 100.0f);
}

TEST_F(LengthTest, CalcExpressions) {
  const LengthCase cases[] = {
      {"calc(100% - 20px)", 16, 500, 480.0f},
      {"calc(100% - 2em)", 10, 500, 480.0f},
      {"calc(1px+2px)", 16, 0, 3.0f},
      {"calc(2 * (3px + 1px))", 16, 0, 8.0f},
      {"calc(100 - 20px)", 16, 0, std::nullopt},  // a number less a length
      {"calc(10px * 10px)", 16, 0, std::nullopt},  // a length times a length
      {"calc(10px - -5px)", 16, 0, 15.0f},
      {"calc(1px + 2px * 3)", 16, 0, 7.0f},
      {"calc(20px / 4 - 1px)", 16, 0, 4.0f},
      {"calc(10px - 2px - 3px)", 16, 0, 5.0f},
      {"calc(1rem + 1vw)", 16, 0, 24.0f},
      {"calc(.5px + 0.5px)", 16, 0, 1.0f},
      {"clamp(10px, 5px, 20px)", 16, 0, 10.0f},
      {"clamp(10px, 50px, 20px)", 16, 0, 20.0f},
      {"min(4px, 2px, 3px)", 16, 0, 2.0f},
      {"max(1px)", 16, 0, 1.0f},
      {"calc(min(10px, 5%) + 1px)", 16, 100, 6.0f},
      {"calc(10px / 0)", 16, 0, std::nullopt},
      {"calc(10px / (1px - 1px))", 16, 0, std::nullopt},
      {"calc(var(--x))", 16, 0, std::nullopt},
      {"min()", 16, 0, std::nullopt},
      {"calc(1px", 16, 0, std::nullopt},
      {"calc(1px))", 16, 0, std::nullopt},
      {"CALC(1px)", 16, 0, std::nullopt},
      {"calc(10PX)", 16, 0, std::nullopt},
      {"calc(1e2px)", 16, 0, std::nullopt},
      {"calc(2ex)", 16, 0, 16.0f},  // half an em without fonts to measure
      {"calc(1ch + 1em)", 16, 0, 24.0f},
      {"clamp(1px, 2px)", 16, 0, std::nullopt},
      {"calc(1.2.3px)", 16, 0, std::nullopt},
      {"calc(-(1px))", 16, 0, std::nullopt},
      {"calc(1px +)", 16, 0, std::nullopt},
      {"calc(fit-content)", 16, 0, std::nullopt},
      {"calc(# 1px)", 16, 0, std::nullopt},
      // CSS Values 4 §10.9: no product of two lengths, no division by a
      // length, no sum of a length and a number, no mixed min() arguments.
      {"calc(2px * 3px)", 16, 0, std::nullopt},
      {"calc(1em * calc(2 * 1px))", 16, 0, std::nullopt},
      {"calc(6px / 2px)", 16, 0, std::nullopt},
      {"calc(1px + 2)", 16, 0, std::nullopt},
      {"min(1px, 2)", 16, 0, std::nullopt},
  };
  expect_cases(std::begin(cases), std::end(cases));
}

TEST_F(LengthTest, CalcTreatsAnyArithmeticTextAsAGroup) {
  EXPECT_EQ(eval_calc("300px", 16, 0), 300.0f);
  EXPECT_EQ(eval_calc("calc(1px) + 2px", 16, 0), 3.0f);
  EXPECT_EQ(eval_calc("\xE3\x80\x80" "1px\xC2\xA0+\t2px ", 16, 0), 3.0f);  // Unicode white space skipped
  // 0 × infinity is NaN; min and max pass over a NaN argument.
  const std::string huge = "100000000000000000000000000000000000000000px";
  EXPECT_TRUE(std::isnan(*eval_calc("calc(0 * " + huge + ")", 16, 0)));
  EXPECT_EQ(eval_calc("min(calc(0 * " + huge + "), 3px)", 16, 0), 3.0f);
  EXPECT_EQ(eval_calc("max(2px, calc(0 * " + huge + "))", 16, 0), 2.0f);
  EXPECT_EQ(eval_calc("clamp(calc(0 * " + huge + "), 5px, 4px)", 16, 0), 4.0f);
}

TEST_F(LengthTest, CalcNestingIsBounded) {
  auto nested = [](int depth, const char* open) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += "1px";
    for (int i = 0; i < depth; ++i) s += ")";
    return s;
  };
  EXPECT_EQ(eval_calc(nested(layout::kMaxCalcDepth, "("), 16, 0), 1.0f);
  EXPECT_FALSE(eval_calc(nested(layout::kMaxCalcDepth + 1, "("), 16, 0).has_value());
  EXPECT_EQ(eval_calc(nested(layout::kMaxCalcDepth, "min("), 16, 0), 1.0f);
  EXPECT_FALSE(eval_calc(nested(layout::kMaxCalcDepth + 1, "max("), 16, 0).has_value());
  EXPECT_FALSE(eval_calc(nested(100000, "calc("), 16, 0).has_value());
}

TEST_F(LengthTest, ViewportUnitsFollowTheLastLayout) {
  EXPECT_EQ(eval_length("10vw", 16, 0), 80.0f);
  layout::set_viewport(0);
  EXPECT_EQ(layout::viewport_size().second, 1.0f);
  layout::set_viewport(1280);
  EXPECT_EQ(layout::viewport_size().second, 800.0f);
  EXPECT_EQ(eval_length("10vh", 16, 0), 80.0f);
}

TEST_F(LengthTest, FontSizes) {
  struct Case {
    std::optional<std::string_view> value;
    float parent;
    float expected;
  };
  const Case cases[] = {
      {std::nullopt, 20, 20}, {"", 20, 20},          {"0", 20, 0},          {"xx-small", 20, 9},
      {"x-small", 20, 10},    {"small", 20, 13},     {"medium", 20, 16},    {"large", 20, 18},
      {"x-large", 20, 24},    {"xx-large", 20, 32},  {"larger", 20, 24},    {"smaller", 20, 16.6f},
      {"150%", 20, 30},       {"2vh", 20, 20},       {"2rem", 20, 32},      {"2em", 20, 40},
      {"12px", 20, 12},       {"1in", 20, 96},       {"10vw", 20, 80},      {"bold", 20, 20},
      {"2ex", 20, 20},        {"1vmin", 20, 20},     {"calc(1em + 2px)", 20, 22}, {"calc(bad)", 20, 20},
      {"%", 20, 20},          {"5", 20, 20},         {" 14px ", 20, 14},    {"xpx", 20, 20},
      {"10PX", 20, 10},       {"0px", 20, 0},        {"-0px", 20, 0},       {"1e2px", 20, 100},
      {"72pt", 20, 96},       {"-3px", 20, -3},      {"0.0", 20, 20},       {"1px 2px", 20, 20},
      {"007px", 20, 7},       {"999999px", 20, 999999}, {"16777217px", 20, 16777216}, {"1.5px", 20, 1.5f},
  };
  for (const Case& c : cases) {
    const float by_text = layout::length_px(c.value, c.parent);
    EXPECT_NEAR(by_text, c.expected, 1e-4f) << c.value.value_or("(absent)");
    // A style's own font size read through its parsed form gives the same bits.
    css::ComputedStyle style;
    if (c.value) style.props.set(css::PropertyId::kFontSize, *c.value);
    for (int read = 0; read < 2; ++read)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(layout::font_size_px(style, c.parent)), std::bit_cast<std::uint32_t>(by_text))
          << c.value.value_or("(absent)");
  }
}

css::ComputedStyle style_with(std::initializer_list<std::pair<const char*, const char*>> props) {
  css::ComputedStyle s;
  for (const auto& [k, v] : props) s.props[k] = v;
  return s;
}

// Every property and side the by-number path knows reads its own longhand,
// and names that only look like them (case, length, a wrong tail) read none.
TEST_F(LengthTest, SideValueReadsEachLonghandOfItsSide) {
  struct Property {
    const char* name;
    const char* longhand_prefix;
    const char* longhand_suffix;
  };
  static constexpr Property kProperties[] = {{"margin", "margin-", ""},
                                             {"padding", "padding-", ""},
                                             {"border-width", "border-", "-width"},
                                             {"border-style", "border-", "-style"},
                                             {"border-color", "border-", "-color"}};
  static constexpr const char* kSides[] = {"top", "right", "bottom", "left"};
  css::ComputedStyle s;
  for (const Property& p : kProperties)
    for (const char* side : kSides) {
      const std::string longhand = std::string(p.longhand_prefix) + side + p.longhand_suffix;
      s.props[longhand] = longhand + " value";
    }
  for (const Property& p : kProperties)
    for (const char* side : kSides) {
      const std::string longhand = std::string(p.longhand_prefix) + side + p.longhand_suffix;
      EXPECT_EQ(layout::side_value(s, p.name, side), longhand + " value") << p.name << " " << side;
    }
  const std::pair<const char*, const char*> kMisses[] = {{"margin", "Top"},          {"margin", "lef"},
                                                         {"margin", "tops"},         {"margin", ""},
                                                         {"border-widtx", "top"},    {"border-widths", "top"},
                                                         {"border-colour", "left"}, {"margins", "left"}};
  for (const auto& [property, side] : kMisses)
    EXPECT_FALSE(layout::side_value(s, property, side).has_value()) << property << " " << side;
}

// CSS Values 4 §5.5.1: border widths snap as border widths (above zero
// and below one pixel: one; wider: whole pixels, rounded down), and the
// keywords are 1, 3 and 5 px, as chromium computes them.
TEST_F(LengthTest, BorderWidthsSnapToWholePixels) {
  struct Case {
    const char* width;
    float font;
    float px;
  };
  const Case cases[] = {{"0.3px", 16, 1}, {"1.5px", 16, 1}, {"9.6px", 16, 9}, {"0.6em", 16, 9}, {"2px", 16, 2},
                        {"0", 16, 0},     {"thin", 16, 1},  {"medium", 16, 3}, {"THICK", 16, 5}, {"0.05em", 10, 1}};
  for (const Case& c : cases) {
    css::ComputedStyle s = style_with({{"border-left-style", "solid"}, {"border-left-width", c.width},
                                       {"border-style", "solid"}, {"border-width", c.width}});
    EXPECT_EQ(layout::border_side_width(&s, layout::kLeft, c.font), c.px) << c.width;
    EXPECT_EQ(layout::border_side_width(&s, "left", c.font), c.px) << c.width;
  }
}

TEST_F(LengthTest, SideValuesAndBorders) {
  css::ComputedStyle s = style_with({{"border-top-width", "5px"},
                                     {"border-top-style", "none"},
                                     {"border-left-style", "solid"},
                                     {"border-right-style", "solid"},
                                     {"border-right-width", "thick"},
                                     {"border-bottom-style", "dashed"},
                                     {"border-bottom-width", "2em"},
                                     {"inset-top", "7px"},
                                     {"padding-left", "-4px"},
                                     {"padding-top", "10%"}});
  EXPECT_EQ(layout::side_value(s, "border-width", "top"), "5px");
  EXPECT_EQ(layout::side_value(s, "inset", "top"), "7px");
  EXPECT_FALSE(layout::side_value(s, "margin", "top").has_value());
  EXPECT_EQ(layout::border_side_width(&s, "top", 16), 0.0f);
  EXPECT_EQ(layout::border_side_width(&s, "left", 16), 3.0f);
  EXPECT_EQ(layout::border_side_width(&s, "right", 16), 5.0f);  // thick
  EXPECT_EQ(layout::border_side_width(&s, "bottom", 10), 20.0f);
  EXPECT_EQ(layout::border_side_width(nullptr, "bottom", 10), 0.0f);
  EXPECT_EQ(layout::side_length_px(&s, "padding", "left", 16, 100), 0.0f);
  EXPECT_EQ(layout::side_length_px(&s, "padding", "top", 16, 300), 30.0f);
  EXPECT_EQ(layout::side_length_px(nullptr, "padding", "top", 16, 300), 0.0f);

  css::ComputedStyle one = style_with({{"margin", "8px"}});
  css::ComputedStyle two = style_with({{"margin", "8px 4px"}});
  EXPECT_EQ(layout::side_length_px(&one, "margin", "left", 16, 0), 8.0f);
  EXPECT_EQ(layout::side_length_px(&two, "margin", "left", 16, 0), 0.0f);
  css::ComputedStyle negative = style_with({{"margin-top", "-3px"}});
  EXPECT_EQ(layout::side_length_px(&negative, "margin", "top", 16, 0), -3.0f);

  // The by-number reading gives what the names give, shorthand fallback and
  // the padding floor included.
  using P = css::PropertyId;
  css::ComputedStyle pad = style_with({{"padding", "-2px"}, {"padding-right", "1em"}, {"margin-left", "calc(1em + 1px)"}});
  const css::ComputedStyle* const styles[] = {&s, &one, &two, &negative, &pad, nullptr};
  for (const css::ComputedStyle* style : styles) {
    EXPECT_EQ(layout::side_length_px(style, P::kMarginLeft, P::kMargin, 10, 50),
              layout::side_length_px(style, "margin", "left", 10, 50));
    EXPECT_EQ(layout::side_length_px(style, P::kMarginTop, P::kMargin, 10, 50),
              layout::side_length_px(style, "margin", "top", 10, 50));
    EXPECT_EQ(layout::side_length_px(style, P::kPaddingLeft, P::kPadding, 10, 50),
              layout::side_length_px(style, "padding", "left", 10, 50));
    EXPECT_EQ(layout::side_length_px(style, P::kPaddingRight, P::kPadding, 10, 50),
              layout::side_length_px(style, "padding", "right", 10, 50));
    EXPECT_EQ(layout::side_length_px(style, P::kPaddingTop, P::kPadding, 10, 300),
              layout::side_length_px(style, "padding", "top", 10, 300));
  }
  EXPECT_EQ(layout::side_length_px(&pad, P::kPaddingLeft, P::kPadding, 10, 0), 0.0f);
  EXPECT_EQ(layout::side_length_px(&pad, P::kPaddingRight, P::kPadding, 10, 0), 10.0f);
  EXPECT_EQ(layout::side_length_px(&pad, P::kMarginLeft, P::kMargin, 10, 0), 11.0f);
}

// Reading a border by side gives what reading it by name gives: the style
// keyword test, the width in its units, the default of 3, and the
// scrollbar a box keeps (right, or left when right-to-left, and bottom).
TEST_F(LengthTest, BorderWidthsBySideMatchTheirNames) {
  css::ComputedStyle s = style_with({{"border-top-style", " none "},    {"border-top-width", "9px"},
                                     {"border-right-style", "solid"},   {"border-right-width", "1px"},
                                     {"border-bottom-style", "hidden"}, {"border-left-style", "dotted"},
                                     {"border-left-width", "0.5em"}});
  css::ComputedStyle scrolling = style_with({{"display", "block"},
                                             {"overflow", "scroll"},
                                             {"border-bottom-style", "solid"},
                                             {"border-bottom-width", "2px"}});
  css::ComputedStyle rtl = style_with(
      {{"display", "block"}, {"overflow-y", "scroll"}, {"direction", "rtl"}, {"border-right-style", "double"}});
  css::ComputedStyle bare;
  const css::ComputedStyle* const styles[] = {&s, &scrolling, &rtl, &bare, nullptr};
  constexpr std::pair<layout::Side, const char*> kSides[] = {
      {layout::kTop, "top"}, {layout::kRight, "right"}, {layout::kBottom, "bottom"}, {layout::kLeft, "left"}};
  for (const css::ComputedStyle* style : styles)
    for (const auto& [side, name] : kSides)
      EXPECT_EQ(layout::border_side_width(style, side, 10), layout::border_side_width(style, name, 10)) << name;
  EXPECT_EQ(layout::border_side_width(&s, layout::kTop, 10), 0.0f);
  EXPECT_EQ(layout::border_side_width(&s, layout::kRight, 10), 1.0f);
  EXPECT_EQ(layout::border_side_width(&s, layout::kBottom, 10), 0.0f);
  EXPECT_EQ(layout::border_side_width(&s, layout::kLeft, 10), 5.0f);
  EXPECT_EQ(layout::border_side_width(&scrolling, layout::kBottom, 10), 2.0f + layout::kScrollbarThickness);
  EXPECT_EQ(layout::border_side_width(&rtl, layout::kLeft, 10), layout::kScrollbarThickness);
  EXPECT_EQ(layout::border_side_width(&rtl, layout::kRight, 10), 3.0f);
  for (const auto& [side, name] : kSides) {
    EXPECT_EQ(layout::margin_longhand(side), css::find_property_id(std::string("margin-") + name)) << name;
    EXPECT_EQ(layout::padding_longhand(side), css::find_property_id(std::string("padding-") + name)) << name;
  }
}

TEST_F(LengthTest, DefiniteWidths) {
  struct Case {
    const char* width;
    const char* font_size;
    std::optional<float> expected;
  };
  const Case cases[] = {
      {"auto", nullptr, std::nullopt},     {"50%", nullptr, std::nullopt},   {"0px", nullptr, std::nullopt},
      {"calc(50% - 10px)", nullptr, std::nullopt}, {"10em", nullptr, 160.0f}, {"10em", "20px", 200.0f},
      {"10em", "2em", 160.0f},            {"calc(100px - 1px)", nullptr, 99.0f}, {"300px", nullptr, 300.0f},
      {"", nullptr, std::nullopt},         {"1e39px", nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    css::ComputedStyle s = style_with({{"width", c.width}});
    if (c.font_size) s.props["font-size"] = c.font_size;
    EXPECT_EQ(layout::has_definite_width(s), c.expected) << c.width;
  }
  EXPECT_FALSE(layout::has_definite_width(css::ComputedStyle{}).has_value());
}

}  // namespace
