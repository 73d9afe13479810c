// Lengths and percentages outside calc() (CSS Values 4 §5 and §6: distance
// units, font-relative and viewport-percentage lengths).
#include "layout/length.h"

#include <cmath>
#include <string>

#include "base/ascii.h"
#include "base/unicode.h"
#include "css/computed_style.h"
#include "css/length.h"
#include "layout/font_faces.h"
#include "layout/text_measure.h"
#include "lib/length_context_cell.h"

namespace layout {

namespace {

bool starts_calc_family(std::string_view t) {
  return t.starts_with("calc(") || t.starts_with("min(") || t.starts_with("max(") || t.starts_with("clamp(");
}

// The number before a suffix of `suffix_len` bytes, trimmed and parsed.
std::optional<float> number_before_suffix(std::string_view t, size_t suffix_len) {
  return parse_trimmed_number(t.substr(0, t.size() - suffix_len));
}

}  // namespace

std::optional<float> parse_trimmed_number(std::string_view text) {
  return css::parse_number(base::trim_white_space(text), true);
}

// Measured at the font size itself, not scaled from another: a face set at
// a fractional size is set at the size its rasteriser holds, in 64ths of a
// pixel, and its zero is as wide as it is drawn there (15.2 px is set at
// 15.1875). Half an em without fonts to measure.
float ch_px(float font_size) {
  const LengthContext ctx = length_context();
  if (!ctx.measure || !ctx.ch_style) return font_size * 0.5f;
  const FontFamily family = resolve_face_regular(ctx.ch_style->get(css::PropertyId::kFontFamily).value_or("")).family;
  const float advance = ctx.measure->measure("0", font_size, false, family);
  return advance > 0 && std::isfinite(advance) ? advance : font_size * 0.5f;
}

// Half an em without a face that gives an x-height.
float ex_per_em() {
  const LengthContext ctx = length_context();
  if (!ctx.measure || !ctx.ch_style) return 0.5f;
  constexpr float kProbeSize = 64;
  const FontFamily family = resolve_face_regular(ctx.ch_style->get(css::PropertyId::kFontFamily).value_or("")).family;
  const float x_height = ctx.measure->font_metrics(kProbeSize, family).x_height;
  return x_height > 0 && std::isfinite(x_height) ? x_height / kProbeSize : 0.5f;
}

namespace {

// A dimension's px: every kind but calc() and percentages, which only
// eval_length() reads. `text` tells "ch" from "ex".
std::optional<float> resolve_dimension(css::Dimension d, float font_size, std::string_view text) {
  using K = css::DimensionKind;
  const float n = d.number;
  switch (d.kind) {
    case K::kPx: return n;
    case K::kEm: return n * font_size;
    case K::kExOrCh:
      return base::trim_white_space(text).ends_with("ch") ? n * ch_px(font_size) : n * font_size * ex_per_em();
    case K::kNone:
    case K::kMath:
    case K::kPercent: return std::nullopt;
    default: break;
  }
  LengthContext ctx = length_context();
  switch (d.kind) {
    case K::kRem: return n * ctx.root_font_size;
    case K::kVw: return n * ctx.viewport_width / 100.0f;
    case K::kVh: return n * ctx.viewport_height / 100.0f;
    case K::kVmin: return n * std::fmin(ctx.viewport_width, ctx.viewport_height) / 100.0f;
    case K::kVmax: return n * std::fmax(ctx.viewport_width, ctx.viewport_height) / 100.0f;
    default: return std::nullopt;
  }
}

// eval_length() over a parsed text; `text` is read again only for calc().
std::optional<float> eval_dimension(css::Dimension d, std::string_view text, float font_size, float reference) {
  if (d.kind == css::DimensionKind::kMath) return eval_calc(base::trim_white_space(text), font_size, reference);
  if (d.kind == css::DimensionKind::kPercent) return reference * (d.number / 100.0f);
  return resolve_dimension(d, font_size, text);
}

}  // namespace

std::optional<float> eval_length(std::string_view text, float font_size, float reference) {
  return eval_dimension(css::parse_dimension(text), text, font_size, reference);
}

std::optional<float> dimension_px(std::string_view text, float font_size) {
  return resolve_dimension(css::parse_dimension(text), font_size, text);
}


std::optional<float> eval_length(const css::ComputedStyle& style, css::PropertyId id, float font_size,
                                 float reference) {
  auto d = style.dimension(id);
  if (!d) return std::nullopt;
  return eval_dimension(*d, d->kind == css::DimensionKind::kMath || d->kind == css::DimensionKind::kExOrCh
                                ? *style.get(id)
                                : std::string_view(),
                        font_size, reference);
}

std::optional<float> dimension_px(const css::ComputedStyle& style, css::PropertyId id, float font_size) {
  auto d = style.dimension(id);
  if (!d) return std::nullopt;
  return resolve_dimension(*d, font_size, d->kind == css::DimensionKind::kExOrCh ? *style.get(id) : std::string_view());
}

float length_px(std::optional<std::string_view> value, float parent) {
  if (!value) return parent;
  std::string_view t = base::trim_white_space(*value);
  struct Keyword {
    std::string_view text;
    float px;
  };
  static constexpr Keyword kKeywords[] = {{"0", 0},       {"xx-small", 9}, {"x-small", 10},
                                          {"small", 13},  {"medium", 16},  {"large", 18},
                                          {"x-large", 24}, {"xx-large", 32}};
  if (t.empty()) return parent;
  for (const Keyword& k : kKeywords)
    if (t == k.text) return k.px;
  if (t == "larger") return parent * 1.2f;
  if (t == "smaller") return parent * 0.83f;
  if (starts_calc_family(t)) return eval_calc(t, parent, parent).value_or(parent);
  auto percent = [&]() -> float {
    if (!t.ends_with('%')) return parent;
    auto n = number_before_suffix(t, 1);
    return n ? parent * (*n / 100.0f) : parent;
  };
  if (t.size() < 2) {
    if (auto absolute = css::parse_length(t)) return *absolute;
    return percent();
  }
  auto scaled = [&](size_t suffix_len, float factor) {
    auto n = number_before_suffix(t, suffix_len);
    return n ? *n * factor : parent;
  };
  if (t.ends_with("vw")) {
    auto n = number_before_suffix(t, 2);
    return n ? *n * viewport_size().first / 100.0f : parent;
  }
  if (t.ends_with("px")) return scaled(2, 1.0f);
  if (auto absolute = css::parse_length(t)) return *absolute;
  if (t.ends_with("rem")) return scaled(3, root_font_size());
  if (t.ends_with("em")) return scaled(2, parent);
  return percent();
}

float font_size_px(const css::ComputedStyle& style, float parent) {
  // A non-zero px dimension is a number before "px" or an absolute length,
  // which length_px reads the same way; anything else takes the text path.
  if (auto d = style.dimension(css::PropertyId::kFontSize); d && d->kind == css::DimensionKind::kPx && d->number != 0)
    return d->number;
  return length_px(style.get(css::PropertyId::kFontSize), parent);
}

namespace {

using P = css::PropertyId;
// Indexed by Side: top, right, bottom, left.
constexpr P kMargin[] = {P::kMarginTop, P::kMarginRight, P::kMarginBottom, P::kMarginLeft};
constexpr P kPadding[] = {P::kPaddingTop, P::kPaddingRight, P::kPaddingBottom, P::kPaddingLeft};
constexpr P kWidth[] = {P::kBorderTopWidth, P::kBorderRightWidth, P::kBorderBottomWidth, P::kBorderLeftWidth};
constexpr P kStyle[] = {P::kBorderTopStyle, P::kBorderRightStyle, P::kBorderBottomStyle, P::kBorderLeftStyle};
constexpr P kColor[] = {P::kBorderTopColor, P::kBorderRightColor, P::kBorderBottomColor, P::kBorderLeftColor};

// "top", "right", "bottom" or "left" as a Side. The four names differ in
// length: one comparison picks the side.
std::optional<Side> physical_side(std::string_view side) {
  static constexpr std::string_view kByLength[] = {"top", "left", "right", "bottom"};
  static constexpr Side kSideOfLength[] = {kTop, kLeft, kRight, kBottom};
  const size_t n = side.size();
  if (n < 3 || n > 6 || side != kByLength[n - 3]) return std::nullopt;
  return kSideOfLength[n - 3];
}

// The per-side longhands layout reads most, by number: no name is built.
std::optional<css::PropertyId> side_longhand_id(std::string_view property, std::string_view side) {
  const std::optional<Side> physical = physical_side(side);
  if (!physical) return std::nullopt;
  const int s = *physical;
  switch (property.size()) {
    case 6:
      if (property == "margin") return kMargin[s];
      break;
    case 7:
      if (property == "padding") return kPadding[s];
      break;
    case 12:
      if (!property.starts_with("border-")) break;
      if (property.ends_with("width")) return kWidth[s];
      if (property.ends_with("style")) return kStyle[s];
      if (property.ends_with("color")) return kColor[s];
      break;
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> side_value(const css::ComputedStyle& style, std::string_view property,
                                           std::string_view side) {
  if (auto id = side_longhand_id(property, side)) return style.get(*id);
  bool physical = side == "top" || side == "right" || side == "bottom" || side == "left";
  std::string name;
  if (physical && property == "border-width") {
    name.append("border-").append(side).append("-width");
  } else if (physical && property == "border-style") {
    name.append("border-").append(side).append("-style");
  } else {
    name.append(property).append("-").append(side);
  }
  return style.get(name);
}

float side_length_px(const css::ComputedStyle* style, css::PropertyId longhand, css::PropertyId shorthand,
                     float font_size, float reference) {
  if (!style) return 0;
  std::optional<float> v = eval_length(*style, longhand, font_size, reference);
  if (!v) v = eval_length(*style, shorthand, font_size, reference);
  float result = v.value_or(0.0f);
  if (shorthand == css::PropertyId::kPadding && result < 0) result = 0;
  return result;
}

float side_length_px(const css::ComputedStyle* style, std::string_view property, std::string_view side,
                     float font_size, float reference) {
  if (!style) return 0;
  const std::optional<css::PropertyId> id = side_longhand_id(property, side);
  if (id && property == "margin") return side_length_px(style, *id, css::PropertyId::kMargin, font_size, reference);
  if (id && property == "padding") return side_length_px(style, *id, css::PropertyId::kPadding, font_size, reference);
  std::optional<float> v;
  if (id) {
    v = eval_length(*style, *id, font_size, reference);
  } else if (auto longhand = side_value(*style, property, side)) {
    v = eval_length(*longhand, font_size, reference);
  }
  if (!v) {
    // The shorthand's own text (a longhand it did not set), by number for
    // the two every box reads.
    if (property == "margin") {
      v = eval_length(*style, css::PropertyId::kMargin, font_size, reference);
    } else if (property == "padding") {
      v = eval_length(*style, css::PropertyId::kPadding, font_size, reference);
    } else if (auto own = style->get(property)) {
      v = eval_length(*own, font_size, reference);
    }
  }
  float result = v.value_or(0.0f);
  if (property == "padding" && result < 0) result = 0;
  return result;
}

namespace {

// CSS Values 4 §5.5.1 ("snap as a border width", the computed value of the
// border widths): a width below one pixel but above zero becomes one, a
// wider one is rounded down to whole pixels. Layout works in CSS pixels at
// one device pixel each.
float snap_as_border_width(float width) {
  if (!(width > 0)) return 0;
  return width < 1 ? 1.0f : std::floor(width);
}

// A border width's text in px: the keywords thin, medium and thick are 1, 3
// and 5 px (CSS Backgrounds 3 §4.3, as browsers draw them), an unreadable
// one the initial medium.
float border_width_keyword_px(std::string_view text) {
  std::string_view t = base::trim_white_space(text);
  if (base::equals_ignore_ascii_case(t, "thin")) return 1;
  if (base::equals_ignore_ascii_case(t, "thick")) return 5;
  return 3;
}

float border_width_px(std::string_view text, float font_size) {
  if (auto px = dimension_px(text, font_size)) return snap_as_border_width(*px);
  return border_width_keyword_px(text);
}

float border_line_width(const css::ComputedStyle& style, Side side, float font_size) {
  auto border_style = style.get(kStyle[side]);
  if (!border_style) return 0;
  std::string_view s = base::trim_white_space(*border_style);
  if (s.empty() || s == "none" || s == "hidden") return 0;
  if (auto px = dimension_px(style, kWidth[side], font_size)) return snap_as_border_width(*px);
  auto width = style.get(kWidth[side]);
  return width ? border_width_keyword_px(*width) : 3.0f;
}

float border_line_width(const css::ComputedStyle* style, std::string_view side, float font_size) {
  if (const std::optional<Side> physical = physical_side(side)) return border_line_width(*style, *physical, font_size);
  auto border_style = side_value(*style, "border-style", side);
  if (!border_style) return 0;
  std::string_view s = base::trim_white_space(*border_style);
  if (s.empty() || s == "none" || s == "hidden") return 0;
  auto width = side_value(*style, "border-width", side);
  if (!width) return 3;
  return border_width_px(*width, font_size);
}

}  // namespace

float border_side_width(const css::ComputedStyle* style, std::string_view side, float font_size) {
  if (!style) return 0;
  return border_line_width(style, side, font_size) + scrollbar_gutter(style, side);
}

float border_side_width(const css::ComputedStyle* style, Side side, float font_size) {
  if (!style) return 0;
  return border_line_width(*style, side, font_size) + scrollbar_gutter(style, side);
}

css::PropertyId margin_longhand(Side side) { return kMargin[side]; }
css::PropertyId padding_longhand(Side side) { return kPadding[side]; }

std::optional<float> has_definite_width(const css::ComputedStyle& style) {
  auto width = style.get(css::PropertyId::kWidth);
  if (!width) return std::nullopt;
  std::string_view w = base::trim_white_space(*width);
  if (w.empty() || w == "auto" || w.ends_with('%')) return std::nullopt;
  float em = 16;
  if (auto fs = style.get(css::PropertyId::kFontSize)) {
    std::string_view f = base::trim_white_space(*fs);
    if (f.ends_with("px"))
      if (auto n = number_before_suffix(f, 2)) em = *n;
  }
  auto v = eval_calc(w, em, 0);
  if (!v || !(*v > 0) || !std::isfinite(*v)) return std::nullopt;
  return v;
}

}  // namespace layout
