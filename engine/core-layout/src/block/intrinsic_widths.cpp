// Min-content and max-content widths. This first form measures definite
// widths, block-level children and text runs word by word; inline items
// with their break rules refine it later.
#include <cmath>

#include "base/unicode.h"
#include "base/utf8.h"
#include "block/used_sizes.h"
#include "css/computed_style.h"
#include "layout/block_layout.h"
#include "layout/length.h"

namespace layout {

namespace {

bool is_block_level_in_flow(const StyleTable& styles, const LayoutBox& child) {
  const css::ComputedStyle* s = style_of(styles, child);
  if (!s) return false;
  if (auto p = s->get("position")) {
    std::string_view v = base::trim_white_space(*p);
    if (v == "absolute" || v == "fixed") return false;
  }
  std::string_view d = s->display();
  return d == "block" || d == "flex" || d == "grid" || d == "list-item" || d == "table";
}

const std::vector<LayoutBox>& generated_children(const LayoutBox& box) {
  return box.extra_children ? *box.extra_children : box.children;
}

// Horizontal margins, paddings and borders of a child, percentages as 0.
float horizontal_edges(const css::ComputedStyle* s, float em) {
  if (!s) return 0;
  return side_length_px(s, "margin", "left", em, 0) + side_length_px(s, "margin", "right", em, 0) +
         side_length_px(s, "padding", "left", em, 0) + side_length_px(s, "padding", "right", em, 0) +
         border_side_width(s, "left", em) + border_side_width(s, "right", em);
}

float widest_word(std::string_view text, float size, const TextMeasure& measure) {
  float best = 0;
  size_t start = 0, pos = 0;
  while (pos < text.size()) {
    size_t at = pos;
    char32_t c = base::utf8_next(text, pos);
    if (c == ' ' || c == '\n' || c == '\t') {
      best = max_ignoring_nan(best, measure.measure(text.substr(start, at - start), size, false, FontFamily{}));
      start = pos;
    }
  }
  return max_ignoring_nan(best, measure.measure(text.substr(start), size, false, FontFamily{}));
}

enum class Extent { Min, Max };

float content_width(const LayoutBox& box, float f, const StyleTable& styles, const TextMeasure& measure,
                    Extent extent) {
  const css::ComputedStyle* style = style_of(styles, box);
  if (style)
    if (auto w = has_definite_width(*style)) return *w;
  if (box.intrinsic_size) return box.intrinsic_size->first;
  const float t = style ? length_px(style->get("font-size"), f) : f;
  if (box.text)
    return extent == Extent::Min ? widest_word(*box.text, t, measure)
                                 : measure.measure(*box.text, t, false, FontFamily{});
  float best = 0;
  float inline_run = 0;
  for (const LayoutBox& child : generated_children(box)) {
    const css::ComputedStyle* cs = style_of(styles, child);
    float w = content_width(child, t, styles, measure, extent) + horizontal_edges(cs, t);
    if (extent == Extent::Max && child.kind == BoxKind::Inline && !is_block_level_in_flow(styles, child)) {
      inline_run += w;
      best = max_ignoring_nan(best, inline_run);
    } else {
      inline_run = 0;
      best = max_ignoring_nan(best, w);
    }
  }
  return best;
}

}  // namespace

float min_content_width(const LayoutBox& box, float font_size, const StyleTable& styles, const TextMeasure& measure) {
  return content_width(box, font_size, styles, measure, Extent::Min);
}

float intrinsic_sizes(const LayoutBox& box, float font_size, const StyleTable& styles, const TextMeasure& measure) {
  return content_width(box, font_size, styles, measure, Extent::Max);
}

}  // namespace layout
