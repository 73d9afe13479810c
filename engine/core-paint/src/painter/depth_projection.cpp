// The perspective of a box for its children (CSS Transforms 2 §6.1, §6.2),
// px, rem and em only.
#include "paint/depth_projection.h"

#include <cmath>
#include <string>

#include "base/ascii.h"
#include "color/css_text.h"
#include "css/computed_style.h"
#include "paint/length_readers.h"

namespace paint {

namespace {

thread_local std::optional<Perspective> perspective_slot;

// "Npx", "Nrem" (16 px each), "Nem" (`em` each) or a bare number, positive.
std::optional<float> perspective_distance(std::string_view text, float em) {
  text = trim_css(text);
  if (text == "none") return std::nullopt;
  std::optional<float> d;
  if (text.ends_with("px")) {
    d = read_number_before_unit(text, 2);
  } else if (text.ends_with("rem")) {
    if (auto n = read_number_before_unit(text, 3)) d = *n * 16.0f;
  } else if (text.ends_with("em")) {
    if (auto n = read_number_before_unit(text, 2)) d = *n * em;
  } else {
    d = read_css_number(text);
  }
  if (!d || !(*d > 0) || !std::isfinite(*d)) return std::nullopt;
  return d;
}

}  // namespace

std::optional<Perspective> current_perspective() { return perspective_slot; }

std::optional<Perspective> replace_perspective(std::optional<Perspective> perspective) {
  std::swap(perspective_slot, perspective);
  return perspective;
}

std::optional<Perspective> read_perspective(const css::ComputedStyle* style, Rect border_box, float font_size) {
  if (!style) return std::nullopt;
  auto value = style->get(css::PropertyId::kPerspective);
  if (!value) return std::nullopt;
  const std::optional<float> distance = perspective_distance(*value, font_size);
  if (!distance) return std::nullopt;

  const Rect& b = border_box;
  Perspective p{*distance, b.x + 0.5f * b.width, b.y + 0.5f * b.height};
  auto origin = style->get(css::PropertyId::kPerspectiveOrigin);
  if (!origin) return p;
  const std::string lower = base::to_ascii_lower(*origin);
  bool first_length = true;
  for_each_css_token(lower, [&](std::string_view token) {
    if (token == "left") {
      p.origin_x = b.x;
    } else if (token == "right") {
      p.origin_x = b.x + b.width;
    } else if (token == "top") {
      p.origin_y = b.y;
    } else if (token == "bottom") {
      p.origin_y = b.y + b.height;
    } else if (token != "center") {
      // The first length is horizontal, every later one vertical; one that
      // does not read still takes its turn.
      if (first_length) {
        if (auto v = resolve_length(token, font_size, b.width)) p.origin_x = b.x + *v;
      } else if (auto v = resolve_length(token, font_size, b.height)) {
        p.origin_y = b.y + *v;
      }
      first_length = false;
    }
    return true;
  });
  return p;
}

}  // namespace paint
