/*
 * Turns trimmed CSS text into blend modes and lengths, builds list marker text, and looks up the
 * background colours of boxes. Input that cannot be read gives nullopt, so the choice of a
 * fallback stays with the caller. For the page background, a tag search over the box tree finds
 * the html and then the body box, and each one's declared colour is read from the style table.
 */
#include "paint/keyword_readers.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "color/css_text.h"
#include "css/counter_styles.h"
#include "paint/color_parse.h"
#include "paint/marker_numbers.h"

namespace paint {

namespace {

struct BlendKeyword {
  std::string_view keyword;
  BlendMode mode;
};

constexpr BlendKeyword kBlendKeywords[] = {
    {"multiply", BlendMode::Multiply},     {"screen", BlendMode::Screen},        {"overlay", BlendMode::Overlay},
    {"darken", BlendMode::Darken},         {"lighten", BlendMode::Lighten},      {"color-dodge", BlendMode::ColorDodge},
    {"color-burn", BlendMode::ColorBurn},  {"hard-light", BlendMode::HardLight}, {"soft-light", BlendMode::SoftLight},
    {"difference", BlendMode::Difference}, {"exclusion", BlendMode::Exclusion},
};

}  // namespace

// Matching is exact and case-sensitive after trimming, so "Multiply" and "normal" both give
// nullopt.
std::optional<BlendMode> parse_blend_mode(std::string_view text) {
  text = trim_css(text);
  for (const BlendKeyword& k : kBlendKeywords) {
    if (text == k.keyword) return k.mode;
  }
  return std::nullopt;
}

std::optional<float> parse_length(std::string_view text, float em) {
  text = trim_css(text);
  if (text.empty()) return std::nullopt;
  if (text.ends_with('%')) {
    // There is no percentage base here: a readable percentage such as "50%" counts as 0, while one
    // without a readable number is still rejected.
    if (!read_number_before_unit(text, 1)) return std::nullopt;
    return 0.0f;
  }
  // Only the exact text "0" may go without a unit; "5" and "0.0" fall through to nullopt.
  if (text == "0") return 0.0f;
  if (text.ends_with("px")) return read_number_before_unit(text, 2);
  if (text.ends_with("em")) {
    auto v = read_number_before_unit(text, 2);
    if (!v) return std::nullopt;
    return *v * em;
  }
  return std::nullopt;
}

std::optional<std::string> counter_marker_text(std::uint64_t number, std::string_view style) {
  // Zero has no alphabetic or roman form: both helpers would return an empty string and leave a
  // lone ".".
  if (number == 0) return std::nullopt;
  std::string text;
  if (style == "decimal") {
    text = std::to_string(number);
  } else if (style == "decimal-leading-zero") {
    text = number < 10 ? "0" + std::to_string(number) : std::to_string(number);
  } else if (style == "lower-alpha" || style == "lower-latin") {
    text = alpha_marker(number, false);
  } else if (style == "upper-alpha" || style == "upper-latin") {
    text = alpha_marker(number, true);
  } else if (style == "lower-roman") {
    text = roman_marker(number, false);
  } else if (style == "upper-roman") {
    text = roman_marker(number, true);
  } else {
    // The cascade's counter styles count in signed 64 bits.
    constexpr std::uint64_t kMax = std::numeric_limits<std::int64_t>::max();
    // Clamping before the cast keeps huge numbers from turning negative. This text is returned as
    // it comes, without the "." added below.
    return css::counter_style_marker(style, static_cast<std::int64_t>(std::min(number, kMax)));
  }
  return text + ".";
}

const layout::LayoutBox* find_box_by_tag(std::string_view tag, const layout::LayoutBox& box) {
  // Pre-order with an explicit stack: box trees can be deep.
  std::vector<const layout::LayoutBox*> pending{&box};
  while (!pending.empty()) {
    const layout::LayoutBox* b = pending.back();
    pending.pop_back();
    if (b->tag && *b->tag == tag) return b;
    // Pushed in reverse so that the first child is popped next, which keeps document order. The
    // stack and the result point into the caller's tree.
    for (auto it = b->children.rbegin(); it != b->children.rend(); ++it) pending.push_back(&*it);
  }
  return nullptr;
}

std::optional<Color> element_background_color(const css::StyleTable& styles, const layout::LayoutBox& box) {
  if (!box.node) return std::nullopt;
  auto style = styles.find(*box.node);
  if (style == styles.end()) return std::nullopt;
  std::optional<std::string_view> value = style->second.get(css::PropertyId::kBackgroundColor);
  // The shorthand is consulted only when background-color is absent, not when its value fails to
  // parse.
  if (!value) value = style->second.get(css::PropertyId::kBackground);
  if (!value) return std::nullopt;
  std::string_view text = trim_css(*value);
  if (text.empty() || text.find("gradient(") != std::string_view::npos || text.find("url(") != std::string_view::npos) {
    return std::nullopt;
  }
  std::optional<Color> color = parse_css_color(text);
  // A fully transparent colour counts as none, which lets root_background_color move on from html
  // to body.
  if (!color || color->a == 0) return std::nullopt;
  return color;
}

std::optional<Color> root_background_color(const layout::LayoutBox& root, const css::StyleTable& styles) {
  // The root itself when it has the tag, else the first match among its
  // children's subtrees in order: a pre-order search of the whole tree.
  if (const layout::LayoutBox* html = find_box_by_tag("html", root)) {
    if (auto color = element_background_color(styles, *html)) return color;
  }
  const layout::LayoutBox* body = find_box_by_tag("body", root);
  if (!body) return std::nullopt;
  return element_background_color(styles, *body);
}

}  // namespace paint
