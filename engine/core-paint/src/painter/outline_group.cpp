// Group 6 of the box painter: the box's own outline, around its border box
// (CSS Basic UI 4 §5; "auto" is drawn as a solid ring).
#include <array>

#include "color/css_text.h"
#include "css/computed_style.h"
#include "paint/color_parse.h"
#include "paint/keyword_readers.h"
#include "paint/push_helpers.h"
#include "painter/box_groups.h"
#include "painter/outline_reader.h"

namespace paint {

namespace {

constexpr std::array<std::string_view, 11> kOutlineStyleKeywords = {
    "none", "auto", "hidden", "dotted", "dashed", "solid", "double", "groove", "ridge", "inset", "outset"};

bool is_outline_style_keyword(std::string_view token) {
  for (std::string_view keyword : kOutlineStyleKeywords) {
    if (token == keyword) return true;
  }
  return false;
}

// The first token of the shorthand that `accept` takes; parenthesised
// groups (colour functions) stay whole.
template <class Accept>
void first_outline_token(std::optional<std::string_view> shorthand, Accept&& accept) {
  if (!shorthand) return;
  bool found = false;
  for_each_token_at_depth_zero(*shorthand, [&](std::string_view token) {
    if (!found) found = accept(token);
  });
}

}  // namespace

std::optional<OutlineRing> read_outline(const css::ComputedStyle& style, Color default_color, float em) {
  const std::optional<std::string_view> shorthand = style.get(css::PropertyId::kOutline);
  std::optional<std::string_view> style_text;
  if (auto value = style.get(css::PropertyId::kOutlineStyle)) {
    style_text = trim_css(*value);
  } else {
    first_outline_token(shorthand, [&](std::string_view token) {
      if (!is_outline_style_keyword(token)) return false;
      style_text = token;
      return true;
    });
  }
  const bool hidden = style_text && (*style_text == "none" || *style_text == "hidden");

  std::optional<float> width;
  if (auto value = style.get(css::PropertyId::kOutlineWidth)) width = parse_length(*value, em);
  if (!width) {
    first_outline_token(shorthand, [&](std::string_view token) {
      width = parse_length(token, em);
      return width.has_value();
    });
  }
  if (!width) width = style_text && !hidden ? 3.0f : 0.0f;

  std::optional<Color> color;
  if (auto value = style.get(css::PropertyId::kOutlineColor)) color = parse_css_color(*value);
  if (!color) {
    first_outline_token(shorthand, [&](std::string_view token) {
      // Style keywords and lengths are no colours: skip the colour reader.
      if (is_outline_style_keyword(token) || parse_length(token, em)) return false;
      color = parse_css_color(token);
      return color.has_value();
    });
  }
  if (!color) color = default_color;

  if (!(*width > 0) || color->a == 0 || hidden) return std::nullopt;
  std::optional<float> offset;
  if (auto value = style.get(css::PropertyId::kOutlineOffset)) offset = parse_length(*value, em);
  return OutlineRing{*width, offset.value_or(0.0f), *color, style_text.value_or("solid")};
}

void paint_outline_group(const BoxContext& ctx) {
  // A text run's outline is drawn by its parent around the run's line
  // fragment, after the children.
  if (!ctx.style || ctx.box.text) return;
  if (auto ring = read_outline(*ctx.style, ctx.current_color, ctx.em)) {
    push_outline_ring(ctx.outline_out().items, ctx.border_box, ring->width, ring->offset, ring->color, ring->style);
  }
}

}  // namespace paint
