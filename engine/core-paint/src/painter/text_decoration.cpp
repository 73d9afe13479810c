// The decoration values of a box's text (CSS Text Decoration 3 §2.1 to
// §2.4, and §4.2 "text-underline-offset"): the shorthand is read first, its
// longhands where it is absent.
#include <string_view>

#include "color/css_text.h"
#include "css/computed_style.h"
#include "paint/box_context.h"
#include "paint/color_parse.h"
#include "paint/keyword_readers.h"

namespace paint {

namespace {

std::optional<std::uint8_t> decoration_style_code(std::string_view word) {
  if (word == "wavy") return 4;
  if (word == "double") return 1;
  if (word == "dotted") return 2;
  if (word == "dashed") return 3;
  if (word == "solid") return 0;
  return std::nullopt;
}

bool is_decoration_keyword(std::string_view word) {
  return decoration_style_code(word) || word == "none" || word == "overline" || word == "underline" ||
         word == "line-through";
}

}  // namespace

TextDecoration read_text_decoration(const css::ComputedStyle& style, float em) {
  TextDecoration d;
  const std::optional<std::string_view> shorthand = style.get(css::PropertyId::kTextDecoration);
  if (auto lines = shorthand ? shorthand : style.get(css::PropertyId::kTextDecorationLine)) {
    d.strike = lines->find("line-through") != std::string_view::npos;
    d.overline = lines->find("overline") != std::string_view::npos;
  }
  if (auto value = style.get(css::PropertyId::kTextDecorationThickness)) {
    const std::string_view t = trim_css(*value);
    if (!t.empty() && t != "from-font" && t != "auto") d.thickness = parse_length(t, em);
  }
  if (auto value = style.get(css::PropertyId::kTextUnderlineOffset)) {
    const std::string_view t = trim_css(*value);
    if (!t.empty() && t != "auto") d.offset = parse_length(t, em).value_or(0.0f);
  }
  if (auto value = style.get(css::PropertyId::kTextDecorationColor)) d.color = parse_css_color(trim_css(*value));
  if (!d.color && shorthand) {
    for_each_css_token(*shorthand, [&](std::string_view token) {
      if (is_decoration_keyword(token)) return true;
      d.color = parse_css_color(token);
      return !d.color;
    });
  }
  if (auto value = style.get(css::PropertyId::kTextDecorationStyle)) {
    d.style = decoration_style_code(trim_css(*value)).value_or(0);
  } else if (shorthand) {
    for_each_css_token(*shorthand, [&](std::string_view token) {
      auto code = decoration_style_code(token);
      if (code) d.style = *code;
      return !code;
    });
  }
  return d;
}

}  // namespace paint
