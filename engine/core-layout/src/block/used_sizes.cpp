// Used box sizes: margins, paddings, borders, the content width with its
// keywords, minimum and maximum, auto margins, and replaced sizing
// (CSS 2.2 §10.3.3 and §10.6.2, simplified as this engine does).
#include "block/used_sizes.h"

#include <cmath>

#include "base/ascii.h"
#include "base/unicode.h"
#include "css/computed_style.h"
#include "layout/layout_state.h"
#include "layout/length.h"

namespace layout {

namespace {

// Computes a box's edges, content width, position and specified heights in one pass. The steps
// depend on their order: edges come first because widths subtract them, then the width is chosen
// and limited, and auto margins share what it leaves. Replaced content can still change the width,
// so the box is written last. Widths are content-box widths throughout, and without a style the
// edges stay zero.
std::string_view trimmed_or_empty(const css::ComputedStyle* style, css::PropertyId name) {
  if (!style) return {};
  auto v = style->get(name);
  return v ? base::trim_white_space(*v) : std::string_view{};
}

struct IntrinsicPair {
  float min;
  float max;
};

IntrinsicPair intrinsic_pair(const SizingInput& in) {
  return {min_content_width(in.box, in.font_size, in.styles, in.measure),
          intrinsic_sizes(in.box, in.font_size, in.styles, in.measure)};
}

// The limit applies only between the two intrinsic widths: with min 50 and max 300, a limit of 200
// gives 200, 20 gives 50 and 900 gives 300.
float fit_content(const SizingInput& in, float limit) {
  IntrinsicPair p = intrinsic_pair(in);
  return max_ignoring_nan(p.min, min_ignoring_nan(p.max, limit));
}

// min-content, max-content or fit-content in min-width / max-width.
std::optional<float> width_keyword_size(const SizingInput& in, float fill, std::string_view value) {
  std::string_view v = base::trim_white_space(value);
  if (v == "min-content") return min_content_width(in.box, in.font_size, in.styles, in.measure);
  if (v == "max-content") return intrinsic_sizes(in.box, in.font_size, in.styles, in.measure);
  if (v == "fit-content") return fit_content(in, fill);
  // No keyword matched; the caller then tries the value as a length.
  return std::nullopt;
}

}  // namespace

UsedSizes resolve_used_sizes(const SizingInput& in) {
  LayoutBox& box = in.box;
  const css::ComputedStyle* style = in.style;
  const float fs = in.font_size;
  const float a = in.available_width;
  UsedSizes out;

  float margin[4] = {0, 0, 0, 0}, padding[4] = {0, 0, 0, 0}, border[4] = {0, 0, 0, 0};
  if (style) {
    // Percentages on all four sides, top and bottom included, resolve against this one width, as
    // CSS asks.
    const float edge_base = in.percent_base.value_or(a);
    for (Side s : {kTop, kRight, kBottom, kLeft}) {
      // Cell margins stay zero here, which also keeps them out of the fill width below.
      if (!in.table_cell)
        margin[s] = side_length_px(style, margin_longhand(s), css::PropertyId::kMargin, fs, edge_base);
      padding[s] = side_length_px(style, padding_longhand(s), css::PropertyId::kPadding, fs, edge_base);
      border[s] = border_side_width(style, s, fs);
    }
    std::string_view sizing = trimmed_or_empty(style, css::PropertyId::kBoxSizing);
    out.border_box = sizing.size() == 10 && base::equals_ignore_ascii_case(sizing, "border-box");
  }
  const float h_extras = padding[kLeft] + padding[kRight] + border[kLeft] + border[kRight];
  // A specified content-box size holds the scrollbars too: the content box
  // is what they leave (CSS Overflow 3 §3). Border-box sizes hold them as
  // part of the border.
  const float h_gutter = out.border_box ? 0.0f : scrollbar_room(style, true);
  const float v_gutter = out.border_box ? 0.0f : scrollbar_room(style, false);
  // Converts a specified width to a content width, for width, min-width and max-width alike. A
  // border-box 200 with 30 of padding and border gives 170; one smaller than its extras gives 0,
  // not a negative width.
  auto specified_content_width = [&](float v) {
    if (out.border_box) return max_ignoring_nan(0.0f, v - h_extras);
    return h_gutter > 0 ? max_ignoring_nan(0.0f, v - h_gutter) : v;
  };
  const float v_extras = padding[kTop] + padding[kBottom] + border[kTop] + border[kBottom];
  out.horizontal_extras = h_extras;
  out.vertical_extras = v_extras;
  const float fill = max_ignoring_nan(0.0f, a - margin[kLeft] - margin[kRight] - h_extras);
  out.fill_width = fill;

  // Specified width.
  float w = 0;
  if (style && !in.table_cell) {
    std::string_view width = trimmed_or_empty(style, css::PropertyId::kWidth);
    // An unset width leaves width_specified false, so the automatic sizing below picks w.
    if (width.empty()) {
    } else if (width == "min-content") {
      w = min_content_width(box, fs, in.styles, in.measure);
      out.width_specified = true;
    } else if (width == "max-content") {
      w = intrinsic_sizes(box, fs, in.styles, in.measure);
      out.width_specified = true;
    } else if (width == "fit-content") {
      w = fit_content(in, fill);
      out.width_specified = true;
    } else if (width.size() >= 12 && width.starts_with("fit-content(")) {
      // The fill width stands in when the argument is missing or unreadable. The prefix is 12
      // characters long, and 13 also drops the closing parenthesis: "fit-content(200px)" has 18,
      // so 5 are kept, "200px".
      float limit = fill;
      if (width.size() > 12 && width.ends_with(')')) {
        std::string_view inner = base::trim_white_space(width.substr(12, width.size() - 13));
        if (auto l = eval_length(inner, fs, a)) limit = *l;
      }
      w = fit_content(in, limit);
      out.width_specified = true;
    } else if (auto v = eval_length(width, fs, a)) {
      w = specified_content_width(*v);
      out.width_specified = true;
    }
  }
  // Also reached when a width was given but could not be read. A width found here does not set
  // width_specified, so replaced content below still chooses its own.
  if (!out.width_specified) {
    std::optional<float> ratio;
    std::optional<float> plain_height;
    if (style) {
      if (auto ar = style->get(css::PropertyId::kAspectRatio)) ratio = parse_aspect_ratio(*ar);
      if (auto h = style->get(css::PropertyId::kHeight)) plain_height = dimension_px(*h, fs);
    }
    std::string_view display = style ? style->display() : std::string_view("block");
    if (ratio && plain_height && *ratio > 0 && *plain_height > 0) {
      w = *ratio * *plain_height;
    } else if (display == "inline-table" || display == "inline-grid" || display == "inline-flex" ||
               display == "table" || (box.tag && *box.tag == "button")) {
      w = fit_content(in, fill);
    } else {
      w = fill;
    }
  }
  // The maximum is applied before the minimum, so the minimum wins a conflict: max-width 100 with
  // min-width 150 gives 150.
  if (style) {
    if (auto max_w = style->get(css::PropertyId::kMaxWidth)) {
      if (auto k = width_keyword_size(in, fill, *max_w)) {
        w = min_ignoring_nan(w, *k);
      } else if (auto v = eval_length(*max_w, fs, a)) {
        w = min_ignoring_nan(w, specified_content_width(*v));
      }
    }
    if (auto min_w = style->get(css::PropertyId::kMinWidth)) {
      if (auto k = width_keyword_size(in, fill, *min_w)) {
        w = max_ignoring_nan(w, *k);
      } else if (auto v = eval_length(*min_w, fs, a)) {
        w = max_ignoring_nan(w, specified_content_width(*v));
      }
    }
  }
  // A forced width overrides the limits just applied, and comes before the auto margins so that
  // they are computed from it.
  if (in.forced_width) w = *in.forced_width;

  // Auto margins and direction.
  bool left_auto = style && trimmed_or_empty(style, css::PropertyId::kMarginLeft) == "auto";
  bool right_auto = style && trimmed_or_empty(style, css::PropertyId::kMarginRight) == "auto";
  float remaining = max_ignoring_nan(0.0f, a - (padding[kLeft] + w + padding[kRight]));
  // Auto margins take what the border box and the other margin leave
  // (CSS 2.2 §10.3.3).
  const float free = a - (w + h_extras);
  // With 800 available and a border box of 520, two auto margins get 140 each. When the box is
  // wider than the space, they become 0 rather than negative.
  if (left_auto && right_auto) {
    margin[kLeft] = margin[kRight] = max_ignoring_nan(0.0f, free) * 0.5f;
  } else if (left_auto) {
    margin[kLeft] = max_ignoring_nan(0.0f, free - margin[kRight]);
  } else if (right_auto) {
    margin[kRight] = max_ignoring_nan(0.0f, free - margin[kLeft]);
  } else if (remaining > 0 && rtl_context()) {
    margin[kLeft] = remaining;
    margin[kRight] = 0;
  }
  // Must follow the margin step: until here the context holds the direction set before this call,
  // which decides the side the box is pushed to, not the box's own.
  exchange_rtl_context(style && trimmed_or_empty(style, css::PropertyId::kDirection) == "rtl");

  // Heights.
  if (style) {
    // An absent height stays absent through this conversion, so "no limit" is never mistaken for a
    // limit of 0.
    auto content_box = [&](std::optional<float> v) -> std::optional<float> {
      if (v && out.border_box) return max_ignoring_nan(0.0f, *v - v_extras);
      if (v && v_gutter > 0) return max_ignoring_nan(0.0f, *v - v_gutter);
      return v;
    };
    out.height = content_box(resolve_size(style->get(css::PropertyId::kHeight), fs, in.containing_height));
    out.min_height = content_box(resolve_size(style->get(css::PropertyId::kMinHeight), fs, in.containing_height));
    out.max_height = content_box(resolve_size(style->get(css::PropertyId::kMaxHeight), fs, in.containing_height));
  }

  // Replaced content.
  std::optional<float> replaced_height;
  // Fills in the missing dimension from the natural ratio. For a natural size of 400 by 200, a
  // specified width of 300 gives height 150, and a height of 100 alone gives width 200. With
  // neither, the width shrinks to the fill width but never grows past the natural one.
  if (box.intrinsic_size) {
    auto [nw, nh] = *box.intrinsic_size;
    // A zero natural width would divide by zero; the ratio is then 0.
    float q = nw > 0 ? nh / nw : 0.0f;
    if (out.width_specified) {
      replaced_height = out.height ? *out.height : q * w;
    } else if (out.height) {
      w = nh > 0 ? nw * *out.height / nh : nw;
      replaced_height = *out.height;
    } else {
      w = min_ignoring_nan(nw, max_ignoring_nan(0.0f, fill));
      // A width within half a pixel of the natural one keeps the natural height exactly instead of
      // a rescaled one.
      replaced_height = std::fabs(w - nw) > 0.5f ? q * w : nh;
    }
    // Each branch above has set replaced_height, so it can be dereferenced here.
    if (out.max_height) replaced_height = min_ignoring_nan(*replaced_height, *out.max_height);
    if (out.min_height) replaced_height = max_ignoring_nan(*replaced_height, *out.min_height);
  }

  for (int s = 0; s < 4; ++s) {
    box.margin[s] = margin[s];
    box.padding[s] = padding[s];
    box.border[s] = border[s];
  }
  box.x = in.x + margin[kLeft] + border[kLeft] + padding[kLeft];
  box.y = in.y + margin[kTop] + border[kTop] + padding[kTop];
  box.width = w;
  // For other boxes the height is left alone; their specified height and limits go back to the
  // caller in the result.
  if (replaced_height) {
    box.height = *replaced_height;
    out.replaced_done = true;
  }
  return out;
}

}  // namespace layout
