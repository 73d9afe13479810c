// Natural sizes of replaced elements (CSS Images 3 §4 and HTML §15.4.1
// "Embedded content"; the 300 × 150 default object size of CSS 2 §10.3.2),
// and the attribute numbers the form controls share.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "block/element_content.h"
#include "block/replaced_content.h"
#include "css/length.h"
#include "layout/driver.h"
#include "layout/font_faces.h"
#include "layout/length.h"
#include "layout/replaced_elements.h"
#include "layout/css_color.h"
#include "layout/svg_readers.h"
#include "layout/svg_render.h"
#include "layout/text_measure.h"

namespace layout {

namespace {

thread_local css::ScopeRef svg_scope_slot;

std::optional<float> style_length(const css::ComputedStyle* style, std::string_view name, float em) {
  if (!style) return std::nullopt;
  auto v = style->get(name);
  return v ? dimension_px(*v, em) : std::nullopt;
}

bool family_contains(const css::ComputedStyle* style, std::string_view needle) {
  if (!style) return false;
  auto f = style->get(css::PropertyId::kFontFamily);
  return f && base::to_ascii_lower(*f).find(needle) != std::string::npos;
}

// An img without a usable size but with alt text is as big as that text.
std::pair<float, float> alt_text_size(const css::ComputedStyle* style, std::string_view alt, float f) {
  float height = style_length(style, "line-height", f).value_or(1.2f * f);
  float width = 0;
  // The fonts of the layout under way measure it where there are some.
  if (const TextMeasure* measure = length_context().measure; measure && style) {
    // In the face the painter draws it with: the element's weight and slope.
    const auto weight = style->get(css::PropertyId::kFontWeight);
    const auto slope = style->get(css::PropertyId::kFontStyle);
    const ResolvedFace face = resolve_face(style->get(css::PropertyId::kFontFamily).value_or(""),
                                           weight ? font_weight(*weight) : 400, slope && font_style_italic(*slope));
    width = measure->measure(alt, f, face.synth_bold, face.family);
  } else if (family_contains(style, "mono"))
    width = static_cast<float>(base::utf8_length(alt)) * f * 0.6f;
  else
    width = ApproxTextMeasure().measure(alt, f, false, FontFamily::sans_serif());
  return {width, height};
}

// A failed image shown as one piece of its line: the icon and the text after
// it, as big as they are together.
void size_as_text_piece(LayoutBox& box, const css::ComputedStyle* style, std::string_view alt, float f) {
  auto [width, height] = alt_text_size(style, alt, f);
  box.intrinsic_size = std::pair{width + kMissingImageIconSide, std::fmax(height, kMissingImageIconSide)};
  box.inline_alt = 1;
}

}  // namespace

LayoutBox missing_image_icon_box(dom::NodeId image) {
  LayoutBox icon;
  icon.kind = BoxKind::Inline;
  icon.style_node = image;
  icon.intrinsic_size = std::pair{kMissingImageIconSide, kMissingImageIconSide};
  icon.inline_alt = 1;
  icon.image_missing = 1;
  icon.replaced = 1;
  return icon;
}

bool is_failed_image_text(const LayoutBox& box) {
  return box.tag && *box.tag == "img" && !box.intrinsic_size && box.image_missing && box.paint_hint;
}

void set_failed_image_baseline(LayoutBox& box, const css::ComputedStyle* style, float font,
                               const TextMeasure& measure) {
  if (!box.inline_alt || !box.image_missing || !box.intrinsic_size) return;
  const auto weight = style ? style->get(css::PropertyId::kFontWeight) : std::nullopt;
  const auto slope = style ? style->get(css::PropertyId::kFontStyle) : std::nullopt;
  const ResolvedFace face = resolve_face(style ? style->get(css::PropertyId::kFontFamily).value_or("") : "",
                                         weight ? font_weight(*weight) : 400, slope && font_style_italic(*slope));
  const VerticalMetrics vm = measure.vertical_metrics(font, face.family);
  // The text's line is as tall as its line height, the icon's side at least
  // (size_as_text_piece); the leading above it is taken to a whole pixel.
  const float line = box.intrinsic_size->second;
  box.baseline = box.border[kTop] + box.padding[kTop] + std::floor((line - (vm.ascent + vm.descent)) * 0.5f) + vm.ascent;
}

LayoutBox failed_image_atom(const LayoutBox& image, const css::ComputedStyle* style) {
  LayoutBox atom = empty_inline_of(image);
  atom.paint_hint = image.paint_hint;
  size_as_text_piece(atom, style, base::trim_white_space(*image.paint_hint), control_font_size(style));
  atom.image_missing = 1;
  atom.replaced = 1;
  return atom;
}

namespace {

// HTML §15.4.1 keeps a failed image with text a replaced element, sized by
// its attributes and style, only in quirks mode; elsewhere an inline one
// shows its text in the line. One without sizes of its own has no box to
// keep the text in, in either mode: at display block it is a block holding
// its text. A sized block-level image keeps its own box, and so does a
// floated or absolutely positioned one, whose display is blockified
// (CSS 2.2 §9.7): its text stays inside the box its sizes give.
bool shows_failed_image_as_text(const dom::Document& doc, const css::ComputedStyle* style, bool sized) {
  if (style) {
    if (auto f = style->get(css::PropertyId::kFloat)) {
      const std::string_view side = base::trim_white_space(*f);
      if (side == "left" || side == "right") return false;
    }
    if (auto p = style->get(css::PropertyId::kPosition)) {
      const std::string_view position = base::trim_white_space(*p);
      if (position == "absolute" || position == "fixed") return false;
    }
  }
  auto display = style ? style->get(css::PropertyId::kDisplay) : std::nullopt;
  const std::string_view d = display ? base::trim_white_space(*display) : std::string_view("inline");
  if (d == "block") return !sized;
  return !doc.quirks_mode() && d == "inline";
}

// CSS UI 3 §4.1: under box-sizing: border-box a specified width or height
// (the dimension attributes map to them) holds the box's padding and
// border, and the content box is what is left of it. The attributes read
// on their own stand for a ratio only and are not reduced.
std::optional<float> content_length(std::optional<float> specified, const css::ComputedStyle* style, bool horizontal,
                                    float f) {
  if (!specified || !style) return specified;
  const auto sizing = style->get(css::PropertyId::kBoxSizing);
  if (!sizing || base::trim_white_space(*sizing) != "border-box") return specified;
  const std::string_view start = horizontal ? "left" : "top";
  const std::string_view end = horizontal ? "right" : "bottom";
  const float edges = side_length_px(style, "padding", start, f, 0) + side_length_px(style, "padding", end, f, 0) +
                      border_side_width(style, start, f) + border_side_width(style, end, f);
  return std::fmax(*specified - edges, 0.0f);
}

// The style width and height applied to a natural size, keeping its ratio
// when only one of them is given.
std::pair<float, float> apply_style_size(std::optional<float> sw, std::optional<float> sh, float nw, float nh) {
  if (sw && sh) return {*sw, *sh};
  if (sw) return nw > 0 ? std::pair{*sw, nh * *sw / nw} : std::pair{nw, nh};
  if (sh) return nh > 0 ? std::pair{nw * *sh / nh, *sh} : std::pair{nw, nh};
  return {nw, nh};
}

// max(v, 1) that keeps a NaN as it is.
float at_least_one(float v) { return std::isnan(v) ? v : std::max(v, 1.0f); }

// One side of an svg: the style length, the attribute as a length, else the
// attribute as a plain number.
std::optional<float> svg_side(const css::ComputedStyle* style, const dom::Document& doc, dom::NodeId node,
                              std::string_view name) {
  if (auto v = style_length(style, name, 16)) return v;
  auto attr = doc.get_attribute(node, name);
  if (!attr) return std::nullopt;
  std::string_view t = base::trim_white_space(*attr);
  if (auto v = dimension_px(t, 16)) return v;
  return css::parse_number(t);
}

void fill_svg_box(LayoutBox& box, const dom::Document& doc, dom::NodeId node, const css::ComputedStyle* style) {
  auto vb = svg_view_box(doc, node);
  std::optional<float> ratio;
  if (vb) {
    float r = (*vb)[2] / (*vb)[3];
    if (std::isfinite(r) && r > 0) ratio = r;
  }
  auto w = svg_side(style, doc, node, "width");
  auto h = svg_side(style, doc, node, "height");
  float width = 0;
  float height = 0;
  // A size taken from the viewBox or the default object size is rendered
  // with its longer side at least 512, so that scaling the box up stays sharp.
  bool scale_up = false;
  if (w && !h && ratio) {
    width = at_least_one(*w);
    height = at_least_one(*w / *ratio);
  } else if (!w && h && ratio) {
    width = at_least_one(*h * *ratio);
    height = at_least_one(*h);
  } else if (vb) {
    width = at_least_one(w ? *w : (*vb)[2]);
    height = at_least_one(h ? *h : (*vb)[3]);
    scale_up = !(w && h);
  } else {
    width = w ? at_least_one(*w) : 300.0f;
    height = h ? at_least_one(*h) : 150.0f;
    scale_up = !(w && h);
  }
  box.intrinsic_size = std::pair{width, height};
  box.paint_hint = std::string("svg");
  float render_width = width, render_height = height;
  if (const float longer = std::max(width, height); scale_up && longer < 512) {
    render_width *= 512 / longer;
    render_height *= 512 / longer;
  }
  PackedRgba color = pack_rgba(0, 0, 0, 255);
  if (style)
    if (auto value = style->get(css::PropertyId::kColor))
      if (auto parsed = parse_css_color(*value)) color = *parsed;
  // The element's custom properties answer var() inside the SVG for the
  // duration of the render only.
  struct ScopeForRender {
    explicit ScopeForRender(const css::ComputedStyle* style) { set_svg_property_scope(style ? style->scope : nullptr); }
    ~ScopeForRender() { set_svg_property_scope(nullptr); }
  } scope(style);
  SvgRaster raster = layout_svg_root(doc, node, render_width, render_height, color);
  box.image = BoxBitmap{std::make_shared<const std::vector<uint8_t>>(std::move(raster.pixels)), raster.width,
                        raster.height};
}

}  // namespace

void set_svg_property_scope(css::ScopeRef scope) { svg_scope_slot = std::move(scope); }

const css::ScopeRef& svg_property_scope() { return svg_scope_slot; }

std::optional<float> attr_number(const dom::Document& doc, dom::NodeId node, std::string_view name) {
  auto v = doc.get_attribute(node, name);
  if (!v) return std::nullopt;
  return css::parse_number(base::trim_white_space(*v));
}

std::optional<float> attr_px(const dom::Document& doc, dom::NodeId node, std::string_view name) {
  auto v = doc.get_attribute(node, name);
  if (!v) return std::nullopt;
  std::string_view t = base::trim_white_space(*v);
  while (t.ends_with("px")) t.remove_suffix(2);
  return css::parse_number(t);
}

std::optional<float> px_value(std::string_view value) {
  value = base::trim_white_space(value);
  if (!value.ends_with("px")) return std::nullopt;
  return css::parse_number(base::trim_white_space(value.substr(0, value.size() - 2)));
}

float control_font_size(const css::ComputedStyle* style) {
  if (style)
    if (auto v = style->get(css::PropertyId::kFontSize))
      if (auto px = px_value(*v)) return *px;
  return 16.0f;
}

std::optional<std::string_view> fill_image_box(LayoutBox& box, const dom::Document& doc, dom::NodeId node,
                                               const css::ComputedStyle* style) {
  const float f = control_font_size(style);
  const auto entry = image_size(node);
  const auto width_attr = attr_px(doc, node, "width");
  const auto height_attr = attr_px(doc, node, "height");
  const auto sw = content_length(style_length(style, "width", f), style, true, f);
  const auto sh = content_length(style_length(style, "height", f), style, false, f);
  const auto alt = doc.get_attribute(node, "alt");
  const std::string_view alt_text = alt ? base::trim_white_space(*alt) : std::string_view();
  const bool sized = width_attr || height_attr || sw || sh;
  if (!entry && !alt_text.empty() && shows_failed_image_as_text(doc, style, sized)) {
    // HTML §15.4.1: a failed image that represents text, outside quirks
    // mode, is a non-replaced phrasing element holding that text (after a
    // missing-image icon); its dimension attributes and sizes do not apply,
    // and its text wraps as any text in the line does.
    box.image_missing = 1;
    box.paint_hint = std::string(*alt);
    return alt_text;
  }
  if (width_attr || height_attr || sw || entry || sh) {
    float nw = width_attr ? *width_attr : entry ? entry->first : 150.0f;
    float nh = height_attr ? *height_attr : entry ? entry->second : 100.0f;
    box.intrinsic_size = apply_style_size(sw, sh, nw, nh);
  } else if (!alt) {
    box.intrinsic_size = apply_style_size(sw, sh, 16, 16);
  } else if (alt_text.empty()) {
    box.intrinsic_size = apply_style_size(sw, sh, 0, 0);
  } else {
    // HTML §15.4.1: an image that failed, with text and no size of its own,
    // shows as that text in the line, after a missing-image icon.
    size_as_text_piece(box, style, alt_text, f);
  }
  if (alt) box.paint_hint = std::string(*alt);
  box.image_missing = entry ? 0 : 1;
  return std::nullopt;
}

void fill_embedded_box(LayoutBox& box, const dom::Document& doc, dom::NodeId node, const css::ComputedStyle* style) {
  const std::string& tag = *box.tag;
  if (tag == "svg") {
    fill_svg_box(box, doc, node, style);
    return;
  }
  if (tag == "audio") {
    box.intrinsic_size = std::pair{300.0f, 40.0f};
    box.paint_hint = std::string("audio");
    return;
  }
  box.intrinsic_size = std::pair{attr_px(doc, node, "width").value_or(300.0f),
                                 attr_px(doc, node, "height").value_or(150.0f)};
  if (tag == "video") {
    box.paint_hint = std::string("video");
  } else if (tag == "iframe") {
    if (auto title = doc.get_attribute(node, "title")) box.paint_hint = std::string(*title);
  }
}

}  // namespace layout
